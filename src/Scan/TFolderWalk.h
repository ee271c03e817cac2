#pragma once
#include "Scan/TScanOptions.h"
#include "Scan/TScanSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

class TScanQueue;

// The walk of one folder tree: lists folders on a pool of worker threads, adds up their
// figures and pushes every change (see TScanSink.h) to the queue, from the scan thread, in
// the depth-first order of a walk on one thread. It never reads the tree the changes build.
// Nodes and records are kept in blocks mapped by the walk itself and given back as soon as
// their folders are done, so that what the workers listed leaves nothing behind in their
// threads' heaps.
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
//   memory) ends the scan with an error naming it, at the place where the walk on one
//   thread would have met it.
// - A folder that can be read but not searched (read permission without execute) lists
//   names whose entries cannot be stat-ed: it could not be listed whole, and is a folder
//   with no entries and EACCES, its names not shown, as one that cannot be opened at all.
//   One that lists no entry but "." and ".." has lost nothing and counts as listed.
// - With disk usage, an inode with several links is counted at its first link in the
//   depth-first order, whichever worker stat-ed it first.
//
// How: a worker takes a folder, opens it relative to its parent's descriptor, reads its
// whole listing in large getdents64 batches, stats each entry once (without following
// links or triggering automounts; its sub-folders first, so that other workers can start
// on them at once; a large folder's other entries shared with the idle workers in blocks)
// and keeps the entries as one compact block of records. The folders waiting to be taken
// are kept in depth-first order, and a worker takes the first: the workers stay just ahead
// of the scan thread, which pushes the records of each folder as its turn comes, in order,
// deciding each entry's figure and each folder's total there, and frees them. The records
// of folders listed but not reached yet are counted; past LookAheadBytes the workers
// wait, and the scan thread lists the folder it needs itself. A folder's descriptor is
// kept while sub-folders of it wait to be opened, at most HeldLevels of them (the
// shallowest are closed first); a closed one is opened again by its names from the
// nearest open ancestor, checked by device and inode.
//
// On a cold cache a worker waits for the disk about half the time it lists, a directory
// block at a time, in getdents64. Each thread counts the listings that gave up the
// processor to wait (one in four is judged); while more than half of its last DiskWindow
// listings judged did, the walk waits on the disk: as many spare workers as workers take
// folders too, so that the processors stat entries while other listings wait, and the
// look-ahead grows to DiskLookAheadBytes, which that many workers need to stay ahead. On
// a warm cache no spare is started; once started, they sleep while the listings no longer
// wait.
class TFolderWalk {
public:
    static constexpr size_t HeldLevels = 64;
    static constexpr size_t LookAheadBytes = 1 << 20;
    static constexpr size_t DiskLookAheadBytes = 4 << 20;
    static constexpr unsigned DiskWindow = 32;

    // `path` is the chosen folder, ending in "/".
    TFolderWalk(std::string path, const TScanOptions& options, TScanQueue& queue);
    ~TFolderWalk();
    TFolderWalk(const TFolderWalk&) = delete;
    TFolderWalk& operator=(const TFolderWalk&) = delete;

    // The whole walk: Root, the changes, the root's FinishFolder. Throws TScanQueue's
    // TCancelled when stopped, or an error of the walk.
    void Run();

    // The workers a scan with `options` runs: Threads, or one per core the process may run on.
    static unsigned WorkersOf(const TScanOptions& options);

private:
    struct TNode;
    struct TScratch;
    struct TStatJob;
    struct TStatResult;
    struct TSlabs;
    struct THeldOrder {
        bool operator()(const TNode* a, const TNode* b) const;
    };

    static void StatOne(int fd, const char* name, TStatResult& result);
    void WorkerLoop(bool spare);
    void NoteListing(TScratch& scratch, bool waited);
    void StartSpares();
    size_t AheadLimit() const;
    unsigned SparesToWake(unsigned count, unsigned woken) const;
    void List(TNode& node, TScratch& scratch);
    void ListOpened(TNode& node, TScratch& scratch);
    bool IsSearchable(TNode& node, const TScratch& scratch, size_t used);
    int OpenFolder(TNode& node, int& error);
    int OpenAgain(TNode& parent);
    void Publish(TNode& parent, TNode* const* children, size_t count);
    void StatShared(int fd, const char* const* names, size_t count, TStatResult* results);
    bool HelpStatJob(std::unique_lock<std::mutex>& lock);
    TNode* MakeNode(TNode* parent, const char* name, size_t nameLength);
    TNode* MakeChild(TNode& parent, const char* name, const TEntryFacts& facts);
    void EvictHeld();
    void Unpin(TNode& node);
    void Release(TNode& node);
    void MarkListed(TNode& node);
    int NotEnteredOf(const TNode& node, const TStatResult& stat) const;
    void Unlist(TNode& node);
    void Delete(TNode* node);
    bool IsAncestor(const TNode& from, uint64_t device, uint64_t inode) const;
    void AwaitListed(TNode& node, TScratch& scratch);
    int64_t Figure(const TEntryFacts& facts);
    std::string PathOf(const TNode& node, const char* name = nullptr) const;
    void Stop();

    const std::string FPath;
    const TScanOptions FOptions;
    TScanQueue& FQueue;
    const unsigned FWorkerCount;
    uint64_t FRootDevice = 0;
    TNode* FRoot = nullptr;

    std::mutex FMutex;
    std::condition_variable FWork;      // workers wait here for a folder, a stat job or the end
    std::condition_variable FListed;    // the scan thread waits here for the folder it needs
    std::condition_variable FJobEnd;    // a job's owner waits here for its helpers to leave
    std::condition_variable FSpareWork; // spare workers wait here
    TNode* FWaiting = nullptr;          // the folder the scan thread waits for
    TNode* FFirstWaiting = nullptr;     // the folders not listed yet, in depth-first order
    TNode* FAllNodes = nullptr;         // every node alive, for the end of a scan stopped early
    std::vector<TStatJob*> FJobs;       // large folders whose entries idle workers may help stat
    std::set<TNode*, THeldOrder> FHeld; // nodes keeping a descriptor for sub-folders to open
    size_t FAheadBytes = 0;             // records listed and not reached by the scan thread
    uint64_t FNodeNumber = 0;
    unsigned FIdle = 0;
    unsigned FIdleSpares = 0;
    std::atomic<bool> FDiskBound{false}; // the listings wait on the disk: the spares work too
    bool FSparesStarted = false;
    bool FMemoryBound = false; // a worker waits for the records ahead to shrink
    bool FStop = false;
    std::vector<std::thread> FWorkers;     // and the spares once started (added under the mutex)
    std::unique_ptr<TScratch> FOwnScratch; // the scan thread's, when it lists a folder itself
    std::unique_ptr<TSlabs> FSlabs;        // where nodes and records live

    // Disk usage: (device, inode) of the entries with more than one link counted so far.
    struct TInodeHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& id) const
        {
            return std::hash<uint64_t>()(id.second * 0x9E3779B97F4A7C15ull ^ id.first);
        }
    };
    std::unordered_set<std::pair<uint64_t, uint64_t>, TInodeHash> FCountedInodes;
};
