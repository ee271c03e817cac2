#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two ticks of a 1 ms timer on the main thread, from Start on (at
// once unless told otherwise): the longest stall of the event loop.
class TStallMeter {
public:
    explicit TStallMeter(bool start = true)
    {
        FTicker.setTimerType(Qt::PreciseTimer);
        FTicker.setInterval(1);
        QObject::connect(&FTicker, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, FSinceTick.nsecsElapsed());
            FSinceTick.restart();
        });
        if (start)
            Start();
    }
    void Start()
    {
        FSinceTick.start();
        FTicker.start();
    }
    double LongestMs() const { return static_cast<double>(FLongest) / 1e6; }

private:
    QTimer FTicker;
    QElapsedTimer FSinceTick;
    qint64 FLongest = 0;
};
