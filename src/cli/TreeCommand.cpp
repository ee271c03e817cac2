// kvastra-cli tree: scans a folder with the scan thread and the tree model of the tree
// window (the same hand-offs to this, the main thread), applies the tree commands in the
// order given and writes the tree as text.
#include "Commands.h"

#include "Dirdelf/Id3Annotation.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/FileSystem.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

enum class TTreeStep { Alphabetize, DropMp3, Id3 };

// The folder as the folder chooser hands it to a scan: absolute, links not resolved,
// ending in "/".
std::string ScanPath(const std::string& dir)
{
    std::string path = ExpandFileName(dir);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

int RunTree(const CliArgs& args)
{
    std::string dir;
    std::string output;
    bool haveOutput = false;
    std::vector<TTreeStep> steps;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--alphabetize") {
            steps.push_back(TTreeStep::Alphabetize);
        } else if (arg == "--drop-mp3") {
            steps.push_back(TTreeStep::DropMp3);
        } else if (arg == "--id3") {
            steps.push_back(TTreeStep::Id3);
        } else if (arg == "-o") {
            if (i + 1 >= args.size())
                return UsageError("tree: -o needs a file name");
            output = args[++i];
            haveOutput = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("tree: unknown option '" + arg + "'");
        } else if (dir.empty()) {
            dir = arg;
        } else {
            return UsageError("tree: more than one folder given");
        }
    }
    if (dir.empty())
        return UsageError("tree: no folder given");

    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        std::cerr << "kvastra-cli: tree: " << dir << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::cerr << "kvastra-cli: tree: " << dir << ": not a folder\n";
        return 1;
    }

    int argc = 1;
    char name[] = "kvastra-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    TTreeModel tree;
    {
        TSpinThread scan(ScanPath(dir), tree);
        QObject::connect(&scan, &QThread::finished, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        scan.start();
        app.exec();
    }
    for (TTreeStep step : steps) {
        switch (step) {
        case TTreeStep::Alphabetize:
            AlfabetiseraTree(tree);
            break;
        case TTreeStep::DropMp3:
            DeleteMp3Nodes(tree);
            break;
        case TTreeStep::Id3:
            // No one to ask: a path that names no readable MP3 file is reported and skipped.
            AnnotateId3Tags(tree, [](const TMPEGFileInfo& info) -> uint16_t {
                std::cerr << "kvastra-cli: tree: cannot read MPEG audio from '" << info.FileName
                          << "' (ignored)\n";
                return 5;
            });
            break;
        }
    }
    try {
        if (haveOutput)
            tree.SaveToFile(output);
        else
            tree.SaveToStream(stdout, "standard output");
    } catch (const std::exception& e) {
        std::cerr << "kvastra-cli: tree: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
