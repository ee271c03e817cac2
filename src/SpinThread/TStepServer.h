#pragma once
#include <QObject>

#include <atomic>
#include <vector>

class THandOff;

// Runs the waiting steps of every scan on the main thread. One queued event wakes it; it
// then serves steps from all scans in a loop, spinning for the next step (which follows
// a few microseconds of listing) for a slice of a few milliseconds, and returns to the
// event loop so the windows stay responsive. It is woken again by the next step that
// finds it idle. Lives on the main thread; one per program (Instance()).
class TStepServer : public QObject {
    Q_OBJECT
public:
    static TStepServer& Instance();

    // The longest time one wake-up serves before it gives the event loop back, and the
    // time it keeps spinning for a next step before it goes idle.
    static constexpr int SliceMicroseconds = 4000;
    static constexpr int IdleSpinMicroseconds = 250; // covers opening a folder

    void Register(THandOff* handOff);
    void Unregister(THandOff* handOff);
    // Any thread: the step just published must be served.
    void StepPublished();

private:
    void Serve();

    std::vector<THandOff*> FHandOffs; // main thread only
    std::atomic<bool> FServing{false};
    std::atomic<bool> FWakePosted{false};
    bool FInServe = false;

};
