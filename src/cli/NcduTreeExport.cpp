#include "NcduTreeExport.h"

#include "CliFailure.h"
#include "CliOutput.h"
#include "ScanRun.h"
#include "TNcduExport.h"
#include "UnlistableFolders.h"

#include "Scan/TScanSink.h"

#include <ctime>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The scan's changes as they come, straight into the export, with both sizes of every
// entry, so that ncdu shows disk usage and apparent sizes alike and counts hard links once.
// A stream that fails ends the scan.
class TNcduSink final : public TScanSink {
public:
    TNcduSink(TNcduExport& ncdu, std::ostream& out)
        : FExport(ncdu)
        , FOut(out)
    {
    }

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

void WriteNcduTree(const std::string& path, TCliOutput& out, const TScanOptions& options)
{
    TNcduExport ncdu(out.Stream(), "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduSink sink(ncdu, out.Stream());
    TUnlistableFolders named("tree", sink); // marked read_error in the export too
    std::string scanError;
    try {
        // The export itself may go to the terminal: no progress line over it then.
        RunScan(path, named, options, !out.IsTerminal());
    } catch (const std::exception& e) {
        scanError = ScanEndedEarly(e);
    }
    ncdu.Finish();
    // A failed write ends the scan too: then the output is what failed, and Commit says why.
    if (!scanError.empty() && out.Stream())
        throw TCliFailure(path, scanError);
    out.Commit();
}
