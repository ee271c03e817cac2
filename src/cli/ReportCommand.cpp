// kvastra-cli report: renders a template over a list of MPEG audio files (a playlist, a
// table, a page grouped by artist) with the list values of the macro catalogue.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "Mp3FileList.h"
#include "ScanRun.h"

#include "Dirdelf/LocaleRanks.h"
#include "FileTags/FileTags.h"
#include "MpegInfo/Report.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Reads the whole template into `text`. On false the failure has already been reported and `text`
// is untouched, so the caller only has to return.
bool ReadTemplate(const std::string& file, std::string& text)
{
    struct stat st {};
    // Asked before opening, since opening a FIFO for reading would wait for a writer. When stat
    // itself fails, the code goes on, and the failed open below supplies the reason.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ReportFailure("report", file, "not a regular file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReportFailure("report", file, SystemReason(errno));
        return false;
    }
    // An empty template is accepted: inserting no characters sets only the fail state of
    // `content`, and str() still gives an empty text.
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

int RunReport(const TCliOptions& options)
{
    const std::optional<std::string> templateFile = options.Value("--template");
    if (!templateFile)
        return UsageError(ReportCommand.Usage, "no --template given");
    if (options.Operands.empty())
        return UsageError(ReportCommand.Usage, "no file or folder given");
    const std::string escapeName = options.Value("--escape").value_or("none");
    // "none" stands for a null function, so a null escape is a valid choice, and an unknown name
    // is told by the end iterator instead. `escape` points into this array and is read again when
    // the settings are filled in.
    const std::pair<const char*, TValueEscape> escapes[] = {
        {"none", nullptr}, {"csv", CsvField}, {"spreadsheet", SpreadsheetField}, {"html", HtmlText}};
    const auto escape = std::find_if(std::begin(escapes), std::end(escapes),
                                     [&](const auto& named) { return escapeName == named.first; });
    if (escape == std::end(escapes))
        return UsageError(ReportCommand.Usage, "unknown escape '" + escapeName + "' (none, csv, spreadsheet or html)");

    // The second argument is the choice when --tags is absent: the best tag. An empty result means
    // that the option's word was not understood, which is different from a false one (the ID3v1
    // tag).
    const std::optional<bool> bestTags = BestTagsOf(options, true);
    if (!bestTags)
        return TagsUsageError(ReportCommand.Usage, options);

    // Read before the files are listed and analysed, so a wrong template path fails at once and
    // not after a long scan.
    std::string templateText;
    if (!ReadTemplate(*templateFile, templateText))
        return 1;

    bool failed = false;
    // `analysed` owns the objects and `files` lends them to the renderer in the same order. The
    // pointers stay valid while the vectors grow because each object has its own allocation; both
    // vectors must live until RenderReport returns.
    std::vector<std::unique_ptr<TMPEGAudio>> analysed;
    std::vector<const TMPEGAudio*> files;
    // Must come before `app`, which refers to these arguments until it is destroyed, and before
    // ListMp3Files, which may need the application's event loop.
    TCliAppArgs args;
    QCoreApplication app(args.Argc, args.Argv);
    TScanOptions scanOptions = ScanOptionsOf(options);
    scanOptions.DotFolders = true; // a report takes the MP3 files in dot-folders too
    for (const std::string& file : ListMp3Files("report", options.Operands, scanOptions, failed)) {
        auto audio = std::make_unique<TMPEGAudio>();
        // A file that cannot be analysed is named and left out; the report is still rendered from
        // the others, and the exit status becomes 1.
        if (const std::string failure = AnalyseFile(*audio, file).Failure; !failure.empty()) {
            ReportFailure("report", file, failure);
            failed = true;
            continue;
        }
        // Done here, while the object can still be changed: the renderer sees the files as const.
        if (*bestTags)
            UseBestValues(*audio);
        files.push_back(audio.get());
        analysed.push_back(std::move(audio));
    }

    TReportSettings settings;
    settings.TemplateFile = *templateFile;
    settings.OutputFile = options.Value("-o");
    settings.GroupBy = options.Value("--group-by").value_or("");
    settings.SortBy = options.Value("--sort-by").value_or("");
    settings.Ranks = LocaleRanks;
    settings.Escape = escape->second;
    TCliOutput out(settings.OutputFile);
    try {
        // Both handlers return before Commit, so the output is committed only after a complete
        // rendering.
        RenderReport(SplitReportSections(templateText), files, settings, out.Stream());
    } catch (const EReportKeyError& error) {
        // A bad key is blamed on the option that gave it, with its value, as in "--sort-by X".
        // This handler comes before the general one, which blames the template file.
        const bool group = error.Key == EReportKeyError::TKey::GroupBy;
        return ReportFailure("report", group ? "--group-by " + settings.GroupBy : "--sort-by " + settings.SortBy,
                             error.what());
    } catch (const std::exception& error) {
        return ReportFailure("report", *templateFile,
                             std::string("the template could not be expanded: ") + error.what());
    }
    // Reached even when some files were left out or none remained: the report counts as finished,
    // and only the exit status tells of the failures.
    out.Commit();
    return failed ? 1 : 0;
}

} // namespace

// clang-format off
const TCommand ReportCommand{
    {"report", "PATH...",
     "render a template over MP3 files (playlists, tables, pages)",
     "Renders a template over MPEG audio files: a playlist, a table, a page. Each PATH is a\n"
     "file or a folder (every *.mp3 below it). The template's sections [header],\n"
     "[group-header], [item], [group-footer] and [footer] give the header once, per group its\n"
     "header, an item per file and its footer, then the footer once. For a table that a\n"
     "spreadsheet will open, use --escape spreadsheet; --escape html also makes the values\n"
     "in href and src attributes URLs. A file without an ID3v1 tag renders its ID3v2 (else\n"
     "APE) tag's values, unless --tags v1 is given.",
     {
         {"--template", "FILE", "the template to render (required)"},
         {"-o", "FILE", "write to FILE instead of standard output"},
         {"--group-by", "ITEM", "group the files by a rendered item, such as %GA,T%"},
         {"--sort-by", "ITEM", "order the files in each group by a rendered item"},
         {"--escape", "none|csv|spreadsheet|html", "inserted values: as they are, CSV fields, CSV for spreadsheets, HTML"},
         {"--tags", "v1|best", "the tag each file renders: the best one (ID3v1, ID3v2, APE; default), or the ID3v1 tag"},
         OneFileSystemOption,
         ThreadsOption,
     }},
    RunReport};
// clang-format on
