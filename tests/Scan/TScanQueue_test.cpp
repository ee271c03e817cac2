// The scan queue on its own, at its smallest ring, driven past the ring's end many times
// while it is served: every change must come out once, in order, and the scan must end.
#include "ScanFixture.h"

#include "Scan/TScanQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr uint32_t SmallestRing = 4096;
// Far beyond what any run needs: only a queue that hangs meets it.
constexpr auto HangDeadline = 20s;

// A record's header alone: a folder's finish, and the marker of a skipped ring end.
uint64_t HeaderBytes()
{
    return TScanQueue::RecordBytes(0, false);
}

// Every change but a folder's finish carries its entry's facts.
bool HasFacts(const TChange& change)
{
    return change.Kind != 'E';
}

uint64_t RecordBytesOf(const TChange& change)
{
    return TScanQueue::RecordBytes(change.Name.size(), HasFacts(change));
}

// The queue's wake-ups, as the main thread's event loop would receive them: the consumer
// sleeps until one has been posted.
class TWakeBox {
public:
    static void Post(void* self) { static_cast<TWakeBox*>(self)->Post(); }

    // Waits for a wake-up posted since the last one taken; false once `deadline` has passed.
    bool Take(TClock::time_point deadline)
    {
        std::unique_lock lock(FMutex);
        if (!FPosted.wait_until(lock, deadline, [&] { return FCount > FTaken; }))
            return false;
        FTaken = FCount;
        return true;
    }

private:
    void Post()
    {
        {
            std::lock_guard lock(FMutex);
            ++FCount;
        }
        FPosted.notify_one();
    }
    std::mutex FMutex;
    std::condition_variable FPosted;
    uint64_t FCount = 0;
    uint64_t FTaken = 0;
};

// Pushes the change at `position` of a stream, with the position as its entry's inode, so
// that the consumer can tell that the facts arrived with their change.
void PushChange(TScanQueue& queue, const TChange& change, uint64_t position)
{
    const TEntryFacts facts{.ApparentBytes = change.Bytes, .Inode = position};
    switch (change.Kind) {
    case 'R':
        queue.PushRoot(change.Name, facts);
        break;
    case 'F':
        queue.PushFile(change.Name, change.Bytes, facts);
        break;
    case 'D':
        queue.PushFolder(change.Name, facts);
        break;
    case 'E':
        queue.PushFinish(change.Bytes, change.ListError);
        break;
    }
}

// Records the changes, counts those whose facts are not their own, and dawdles now and
// then when asked to.
class TQueueSink : public TRecordingSink {
public:
    explicit TQueueSink(bool dawdle = false)
        : FDawdle(dawdle)
    {
    }
    void Root(std::string_view path, const TEntryFacts& facts) override
    {
        Check(facts, 0);
        TRecordingSink::Root(path, facts);
    }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        if (FDawdle && Changes.size() % 64 == 0)
            std::this_thread::sleep_for(20us);
        Check(facts, bytes);
        TRecordingSink::File(name, bytes, facts);
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        Check(facts, 0);
        TRecordingSink::Folder(name, facts);
    }
    size_t FactsAstray = 0;

private:
    void Check(const TEntryFacts& facts, int64_t bytes)
    {
        FactsAstray += facts.Inode != Changes.size() || facts.ApparentBytes != bytes;
    }
    bool FDawdle;
};

// The scan thread's side: runs `push` (which pushes changes), then closes the queue. A
// cancelled queue ends the pushing early. When the test leaves early, the queue is
// cancelled, so that the thread ends.
class TProducer {
public:
    TProducer(TScanQueue& queue, std::function<void()> push)
        : FQueue(queue)
        , FThread([this, push = std::move(push)] {
            try {
                push();
            } catch (const TScanQueue::TCancelled&) {
            }
            FQueue.Close();
        })
    {
    }
    ~TProducer() { Join(); }
    // Waits for the thread, cancelling the queue first unless it has ended.
    void Join()
    {
        if (!FThread.joinable())
            return;
        if (!FQueue.Ended())
            FQueue.Cancel();
        FThread.join();
    }

private:
    TScanQueue& FQueue;
    std::thread FThread;
};

