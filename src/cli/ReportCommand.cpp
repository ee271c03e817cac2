// kvastra-cli report: renders a template over a list of MPEG audio files (a playlist, a
// table, a page grouped by artist) with the list values of the macro catalogue.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"
#include "OpenFolderPath.h"
#include "ScanRun.h"

#include "Dirdelf/LocaleRanks.h"
#include "FileTags/FileTags.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/Report.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"
#include "Scan/TScanSink.h"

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

// The regular files below a folder whose names end in ".mp3" in any letter case, from the
// scan's walk (its rules: links are not followed, kernel file systems are not entered). A
// folder that cannot be listed is named on standard error.
class TMp3Files final : public TScanSink {
public:
    std::vector<std::string> Files;
    bool Failed = false;

    void Root(std::string_view path, const TEntryFacts&) override { FPath.Root(path); }
    void Folder(std::string_view name, const TEntryFacts&) override { FPath.Enter(name); }
    void File(std::string_view name, int64_t, const TEntryFacts& facts) override
    {
        if (S_ISREG(facts.Mode) && EndsWithMp3(name))
            Files.push_back(FPath.Path() + std::string(name));
    }
    void FinishFolder(int64_t, int listError) override
    {
        if (listError > 0) {
            ReportFailure("report", FPath.Path(), "cannot list the folder: " + SystemReason(listError));
            Failed = true;
        }
        FPath.Leave();
    }

private:
    TOpenFolderPath FPath;
};

// The files the PATHs name, in order: a folder gives its MP3 files in byte order of their
// whole paths; anything else is taken as it is (the analysis says what is wrong with it).
std::vector<std::string> ListFiles(const std::vector<std::string>& paths, const TScanOptions& options, bool& failed)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            files.push_back(path);
            continue;
        }
        TMp3Files found;
        try {
            RunScan(path.ends_with('/') ? path : path + '/', found, options);
        } catch (const std::exception& error) {
            throw TCliFailure(path, ScanEndedEarly(error));
        }
        failed = failed || found.Failed;
        std::sort(found.Files.begin(), found.Files.end());
        files.insert(files.end(), found.Files.begin(), found.Files.end());
    }
    return files;
}

bool ReadTemplate(const std::string& file, std::string& text)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ReportFailure("report", file, "not a regular file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReportFailure("report", file, SystemReason(errno));
        return false;
    }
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
    const std::pair<const char*, TValueEscape> escapes[] = {
        {"none", nullptr}, {"csv", CsvField}, {"spreadsheet", SpreadsheetField}, {"html", HtmlText}};
    const auto escape = std::find_if(std::begin(escapes), std::end(escapes),
                                     [&](const auto& named) { return escapeName == named.first; });
    if (escape == std::end(escapes))
        return UsageError(ReportCommand.Usage, "unknown escape '" + escapeName + "' (none, csv, spreadsheet or html)");

    const std::optional<bool> bestTags = BestTagsOf(options, true);
    if (!bestTags)
        return TagsUsageError(ReportCommand.Usage, options);

    std::string templateText;
    if (!ReadTemplate(*templateFile, templateText))
        return 1;

    bool failed = false;
    std::vector<std::unique_ptr<TMPEGAudio>> analysed;
    std::vector<const TMPEGAudio*> files;
    TCliAppArgs args;
    QCoreApplication app(args.Argc, args.Argv);
    TScanOptions scanOptions = ScanOptionsOf(options);
    scanOptions.DotFolders = true; // a report takes the MP3 files in dot-folders too
    for (const std::string& file : ListFiles(options.Operands, scanOptions, failed)) {
        auto audio = std::make_unique<TMPEGAudio>();
        if (const std::string failure = AnalyseFile(*audio, file).Failure; !failure.empty()) {
            ReportFailure("report", file, failure);
            failed = true;
            continue;
        }
        if (*bestTags)
            UseBestValues(*audio, ReadFileTags(*audio));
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
        RenderReport(SplitReportSections(templateText), files, settings, out.Stream());
    } catch (const EReportKeyError& error) {
        const bool group = error.Key == EReportKeyError::TKey::GroupBy;
        return ReportFailure("report", group ? "--group-by " + settings.GroupBy : "--sort-by " + settings.SortBy,
                             error.what());
    } catch (const std::exception& error) {
        return ReportFailure("report", *templateFile,
                             std::string("the template could not be expanded: ") + error.what());
    }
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
