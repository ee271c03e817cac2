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

TNcduSink::TNcduSink(TNcduExport& ncdu, std::ostream& out)
    : FExport(ncdu)
    , FOut(out)
{
}

void TNcduSink::Root(std::string_view path, const TEntryFacts& facts)
{
    FExport.OpenFolder(path, FolderExtra(facts));
    Check();
}

void TNcduSink::File(std::string_view name, int64_t /*bytes*/, const TEntryFacts& facts)
{
    TNcduExtra extra;
    extra.DiskBytes = facts.DiskBytes;
    if (facts.Links > 1) {
        extra.Inode = facts.Inode;
        extra.Links = facts.Links;
    }
    extra.NotRegular = !S_ISREG(facts.Mode);
    // A hard link on another device than its folder's says so, or a reader would count it
    // on the folder's device.
    if (facts.Links > 1 && facts.Device != FDevices.back())
        extra.Device = facts.Device;
    FExport.AddFile(name, facts.ApparentBytes, extra);
    Check();
}

void TNcduSink::Folder(std::string_view name, const TEntryFacts& facts)
{
    FExport.OpenFolder(name, FolderExtra(facts));
    Check();
}

void TNcduSink::FinishFolder(int64_t /*total*/, int listError)
{
    FDevices.pop_back();
    FExport.CloseFolder(listError == 0                  ? TNcduFolderEnd::Listed
                        : listError == OtherFileSystem  ? TNcduFolderEnd::OtherFileSystem
                        : listError == KernelFileSystem ? TNcduFolderEnd::KernelFileSystem
                                                        : TNcduFolderEnd::ReadError);
    Check();
}

TNcduExtra TNcduSink::FolderExtra(const TEntryFacts& facts)
{
    TNcduExtra extra;
    extra.DiskBytes = facts.DiskBytes;
    if (FDevices.empty() || FDevices.back() != facts.Device)
        extra.Device = facts.Device;
    FDevices.push_back(facts.Device);
    return extra;
}

void TNcduSink::Check() const
{
    if (!FOut)
        throw std::runtime_error("write failed");
}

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
