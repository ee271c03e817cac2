// kvastra-cli rename: what the MP3 rename dialog does for one file.
#include "CliOptions.h"
#include "FileAnalysis.h"

#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

int RunRename(const CliArgs& args)
{
    const std::optional<TCliOptions> options =
        ParseCliOptions("rename", args, {{"--name", true}, {"--split"}, {"--dry-run"}});
    if (!options)
        return 2;
    const std::optional<std::string> newName = options->Value("--name");
    const bool split = options->Has("--split");
    const bool dryRun = options->Has("--dry-run");
    const std::vector<std::string>& files = options->Operands;
    if (files.size() != 1)
        return UsageError("rename: give exactly one file");
    const std::string& path = files.front();
    // As `tag` does: only a regular file (or a link to one) gets a tag and a new name. A FIFO
    // or a device is never opened, and renaming it would claim a tag that was not written.
    if (!FileExists(path)) {
        std::cerr << "kvastra-cli: could not rename '" << path << "': " << FileFailure(path, -1) << "\n";
        return 1;
    }

    // The dialog's LoadFile: read the file, show artist and title, propose a name.
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(path);
    std::string artist = audio.Artist();
    std::string title = audio.Title();
    const std::string proposal = ProposeName(audio.IsTagged(), artist, title, ExtractFileName(path));
    std::cout << proposal << std::endl;

    // The user's edit, then "Uppdatera ID3".
    const std::string name = newName.value_or(proposal);
    if (split) {
        const TSplitName parts = SplitName(name);
        if (parts.HasArtist)
            artist = parts.Artist;
        title = parts.Title;
    }
    if (dryRun)
        return 0;

    // "OK".
    TApplyResult result;
    try {
        result = ApplyNewName(audio, path, artist, title, name);
    } catch (const EInOutError& error) {
        std::cerr << "kvastra-cli: " << error.what() << "\n";
        return 1;
    }
    if (!result.Rename.Ok) {
        std::cerr << "kvastra-cli: " << result.Rename.Error << "\n";
        return 1;
    }
    std::cout << result.Rename.NewPath << std::endl;
    if (const std::string failure = TagWriteFailure(result, path); !failure.empty()) {
        std::cerr << "kvastra-cli: " << failure << "\n";
        return 1;
    }
    return 0;
}
