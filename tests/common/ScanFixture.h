#pragma once
// Small folder trees for scan tests, made in a temporary folder. Big sizes are sparse.
#include "TreeLines.h"

#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Scan/TScanSink.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void MakeFile(const std::filesystem::path& path, uintmax_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
}

// Runs a scan of `path` (ending in "/") into `tree` and serves it until it ends.
inline void ScanAndWait(const std::string& path, TTreeModel& tree, const TScanOptions& options = {})
{
    TTreeApplier applier(tree);
    TSpinThread scan(path, applier, options);
    scan.start();
    QElapsedTimer timer;
    timer.start();
    while (!scan.isFinished() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The sizes, names and folders whose labels and orders the scan must get right: sparse
// files of 2 GB, 200 MB and 5 MB; exactly 1024 MB and one byte more; two empty files;
// a hidden file (shown, counted); a dot folder (neither); a link back into the walk.
inline void MakeEdgeCaseFolder(const std::filesystem::path& root)
{
    MakeFile(root / "sizes/big", 2147483648);
    MakeFile(root / "sizes/mid", 209715200);
    MakeFile(root / "sizes/small", 5242880);
    MakeFile(root / "edge/exact", 1073741824);
    MakeFile(root / "edge/onemore", 1073741825);
    MakeFile(root / "a.txt", 0);
    MakeFile(root / "b.txt", 0);
    MakeFile(root / ".hidden", 100);
    MakeFile(root / ".cache/skipped", 1 << 30);
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directory_symlink("..", root / "empty/up");
}

// The tree of MakeEdgeCaseFolder, scanned as `rootPath` (ending in "/"), with "." and ","
// as the separators.
inline std::vector<std::string> EdgeCaseLines(const std::string& rootPath)
{
    return {
        " 4.20 GB " + rootPath, "\t 2.20 GB sizes", "\t\t 2.00 GB big",     "\t\t  200.0  mid",
        "\t\t    5.0  small",   "\t 2.00 GB edge",  "\t\t 1.00 GB onemore", "\t\t  1,024.0  exact",
        "\t    0.0  empty",     "\t\t    0.0  up",  "\t    0.0  b.txt",     "\t    0.0  a.txt",
        "\t    0.0  .hidden",
    };
}

// One change of a scan, as a sink receives it.
struct TChange {
    char Kind; // R(oot), F(ile), D (folder), E (folder finished)
    std::string Name;
    int64_t Bytes = 0;
    int ListError = 0;
    bool operator==(const TChange&) const = default;
};

class TRecordingSink : public TScanSink {
public:
    void Root(std::string_view path, const TEntryFacts&) override { Changes.push_back({'R', std::string(path)}); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts&) override
    {
        Changes.push_back({'F', std::string(name), bytes});
    }
    void Folder(std::string_view name, const TEntryFacts&) override { Changes.push_back({'D', std::string(name)}); }
    void FinishFolder(int64_t total, int listError) override { Changes.push_back({'E', {}, total, listError}); }
    std::vector<TChange> Changes;
};

// Hands the first `count` changes to `sink`.
inline void Replay(const std::vector<TChange>& changes, size_t count, TScanSink& sink)
{
    for (size_t i = 0; i < count && i < changes.size(); ++i) {
        const TChange& c = changes[i];
        switch (c.Kind) {
        case 'R':
            sink.Root(c.Name, {});
            break;
        case 'F':
            sink.File(c.Name, c.Bytes, {});
            break;
        case 'D':
            sink.Folder(c.Name, {});
            break;
        case 'E':
            sink.FinishFolder(c.Bytes, c.ListError);
            break;
        }
    }
}

// Runs `producer` on a scan thread into `sink` and serves it until the thread has ended;
// returns what ended the scan early, or "" when nothing did.
inline std::string ScanIntoSink(TSpinThread::TProducer producer, TScanSink& sink)
{
    TSpinThread scan(std::move(producer), sink);
    scan.start();
    QElapsedTimer timer;
    timer.start();
    while (!scan.isFinished() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(scan.isFinished());
    try {
        if (scan.Error())
            std::rethrow_exception(scan.Error());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Scans `path` into `sink`, as above.
inline std::string ScanIntoSink(const std::string& path, TScanSink& sink, const TScanOptions& options = {})
{
    return ScanIntoSink(TSpinThread::FolderWalk(path, options), sink);
}

// A scan test's own temporary folder, with "." and "," as the separators.
class ScanFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetLocaleSettings(TLocaleSettings{});
    }
    std::filesystem::path Root() const { return std::filesystem::path(dir.path().toStdString()); }
    std::string RootPath() const { return dir.path().toStdString() + "/"; }
    QTemporaryDir dir;
};
