// kvastra-cli tree: scans a folder with the scan thread and the tree model of the tree
// window (the same stream of changes, applied on this, the main thread), applies the tree
// commands in the order given and writes the tree as text; or writes the tree as scanned
// in ncdu's export format. With --from the changes come from an ncdu export read back
// instead of a scan, and the same tree is written; with --from-list from another engine's
// file list (ExportRead/FileListReader.h).
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "NcduTreeExport.h"
#include "ScanRun.h"
#include "UnlistableFolders.h"

#include "Dirdelf/Id3Annotation.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"

#include <QCoreApplication>

namespace {

int RunTree(const TCliOptions& options)
{
    const std::optional<std::string> output = options.Value("-o");
    const std::string format = options.Value("--format").value_or("text");
    if (format != "text" && format != "ncdu")
        return UsageError(TreeCommand.Usage, "unknown format '" + format + "' (text or ncdu)");
    if (format == "ncdu" && (options.Has("--alphabetize") || options.Has("--drop-mp3") || options.Has("--id3")))
        return UsageError(TreeCommand.Usage, "--format ncdu writes the tree as scanned; --alphabetize, --drop-mp3 "
                                             "and --id3 apply to the text");
    if ((options.Has(FromExportOption.Name) || options.Has(FromListOption.Name)) && options.Has("--id3"))
        return UsageError(TreeCommand.Usage, "--id3 reads the MP3 files themselves, which a tree read from an "
                                             "export or a file list does not");

    int status = 0;
    const std::optional<TScanSource> source = ScanSourceOf(TreeCommand.Usage, options, status);
    if (!source)
        return status;

    TCliAppArgs args;
    QCoreApplication app(args.Argc, args.Argv);
    TCliOutput out(output);
    if (format == "ncdu") {
        WriteNcduTree(*source, out);
        return 0;
    }

    TTreeModel tree;
    try {
        TTreeApplier applier(tree);
        TUnlistableFolders named("tree", applier);
        RunScan(*source, named);
    } catch (const std::exception& e) {
        throw SourceFailure(*source, e);
    }
    for (const auto& [option, value] : options.Options) {
        if (option == "--alphabetize") {
            AlfabetiseraTree(tree);
        } else if (option == "--drop-mp3") {
            DeleteMp3Nodes(tree);
        } else if (option == "--id3") {
            // No one to ask: a path that names no readable MP3 file is reported and skipped.
            AnnotateId3Tags(tree, [](const TMPEGFileInfo& info) -> uint16_t {
                ReportFailure("tree", info.FileName, "no MPEG audio could be read (left without a tag)");
                return 5;
            });
        }
    }
    tree.SaveToStream(out.Stream());
    out.Commit();
    return 0;
}

} // namespace

// clang-format off
const TCommand TreeCommand{
    {"tree", "DIR",
     "write a folder's sized tree as text or as an ncdu export",
     "Scans a folder into a sized tree, as the tree window shows it, applies the tree commands\n"
     "in the order given and writes the tree as text (one line per node, a TAB per level); or,\n"
     "with --format ncdu, writes the tree as scanned in ncdu's export format. With --from, the\n"
     "tree is read from an ncdu export instead, as a scan of its folder would give it; with\n"
     "--from-list, it is built from a file list of another engine (a cluster file system's).",
     {
         {"--alphabetize", nullptr, "strip the size texts and sort by name (\"Alfabetisera\")"},
         {"--drop-mp3", nullptr, "remove every .mp3 entry (\"- *.mp3\")"},
         {"--id3", nullptr, "add artist and title from the ID3v1 tags (\"+ ID3 tag\")"},
         {"--format", "text|ncdu", "text (the default) or ncdu's JSON export (ncdu -f, gdu -f)"},
         {"-o", "FILE", "write to FILE instead of standard output"},
         FromExportOption,
         FromListOption,
         ListFormatOption,
         OneFileSystemOption,
         DiskUsageOption,
         ThreadsOption,
     }},
    RunTree};
// clang-format on
