// kvastra-cli rename: what the MP3 rename dialog does for one file.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"

#include "FileTags/FileTags.h"
#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <optional>

namespace {

int RunRename(const TCliOptions& options)
{
    const std::optional<std::string> newName = options.Value("--name");
    const bool split = options.Has("--split");
    const bool dryRun = options.Has("--dry-run");
    const std::vector<std::string>& files = options.Operands;
    if (files.size() != 1)
        return UsageError(RenameCommand.Usage, "give exactly one file");
    const std::string& path = files.front();
    // As `tag` does: only a regular file (or a link to one) gets a tag and a new name. A FIFO
    // or a device is never opened, and renaming it would claim a tag that was not written.
    if (!FileExists(path))
        return ReportFailure("rename", path, FileFailure(path, -1));

    // The dialog's LoadFile: read the file, show artist and title, propose a name.
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(path);
    const TNameFields fields = NameFieldsOf(audio, ReadFileTags(audio));
    std::string artist = fields.Artist;
    std::string title = fields.Title;
    const std::string proposal = ProposeName(fields.Tagged, artist, title, ExtractFileName(path));
    TCliOutput out(std::nullopt);
    out.Stream() << proposal << '\n' << std::flush;

    // The user's edit, then "Uppdatera ID3".
    const std::string name = newName.value_or(proposal);
    if (split) {
        const TSplitName parts = SplitName(name);
        if (parts.HasArtist)
            artist = parts.Artist;
        title = parts.Title;
    }
    if (dryRun) {
        out.Commit();
        return 0;
    }

    // "OK".
    TApplyResult result;
    try {
        result = ApplyNewName(audio, path, artist, title, name);
    } catch (const EInOutError& error) {
        return ReportFailure("rename", "", error.what());
    }
    if (!result.Rename.Ok)
        return ReportFailure("rename", "", result.Rename.Error);
    out.Stream() << result.Rename.NewPath << '\n';
    out.Commit();
    if (const std::string failure = TagWriteFailure(result, path); !failure.empty())
        return ReportFailure("rename", "", failure);
    return 0;
}

} // namespace

// clang-format off
const TCommand RenameCommand{
    {"rename", "FILE",
     "name an MP3 file \"artist - title.mp3\" and write its tag",
     "Does what the MP3 rename dialog does for one file: prints the proposed name (\"artist -\n"
     "title.mp3\" from the tag, or the old name tidied), writes artist and title into the tag,\n"
     "renames the file in its folder (never over another file) and prints its new path.",
     {
         {"--name", "NEW", "use NEW instead of the proposed name"},
         {"--split", nullptr, "take artist and title from the name, split at its \" - \""},
         {"--dry-run", nullptr, "print the proposal only; change nothing"},
     }},
    RunRename};
// clang-format on
