#pragma once
#include <cstdint>
#include <string_view>

// What the walk knows of one entry besides its name, as lstat gives it (a link's own
// facts, never its target's); 0 where the walk did not ask (devices, FIFOs and sockets
// are not stat-ed unless disk usage is counted).
struct TEntryFacts {
    int64_t ApparentBytes = 0; // st_size
    int64_t DiskBytes = 0;     // st_blocks * 512: bytes allocated on disk
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Links = 0; // st_nlink
    uint32_t Mode = 0;  // st_mode: the entry's type and permission bits
};

// Why a folder has no entries in the scan (FinishFolder's `listError`): 0 when it was
// listed; an errno value when it could not be (access denied, vanished); or one of these,
// for a folder the scan's rules keep it out of.
enum TNotEntered : int {
    OtherFileSystem = -1,  // on another file system than the chosen folder's (-x)
    KernelFileSystem = -2, // the mount point of a kernel file system (proc, sysfs, ...)
    WalkLoop = -3,         // the same folder as one of its ancestors (a bind mount)
};

// What receives a scan's changes, on the main thread, one call per change, strictly in the
// depth-first order below. The tree window's tree is one receiver (TTreeApplier); a
// command-line export, the report's file list and a treemap's size tree are others.
//
// The walk lists folders on several threads, but a sink never sees that: one place, the
// scan thread (TFolderWalk), puts the folders back in depth-first order and makes every
// call below from their records, so the sequence and every value in it are the same
// whatever the number of threads and however their turns fell (a folder's entries in
// the order its listing gave them; with disk usage, an inode with several links counted
// at its first link in this order).
//
// The calls of one scan form a well-nested sequence, depth first:
//   Root(path, facts)                   once, first; the root becomes the open folder
//   File(name, bytes, facts)            a file (or any entry that is no folder: a link, a
//                                       device) of the open folder; `bytes` is the figure
//                                       the scan counts for it (TScanOptions)
//   Folder(name, facts)                 a folder of the open folder; it becomes the open folder
//     ... its entries ...
//   FinishFolder(total, listError)      the open folder is done: `total` is the exact sum of
//                                       the figures of everything below it (saturating at
//                                       INT64_MAX; with disk usage its own blocks too);
//                                       `listError` is non-zero when it has no entries
//                                       because it could not be listed or was not entered
//                                       (then total is 0, or its own blocks); its parent is
//                                       the open folder again. The root's FinishFolder is
//                                       the last call.
// A scan that ends early (stopped, or ended by an error) leaves folders open: their
// FinishFolder never comes. Names are the entries' names as the folder lists them (no
// path); the views passed are valid for the call only.
//
// A call that throws ends the scan: no further call is made, the changes still waiting
// are dropped and the walk is asked to stop.
class TScanSink {
public:
    virtual ~TScanSink() = default;
    virtual void Root(std::string_view path, const TEntryFacts& facts) = 0;
    virtual void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) = 0;
    virtual void Folder(std::string_view name, const TEntryFacts& facts) = 0;
    virtual void FinishFolder(int64_t total, int listError) = 0;
};

// a + b for sizes and totals (both >= 0), saturating at INT64_MAX: sparse files can claim
// sizes whose sum passes 2^63.
inline int64_t AddSizes(int64_t a, int64_t b)
{
    int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}
