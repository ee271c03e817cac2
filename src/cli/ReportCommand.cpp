// kvastra-cli report: renders a template over a list of MPEG audio files (a playlist, a
// table, a page grouped by artist) with the list values of the macro catalogue.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileAnalysis.h"

#include "Dirdelf/LocaleRanks.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/Report.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Collects the regular files below a folder whose names end in ".mp3" in any letter case.
// Links to files and folders are followed, but never into a folder that is already an
// ancestor on the walk. A folder that cannot be listed is named on standard error.
class TMp3Walk {
public:
    std::vector<std::string> Files;
    bool Failed = false;

    void Walk(const std::string& folder, const struct stat& info)
    {
        const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
        if (std::find(FAncestors.begin(), FAncestors.end(), id) != FAncestors.end())
            return;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            ReportFailure("report", folder, "cannot list the folder: " + SystemReason(errno));
            Failed = true;
            return;
        }
        FAncestors.push_back(id);
        const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
        std::vector<std::pair<std::string, struct stat>> folders;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const bool mp3 = EndsWithMp3(name);
            if (entry->d_type == DT_REG) {
                if (mp3)
                    Files.push_back(prefix + name);
            } else if (entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                if (::stat((prefix + name).c_str(), &st) != 0)
                    continue; // a dangling link
                if (S_ISDIR(st.st_mode))
                    folders.emplace_back(prefix + name, st);
                else if (S_ISREG(st.st_mode) && mp3)
                    Files.push_back(prefix + name);
            }
        }
        ::closedir(dir);
        for (const auto& [sub, st] : folders)
            Walk(sub, st);
        FAncestors.pop_back();
    }

private:
    std::vector<std::pair<dev_t, ino_t>> FAncestors;
};

// The files the PATHs name, in order: a folder gives its MP3 files in byte order of their
// whole paths; anything else is taken as it is (the analysis says what is wrong with it).
std::vector<std::string> ListFiles(const std::vector<std::string>& paths, bool& failed)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            files.push_back(path);
            continue;
        }
        TMp3Walk walk;
        walk.Walk(path, st);
        failed = failed || walk.Failed;
        std::sort(walk.Files.begin(), walk.Files.end());
        files.insert(files.end(), walk.Files.begin(), walk.Files.end());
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
        return UsageError(ReportCommand.Spec, "no --template given");
    if (options.Operands.empty())
        return UsageError(ReportCommand.Spec, "no file or folder given");
    const std::string escape = options.Value("--escape").value_or("none");
    if (escape != "none" && escape != "csv" && escape != "html")
        return UsageError(ReportCommand.Spec, "unknown escape '" + escape + "' (none, csv or html)");

    std::string templateText;
    if (!ReadTemplate(*templateFile, templateText))
        return 1;

    bool failed = false;
    std::vector<std::unique_ptr<TMPEGAudio>> analysed;
    std::vector<const TMPEGAudio*> files;
    for (const std::string& file : ListFiles(options.Operands, failed)) {
        auto audio = std::make_unique<TMPEGAudio>();
        if (const std::string failure = AnalyseFile(*audio, file).Failure; !failure.empty()) {
            ReportFailure("report", file, failure);
            failed = true;
            continue;
        }
        files.push_back(audio.get());
        analysed.push_back(std::move(audio));
    }

    TReportSettings settings;
    settings.TemplateFile = *templateFile;
    settings.OutputFile = options.Value("-o");
    settings.GroupBy = options.Value("--group-by").value_or("");
    settings.SortBy = options.Value("--sort-by").value_or("");
    settings.Ranks = LocaleRanks;
    settings.Escape = escape == "csv" ? CsvField : escape == "html" ? HtmlText : nullptr;
    TCliOutput out(settings.OutputFile);
    try {
        RenderReport(SplitReportSections(templateText), files, settings, out.Stream());
    } catch (const std::exception& error) {
        return ReportFailure("report", *templateFile, std::string("the template could not be expanded: ") + error.what());
    }
    out.Commit();
    return failed ? 1 : 0;
}

} // namespace

const TCommand ReportCommand{
    {"report", "PATH...",
     "render a template over MP3 files (playlists, tables, pages)",
     "Renders a template over MPEG audio files: a playlist, a table, a page. Each PATH is a\n"
     "file or a folder (every *.mp3 below it). The template's sections [header],\n"
     "[group-header], [item], [group-footer] and [footer] give the header once, per group its\n"
     "header, an item per file and its footer, then the footer once.",
     {
         {"--template", "FILE", "the template to render (required)"},
         {"-o", "FILE", "write to FILE instead of standard output"},
         {"--group-by", "ITEM", "group the files by a rendered item, such as %GA,T%"},
         {"--sort-by", "ITEM", "order the files in each group by a rendered item"},
         {"--escape", "none|csv|html", "inserted values as they are (none, the default), as CSV fields or as HTML text"},
     }},
    RunReport};
