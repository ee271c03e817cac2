#pragma once
// Small folder trees for scan tests, made in a temporary folder. Big sizes are sparse.
#include "Dirdelf/TTreeModel.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void MakeFile(const std::filesystem::path& path, uintmax_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
}

// Runs a scan of `path` (ending in "/") into `tree` and serves it until it ends.
inline void ScanAndWait(const std::string& path, TTreeModel& tree)
{
    TSpinThread scan(path, tree);
    scan.start();
    QElapsedTimer timer;
    timer.start();
    while (!scan.isFinished() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Pre-order lines "<TABs><label>" of a tree.
inline std::vector<std::string> TreeLines(const TTreeModel& tree)
{
    std::vector<std::string> lines;
    for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
        lines.push_back(std::string(static_cast<size_t>(n->Level()), '\t') + std::string(n->Text()));
    return lines;
}
