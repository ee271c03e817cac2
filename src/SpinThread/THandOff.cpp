#include "SpinThread/THandOff.h"

#include "SpinThread/TStepServer.h"

#include <climits>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVASTRA_PAUSE() _mm_pause()
#else
#define KVASTRA_PAUSE() std::this_thread::yield()
#endif

namespace {

// Sleeps while `word` holds `expected` (or until a wake-up, or spuriously).
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

} // namespace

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

    // The step usually takes about a microsecond once the server is serving: spin for
    // that (SpinsBeforeSleep). Past it, sleep on the state word rather than yield: with other busy processes
    // on the cores a yield gives a whole time slice away, while a sleeping thread that is
    // woken gets the processor back at once.
    for (unsigned spins = 0; (state = FState.load(std::memory_order_acquire)) == Pending; ++spins) {
        if (spins < SpinsBeforeSleep) {
            KVASTRA_PAUSE();
            continue;
        }
        // Announce the sleep, then look again: the main thread stores the new state before
        // it looks at FSleeping, so one of the two sees the other.
        FSleeping.store(true);
        if (FState.load() == Pending)
            FutexWait(FState, Pending);
        FSleeping.store(false);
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
    FState.store(Done);
    if (FSleeping.load())
        FutexWake(FState);
    return true;
}

void THandOff::Cancel()
{
    FState.store(Cancel_);
    FutexWake(FState);
}
