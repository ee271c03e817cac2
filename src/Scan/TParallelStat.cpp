#include "Scan/TParallelStat.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr unsigned StatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_INO | STATX_NLINK;
// Never through a link, never triggering an automount.
constexpr int StatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

void StatOne(int fd, const char* name, TStatResult& result)
{
    struct statx st {};
    if (statx(fd, name, StatxFlags, StatxMask, &st) != 0) {
        result = TStatResult();
        result.Error = errno;
        return;
    }
    TEntryFacts& facts = result.Facts;
    facts.ApparentBytes = static_cast<int64_t>(st.stx_size);
    facts.DiskBytes = static_cast<int64_t>(st.stx_blocks) * 512;
    facts.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    facts.Inode = st.stx_ino;
    facts.Links = st.stx_nlink;
    facts.Mode = st.stx_mode;
    result.Error = 0;
    result.AutoMount = (st.stx_attributes & STATX_ATTR_AUTOMOUNT) != 0;
    result.MountRoot = (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    result.MountRootKnown = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

bool HasTwoCores()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 2;
}

constexpr uint64_t ClaimSize = 8;

constexpr uint64_t Pack(uint64_t front, uint64_t back)
{
    return front << 32 | back;
}

} // namespace

TParallelStat::TParallelStat()
{
    if (HasTwoCores())
        FHelper = std::thread([this] { HelperLoop(); });
}

TParallelStat::~TParallelStat()
{
    if (!FHelper.joinable())
        return;
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FHelper.join();
}

// A claim takes a few entries at a time: the word the claims share moves between the two
// cores at each claim, which would cost a tenth of a statx for every entry.
bool TParallelStat::Claim(bool fromBack, size_t& first, size_t& end)
{
    uint64_t unclaimed = FUnclaimed.load(std::memory_order_relaxed);
    for (;;) {
        const uint64_t front = unclaimed >> 32, back = unclaimed & 0xffffffffu;
        if (front >= back)
            return false;
        const uint64_t take = std::min<uint64_t>(ClaimSize, back - front);
        first = fromBack ? back - take : front;
        end = first + take;
        const uint64_t rest = fromBack ? Pack(front, first) : Pack(end, back);
        if (FUnclaimed.compare_exchange_weak(unclaimed, rest, std::memory_order_relaxed))
            return true;
    }
}

void TParallelStat::StatAll(int fd, const char* const* names, size_t count, TStatResult* results)
{
    if (count < SharedFrom || !FHelper.joinable()) {
        for (size_t i = 0; i < count; ++i)
            StatOne(fd, names[i], results[i]);
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FJob = {fd, names, results};
        FUnclaimed.store(Pack(0, count), std::memory_order_relaxed);
        FJobOpen = true;
        ++FJobNumber;
    }
    FWake.notify_one();
    size_t first, end;
    while (Claim(false, first, end))
        for (size_t i = first; i < end; ++i)
            StatOne(fd, names[i], results[i]);
    // Everything is claimed: wait for the entries the helper took, if it joined at all.
    // The mutex also makes the helper's results visible here.
    std::unique_lock lock(FMutex);
    FJobOpen = false;
    FDone.wait(lock, [this] { return !FHelperInJob; });
}

void TParallelStat::HelperLoop()
{
    uint64_t seen = 0;
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [&] { return FStop || FJobNumber != seen; });
        if (FStop)
            return;
        seen = FJobNumber;
        if (!FJobOpen)
            continue; // the caller finished it alone
        const TJob job = FJob;
        FHelperInJob = true;
        lock.unlock();
        // The folder opened again for this thread: two threads looking names up from one
        // open file would each count a reference on it at every statx, and that counter
        // would move between the cores at every call.
        const int own = openat(job.Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fd = own >= 0 ? own : job.Fd;
        size_t first, end;
        while (Claim(true, first, end))
            for (size_t i = end; i-- > first;)
                StatOne(fd, job.Names[i], job.Results[i]);
        if (own >= 0)
            close(own);
        lock.lock();
        FHelperInJob = false;
        FDone.notify_one();
    }
}
