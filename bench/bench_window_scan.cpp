// links: DirdelfWindow
// The scan of a folder in a tree window, offscreen: the time from StartScan to the end
// notification, and the longest stall of the window's event loop meanwhile (targets: under
// 16 ms, under 50 ms with the cores busy), measured by a 1 ms timer. The folder is
// KVASTRA_SCAN_DIR (default /tmp/kvastra-tree-1000000, made by tree_scan_vs_du.sh).
// TwoWindowScans: two windows scanning KVASTRA_SCAN_DIR and KVASTRA_SCAN_DIR2 at once, the
// time until both show "Färdigt" (to compare with the two single scans one after the
// other). WindowAlfabetisera: "Alfabetisera" in the window once its scan is done, the time
// until the command ends and the longest stall meanwhile (target: under 100 ms). One
// iteration: the scan of a million entries takes seconds.
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"

#include "WindowBench.h"

#include <QAction>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Scans DIR (and DIR2 when `two`) in windows of their own, at once.
void Scan(benchmark::State& state, bool two)
{
    double longestStallMs = 0;
    for (auto _ : state) {
        TDirForm form, other;
        // The windows are shown and laid out before the clock starts: their first layout
        // (fonts, the view's first pass) is not the scan's.
        form.show();
        if (two)
            other.show();
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        QEventLoop loop;
        int running = two ? 2 : 1;
        for (TDirForm* f : {&form, &other})
            QObject::connect(f, &QWidget::windowTitleChanged, &loop, [&](const QString& title) {
                if (title == QStringLiteral("Färdigt") && --running == 0)
                    loop.quit();
            });
        QElapsedTimer clock;
        clock.start();
        TStallMeter stalls;
        form.StartScan(ScanDir());
        if (two)
            other.StartScan(ScanDir("KVASTRA_SCAN_DIR2"));
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longestStallMs = stalls.LongestMs();
        state.counters["nodes"] = form.Tree().Count() + other.Tree().Count();
    }
    state.counters["stall_ms"] = longestStallMs;
}

void WindowAlfabetisera(benchmark::State& state)
{
    double longestStallMs = 0;
    for (auto _ : state) {
        TDirForm form;
        form.show();
        form.StartScan(ScanDir());
        WaitFinished(form);
        QElapsedTimer clock;
        clock.start();
        TStallMeter stalls;
        form.Alfabetisera1->trigger();
        while (form.CommandRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longestStallMs = stalls.LongestMs();
        state.counters["nodes"] = form.Tree().Count();
    }
    state.counters["stall_ms"] = longestStallMs;
}

void WindowScan(benchmark::State& state)
{
    Scan(state, false);
}

void TwoWindowScans(benchmark::State& state)
{
    Scan(state, true);
}

} // namespace

BENCHMARK(WindowScan)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoWindowScans)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowAlfabetisera)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
