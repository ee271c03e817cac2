// kvastra-cli tree: scans a folder with the scan thread and the tree model of the tree
// window (the same stream of changes, applied on this, the main thread), applies the tree
// commands in the order given and writes the tree as text; or writes the tree as scanned
// in ncdu's export format.
#include "CliOptions.h"
#include "NcduTreeExport.h"
#include "ScanRun.h"

#include "Dirdelf/Id3Annotation.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/FileSystem.h"
#include "SpinThread/TTreeApplier.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>

int RunTree(const CliArgs& args)
{
    const std::optional<TCliOptions> options = ParseCliOptions(
        "tree", args,
        {{"--alphabetize"}, {"--drop-mp3"}, {"--id3"}, {"-o", true}, {"--format", true}, {"-x"}, {"--one-file-system"},
         {"--disk-usage"}});
    if (!options)
        return 2;
    if (options->Operands.empty())
        return UsageError("tree: no folder given");
    if (options->Operands.size() > 1)
        return UsageError("tree: more than one folder given");
    const std::string& dir = options->Operands.front();
    const std::optional<std::string> output = options->Value("-o");
    const std::string format = options->Value("--format").value_or("text");
    if (format != "text" && format != "ncdu")
        return UsageError("tree: unknown format '" + format + "' (text or ncdu)");
    if (format == "ncdu" && (options->Has("--alphabetize") || options->Has("--drop-mp3") || options->Has("--id3")))
        return UsageError("tree: --format ncdu writes the tree as scanned; --alphabetize, --drop-mp3 and --id3 "
                          "apply to the text");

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
    const TScanOptions scanOptions = ScanOptionsOf(*options);
    if (format == "ncdu")
        return WriteNcduTree(AbsoluteFolder(dir), output, scanOptions);

    TTreeModel tree;
    try {
        TTreeApplier applier(tree);
        RunScan(AbsoluteFolder(dir), applier, scanOptions);
    } catch (const std::exception& e) {
        std::cerr << "kvastra-cli: tree: the scan of " << dir << " ended early: " << e.what() << '\n';
        return 1;
    }
    for (const auto& [option, value] : options->Options) {
        if (option == "--alphabetize") {
            AlfabetiseraTree(tree);
        } else if (option == "--drop-mp3") {
            DeleteMp3Nodes(tree);
        } else if (option == "--id3") {
            // No one to ask: a path that names no readable MP3 file is reported and skipped.
            AnnotateId3Tags(tree, [](const TMPEGFileInfo& info) -> uint16_t {
                std::cerr << "kvastra-cli: tree: cannot read MPEG audio from '" << info.FileName
                          << "' (ignored)\n";
                return 5;
            });
        }
    }
    try {
        if (output)
            tree.SaveToFile(*output);
        else
            tree.SaveToStream(stdout, "standard output");
    } catch (const std::exception& e) {
        std::cerr << "kvastra-cli: tree: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
