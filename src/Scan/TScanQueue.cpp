#include "Scan/TScanQueue.h"

#include "Scan/TScanSink.h"

#include <climits>
#include <cstring>
#include <linux/futex.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Sleeps while `word` holds `expected` (or until a wake-up, or spuriously).
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

TScanQueue::TScanQueue(TWake wake, void* context, uint32_t capacity)
    : FCapacity(capacity)
    , FRing(new uint64_t[capacity / 8])
    , FWake(wake)
    , FContext(context)
{
    if (capacity % 8 != 0 || capacity < 4096)
        throw std::invalid_argument("scan queue capacity");
}

TScanQueue::~TScanQueue() = default;

// ---- Scan thread ----

void TScanQueue::Push(TKind kind, std::string_view name, int64_t bytes, int listError, const TEntryFacts* facts)
{
    if (FState.load(std::memory_order_relaxed) & CancelledBit)
        throw TCancelled{};
    if (RecordBytes(name.size(), facts) > FCapacity / 2)
        throw std::length_error("name too long for the scan: " + std::string(name.substr(0, 200)));
    const auto size = static_cast<uint32_t>(RecordBytes(name.size(), facts));
    uint32_t offset = static_cast<uint32_t>(FWriteLocal % FCapacity);
    const uint32_t tail = FCapacity - offset;
    const uint64_t needed = size + (tail < size ? tail : 0);
    if (FCapacity - (FWriteLocal - FReadSeen) < needed)
        WaitForRoom(needed);
    char* ring = reinterpret_cast<char*>(FRing.get());
    if (tail < size) {
        // The change does not fit before the end: the rest of the ring is skipped (marked,
        // where a header fits; the reader skips a shorter rest by itself).
        if (tail >= sizeof(TRecord)) {
            const TRecord wrap{0, Wrap, 0, 0, 0};
            std::memcpy(ring + offset, &wrap, sizeof wrap);
        }
        FWriteLocal += tail;
        offset = 0;
    }
    const TRecord record{static_cast<uint32_t>(name.size()), kind, facts != nullptr, static_cast<int16_t>(listError),
                         bytes};
    char* at = ring + offset;
    std::memcpy(at, &record, sizeof record);
    at += sizeof record;
    if (facts) {
        std::memcpy(at, facts, sizeof *facts);
        at += sizeof *facts;
    }
    if (!name.empty())
        std::memcpy(at, name.data(), name.size());
    FWriteLocal += size;
    // Publishes the change; ordered before the look at FWakePosted below (see Serve).
    FWrite.store(FWriteLocal);

    if (FWakePosted.load()) {
        FUnposted = 0; // the main thread is serving, or will: it sees this change
        return;
    }
    if (FUnposted++ == 0) {
        FFirstUnposted = TClock::now();
        return;
    }
    if (FUnposted >= ChangesPerWake || (FUnposted % 16 == 0 && TClock::now() - FFirstUnposted >= WaitBeforeWake))
        PostWake();
}

void TScanQueue::Boundary()
{
    if (FUnposted > 0 && !FWakePosted.load() && TClock::now() - FFirstUnposted >= WaitBeforeWake)
        PostWake();
}

void TScanQueue::PostWake()
{
    FUnposted = 0;
    if (!FWakePosted.exchange(true))
        FWake(FContext);
}

void TScanQueue::WaitForRoom(uint64_t needed)
{
    const auto fits = [&] {
        FReadSeen = FRead.load();
        return FCapacity - (FWriteLocal - FReadSeen) >= needed;
    };
    if (fits())
        return;
    PostWake();
    for (;;) {
        if (FState.load() & CancelledBit)
            throw TCancelled{};
        const uint32_t signal = FRoomSignal.load();
        // Announce the sleep, then look again: the main thread stores its read position
        // before it looks at FScanSleeping, so one of the two sees the other.
        FScanSleeping.store(true);
        if (fits()) {
            FScanSleeping.store(false);
            return;
        }
        if (!(FState.load() & CancelledBit))
            FutexWait(FRoomSignal, signal);
        FScanSleeping.store(false);
    }
}

