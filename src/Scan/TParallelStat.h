#pragma once
#include "Scan/TScanSink.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// What statx said of one entry, as much of it as the walk uses.
struct TStatResult {
    TEntryFacts Facts;
    int Error = 0;               // errno when statx failed, else 0
    bool AutoMount = false;      // an automount trigger
    bool MountRoot = false;      // the root of a mount
    bool MountRootKnown = false; // whether the kernel reports MountRoot at all
};

// Stats the entries of one folder on two threads: the calling thread takes them from the
// front, a helper thread from the back, until they meet. On a warm cache a scan's time is
// mostly the kernel's path lookup in statx, so a large folder is listed in about half the
// time. Small batches are stat-ed on the calling thread alone, where waking the helper
// would cost more than it saves, and so is every batch on a machine with one core.
//
// Each entry is stat-ed without following a link or triggering an automount.
class TParallelStat {
public:
    // Fewer entries than this are stat-ed on the calling thread alone.
    static constexpr size_t SharedFrom = 16;

    TParallelStat();
    ~TParallelStat();
    TParallelStat(const TParallelStat&) = delete;
    TParallelStat& operator=(const TParallelStat&) = delete;

    // Stats names[i], relative to the folder `fd`, into results[i] for i < count, and
    // returns when all are done. Neither array is touched after it returns.
    void StatAll(int fd, const char* const* names, size_t count, TStatResult* results);

private:
    struct TJob {
        int Fd = -1;
        const char* const* Names = nullptr;
        TStatResult* Results = nullptr;
    };
    void HelperLoop();
    // [first, end): a few of the entries not claimed yet, from the front or from the back.
    bool Claim(bool fromBack, size_t& first, size_t& end);

    std::mutex FMutex;
    std::condition_variable FWake; // the helper waits here for a job or the end
    std::condition_variable FDone; // the caller waits here for the helper to leave a job
    TJob FJob;
    uint64_t FJobNumber = 0;   // counts the jobs handed to the helper
    bool FJobOpen = false;     // the helper may still join the current job
    bool FHelperInJob = false; // the helper is stat-ing entries of the current job
    bool FStop = false;
    // The entries not claimed yet, [front, back), in one word so that a claim from either
    // end sees the other's: front in the high half, back in the low half.
    std::atomic<uint64_t> FUnclaimed{0};
    std::thread FHelper; // not started on a machine with one core
};
