// kvastra-cli info: analyses MPEG audio files, one output line per file.
#include "CliOptions.h"
#include "FileAnalysis.h"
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
        // A fresh object per file: every file gets its line, a failure also a message.
        TMPEGAudio audio;
        const TAnalysis analysis = AnalyseFile(audio, file);
        if (!analysis.Failure.empty()) {
            std::cerr << "kvastra-cli: info: " << file << ": " << analysis.Failure << '\n';
            status = 1;
        }
        out += InfoJson(audio, analysis.Result);
        out += '\n';
        if (out.size() > 64 * 1024) {
            std::cout << out;
            out.clear();
        }
    }
    std::cout << out << std::flush;
    return status;
}
