// kvastra-cli info: analyses MPEG audio files, one output line per file.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "InfoJson.h"
#include "InfoTemplate.h"

#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

namespace {

int RunInfo(const TCliOptions& options)
{
    const bool json = options.Has("--json");
    const std::optional<std::string> textTemplate = options.Value("--template");
    const std::vector<std::string>& files = options.Operands;
    if (json && textTemplate)
        return UsageError(InfoCommand.Usage, "give either --json or --template, not both");
    if (files.empty())
        return UsageError(InfoCommand.Usage, "no file given");
    TCliOutput out(std::nullopt);
    int status = 0;
    if (!json) {
        status = PrintInfoTexts(textTemplate.value_or(DefaultInfoTemplate), files, out.Stream(), std::cerr);
    } else {
        for (const std::string& file : files) {
            // A fresh object per file: every file gets its line, a failure also a message.
            TMPEGAudio audio;
            const TAnalysis analysis = AnalyseFile(audio, file);
            if (!analysis.Failure.empty())
                status = ReportFailure("info", file, analysis.Failure);
            out.Stream() << InfoJson(audio, analysis.Result) << '\n';
        }
    }
    out.Commit();
    return status;
}

} // namespace

// clang-format off
const TCommand InfoCommand{
    {"info", "FILE...",
     "analyse MPEG audio files",
     "Analyses MPEG audio files and prints one line per file: by default a line of text with\n"
     "its name, tag, playing time and format; a file that cannot be analysed is named on\n"
     "standard error.",
     {
         {"--json", nullptr, "one JSON object per file, with every field of the analysis"},
         {"--template", "TEXT", "render each file through TEXT, a template of macros (%A,T% ...)"},
     }},
    RunInfo};
// clang-format on
