#include "SpinThread/THandOff.h"

#include "SpinThread/TStepServer.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVASTRA_PAUSE() _mm_pause()
#else
#define KVASTRA_PAUSE() std::this_thread::yield()
#endif

THandOff::THandOff(TStepServer& server)
    : FServer(server)
{
    FServer.Register(this);
}

THandOff::~THandOff()
{
    FServer.Unregister(this);
}

void THandOff::Synchronize(TStep step, void* context)
{
    uint32_t state = FState.load();
    if (state == Cancel_)
        throw TScanCancelled{};
    FStep = step;
    FContext = context;
    // Publishing with a compare-exchange keeps a cancel that came in between.
    if (!FState.compare_exchange_strong(state, Pending))
        throw TScanCancelled{};
    FServer.StepPublished();

    // The step usually takes well under a microsecond once the server is serving; spin
    // for that, yield for a while, then sleep on the state word (a modal dialog or a long
    // command may keep the main thread away for seconds).
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    for (unsigned spins = 0; (state = FState.load(std::memory_order_acquire)) == Pending; ++spins) {
        if (spins < 256) {
            KVASTRA_PAUSE();
            continue;
        }
        if (spins == 256)
            start = Clock::now();
        else if (spins % 8 == 0 && Clock::now() - start > std::chrono::milliseconds(2))
            FState.wait(Pending, std::memory_order_acquire);
        std::this_thread::yield();
    }
    if (state == Cancel_)
        throw TScanCancelled{};
    if (FError) {
        std::exception_ptr error = std::move(FError);
        FError = nullptr;
        std::rethrow_exception(error);
    }
}

bool THandOff::ServeOnce()
{
    if (FState.load(std::memory_order_acquire) != Pending)
        return false;
    try {
        FStep(FContext);
    } catch (...) {
        FError = std::current_exception();
    }
    FState.store(Done, std::memory_order_release);
    FState.notify_one();
    return true;
}

void THandOff::Cancel()
{
    FState.store(Cancel_);
    FState.notify_all();
}