// A name that makes a change take exactly `bytes` of the ring (a multiple of 8, at least
// its header and facts), numbered so that a change out of place shows.
std::string NameOfRecordSize(uint64_t bytes, bool withFacts, size_t number)
{
    std::string name(bytes - TScanQueue::RecordBytes(0, withFacts), static_cast<char>('a' + number % 26));
    const std::string digits = std::to_string(number);
    name.replace(0, std::min(digits.size(), name.size()), digits.substr(0, name.size()));
    return name;
}

// What the consumer got against what the producer pushed, with the first difference.
void ExpectSameChanges(const TQueueSink& sink, const std::vector<TChange>& expected)
{
    const std::vector<TChange>& got = sink.Changes;
    const size_t common = std::min(got.size(), expected.size());
    const size_t first = std::mismatch(got.begin(), got.begin() + common, expected.begin()).first - got.begin();
    EXPECT_EQ(got.size(), expected.size());
    if (first < common)
        ADD_FAILURE() << "change " << first << " differs: got kind " << got[first].Kind << " name length "
                      << got[first].Name.size() << " bytes " << got[first].Bytes << ", expected kind "
                      << expected[first].Kind << " name length " << expected[first].Name.size() << " bytes "
                      << expected[first].Bytes;
    EXPECT_EQ(sink.FactsAstray, 0u) << "changes whose facts are not their own";
}

// How the ring's end was met by a stream of changes, laid out as the queue lays them out.
struct TRingEnds {
    int EndedExactly = 0;       // a change ended at the ring's last byte
    int HeaderOnlyLast = 0;     // ... and it was a bare header (an end-of-folder change)
    int SkippedBelowHeader = 0; // a change started again at the front, leaving less than a header
    int SkippedOneHeader = 0;   // ... leaving exactly a header's room
    int SkippedMore = 0;        // ... leaving more
};

TRingEnds RingEndsOf(const std::vector<TChange>& changes, uint32_t capacity)
{
    TRingEnds ends;
    uint64_t at = 0;
    for (const TChange& change : changes) {
        const uint64_t size = RecordBytesOf(change);
        const uint64_t tail = capacity - at % capacity;
        if (tail < size) {
            (tail < HeaderBytes()    ? ends.SkippedBelowHeader
             : tail == HeaderBytes() ? ends.SkippedOneHeader
                                     : ends.SkippedMore)++;
            at += tail;
        }
        at += size;
        if (at % capacity == 0) {
            ++ends.EndedExactly;
            ends.HeaderOnlyLast += size == HeaderBytes();
        }
    }
    return ends;
}

// Tens of thousands of changes of every record size, from the bare end-of-folder header to
// half the ring, their name lengths in every residue modulo 8.
std::vector<TChange> MixedChanges(size_t count)
{
    std::minstd_rand random(20261216);
    const uint64_t longestName = SmallestRing / 2 - TScanQueue::RecordBytes(0, true);
    std::vector<TChange> changes{{'R', "/scan/root/"}};
    for (size_t i = 1; i < count; ++i) {
        const unsigned pick = random() % 100;
        if (pick < 25) {
            changes.push_back({'E', {}, static_cast<int64_t>(i) * 4099, i % 3 == 0 ? 13 : 0});
            continue;
        }
        const size_t length = pick < 97 ? random() % 200 : random() % (longestName + 1);
        std::string name = NameOfRecordSize(TScanQueue::RecordBytes(length, true), true, i).substr(0, length);
        changes.push_back({pick < 70 ? 'F' : 'D', std::move(name), pick < 70 ? static_cast<int64_t>(i) * 7919 : 0});
    }
    return changes;
}

} // namespace

