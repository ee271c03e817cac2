#pragma once
#include "ScanRun.h"
#include "TNcduExport.h"

#include "Scan/TScanSink.h"

#include <ostream>
#include <vector>

class TCliOutput;

// A scan's changes as they come, straight into an export, with both sizes of every entry,
// so that ncdu shows disk usage and apparent sizes alike and counts hard links once. A
// folder carries "dev" as ncdu writes it, on the root and wherever the device changes from
// the parent's: ncdu takes an entry without one to be on its parent's device, and counts a
// hard-linked inode once per device and inode number, so two file systems whose inode
// numbers overlap would otherwise be merged. A stream that fails ends the scan.
class TNcduSink final : public TScanSink {
public:
    TNcduSink(TNcduExport& ncdu, std::ostream& out);

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

private:
    // A folder's own blocks, and its device where it is not its parent's (the root's
    // always), as ncdu writes them.
    TNcduExtra FolderExtra(const TEntryFacts& facts);
    void Check() const;

    TNcduExport& FExport;
    std::ostream& FOut;
    std::vector<uint64_t> FDevices; // of the open folders, the root first
};

// kvastra-cli tree --format ncdu: scans the source's folder, or reads its export, and writes the tree
// as scanned (or read) in ncdu's export format to `out` while the scan runs: nothing is kept but the
// stream. A QCoreApplication must exist. Throws TCliFailure when the output cannot be
// written (a failed write ends the scan) or the scan ends early (SourceFailure); the export is then closed
// as far as the scan got, and not committed.
void WriteNcduTree(const TScanSource& source, TCliOutput& out);
