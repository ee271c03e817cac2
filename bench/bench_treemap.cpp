// links: DirdelfWindow Treemap TreemapPaint
// The treemap's costs on a million entries. TreemapLayout: the squarified layout of a
// synthetic size tree of KVASTRA_TREEMAP_ENTRIES entries (default 1,000,000; fan-out from a
// handful to thousands per folder, sizes spread over six orders of magnitude) in
// 1600 x 1000 pixels. TreemapCushions: shading its tiles into one image.
// TreemapWindowStall: a tree window scans KVASTRA_SCAN_DIR (default /tmp/kvastra-tree-1000000,
// made by tree_scan_vs_du.sh or treemap_vs_tree.sh), opens its treemap (after the scan, or
// as it starts), and the treemap window is resized 20 times, 40 ms apart; counted: the
// longest stall of the event loop from the menu click to the last picture (target < 50 ms),
// measured by a 1 ms timer, and the wall and CPU time of the menu click itself (the first
// slice of the snapshot of the tree).
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTree.h"
#include "TreemapPaint/TreemapPicture.h"

#include "WindowBench.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

TSizeTree SyntheticSizes()
{
    const char* text = std::getenv("KVASTRA_TREEMAP_ENTRIES");
    const size_t target = text ? std::strtoull(text, nullptr, 10) : 1000000;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    TSizeTree tree;
    tree.Reserve(target);
    size_t made = 0;
    // Depth first: each folder gets a log-uniform number of entries, one in eight a folder.
    auto fill = [&](auto& self, int depth) -> void {
        const size_t fanout = static_cast<size_t>(std::lround(3 * std::pow(1000.0, unit(rng))));
        for (size_t i = 0; i < fanout && made < target; ++i, ++made) {
            if (depth < 8 && unit(rng) < 0.125) {
                tree.OpenFolder({});
                self(self, depth + 1);
                tree.CloseFolder();
            } else {
                tree.AddFile({}, static_cast<int64_t>(std::pow(10.0, 2 + 6 * unit(rng))),
                             static_cast<TFileKind>(i % FileKindCount));
            }
        }
    };
    tree.OpenFolder("/");
    while (made < target)
        fill(fill, 0);
    tree.CloseAll();
    return tree;
}

const TRect Picture{0, 0, 1600, 1000};

// The CPU time of the calling thread: on a shared machine the wall time of a step also holds
// the time other processes had the core.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void TreemapLayout(benchmark::State& state)
{
    const TSizeTree tree = SyntheticSizes();
    size_t tiles = 0;
    for (auto _ : state)
        tiles = SquarifiedLayout(tree, Picture).size();
    state.counters["entries"] = tree.Count();
    state.counters["tiles"] = static_cast<double>(tiles);
}

void TreemapCushions(benchmark::State& state)
{
    const TSizeTree tree = SyntheticSizes();
    const std::vector<TTile> tiles = SquarifiedLayout(tree, Picture);
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state)
        PaintCushions(image, tree, tiles);
}

// Arg 0: the treemap is opened once the scan has ended; 1: as the scan starts, so that it
// is taken again every second while the scan fills the tree (the stall then counts the
// scan's own steps too).
void TreemapWindowStall(benchmark::State& state)
{
    const bool duringScan = state.range(0) != 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        TDirForm form;
        form.show();
        TStallMeter stalls(false);
        QElapsedTimer clock;
        const auto openTreemap = [&] {
            clock.start();
            stalls.Start();
            QElapsedTimer open;
            open.start();
            const double cpuBefore = ThreadCpuMs();
            form.Tradkarta->trigger();
            state.counters["open_ms"] = static_cast<double>(open.nsecsElapsed()) / 1e6;
            state.counters["open_cpu_ms"] = ThreadCpuMs() - cpuBefore;
        };
        form.StartScan(ScanDir());
        if (duringScan)
            openTreemap();
        WaitFinished(form);
        if (!duringScan)
            openTreemap();

        TTreemapForm& treemap = *form.Treemap;
        QElapsedTimer shown;
        qint64 longestShown = 0;
        QObject::connect(&treemap, &TTreemapForm::PictureShown,
                         [&] { longestShown = std::max(longestShown, shown.nsecsElapsed()); });
        int resizes = 0;
        QTimer resizer;
        resizer.setInterval(40);
        QObject::connect(&resizer, &QTimer::timeout, [&] {
            if (++resizes > 20) {
                resizer.stop();
                return;
            }
            treemap.resize(700 + 20 * resizes, 450 + 10 * resizes);
        });
        resizer.start();
        while (resizer.isActive() || treemap.LayoutPending() || treemap.Tiles().empty()) {
            shown.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.counters["event_ms"] = static_cast<double>(longestShown) / 1e6;
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longestStallMs = stalls.LongestMs();
        state.counters["nodes"] = form.Tree().Count();
        state.counters["tiles"] = static_cast<double>(treemap.Tiles().size());
    }
    state.counters["stall_ms"] = longestStallMs;
}

} // namespace

BENCHMARK(TreemapLayout)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TreemapCushions)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TreemapWindowStall)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
