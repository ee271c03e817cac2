// kvastra-cli info: analyses MPEG audio files, one output line per file.
#include "Commands.h"
#include "InfoJson.h"
#include "InfoTemplate.h"

#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

int RunInfo(const CliArgs& args)
{
    bool json = false;
    std::optional<std::string> textTemplate;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--template") {
            if (i + 1 >= args.size())
                return UsageError("info: --template needs a text");
            textTemplate = args[++i];
        } else if (arg == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("info: unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (json && textTemplate)
        return UsageError("info: give either --json or --template, not both");
    if (files.empty())
        return UsageError("info: no file given");
    if (!json)
        return PrintInfoTexts(textTemplate.value_or(DefaultInfoTemplate), files, std::cout, std::cerr);

    int status = 0;
    std::string out;
    for (const std::string& file : files) {
        // A fresh object per file, without an open-error handler: the result is the raw one.
        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetAutoRead(false);
        audio.SetFileName(file);
        const int32_t result = audio.ReadData();
        if (result != 0)
            status = 1;
        out += InfoJson(audio, result);
        out += '\n';
        if (out.size() > 64 * 1024) {
            std::cout << out;
            out.clear();
        }
    }
    std::cout << out << std::flush;
    return status;
}
