// links: DirdelfWindow
// The tree window's file commands, offscreen.
// WindowRefresh: "Uppdatera" of the folder KVASTRA_REFRESH_DIR/big (100,000 entries) inside
// the tree of KVASTRA_REFRESH_DIR (a million nodes, made by file_commands_vs_peers.sh): the
// time from the command to the new subtree in place, and the window's longest event-loop
// stall meanwhile (target: under 50 ms), measured by a 1 ms timer.
// WindowTrash: "Flytta till papperskorgen" of a folder of 100,000 files (made afresh under
// KVASTRA_TRASH_DIR for each iteration, scanned in the window first), the question turned
// off: the time until the command returns, the node gone and the totals mended. The trash
// is the home trash of XDG_DATA_HOME, which the script points to a scratch folder.
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"

#include "WindowBench.h"

#include <QAction>
#include <QItemSelectionModel>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SelectPath(TDirForm& form, const std::string& path)
{
    for (TTreeNode* n = form.Tree().GetFirstNode(); n; n = form.Tree().GetNext(n))
        if (form.ScannedNames()->PathOf(n) == path) {
            form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(n),
                                                             QItemSelectionModel::ClearAndSelect);
            return;
        }
}

void WindowRefresh(benchmark::State& state)
{
    const std::string root = ScanDir("KVASTRA_REFRESH_DIR");
    double longestStallMs = 0;
    for (auto _ : state) {
        TDirForm form;
        form.show();
        form.StartScan(root);
        WaitFinished(form);
        SelectPath(form, root + "big");
        QEventLoop loop;
        QObject::connect(&form, &TDirForm::RefreshDone, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        TStallMeter stalls;
        form.Uppdatera->trigger();
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        // The tick after the last step, which ends its gap.
        QEventLoop drain;
        QTimer::singleShot(20, &drain, &QEventLoop::quit);
        drain.exec();
        longestStallMs = stalls.LongestMs();
        state.counters["nodes"] = form.Tree().Count();
    }
    state.counters["stall_ms"] = longestStallMs;
}

void WindowTrash(benchmark::State& state)
{
    const std::string base = ScanDir("KVASTRA_TRASH_DIR");
    int round = 0;
    for (auto _ : state) {
        const std::string root = base + "window-" + std::to_string(getpid()) + "-" + std::to_string(round++) + "/";
        std::filesystem::create_directories(root + "big");
        for (int i = 0; i < 100000; ++i)
            close(open((root + "big/file-" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
        TDirForm form;
        form.show();
        form.StartScan(root);
        WaitFinished(form);
        SelectPath(form, root + "big");
        form.SetRemovalQuestion(false);
        QElapsedTimer clock;
        clock.start();
        form.Papperskorg->trigger();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["nodes_left"] = form.Tree().Count();
        std::filesystem::remove_all(root);
    }
}

} // namespace

BENCHMARK(WindowRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WindowTrash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
