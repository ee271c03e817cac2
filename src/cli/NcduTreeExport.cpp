#include "NcduTreeExport.h"

#include "ScanRun.h"
#include "TNcduExport.h"

#include "SpinThread/TScanSink.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The scan's changes as they come, straight into the export, with both sizes of every
// entry, so that ncdu shows disk usage and apparent sizes alike and counts hard links once.
// A stream that fails ends the scan.
class TNcduSink final : public TScanSink {
public:
    TNcduSink(TNcduExport& ncdu, std::ostream& out) : FExport(ncdu), FOut(out) {}

    void Root(std::string_view path, const TEntryFacts& facts) override
    {
        FExport.OpenFolder(path, FolderExtra(facts));
        Check();
    }
    void File(std::string_view name, int64_t /*bytes*/, const TEntryFacts& facts) override
    {
        TNcduExtra extra;
        extra.DiskBytes = facts.DiskBytes;
        if (facts.Links > 1) {
            extra.Inode = facts.Inode;
            extra.Links = facts.Links;
        }
        extra.NotRegular = !S_ISREG(facts.Mode);
        FExport.AddFile(name, facts.ApparentBytes, extra);
        Check();
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        FExport.OpenFolder(name, FolderExtra(facts));
        Check();
    }
    void FinishFolder(int64_t /*total*/, int listError) override
    {
        FExport.CloseFolder(listError == 0                  ? TNcduFolderEnd::Listed
                            : listError == OtherFileSystem  ? TNcduFolderEnd::OtherFileSystem
                            : listError == KernelFileSystem ? TNcduFolderEnd::KernelFileSystem
                                                            : TNcduFolderEnd::ReadError);
        Check();
    }

private:
    // A folder's own blocks, as ncdu writes them.
    static TNcduExtra FolderExtra(const TEntryFacts& facts)
    {
        TNcduExtra extra;
        extra.DiskBytes = facts.DiskBytes;
        return extra;
    }
    void Check() const
    {
        if (!FOut)
            throw std::runtime_error("write failed");
    }

    TNcduExport& FExport;
    std::ostream& FOut;
};

} // namespace

int WriteNcduTree(const std::string& path, const std::optional<std::string>& output, const TScanOptions& options)
{
    std::ofstream file;
    if (output) {
        file.open(*output, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "kvastra-cli: tree: " << *output << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    std::ostream& out = output ? static_cast<std::ostream&>(file) : std::cout;
    TNcduExport ncdu(out, "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduSink sink(ncdu, out);
    std::string scanError;
    try {
        // The export itself may go to the terminal: no progress line over it then.
        RunScan(path, sink, options, output || !isatty(STDOUT_FILENO));
    } catch (const std::exception& e) {
        scanError = e.what();
    }
    ncdu.Finish();
    if (output)
        file.close();
    if (!out) {
        std::cerr << "kvastra-cli: tree: " << output.value_or("standard output") << ": cannot write the export\n";
        return 1;
    }
    if (!scanError.empty()) {
        std::cerr << "kvastra-cli: tree: the scan of " << path << " ended early: " << scanError << '\n';
        return 1;
    }
    return 0;
}
