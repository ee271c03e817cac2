#pragma once
// A folder tree written in the JSON export format of the disk-usage viewer ncdu (format
// version 1.2), as it is walked: depth first, one call per entry, nothing kept but the
// folder being opened. `ncdu -f FILE` and `gdu -f FILE` read the result.
//
// The document is [1,2,{metadata},ROOT]; a folder is an array whose first element is an
// object describing it, followed by one object per file and one array per sub-folder.
// A file's "asize" is its apparent size in bytes and "dsize" its allocated bytes; a folder
// has a "dsize" of its own blocks (a walk that knows no disk usage leaves it out).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// What else a walk may know of an entry. Each field is written only when present.
struct TNcduExtra {
    std::optional<int64_t> DiskBytes; // "dsize": bytes allocated on disk
    std::optional<uint64_t> Device;   // "dev"
    std::optional<uint64_t> Inode;    // "ino"
    std::optional<uint64_t> Links;    // "nlink"; more than one also writes "hlnkc": true, so
                                      // that a reader counts the inode once
    bool NotRegular = false;          // "notreg": a link, a device, a FIFO or a socket
};

// Why a folder has no entries: it could not be listed ("read_error"), or the walk kept out
// of it ("excluded": another file system, or a kernel file system).
enum class TNcduFolderEnd { Listed, ReadError, OtherFileSystem, KernelFileSystem };

class TNcduExport {
public:
    // Writes the document's start, with progname, progver and timestamp (seconds since
    // the epoch) as its metadata.
    TNcduExport(std::ostream& out, std::string_view progName, std::string_view progVersion, int64_t timestamp);
    TNcduExport(const TNcduExport&) = delete;
    TNcduExport& operator=(const TNcduExport&) = delete;

    // Opens a folder in the open folder, or the root when none is open (the root's name
    // is its path; a trailing "/" other than the root "/" itself is dropped).
    void OpenFolder(std::string_view name, const TNcduExtra& extra = {});
    // A file, or any entry that is no folder, of the open folder.
    void AddFile(std::string_view name, int64_t bytes, const TNcduExtra& extra = {});
    // Closes the open folder. A folder that was not listed has no entries; it is marked
    // "read_error" or "excluded". (A folder whose entries have been written already cannot
    // be marked any more.)
    void CloseFolder(TNcduFolderEnd end = TNcduFolderEnd::Listed);
    // Closes the folders still open (a walk that ended early) and the document, and
    // flushes the stream. Nothing may be added afterwards.
    void Finish();

    // Folders open now; 0 before the root and after it is closed.
    int Depth() const { return FDepth; }

private:
    void WritePendingFolder(TNcduFolderEnd end);
    void AppendExtra(const TNcduExtra& extra);
    void FlushIfFull();

    std::ostream& FOut;
    std::string FBuffer;
    int FDepth = 0;
    bool FRootDone = false;
    bool FFinished = false;
    // The folder opened last, not written yet: its description must say whether it could
    // be listed, which is known only at its first entry or at its close.
    bool FHasPending = false;
    std::string FPendingName;
    TNcduExtra FPendingExtra;
};
