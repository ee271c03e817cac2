#include "NcduTreeExport.h"

#include "CliFailure.h"
#include "CliOutput.h"
#include "ScanRun.h"
#include "TNcduExport.h"
#include "UnlistableFolders.h"

#include "Scan/TScanSink.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

// The scan's changes as they come, straight into the export, with both sizes of every
// entry, so that ncdu shows disk usage and apparent sizes alike and counts hard links once.
// A folder carries "dev" as ncdu writes it, on the root and wherever the device changes
// from the parent's: ncdu takes an entry without one to be on its parent's device, and
// counts a hard-linked inode once per device and inode number, so two file systems whose
// inode numbers overlap would otherwise be merged. A stream that fails ends the scan.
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
        FDevices.pop_back();
        FExport.CloseFolder(listError == 0                  ? TNcduFolderEnd::Listed
                            : listError == OtherFileSystem  ? TNcduFolderEnd::OtherFileSystem
                            : listError == KernelFileSystem ? TNcduFolderEnd::KernelFileSystem
                                                            : TNcduFolderEnd::ReadError);
        Check();
    }

private:
    // A folder's own blocks, and its device where it is not its parent's (the root's
    // always), as ncdu writes them.
    TNcduExtra FolderExtra(const TEntryFacts& facts)
    {
        TNcduExtra extra;
        extra.DiskBytes = facts.DiskBytes;
        if (FDevices.empty() || FDevices.back() != facts.Device)
            extra.Device = facts.Device;
        FDevices.push_back(facts.Device);
        return extra;
    }
    void Check() const
    {
        if (!FOut)
            throw std::runtime_error("write failed");
    }

    TNcduExport& FExport;
    std::ostream& FOut;
    std::vector<uint64_t> FDevices; // of the open folders, the root first
};

} // namespace

void WriteNcduTree(const TScanSource& source, TCliOutput& out)
{
    TNcduExport ncdu(out.Stream(), "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduSink sink(ncdu, out.Stream());
    TUnlistableFolders named("tree", sink); // marked read_error in the export too
    std::optional<TCliFailure> scanError;
    try {
        // The export itself may go to the terminal: no progress line over it then.
        RunScan(source, named, !out.IsTerminal());
    } catch (const std::exception& e) {
        scanError = SourceFailure(source, e);
    }
    ncdu.Finish();
    // A failed write ends the scan too: then the output is what failed, and Commit says why.
    if (scanError && out.Stream())
        throw *scanError;
    out.Commit();
}
