#pragma once
#include "Scan/TParallelStat.h"
#include "Scan/TScanOptions.h"
#include "Scan/TScanSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

class TScanQueue;

// The walk of one folder tree, on the scan thread: lists folders depth first, adds up
// their figures and pushes every change (see TScanSink.h) to the queue. It never reads
// the tree the changes build.
//
// The rules:
// - A symbolic link is never followed: it is a file entry with the link's own facts.
// - Below the chosen folder, the mount point of a kernel file system (proc, sysfs, ...),
//   an automount trigger, a folder on another file system under OneFileSystem, and a
//   folder that is one of its own ancestors (a bind mount) are not entered: each is a
//   folder with no entries (TNotEntered). The chosen folder itself is always walked.
// - Folders whose names begin with "." are left out (neither shown nor counted) unless
//   DotFolders or DiskUsage; "." and ".." always are.
// - A folder that cannot be listed (access denied, vanished) has no entries and its
//   errno; one the walk cannot open for a reason of its own (out of descriptors or
//   memory) ends the scan with an error naming it.
// - A folder that can be read but not searched (read permission without execute) lists
//   names whose entries cannot be stat-ed: it could not be listed whole, and is a folder
//   with no entries and EACCES, its names not shown, as one that cannot be opened at all.
//   One that lists no entry but "." and ".." has lost nothing and counts as listed.
//
// How: each entry is stat-ed once (without following links or triggering automounts),
// a batch at a time ahead of the walk, a large batch on two threads (TParallelStat); each
// folder is opened relative to its parent's descriptor; its whole listing is read in large
// getdents64 batches into one shared buffer, and only when the walk goes down into a
// sub-folder is the rest of the listing copied out, to a block the size of that rest,
// freed when the folder is done. The walk keeps its own stack, so depth costs no thread
// stack, and at most OpenLevels descriptors: a level whose descriptor was closed is
// opened again through its child's "..", checked by device and inode, or else by its
// names from the root, when the walk comes back to it.
class TFolderWalk {
public:
    static constexpr size_t OpenLevels = 64;

    // `path` is the chosen folder, ending in "/".
    TFolderWalk(std::string path, const TScanOptions& options, TScanQueue& queue);
    ~TFolderWalk();

    // The whole walk: Root, the changes, the root's FinishFolder. Throws TScanQueue's
    // TCancelled when stopped, or an error of the walk.
    void Run();

private:
    struct TLevel;
    void OpenRoot();
    void ReadListing(TLevel& level);
    void CheckSearchable(TLevel& level);
    bool ListsAnEntry(const TLevel& level) const;
    void Step(TLevel& level);
    void StatAhead(TLevel& level);
    void EnterFolder(TLevel& parent, const char* name, const TEntryFacts& facts);
    void FinishLevel();
    int64_t Figure(const TEntryFacts& facts);
    bool IsAncestor(uint64_t device, uint64_t inode) const;
    void KeepOpenLevelsBounded();
    void Reopen(size_t depth, int childFd);
    std::string PathOf(size_t depth, const char* name = nullptr) const;
    [[noreturn]] void Fail(const std::string& what, int error, size_t depth, const char* name = nullptr) const;

    const std::string FPath;
    const TScanOptions FOptions;
    TScanQueue& FQueue;
    std::vector<TLevel> FLevels;         // from the root down to the folder being listed
    std::vector<char> FListingBuffer;    // the listing of the folder being read
    std::vector<const char*> FStatNames; // the names StatAhead stats
    TParallelStat FStat;
    size_t FOpenCount = 0; // levels holding a descriptor
    uint64_t FRootDevice = 0;
    // Disk usage: (device, inode) of the entries with more than one link counted so far.
    struct TInodeHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& id) const
        {
            return std::hash<uint64_t>()(id.second * 0x9E3779B97F4A7C15ull ^ id.first);
        }
    };
    std::unordered_set<std::pair<uint64_t, uint64_t>, TInodeHash> FCountedInodes;
};
