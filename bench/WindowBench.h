#pragma once
// What the window benchmarks share: the folder they scan, waiting for a scan's end, the
// event loop's longest stall, and main().
#include "DirdelfWindow/TDirForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// The folder named by `variable` (KVASTRA_SCAN_DIR: default the million-entry tree that
// tree_scan_vs_du.sh makes), ending in "/".
inline std::string ScanDir(const char* variable = "KVASTRA_SCAN_DIR")
{
    const char* dir = std::getenv(variable);
    std::string path = dir ? dir : "/tmp/kvastra-tree-1000000";
    if (path.back() != '/')
        path += '/';
    return path;
}

// Runs the event loop until `form` shows "Färdigt".
inline void WaitFinished(TDirForm& form)
{
    QEventLoop loop;
    QObject::connect(&form, &QWidget::windowTitleChanged, &loop, [&](const QString& title) {
        if (title == QStringLiteral("Färdigt"))
            loop.quit();
    });
    if (form.windowTitle() != QStringLiteral("Färdigt"))
        loop.exec();
}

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

// The benchmarks registered, in an application object on the offscreen platform unless
// QT_QPA_PLATFORM names another.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
