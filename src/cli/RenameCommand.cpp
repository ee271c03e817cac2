// kvastra-cli rename: what the MP3 rename dialog does for one file, and for many at once.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "Mp3FileList.h"
#include "ScanRun.h"

#include "Mp3Fix/BatchRename.h"
#include "Mp3Fix/RenameChoice.h"
#include "Mp3Fix/RenameLog.h"
#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameUndo.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <QCoreApplication>

#include <optional>
#include <sys/stat.h>

namespace {

// A link to a folder counts as a folder, since stat follows links. A path that stat cannot read
// gives false, so a single missing operand goes on to RenameOne, whose FileExists check reports
// it.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens the log of --log, if one is asked for; false (the failure reported) when it cannot be.
bool OpenLog(const std::optional<std::string>& logFile, TRenameLog& log)
{
    // No --log is a success too: the log then stays unopened, and the callers have to ask
    // `logFile`, not this result, whether there is a log to write to.
    if (!logFile)
        return true;
    if (const std::string failure = log.Open(*logFile); !failure.empty()) {
        ReportFailure("rename", *logFile, failure);
        return false;
    }
    return true;
}

// One file: prints the proposal, then writes the tag, renames the file and prints its new path.
int RenameOne(const std::string& path, const TRenameRequest& request, bool dryRun,
              const std::optional<std::string>& logFile)
{
    // As `tag` does: only a regular file (or a link to one) gets a tag and a new name. A FIFO
    // or a device is never opened, and renaming it would claim a tag that was not written.
    if (!FileExists(path))
        return ReportFailure("rename", path, FileFailure(path, -1));
    // The log is opened before the tag or the name is touched, so a log that cannot be opened ends
    // the command with the file unchanged. A dry run never opens it.
    TRenameLog log;
    if (!dryRun && !OpenLog(logFile, log))
        return 1;

    // The dialog's LoadFile and the user's edit, then "Uppdatera ID3".
    TMPEGAudio audio;
    // The same `audio` goes through both steps: ChooseRename gets it first, and ApplyNewName later
    // takes it together with the artist, title and name chosen here.
    const TRenameChoice choice = ChooseRename(audio, path, request);
    TCliOutput out(std::nullopt);
    // Flushed before ApplyNewName, so the proposal is already out when a later step fails and
    // reports on standard error.
    out.Stream() << choice.Proposal << '\n' << std::flush;
    if (dryRun) {
        out.Commit();
        return 0;
    }

    // "OK".
    TApplyResult result;
    try {
        result = ApplyNewName(audio, path, choice.Artist, choice.Title, choice.NewName);
    } catch (const EInOutError& error) {
        return ReportFailure("rename", "", error.what());
    }
    if (!result.Rename.Ok)
        return ReportFailure("rename", "", result.Rename.Error);
    out.Stream() << result.Rename.NewPath << '\n';
    out.Commit();
    // The file has its new name from here on, and the new path is printed. A failure of the log or
    // of the tag therefore undoes nothing and only changes the exit status; both are checked, so
    // one does not hide the other.
    int status = 0;
    // Only a real change of name is logged: for "a/x.mp3" with the new name "x.mp3" nothing moved,
    // and --undo would have nothing to reverse.
    if (logFile && choice.NewName != ExtractFileName(path))
        if (const std::string failure = log.AppendRename(path, result.Rename.NewPath); !failure.empty())
            status = ReportFailure("rename", *logFile, failure);
    if (const std::string failure = TagWriteFailure(result, path); !failure.empty())
        status = ReportFailure("rename", "", failure);
    return status;
}

// Receives each outcome while ApplyBatch runs: a done rename goes to the output, a failed one to
// standard error. It holds only a reference to the output, which must outlive it.
class TPrintedBatch final : public TBatchListener {
public:
    explicit TPrintedBatch(TCliOutput& out)
        : FOut(out)
    {
    }
    void Renamed(const TBatchItem& item) override
    {
        // Flushed line by line, so a run that is stopped halfway has already shown the renames it
        // had done.
        FOut.Stream() << item.Path << " -> " << item.NewPath << '\n' << std::flush;
    }
    void Failed(const std::string& file, const std::string& why) override { ReportFailure("rename", file, why); }

private:
    TCliOutput& FOut;
};

// Many files: planned as a whole, each refusal named, then renamed one by one (or, for a dry
// run, each "old -> new" printed).
int RenameMany(const std::vector<std::string>& operands, bool recursive, const TRenameRequest& request, bool dryRun,
               const std::optional<std::string>& logFile)
{
    TRenameLog log;
    if (!dryRun && !OpenLog(logFile, log))
        return 1;
    // Gathers every failure without ending the run: one bad file makes the exit status 1, but the
    // others are still handled.
    bool failed = false;
    std::vector<std::string> files;
    if (recursive) {
        // The listing may run a scan, whose event loop needs an application object. `args` is
        // declared first because QCoreApplication keeps referring to argc and argv for as long as
        // it lives.
        TCliAppArgs args;
        QCoreApplication app(args.Argc, args.Argv);
        files = ListMp3Files("rename", operands, TScanOptions{}, failed);
    } else {
        for (const std::string& path : operands) {
            if (IsFolder(path)) {
                failed = ReportFailure("rename", path, "a folder; give -r to rename the MP3 files below it");
                continue;
            }
            files.push_back(path);
        }
    }

    // The plan covers the whole list before the first rename, so a clash between two files' new
    // names is known while nothing has changed yet.
    const std::vector<TBatchItem> plan = PlanBatch(files, request);
    TCliOutput out(std::nullopt);
    // Refusals are named in both modes. The accepted renames are printed here only for a dry run;
    // otherwise TPrintedBatch prints each one once it is done.
    for (const TBatchItem& item : plan) {
        if (!item.Refusal.empty())
            failed = ReportFailure("rename", item.Path, item.Refusal);
        else if (dryRun)
            out.Stream() << item.Path << " -> " << item.NewPath << '\n';
    }
    if (!dryRun) {
        TPrintedBatch printed(out);
        // ApplyBatch has to stay on the left of `||`: with `failed` first, a single refusal in the
        // plan would short-circuit the expression and no file would be renamed.
        failed = !ApplyBatch(plan, request, logFile ? &log : nullptr, logFile.value_or(""), printed) || failed;
    }
    out.Commit();
    return failed ? 1 : 0;
}

// --undo: the renames of the log reversed, the last one first.
int UndoLog(const std::string& logFile, bool dryRun)
{
    // Errors in the log are reported, but the renames that could be read from it are still undone.
    const TRenameLogRead read = ReadRenameLog(logFile);
    bool failed = false;
    for (const std::string& error : read.Errors)
        failed = ReportFailure("rename", logFile, error);
    TCliOutput out(std::nullopt);
    // Backwards, because renames can build on each other: after a -> b and then b -> c, undoing
    // must take c -> b first. In log order, the first step would look for b, which is no longer
    // there.
    for (auto rename = read.Renames.rbegin(); rename != read.Renames.rend(); ++rename) {
        const TUndoResult undone = UndoRename(*rename, dryRun);
        if (undone.Ok)
            out.Stream() << rename->NewPath << " -> " << rename->OldPath << '\n' << std::flush;
        else
            failed = ReportFailure("rename", undone.File, undone.Why);
    }
    out.Commit();
    return failed ? 1 : 0;
}

int RunRename(const TCliOptions& options)
{
    TRenameRequest request;
    request.Name = options.Value("--name");
    request.Split = options.Has("--split");
    request.Portable = options.Has("--portable");
    const bool dryRun = options.Has("--dry-run");
    const bool recursive = options.Has("--recursive");
    const std::optional<std::string> logFile = options.Value("--log");
    const std::vector<std::string>& files = options.Operands;

    // Handled before the checks on operands, as an undo takes its files from the log alone.
    // Whatever would have no effect beside it is refused, not ignored.
    if (const std::optional<std::string> undo = options.Value("--undo")) {
        if (!files.empty() || request.Name || request.Split || request.Portable || recursive || logFile)
            return UsageError(RenameCommand.Usage, "--undo takes no files and no other option but --dry-run");
        return UndoLog(*undo, dryRun);
    }
    if (files.empty())
        return UsageError(RenameCommand.Usage, "give a file, several files, or a folder with -r");
    // A single file is handled here even when -r is given. A single folder without -r comes here
    // as well and is turned down by RenameOne's FileExists check; only a folder with -r goes on to
    // the batch.
    if (files.size() == 1 && !(recursive && IsFolder(files.front())))
        return RenameOne(files.front(), request, dryRun, logFile);
    // Reached only when RenameOne does not apply, so --name is refused for a folder with -r even
    // if it holds just one MP3 file.
    if (request.Name)
        return UsageError(RenameCommand.Usage, "--name gives the name of one file; give exactly one file");
    return RenameMany(files, recursive, request, dryRun, logFile);
}

} // namespace

// clang-format off
const TCommand RenameCommand{
    {"rename", "FILE...",
     "name MP3 files \"artist - title.mp3\" and write their tags",
     "Does what the MP3 rename dialog does, for each file: proposes a name (\"artist -\n"
     "title.mp3\" from the tag, or the old name tidied), writes artist and title into the tag\n"
     "and renames the file in its folder, never over another file. For one file it prints the\n"
     "proposal and the new path; for several (or -r) it prints \"old -> new\" for each, and\n"
     "refuses by name each file whose new name exists or is the new name of another file too.",
     {
         {"--name", "NEW", "use NEW instead of the proposed name (one file)"},
         {"--split", nullptr, "take artist and title from the name, split at its \" - \""},
         {"--dry-run", nullptr, "print the proposal, or each \"old -> new\"; change nothing"},
         {"--recursive", nullptr, "rename the MP3 files below each folder given", "-r"},
         {"--portable", nullptr, "FAT-safe names: \\/:*?\"<>| and controls become _, 255 bytes"},
         {"--log", "FILE", "add each done rename to FILE, for --undo"},
         {"--undo", "FILE", "rename back the files of a log, each unless changed since"},
     }},
    RunRename};
// clang-format on
