// links: DirdelfWindow
// The status line's update on a selection in the tree window, once a scan of
// KVASTRA_SCAN_DIR (default the million-entry tree that tree_scan_vs_du.sh makes) is done:
// the time from setting the tree's selection until the view shows it and the status line
// names the node (its figures, the counts below it, an lstat of its path), for the root and
// for 1000 nodes drawn at random (fixed seed). Counters: the mean and the longest
// selection (target: the longest under 16 ms). StatusLineWithTreemap: the same with the
// treemap window open, which outlines each selected node too.
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "DirdelfWindow/TTreemapForm.h"

#include "WindowBench.h"

#include <QAction>
#include <QLabel>

#include <random>
#include <vector>

namespace {

// The scanned window, made once for both benchmarks.
TDirForm& ScannedForm()
{
    static TDirForm* form = [] {
        auto* f = new TDirForm;
        f->show();
        f->StartScan(ScanDir());
        WaitFinished(*f);
        return f;
    }();
    return *form;
}

std::vector<TTreeNode*> Sample(TTreeModel& tree, size_t count)
{
    std::vector<TTreeNode*> all{tree.GetFirstNode()};
    for (size_t i = 0; i < all.size(); ++i)
        for (uint32_t row = 0; row < all[i]->ChildCount(); ++row)
            all.push_back(all[i]->Child(row));
    std::mt19937 random(42);
    std::vector<TTreeNode*> sample{tree.GetFirstNode()};
    for (size_t i = 0; i < count; ++i)
        sample.push_back(all[random() % all.size()]);
    return sample;
}

void Selections(benchmark::State& state, bool withTreemap)
{
    TDirForm& form = ScannedForm();
    if (withTreemap && !form.Treemap) {
        form.Tradkarta->trigger();
        QElapsedTimer wait;
        wait.start();
        while ((form.Treemap->LayoutPending() || form.Treemap->Tiles().empty()) && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::vector<TTreeNode*> sample = Sample(form.Tree(), 1000);
    double longest = 0, sum = 0;
    size_t count = 0;
    for (auto _ : state) {
        for (TTreeNode* node : sample) {
            QElapsedTimer clock;
            clock.start();
            form.Tree().SetSelected(node);
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, ms);
            sum += ms;
            ++count;
            benchmark::DoNotOptimize(form.StatusLine->text().size());
        }
        state.SetIterationTime(sum / 1e3);
    }
    state.counters["nodes"] = form.Tree().Count();
    state.counters["mean_ms"] = sum / static_cast<double>(count);
    state.counters["longest_ms"] = longest;
}

void StatusLine(benchmark::State& state)
{
    Selections(state, false);
}

void StatusLineWithTreemap(benchmark::State& state)
{
    Selections(state, true);
}

} // namespace

BENCHMARK(StatusLine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StatusLineWithTreemap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
