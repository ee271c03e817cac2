#include "SpinThread/TStepServer.h"

#include "SpinThread/THandOff.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

TStepServer& TStepServer::Instance()
{
    // Created on first use by the main thread (a scan registers before it starts).
    static TStepServer* server = [] {
        auto* s = new TStepServer;
        if (QCoreApplication* app = QCoreApplication::instance())
            s->moveToThread(app->thread());
        return s;
    }();
    return *server;
}

void TStepServer::Register(THandOff* handOff)
{
    FHandOffs.push_back(handOff);
}

void TStepServer::Unregister(THandOff* handOff)
{
    std::erase(FHandOffs, handOff);
}

void TStepServer::StepPublished()
{
    // Pairs with the store of FServing = false and the re-check in Serve: either the
    // server still sees this step, or this thread sees the server idle and wakes it.
    if (FServing.load())
        return;
    if (!FWakePosted.exchange(true))
        QMetaObject::invokeMethod(this, &TStepServer::Serve, Qt::QueuedConnection);
}

void TStepServer::Serve()
{
    FWakePosted.store(false);
    if (FInServe)
        return;
    FInServe = true;
    FServing.store(true);
    // The clock is read every few rounds only: on these machines a reading costs as much
    // as a step's bookkeeping.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastStep = start;
    unsigned rounds = 0;
    unsigned idleRounds = 0;
    for (;; ++rounds) {
        bool served = false;
        // By index: a step may add or remove scans (it never does today, but cheaply safe).
        for (size_t i = 0; i < FHandOffs.size(); ++i)
            served |= FHandOffs[i]->ServeOnce();
        if (served) {
            idleRounds = 0;
            if (rounds % 32 == 0) {
                lastStep = Clock::now();
                if (lastStep - start > std::chrono::microseconds(SliceMicroseconds))
                    break;
            }
            continue;
        }
        // No step waits: the scan is listing. Spin for its next step, politely.
        if (idleRounds++ % 16 == 0) {
            const auto now = Clock::now();
            if (idleRounds == 1)
                lastStep = now;
            if (now - lastStep > std::chrono::microseconds(IdleSpinMicroseconds)
                || now - start > std::chrono::microseconds(SliceMicroseconds))
                break;
        }
        if (idleRounds < 512) {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
    FServing.store(false);
    FInServe = false;
    // A step published after the last look but before FServing went false found the
    // server busy and posted nothing: look once more.
    for (THandOff* h : FHandOffs) {
        if (h->FState.load() == THandOff::Pending) {
            if (!FWakePosted.exchange(true))
                QMetaObject::invokeMethod(this, &TStepServer::Serve, Qt::QueuedConnection);
            break;
        }
    }
}
