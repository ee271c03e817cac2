#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "Scan/TScanSink.h"

// The ordered, bounded stream of one scan's changes, from the scan thread (the one
// producer) to the main thread (the one consumer), which hands them to a TScanSink in the
// order they were pushed.
//
// The changes live in a ring of bytes: per change a 16-byte header (kind, list error, size
// in bytes, name length), the entry's facts (not for a folder's finish) and the name, each
// change published by one store of the write position. No allocation per change, no lock. Nothing spins: the scan thread sleeps on a
// futex only while the ring is full, and at its end until the main thread has taken the
// last change; the main thread never waits for the scan thread.
//
// Wake-ups: the main thread is asked to serve through `wake` (the owner posts an event to
// its event loop), one call per batch, not per change: when the main thread is idle and
// ChangesPerWake changes or WaitBeforeWake of time have piled up, always before the scan
// thread sleeps on a full ring and after its last change. Serve applies changes for up to
// Slice, reading the clock every 64 changes, then gives the event loop back, asking for
// another wake-up itself when changes remain. It wakes a sleeping scan thread when half the
// ring is free and at the end of every slice.
//
// Call sequence (S = scan thread, M = main thread):
//   M  TScanQueue q(wake, context)
//   S  q.Push...(...)               appends a change; returns at once while the ring has
//                                   room, else BLOCKS until M has made room; throws
//                                   TCancelled once M has cancelled
//   S  q.Boundary()                 before a call that may take long (opening or reading a
//                                   folder): the changes that waited long enough are posted
//   M  (woken) q.Serve(sink)        hands up to a slice of changes to the sink, in order
//   S  q.Close()                    after the last change (or after TCancelled): BLOCKS until
//                                   M has handed every change to the sink, or cancelled; the
//                                   scan thread's end thus follows the sink's last call
//   M  q.Cancel()                   no change reaches the sink after this; what still waits
//                                   is dropped; S is released from any wait and its next
//                                   Push throws TCancelled. A change that throws in the sink
//                                   cancels the same way.
//   M  thread.wait()                safe only after Cancel or after Close has returned
class TScanQueue {
public:
    // 256 KiB: about 25 ms of a fast scan, enough to ride out the main thread's slices on
    // a busy machine (64 KiB made the walk wait on a full ring under load, 256 KiB to 1 MiB
    // did not); each KiB more is resident for the whole scan.
    static constexpr uint32_t DefaultCapacity = 1 << 18;
    static constexpr uint32_t ChangesPerWake = 1024;
    static constexpr std::chrono::microseconds WaitBeforeWake{5000};
    static constexpr std::chrono::microseconds Slice{4000};
    struct TCancelled {};
    using TWake = void (*)(void* context);

    // `capacity`: bytes, a multiple of 8 and at least 4096.
    TScanQueue(TWake wake, void* context, uint32_t capacity = DefaultCapacity);
    // The bytes one change takes in the ring: its header, its entry's facts (every change but
    // a folder's finish has them), then its name padded to 8 bytes. A change that does not
    // fit before the ring's end starts at the front, and the bytes it leaves at the end are
    // skipped.
    static constexpr uint64_t RecordBytes(size_t nameLength, bool withFacts)
    {
        return sizeof(TRecord) + (withFacts ? sizeof(TEntryFacts) : 0) + ((nameLength + 7) & ~size_t{7});
    }
    ~TScanQueue();
    TScanQueue(const TScanQueue&) = delete;
    TScanQueue& operator=(const TScanQueue&) = delete;

    // Scan thread.
    void PushRoot(std::string_view path, const TEntryFacts& facts) { Push(Root, path, 0, 0, &facts); }
    void PushFile(std::string_view name, int64_t bytes, const TEntryFacts& facts)
    {
        Push(File, name, bytes, 0, &facts);
    }
    void PushFolder(std::string_view name, const TEntryFacts& facts) { Push(Folder, name, 0, 0, &facts); }
    void PushFinish(int64_t total, int listError) { Push(Finish, {}, total, listError, nullptr); }
    void Boundary();
    void Close();

    // Main thread.
    void Serve(TScanSink& sink);
    void Cancel();
    bool Cancelled() const { return (FState.load() & CancelledBit) != 0; }
    // True once the sink has had the last change of a scan that was not cancelled.
    bool Ended() const { return (FState.load() & EndedBit) != 0; }
    // What the change that failed threw, or null.
    const std::exception_ptr& Error() const { return FError; }

private:
    enum TKind : uint8_t { Root, File, Folder, Finish, End, Wrap };
    struct TRecord {
        uint32_t NameLength;
        TKind Kind;
        uint8_t HasFacts;  // a TEntryFacts follows the header, then the name
        int16_t ListError; // errno values and TNotEntered fit
        int64_t Bytes;
    };
    static_assert(sizeof(TRecord) == 16);
    static_assert(sizeof(TEntryFacts) % 8 == 0);
    enum : uint32_t { CancelledBit = 1, EndedBit = 2 };
    using TClock = std::chrono::steady_clock;

    void Push(TKind kind, std::string_view name, int64_t bytes, int listError, const TEntryFacts* facts);
    void WaitForRoom(uint64_t needed);
    void PostWake();
    void PublishRead(uint64_t written, bool endOfSlice);
    // Hands one change to the sink; false after the last one.
    bool Apply(const TRecord& record, TScanSink& sink);

    const uint32_t FCapacity;
    const std::unique_ptr<uint64_t[]> FRing;
    const TWake FWake;
    void* const FContext;

    // Shared.
    alignas(64) std::atomic<uint64_t> FWrite{0};
    alignas(64) std::atomic<uint64_t> FRead{0};
    alignas(64) std::atomic<bool> FWakePosted{false};
    std::atomic<bool> FScanSleeping{false};
    std::atomic<uint32_t> FRoomSignal{0}; // futex word: bumped when room is made
    std::atomic<uint32_t> FState{0};      // futex word: CancelledBit, EndedBit

    // Scan thread only.
    alignas(64) uint64_t FWriteLocal = 0;
    uint64_t FReadSeen = 0;
    uint32_t FUnposted = 0;
    TClock::time_point FFirstUnposted;

    // Main thread only.
    alignas(64) uint64_t FReadLocal = 0;
    bool FServing = false;
    std::exception_ptr FError;
};
