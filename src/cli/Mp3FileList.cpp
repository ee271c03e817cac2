/*
 * Expands a command's paths into a list of files. Each folder is walked by a scan that reports to
 * a TMp3Files, which follows the open folders to know the full path of every match; other paths
 * are copied unchanged. Results are sorted per folder, so the order of the operands is kept.
 */
#include "Mp3FileList.h"

#include "CliFailure.h"
#include "ScanRun.h"

#include "MpegInfo/FileSystem.h"
#include "Scan/OpenFolderPath.h"
#include "Scan/TScanSink.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

class TMp3Files final : public TScanSink {
public:
    explicit TMp3Files(const char* command)
        : FCommand(command)
    {
    }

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
            ReportFailure(FCommand, FPath.Path(), "cannot list the folder: " + SystemReason(listError));
            Failed = true;
        }
        // Leaves the folder only after the report above, which needs its path.
        FPath.Leave();
    }

private:
    const char* FCommand;
    TOpenFolderPath FPath;
};

} // namespace

std::vector<std::string> ListMp3Files(const char* command, const std::vector<std::string>& paths,
                                      const TScanOptions& options, bool& failed)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        struct stat st {};
        // stat follows links, so a link to a folder given as an operand is scanned. A path that
        // stat fails on stays in the list for the command to report.
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            files.push_back(path);
            continue;
        }
        TMp3Files found(command);
        try {
            RunScan(path.ends_with('/') ? path : path + '/', found, options);
        } catch (const std::exception& error) {
            throw TCliFailure(path, ScanEndedEarly(error));
        }
        failed = failed || found.Failed;
        std::sort(found.Files.begin(), found.Files.end());
        // Duplicates stay: a folder named twice gives its files twice.
        files.insert(files.end(), found.Files.begin(), found.Files.end());
    }
    return files;
}
