// kvastra-cli tag: writes or removes the ID3v1 tag of one file.
#include "Commands.h"
#include "InfoJson.h"

#include "MpegInfo/TMPEGAudio.h"

#include <cstring>
#include <iostream>
#include <optional>

int RunTag(const CliArgs& args)
{
    std::optional<std::string> artist, title;
    bool remove = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--artist" || arg == "--title") {
            if (i + 1 >= args.size())
                return UsageError("tag: " + arg + " needs a text");
            (arg == "--artist" ? artist : title) = args[++i];
        } else if (arg == "--remove") {
            remove = true;
        } else if (arg == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("tag: unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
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
        const std::string reason = result == -1 ? "no such file" : std::strerror(result);
        std::cerr << "kvastra-cli: could not " << (remove ? "remove the tag of" : "write the tag to")
                  << " '" << audio.FileName() << "': " << reason << "\n";
        return 1;
    }
    return 0;
}
