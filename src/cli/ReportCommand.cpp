// kvastra-cli report: renders a template over a list of MPEG audio files (a playlist, a
// table, a page grouped by artist) with the list values of the macro catalogue.
#include "CliOptions.h"
#include "FileAnalysis.h"
#include "ScanRun.h"

#include "Dirdelf/LocaleRanks.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/Report.h"
#include "MpegInfo/TMPEGAudio.h"
#include "SpinThread/TScanSink.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

    void Root(std::string_view path, const TEntryFacts&) override { Enter(path); }
    void Folder(std::string_view name, const TEntryFacts&) override
    {
        Enter(FPath);
        FPath += name;
        FPath += '/';
        FEnds.back() = FPath.size();
    }
    void File(std::string_view name, int64_t, const TEntryFacts& facts) override
    {
        if (S_ISREG(facts.Mode) && EndsWithMp3(name))
            Files.push_back(FPath + std::string(name));
    }
    void FinishFolder(int64_t, int listError) override
    {
        if (listError > 0) {
            std::cerr << "kvastra-cli: report: " << FPath << ": cannot list the folder: " << std::strerror(listError)
                      << '\n';
            Failed = true;
        }
        FEnds.pop_back();
        FPath.resize(FEnds.empty() ? 0 : FEnds.back());
    }

private:
    void Enter(std::string_view path)
    {
        if (FEnds.empty())
            FPath = path;
        FEnds.push_back(FPath.size());
    }

    std::string FPath; // the open folder's path, ending in "/"
    std::vector<size_t> FEnds;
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
        RunScan(path.ends_with('/') ? path : path + '/', found, options);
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
        std::cerr << "kvastra-cli: report: " << file << ": not a regular file\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "kvastra-cli: report: " << file << ": " << std::strerror(errno) << '\n';
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

} // namespace

int RunReport(const CliArgs& args)
{
    const std::optional<TCliOptions> options = ParseCliOptions(
        "report", args,
        {{"--template", true}, {"-o", true}, {"--group-by", true}, {"--sort-by", true}, {"-x"}, {"--one-file-system"}});
    if (!options)
        return 2;
    const std::optional<std::string> templateFile = options->Value("--template");
    if (!templateFile)
        return UsageError("report: no --template given");
    if (options->Operands.empty())
        return UsageError("report: no file or folder given");

    std::string templateText;
    if (!ReadTemplate(*templateFile, templateText))
        return 1;

    bool failed = false;
    std::vector<std::unique_ptr<TMPEGAudio>> analysed;
    std::vector<const TMPEGAudio*> files;
    int argc = 1;
    char name[] = "kvastra-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TScanOptions scanOptions = ScanOptionsOf(*options);
    scanOptions.DotFolders = true; // a report takes the MP3 files in dot-folders too
    std::vector<std::string> paths;
    try {
        paths = ListFiles(options->Operands, scanOptions, failed);
    } catch (const std::exception& error) {
        std::cerr << "kvastra-cli: report: a folder walk ended early: " << error.what() << '\n';
        return 1;
    }
    for (const std::string& file : paths) {
        auto audio = std::make_unique<TMPEGAudio>();
        if (const std::string failure = AnalyseFile(*audio, file).Failure; !failure.empty()) {
            std::cerr << "kvastra-cli: report: " << file << ": " << failure << '\n';
            failed = true;
            continue;
        }
        files.push_back(audio.get());
        analysed.push_back(std::move(audio));
    }

    TReportSettings settings;
    settings.TemplateFile = *templateFile;
    settings.OutputFile = options->Value("-o");
    settings.GroupBy = options->Value("--group-by").value_or("");
    settings.SortBy = options->Value("--sort-by").value_or("");
    settings.Ranks = LocaleRanks;
    std::string report;
    try {
        report = RenderReport(SplitReportSections(templateText), files, settings);
    } catch (const std::exception& error) {
        std::cerr << "kvastra-cli: report: " << *templateFile << ": the template could not be expanded: "
                  << error.what() << '\n';
        return 1;
    }

    if (settings.OutputFile) {
        std::ofstream out(*settings.OutputFile, std::ios::binary | std::ios::trunc);
        if (out)
            out << report;
        if (out)
            out.close();
        if (!out) {
            std::cerr << "kvastra-cli: report: " << *settings.OutputFile << ": cannot write the report: "
                      << std::strerror(errno) << '\n';
            return 1;
        }
    } else {
        std::cout << report << std::flush;
        if (!std::cout) {
            std::cerr << "kvastra-cli: report: cannot write to standard output\n";
            return 1;
        }
    }
    return failed ? 1 : 0;
}
