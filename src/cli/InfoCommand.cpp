// kvastra-cli info: analyses MPEG audio files, one output line per file.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "InfoJson.h"
#include "InfoTemplate.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/TMPEGAudio.h"

#include <iostream>
#include <optional>

namespace {

// Settles every usage error before the output is set up or a file is read, then takes one of two
// paths: PrintInfoTexts handles the whole list for a template, while JSON is written here file by
// file.
int RunInfo(const TCliOptions& options)
{
    const bool json = options.Has("--json");
    const std::optional<std::string> textTemplate = options.Value("--template");
    const std::vector<std::string>& files = options.Operands;
    if (json && textTemplate)
        return UsageError(InfoCommand.Usage, "give either --json or --template, not both");
    // Tested before the value of --tags is looked at, so with --json even a wrong value gets this
    // message.
    if (json && options.Has("--tags"))
        return UsageError(InfoCommand.Usage, "--json gives every tag's values; --tags is for a template");
    // An empty optional means the value was not accepted, which is different from false, the ID3v1
    // choice.
    const std::optional<bool> bestTags = BestTagsOf(options, false);
    if (!bestTags)
        return TagsUsageError(InfoCommand.Usage, options);
    if (files.empty())
        return UsageError(InfoCommand.Usage, "no file given");
    TCliOutput out(std::nullopt);
    int status = 0;
    if (!json) {
        status = PrintInfoTexts(textTemplate.value_or(DefaultInfoTemplate), files, out.Stream(), std::cerr, *bestTags);
    } else {
        for (const std::string& file : files) {
            // A fresh object per file: every file gets its line, a failure also a message.
            TMPEGAudio audio;
            const TAnalysis analysis = AnalyseFile(audio, file);
            // The status is set only on a failure, so a good file after a bad one does not clear
            // it.
            if (!analysis.Failure.empty())
                status = ReportFailure("info", file, analysis.Failure);
            // Written after a failure too; "Result" then carries the raw code that the message
            // puts into words.
            out.Stream() << InfoJson(audio, analysis.Result, ReadFileTags(audio)) << '\n';
        }
    }
    // Files that failed do not hold back the output: the lines are committed first, and the status
    // tells of the failures.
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
     "standard error. --json adds the file's ID3v2 tag (\"ID3v2\"); with --tags best, a file\n"
     "without an ID3v1 tag renders its ID3v2 (else APE) tag's values.",
     {
         {"--json", nullptr, "one JSON object per file, with every field of the analysis"},
         {"--template", "TEXT", "render each file through TEXT, a template of macros (%A,T% ...)"},
         {"--tags", "v1|best", "the tag a template renders: the ID3v1 tag (default), or the best one (ID3v1, ID3v2, APE)"},
     }},
    RunInfo};
// clang-format on
