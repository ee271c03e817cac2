// links: DirdelfWindow
// The scan of a folder in a tree window, offscreen: the time from StartScan to the end
// notification, and the longest stall of the window's event loop meanwhile (target: under
// 50 ms), measured by a 1 ms timer. The folder is KVASTRA_SCAN_DIR (default
// /tmp/kvastra-tree-1M, made by tree_scan_vs_du.sh). One iteration: the scan of a
// million entries takes seconds.
#include "DirdelfWindow/TDirForm.h"
#include "Dirdelf/TTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string ScanDir()
{
    const char* dir = std::getenv("KVASTRA_SCAN_DIR");
    std::string path = dir ? dir : "/tmp/kvastra-tree-1M";
    if (path.back() != '/')
        path += '/';
    return path;
}

void WindowScan(benchmark::State& state)
{
    double longestStallMs = 0;
    for (auto _ : state) {
        TDirForm form;
        form.show();
        QEventLoop loop;
        QObject::connect(&form, &QWidget::windowTitleChanged, &loop, [&](const QString& title) {
            if (title == QStringLiteral("Färdigt"))
                loop.quit();
        });
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        form.StartScan(ScanDir());
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longestStallMs = static_cast<double>(longestStall) / 1e6;
        state.counters["nodes"] = form.Tree().Count();
    }
    state.counters["stall_ms"] = longestStallMs;
}

} // namespace

BENCHMARK(WindowScan)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