void TScanQueue::Close()
{
    try {
        Push(End, {}, 0, 0, nullptr);
    } catch (const TCancelled&) {
        return;
    }
    PostWake();
    for (uint32_t state; !((state = FState.load()) & (CancelledBit | EndedBit));)
        FutexWait(FState, state);
}

// ---- Main thread ----

void TScanQueue::Cancel()
{
    FState.fetch_or(CancelledBit);
    FRoomSignal.fetch_add(1);
    FutexWake(FRoomSignal);
    FutexWake(FState);
}

void TScanQueue::PublishRead(uint64_t written, bool endOfSlice)
{
    FRead.store(FReadLocal);
    if (FScanSleeping.load() && (endOfSlice || written - FReadLocal <= FCapacity / 2)) {
        FRoomSignal.fetch_add(1);
        FutexWake(FRoomSignal);
    }
}

bool TScanQueue::Apply(const TRecord& record, TScanSink& sink)
{
    TEntryFacts facts;
    const char* name = reinterpret_cast<const char*>(&record + 1);
    if (record.HasFacts) {
        std::memcpy(&facts, name, sizeof facts);
        name += sizeof facts;
    }
    switch (record.Kind) {
    case Root:
        sink.Root({name, record.NameLength}, facts);
        break;
    case File:
        sink.File({name, record.NameLength}, record.Bytes, facts);
        break;
    case Folder:
        sink.Folder({name, record.NameLength}, facts);
        break;
    case Finish:
        sink.FinishFolder(record.Bytes, record.ListError);
        break;
    case End:
        FState.fetch_or(EndedBit);
        FutexWake(FState);
        return false;
    case Wrap:
        break;
    }
    return true;
}

void TScanQueue::Serve(TScanSink& sink)
{
    // A sink that runs the event loop (a dialog, say) must not serve the same scan again
    // from inside a change.
    if (FServing)
        return;
    FServing = true;
    struct TServing {
        bool& Flag;
        ~TServing() { Flag = false; }
    } serving{FServing};

    const char* ring = reinterpret_cast<const char*>(FRing.get());
    const auto deadline = TClock::now() + Slice;
    unsigned applied = 0;
    while (!Cancelled() && !Ended()) {
        const uint64_t written = FWrite.load(std::memory_order_acquire);
        if (FReadLocal == written) {
            PublishRead(written, true);
            // Idle from here on: the scan thread posts the next wake-up. A change it
            // published while it still saw FWakePosted set is seen by this second look
            // (both sides store, then load the other's word).
            FWakePosted.store(false);
            if (FWrite.load() == FReadLocal || FWakePosted.exchange(true))
                return;
            continue;
        }
        while (FReadLocal != written) {
            const uint32_t offset = static_cast<uint32_t>(FReadLocal % FCapacity);
            const uint32_t tail = FCapacity - offset;
            if (tail < sizeof(TRecord)) {
                FReadLocal += tail;
                continue;
            }
            TRecord record;
            std::memcpy(&record, ring + offset, sizeof record);
            if (record.Kind == Wrap) {
                FReadLocal += tail;
                continue;
            }
            bool more;
            try {
                more = Apply(*reinterpret_cast<const TRecord*>(ring + offset), sink);
            } catch (...) {
                // The change failed: the scan ends here.
                FError = std::current_exception();
                Cancel();
                return;
            }
            FReadLocal += RecordBytes(record.NameLength, record.HasFacts);
            if (!more || Cancelled()) {
                FRead.store(FReadLocal);
                return;
            }
            if (++applied % 64 == 0) {
                const bool late = TClock::now() >= deadline;
                PublishRead(written, late);
                if (late) {
                    // Give the event loop back; FWakePosted stays set for the wake-up asked here.
                    FWake(FContext);
                    return;
                }
            }
        }
    }
}
