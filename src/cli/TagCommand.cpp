// kvastra-cli tag: writes or removes the ID3v1 tag of one file.
#include "CliOptions.h"
#include "FileAnalysis.h"
#include "InfoJson.h"

#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

int RunTag(const CliArgs& args)
{
    const std::optional<TCliOptions> options =
        ParseCliOptions("tag", args, {{"--artist", true}, {"--title", true}, {"--remove"}});
    if (!options)
        return 2;
    const std::optional<std::string> artist = options->Value("--artist");
    const std::optional<std::string> title = options->Value("--title");
    const bool remove = options->Has("--remove");
    const std::vector<std::string>& files = options->Operands;
    if (files.size() != 1)
        return UsageError("tag: give exactly one file");
    if (remove && (artist || title))
        return UsageError("tag: --remove cannot be combined with --artist or --title");

    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetAutoRead(false);
    audio.SetFileName(files.front());
    audio.ReadData();
    if (artist)
        audio.SetArtist(*artist);
    if (title)
        audio.SetTitle(*title);
    int32_t result;
    try {
        result = remove ? audio.RemoveTag() : audio.WriteTag();
    } catch (const EInOutError& error) {
        std::cerr << "kvastra-cli: " << error.what() << "\n";
        return 1;
    }
    std::cout << InfoJson(audio, result) << std::endl;
    if (result != 0) {
        const std::string reason = FileFailure(audio.FileName(), result);
        std::cerr << "kvastra-cli: could not " << (remove ? "remove the tag of" : "write the tag to")
                  << " '" << audio.FileName() << "': " << reason << "\n";
        return 1;
    }
    return 0;
}
