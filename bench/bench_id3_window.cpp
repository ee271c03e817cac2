// links: DirdelfWindow Qt6::Widgets
// "+ ID3 tag" in a tree window, offscreen: scans DIR, runs "Alfabetisera", then times the
// pass over the whole tree and prints the seconds it took, the tree's nodes, the labels it
// changed and its longest stall: the longest time in milliseconds between two turns of the
// event loop during the pass (a zero-time timer notes each turn), which is how long the
// window stops answering at worst.
// Not a Google Benchmark: one pass over real files is the figure; bench/id3_pass_vs_info.sh
// runs it beside kvastra-cli info --json over the same files.
// Usage: bench_id3_window DIR
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "MpegInfo/MacroCatalogue.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/TApplication.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_id3_window DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    InstallMpegInfoHooks(); // the message pump and the prompt, as the program has them
    MacroDefinitions();
    std::string dir = argv[1];
    if (dir.back() != '/')
        dir += '/';

    TDirForm form;
    form.show();
    form.StartScan(dir);
    while (form.windowTitle() != QStringLiteral("Färdigt"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    form.Alfabetisera1Click();

    QElapsedTimer timer;
    qint64 lastTurn = 0, longestStall = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = timer.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTurn);
        lastTurn = now;
    });
    turns.start();
    timer.start();
    form.spinID3tagClick();
    const qint64 end = timer.nsecsElapsed();
    const double seconds = end / 1e9;
    longestStall = std::max(longestStall, end - lastTurn);
    turns.stop();

    int changed = 0;
    const std::string after = form.Tree().SaveToString();
    for (std::size_t i = 0; (i = after.find(" / ", i)) != std::string::npos; ++i)
        ++changed;
    std::printf("%.3f %d %d %.3f\n", seconds, form.Tree().Count(), changed, longestStall / 1e6);
    return 0;
}