// A producer far faster than its consumer, which serves only when the queue wakes it and
// dawdles now and then: the ring is full most of the time, and every way of meeting
// the ring's end comes up.
TEST(ScanQueue, EveryChangeArrivesInOrderThroughASmallRing)
{
    const std::vector<TChange> changes = MixedChanges(30000);
    const TRingEnds ends = RingEndsOf(changes, SmallestRing);
    ASSERT_GT(ends.EndedExactly, 0);
    ASSERT_GT(ends.HeaderOnlyLast, 0);
    ASSERT_GT(ends.SkippedBelowHeader, 0);
    ASSERT_GT(ends.SkippedOneHeader, 0);
    ASSERT_GT(ends.SkippedMore, 0);

    TQueueSink sink(true);
    TWakeBox wakes;
    TScanQueue queue(&TWakeBox::Post, &wakes, SmallestRing);
    TProducer producer(queue, [&] {
        for (size_t i = 0; i < changes.size(); ++i)
            PushChange(queue, changes[i], i);
    });
    const auto deadline = TClock::now() + HangDeadline;
    while (!queue.Ended() && wakes.Take(deadline))
        queue.Serve(sink);
    ASSERT_TRUE(queue.Ended()) << "the queue hung after " << sink.Changes.size() << " of " << changes.size()
                               << " changes";
    producer.Join();
    ExpectSameChanges(sink, changes);
}

// The writer stands just before the ring's end with too little room for its next change,
// and the front of the ring has room for that change but still holds the changes the reader
// has not taken: the change waits for the reader (posting a wake-up first), and after the
// reader has served, it goes to the front.
TEST(ScanQueue, AChangeWaitsAtTheRingsEndForTheReader)
{
    // First `a`, taken by the reader, then fillers up to `tail` bytes before the end, then
    // `b`: b > tail, so b starts again at the front; b <= tail + a, so the room counted
    // without the skipped tail would suffice; and b > a, so b would overwrite the unread
    // fillers.
    const uint64_t header = TScanQueue::RecordBytes(0, true);
    const uint64_t a = header + 64, tail = header + 16, b = header + 72;
    std::vector<TChange> changes{{'F', NameOfRecordSize(a, true, 0), 1}};
    for (uint64_t left = SmallestRing - tail - a, number = 1; left > 0; ++number) {
        const uint64_t size = left <= SmallestRing / 2 ? left : left / 2 / 8 * 8;
        changes.push_back({'D', NameOfRecordSize(size, true, number)});
        left -= size;
    }
    ASSERT_LT(changes.size(), 16u) << "few enough that the fillers alone post no wake-up";
    changes.push_back({'F', NameOfRecordSize(b, true, changes.size()), 2});
    const std::vector<TChange> first(changes.begin(), changes.begin() + 1);
    const std::vector<TChange> rest(changes.begin() + 1, changes.end());

    TWakeBox wakes;
    TScanQueue queue(&TWakeBox::Post, &wakes, SmallestRing);
    TQueueSink sink;
    std::atomic<size_t> pushed{0};
    std::atomic<bool> firstTaken{false};
    TProducer producer(queue, [&] {
        PushChange(queue, first.front(), 0);
        // Released once the reader has taken the first change, or when the test ends.
        while (!firstTaken && !queue.Cancelled())
            std::this_thread::sleep_for(1ms);
        for (size_t i = 0; i < rest.size(); ++i) {
            PushChange(queue, rest[i], 1 + i);
            ++pushed;
        }
    });

    // Served directly, not woken: the first change alone posts no wake-up.
    const auto deadline = TClock::now() + HangDeadline;
    while (sink.Changes.empty() && TClock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
        queue.Serve(sink);
    }
    ASSERT_EQ(sink.Changes, first);
    firstTaken = true;
    // The producer posts a wake-up before it sleeps on the full ring (the fillers alone post
    // none); a producer that did not wait posts one when it closes, after its last push.
    ASSERT_TRUE(wakes.Take(deadline)) << "the producer sleeps on a full ring that nothing announced";
    // Had the last change not waited, it would have overwritten the unread fillers: the
    // ring no longer holds what was pushed, and the test ends here, the queue cancelled
    // unserved.
    ASSERT_EQ(pushed, rest.size() - 1) << "the last change must wait for the reader";
    do
        queue.Serve(sink);
    while (!queue.Ended() && wakes.Take(deadline));
    ASSERT_TRUE(queue.Ended());
    producer.Join();
    ExpectSameChanges(sink, changes);
}
