// kvastra-cli rename: what the MP3 rename dialog does for one file.
#include "Commands.h"

#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

int RunRename(const CliArgs& args)
{
    std::optional<std::string> newName;
    bool split = false;
    bool dryRun = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--name") {
            if (i + 1 >= args.size())
                return UsageError("rename: --name needs a text");
            newName = args[++i];
        } else if (arg == "--split") {
            split = true;
        } else if (arg == "--dry-run") {
            dryRun = true;
        } else if (arg == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("rename: unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1)
        return UsageError("rename: give exactly one file");
    const std::string& path = files.front();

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
