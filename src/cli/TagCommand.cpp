// kvastra-cli tag: writes or removes the ID3v1 tag of one file.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "InfoJson.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

int RunTag(const TCliOptions& options)
{
    const std::optional<std::string> artist = options.Value("--artist");
    const std::optional<std::string> title = options.Value("--title");
    const bool remove = options.Has("--remove");
    const std::vector<std::string>& files = options.Operands;
    if (files.size() != 1)
        return UsageError(TagCommand.Usage, "give exactly one file");
    if (remove && (artist || title))
        return UsageError(TagCommand.Usage, "--remove cannot be combined with --artist or --title");

    TMPEGAudio audio;
    // One open for the analysis and the write: a file renamed over the name in between is
    // neither read nor tagged, and the tag keeps the album, comment and genre of the file
    // it is written to. When the open fails, the analysis reads by name only to say why,
    // and nothing is written.
    const int32_t held = audio.HoldFile(files.front());
    const TAnalysis analysis = AnalyseFile(audio, files.front());
    // A regular file that was read but holds no MPEG audio (a text, a picture) would get a
    // tag appended, or lose what looks like one: only with --force. A file that is missing
    // or cannot be opened fails at the write, which names why.
    const bool noAudio = analysis.Result == 0 ? !audio.IsValid() : analysis.Result < 0 && FileExists(files.front());
    if (noAudio && !options.Has("--force"))
        return ReportFailure("tag", files.front(), analysis.Failure + " (--force tags it all the same)");
    // A file without an ID3v1 tag gets one whose album, year, comment and genre are those
    // of the tag it has (ID3v2, else APE), not the placeholders of an empty record.
    if (!remove && !noAudio)
        UseBestValues(audio);
    if (artist)
        audio.SetArtist(*artist);
    if (title)
        audio.SetTitle(*title);
    int32_t result = held;
    try {
        if (audio.HoldsFile())
            result = remove ? audio.RemoveTag() : audio.WriteTag();
    } catch (const EInOutError& error) {
        return ReportFailure("tag", "", error.what());
    }
    if (!audio.CloseHeldFile())
        return ReportFailure("tag", files.front(), std::string("cannot close the file: ") + std::strerror(errno));
    TCliOutput out(std::nullopt);
    out.Stream() << InfoJson(audio, result, ReadFileTags(audio)) << '\n';
    out.Commit();
    if (result != 0)
        return ReportFailure("tag", audio.FileName(),
                             std::string(remove ? "cannot remove the tag: " : "cannot write the tag: ") +
                                 FileFailure(audio.FileName(), result));
    return 0;
}

} // namespace

// clang-format off
const TCommand TagCommand{
    {"tag", "FILE",
     "write or remove the ID3v1 tag of a file",
     "Writes the ID3v1 tag of one MPEG audio file (the old tag cut off, the new one appended),\n"
     "or removes it, and prints the file's analysis as JSON.",
     {
         {"--artist", "TEXT", "the artist to write (at most 30 characters are kept)"},
         {"--title", "TEXT", "the title to write (at most 30 characters are kept)"},
         {"--remove", nullptr, "remove the tag instead"},
         {"--force", nullptr, "write or remove the tag of a file in which no MPEG audio is found"},
     }},
    RunTag};
// clang-format on
