// kvastra-cli info: analyses MPEG audio files, one output line per file.
#include "CliOptions.h"
#include "InfoJson.h"
#include "InfoTemplate.h"

#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

int RunInfo(const CliArgs& args)
{
    const std::optional<TCliOptions> options =
        ParseCliOptions("info", args, {{"--json"}, {"--template", true}});
    if (!options)
        return 2;
    const bool json = options->Has("--json");
    const std::optional<std::string> textTemplate = options->Value("--template");
    const std::vector<std::string>& files = options->Operands;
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
