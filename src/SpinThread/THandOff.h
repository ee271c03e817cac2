#pragma once
#include <atomic>
#include <cstdint>
#include <exception>

class TStepServer;

// The synchronous hand-off of one scan thread to the main thread: the scan thread asks for
// a step and waits until the main thread has run it. This call BLOCKS the scan thread,
// without time limit, until the main thread's TStepServer serves the step or the hand-off
// is cancelled.
//
// Call sequence (S = scan thread, M = main thread):
//   M  THandOff h(server)            registers with the main thread's server
//   S  h.Synchronize(fn, ctx)        publishes the step; wakes the server unless it is
//                                    already serving; spins (a step takes about a
//                                    microsecond, a wake-up of the server much longer),
//                                    then sleeps on the state word (a futex) until the
//                                    step is done
//   M  server: fn(ctx)               runs the step (its exception goes back to S)
//   S  Synchronize returns, or rethrows the step's exception
//   ...
//   M  h.Cancel()                    the owner stops the scan: a waiting step is dropped
//                                    and every later Synchronize throws TScanCancelled
//   M  thread.wait()                 safe only after Cancel: without it the main thread
//                                    would wait for a scan thread that waits for it
//   M  ~THandOff                     unregisters
class THandOff {
public:
    using TStep = void (*)(void* context);
    // About 100 microseconds of spinning before the scan thread sleeps: long enough to
    // cover the main thread's return from a short trip to its event loop, which is far
    // cheaper than a sleep and a wake-up.
    static constexpr unsigned SpinsBeforeSleep = 3000;
    struct TScanCancelled {};

    explicit THandOff(TStepServer& server);
    ~THandOff();
    THandOff(const THandOff&) = delete;
    THandOff& operator=(const THandOff&) = delete;

    // Scan thread: run `step(context)` on the main thread and wait for it.
    void Synchronize(TStep step, void* context);
    // Main thread: no step runs any more; the scan thread, waiting or not, is released.
    void Cancel();
    bool Cancelled() const { return FState.load() == Cancel_; }

private:
    friend class TStepServer;
    enum : uint32_t { Idle, Pending, Done, Cancel_ };
    // Main thread: runs the waiting step, if any; true when one ran.
    bool ServeOnce();

    TStepServer& FServer;
    std::atomic<uint32_t> FState{Idle};
    std::atomic<bool> FSleeping{false}; // the scan thread sleeps, or is about to, on FState
    TStep FStep = nullptr;          // written by the scan thread before Pending
    void* FContext = nullptr;
    std::exception_ptr FError;      // written by the main thread before Done
};
