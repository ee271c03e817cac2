// kvastra-cli diff: what changed between an ncdu export of a folder and a later export, or
// the folder as it is now, as a sized tree of changes, one JSON object per change, or an ncdu
// export of the changes (ChangeExport.h).
#include "ByteCount.h"
#include "ChangeExport.h"
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "JsonText.h"
#include "ScanRun.h"
#include "TNcduExport.h"

#include "Dirdelf/SizeLabel.h"
#include "ExportRead/TExportInput.h"
#include "MpegInfo/FileSystem.h"
#include "Treemap/SizeTreeDiff.h"
#include "Treemap/TSizeTreeSink.h"

#include <QCoreApplication>

#include <ctime>
#include <sys/stat.h>

namespace {

// The text of one change: its sign and size, its name, and whether it appeared or went. The
// size is the tree's size text (SizeLabel, which the treemap window's tip shows too), in the
// locale's separators.
//   +   12.5  name            -    3.0  old.iso (gone)      +    1.0  new (new)
void AppendChangeLine(std::string& out, const TSizeChange& change)
{
    out.append(static_cast<size_t>(change.Depth), '\t');
    const int64_t delta = change.Delta();
    out += delta > 0 ? '+' : delta < 0 ? '-' : ' ';
    AppendSizeLabel(out, delta == INT64_MIN ? INT64_MAX : delta < 0 ? -delta : delta);
    out += change.Name;
    if (change.State == TSizeChange::Appeared)
        out += " (new)";
    else if (change.State == TSizeChange::Gone)
        out += " (gone)";
    out += '\n';
}

// {"path":...,"old":...,"new":...,"delta":...,"state":"changed"|"new"|"gone"}; the path is
// the root's followed by the names below it, joined by "/".
void AppendChangeJson(std::string& out, const std::string& path, const TSizeChange& change)
{
    out += "{\"path\":";
    AppendJsonString(out, path);
    out += ",\"old\":" + std::to_string(change.Old) + ",\"new\":" + std::to_string(change.New) +
           ",\"delta\":" + std::to_string(change.Delta()) + ",\"state\":";
    out += change.State == TSizeChange::Appeared ? "\"new\""
           : change.State == TSizeChange::Gone   ? "\"gone\""
                                                 : "\"changed\"";
    out += "}\n";
}

void WriteChanges(std::ostream& stream, const std::vector<TSizeChange>& changes, bool json)
{
    std::string out;
    std::vector<std::string> paths; // of the folders above the change, the root first
    for (const TSizeChange& change : changes) {
        if (!json) {
            AppendChangeLine(out, change);
        } else {
            paths.resize(static_cast<size_t>(change.Depth));
            std::string path = paths.empty() ? change.Name : paths.back() + change.Name;
            // A folder that kept its size is listed for what changed below it only.
            if (change.Delta() != 0 || change.State != TSizeChange::Changed)
                AppendChangeJson(out, path, change);
            if (change.Folder)
                paths.push_back(change.Depth == 0 || path.ends_with('/') ? path : path + "/");
        }
        if (out.size() >= 64 * 1024) {
            stream << out;
            out.clear();
        }
    }
    stream << out;
}

// The source of one side: a folder scanned now, or an export.
TScanSource SourceOf(const std::string& operand, const TScanOptions& options)
{
    TScanSource source;
    source.Options = options;
    struct stat st {};
    if (operand != "-" && stat(operand.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        source.Path = AbsoluteFolder(operand);
        source.Name = operand;
    } else {
        source.Path = operand;
        source.Name = ExportName(operand);
        source.FromExport = true;
    }
    return source;
}

TSizeTree Read(const TScanSource& source)
{
    TSizeTree tree;
    try {
        TSizeTreeSink sink(tree);
        RunScan(source, sink);
    } catch (const std::exception& e) {
        throw SourceFailure(source, e);
    }
    return tree;
}

int RunDiff(const TCliOptions& options)
{
    if (options.Operands.size() != 2)
        return UsageError(DiffCommand.Usage, "give the old export and the new export or folder");
    const std::string format = options.Value("--format").value_or("text");
    if (format != "text" && format != "json" && format != "ncdu")
        return UsageError(DiffCommand.Usage, "unknown format '" + format + "' (text, json or ncdu)");
    uint64_t least = 0;
    if (const std::optional<std::string> min = options.Value("--min")) {
        const std::optional<uint64_t> bytes = ParseByteCount(*min);
        if (!bytes)
            return UsageError(DiffCommand.Usage,
                              "--min takes a size such as 4096, 100K, 1.5M or 2G, not '" + *min + "'");
        least = *bytes;
    }
    const TScanSource before = SourceOf(options.Operands[0], ScanOptionsOf(options));
    const TScanSource after = SourceOf(options.Operands[1], ScanOptionsOf(options));
    if (!before.FromExport)
        return UsageError(DiffCommand.Usage, "OLD must be an ncdu export, not a folder: '" + before.Name + "'");
    if (before.Path == "-" && after.Path == "-")
        return UsageError(DiffCommand.Usage, "standard input can be read only once");

    TCliAppArgs args;
    QCoreApplication app(args.Argc, args.Argv);
    TCliOutput out(options.Value("-o"));
    const TSizeTree old = Read(before);
    const TSizeTree now = Read(after);
    std::vector<TSizeChange> changes = DiffSizeTrees(old, now);
    if (least > 0)
        DropSmallChanges(changes, least);
    if (format == "ncdu") {
        TNcduExport ncdu(out.Stream(), "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
        WriteChangeExport(ncdu, changes);
    } else {
        WriteChanges(out.Stream(), changes, format == "json");
    }
    out.Commit();
    return 0;
}

} // namespace

// clang-format off
const TCommand DiffCommand{
    {"diff", "OLD NEW",
     "what changed between an export and a later export or the folder now",
     "Reads the ncdu export OLD and the export NEW, or scans the folder NEW, and writes every\n"
     "folder and file whose size changed, that appeared or that went, as a sized tree of\n"
     "changes: a line per change, a TAB per level, \"+\" or \"-\" and the size of the change\n"
     "before the name, \"(new)\" or \"(gone)\" after it, the largest change of each folder\n"
     "first. Entries are matched by name below the two roots: a folder that moved went from\n"
     "its old place and appeared at its new one. The exit status is 0 whether or not\n"
     "anything changed, 1 when OLD or NEW cannot be read (the file and byte named), 2 on\n"
     "a usage error.",
     {
         {"--format", "text|json|ncdu", "text (the default); json: an object per change; ncdu: an export of the changes"},
         {"--min", "SIZE", "leave out changes below SIZE (100K, 1.5M, 2G: units of 1024), not their holders"},
         {"-o", "FILE", "write to FILE instead of standard output"},
         DiskUsageOption,
     }},
    RunDiff};
// clang-format on
