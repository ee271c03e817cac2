// kvastra-cli tree --format ncdu end to end: the export of a generated tree, read back by
// ncdu (which must re-export the same entries and sizes) and by gdu, where installed.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds folder trees on disk, has the program export them as ncdu's nested JSON arrays and checks
// the result twice: directly, and through ncdu and gdu when they are installed. For the first test
// Flatten turns the nesting into a map from path to entry, so that the export, the expected tree
// and ncdu's own export can be compared with ==. The second test walks the JSON itself, since it
// looks at fields that TEntry does not keep: disk sizes, link marks and inode numbers.
struct TEntry {
    bool Folder = false;
    long long Bytes = 0;
    bool ReadError = false;
    bool operator==(const TEntry&) const = default;
};

// Every entry of an export by its path of names below the root ("" for the root).
using TEntries = std::map<std::string, TEntry>;

// A folder is an array whose element 0 describes the folder itself and whose other elements are
// its children; a file is a plain object. Call it for the root with an empty map, because that is
// how the root is recognised.
void Flatten(const QJsonValue& item, const std::string& parent, TEntries& entries)
{
    const bool folder = item.isArray();
    const QJsonObject info = folder ? item.toArray().at(0).toObject() : item.toObject();
    const std::string name = info.value("name").toString().toStdString();
    // The root's children also get an empty parent, but by then the map holds the root, so a.txt
    // becomes "/a.txt" and not "".
    const std::string path = parent.empty() && entries.empty() ? "" : parent + "/" + name;
    // Goes through QVariant because 5000000000 does not fit an int. A missing size reads as 0 and
    // a missing read_error as false.
    entries[path] = TEntry{folder, info.value("asize").toVariant().toLongLong(), info.value("read_error").toBool()};
    if (folder) {
        const QJsonArray children = item.toArray();
        for (qsizetype i = 1; i < children.size(); ++i)
            Flatten(children.at(i), path, entries);
    }
}

// The entries of an export file, and the name of its root.
TEntries ReadExport(const std::string& file, std::string& rootName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes(file)), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray top = document.array();
    // Elements 0 and 1 are the format's version numbers, and element 3 is the root folder's array.
    EXPECT_EQ(top.at(0).toInt(), 1);
    EXPECT_EQ(top.at(1).toInt(), 2);
    // Returned apart from the entries, since Flatten files the root under "" and drops its name.
    rootName = top.at(3).toArray().at(0).toObject().value("name").toString().toStdString();
    TEntries entries;
    Flatten(top.at(3), "", entries);
    return entries;
}

// The shell's command -v succeeds only if the tool can be found, so the steps that need it are
// left out elsewhere.
bool Installed(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Extending an empty file leaves a hole on file systems that support it, so a file of 5 GB takes
// next to no disk space. The file must exist before resize_file, hence the open and close.
void MakeSized(const fs::path& path, uintmax_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

TEST(CliTreeNcdu, ExportsTheTreeAsScannedForNcduAndGdu)
{
    TTempFolder dir, scratch;
    MakeSized(dir.Path / "a.txt", 5);
    MakeSized(dir.Path / "big.iso", 5000000000);
    MakeSized(dir.Path / "Album/s.mp3", 1048576);
    MakeSized(dir.Path / "Album/Deep/x", 0);
    MakeSized(dir.Path / "Locked/inside", 9);
    // Missing from the expected entries, while the hidden file beside it is kept.
    MakeSized(dir.Path / ".cache/skipped", 100);
    MakeSized(dir.Path / ".hidden", 7);
    // The lone byte E5 is not valid UTF-8; the export must carry U+FFFD in its place, the bytes EF
    // BF BD below.
    MakeSized(dir.Path / "bad\xE5name", 3);
    fs::create_directory(dir.Path / "Empty");
    // Without permissions the folder cannot be listed: it is expected with read_error set and
    // without "inside". The mode is put back straight after the run, before an ASSERT can leave
    // the test.
    ASSERT_EQ(::chmod((dir.Path / "Locked").c_str(), 0), 0);
    // Root lists any folder: the run drops every capability first.
    std::vector<std::string> wrapper;
    if (::geteuid() == 0)
        wrapper = {"setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"};

    const std::string exported = scratch.File("tree.json");
    const TCliRun run =
        RunCli({"tree", "--format", "ncdu", "-o", exported, dir.Path.string()}, scratch.File("err"), wrapper);
    ::chmod((dir.Path / "Locked").c_str(), 0700);
    // A folder that could not be read is noted in the export and does not make the run fail.
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");

    std::string rootName;
    const TEntries entries = ReadExport(exported, rootName);
    EXPECT_EQ(rootName, dir.Path.string());
    const TEntries expected = {
        {"", {true, 0, false}},
        {"/a.txt", {false, 5, false}},
        {"/big.iso", {false, 5000000000, false}},
        {"/Album", {true, 0, false}},
        {"/Album/s.mp3", {false, 1048576, false}},
        {"/Album/Deep", {true, 0, false}},
        {"/Album/Deep/x", {false, 0, false}},
        {"/Locked", {true, 0, true}},
        {"/.hidden", {false, 7, false}},
        {"/bad\xEF\xBF\xBDname", {false, 3, false}},
        {"/Empty", {true, 0, false}},
    };
    EXPECT_EQ(entries, expected);
    // The files in the expected map, 5001048591 bytes in all; the 9 bytes in Locked and the 100 in
    // .cache do not count.
    const long long total = 5 + 5000000000LL + 1048576 + 7 + 3;

    if (Installed("ncdu")) {
        const std::string again = scratch.File("again.json");
        ASSERT_EQ(std::system(("ncdu -f " + ShellQuote(exported) + " -o " + ShellQuote(again)).c_str()), 0);
        std::string againRoot;
        // ncdu has to give back the same paths, sizes and read error, which shows it understood
        // the export.
        EXPECT_EQ(ReadExport(again, againRoot), entries);
        EXPECT_EQ(againRoot, rootName);
    }
    if (Installed("gdu")) {
        // gdu reads every file's size; its folder totals add 4096 bytes for each folder
        // (five here), as it does for its own scans.
        FILE* pipe = ::popen(("gdu -n -p -a -s --no-prefix -f " + ShellQuote(exported)).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        long long shown = -1;
        EXPECT_EQ(std::fscanf(pipe, "%lld", &shown), 1);
        ::pclose(pipe);
        // The five folders are the root, Album, Album/Deep, Locked and Empty: 5001048591 + 20480 =
        // 5001069071.
        EXPECT_EQ(shown, total + 5 * 4096);
    }

    // A text command does not apply to the export.
    const TCliRun mixed = RunCli({"tree", "--format", "ncdu", "--alphabetize", dir.Path.string()}, scratch.File("err"));
    // Status 2 is for a command line that is refused, here and for the unknown format below.
    EXPECT_EQ(mixed.Status, 2);
    EXPECT_EQ(RunCli({"tree", "--format", "xml", dir.Path.string()}, scratch.File("err")).Status, 2);
}

// Disk usage in the export: every entry's allocated bytes, and hard links marked so that a
// reader counts their inode once: gdu's disk-usage total is du's, and ncdu takes the links
// as links (its own export of what it read keeps them).
TEST(CliTreeNcdu, DiskSizesAndHardLinksCountAsDu)
{
    TTempFolder dir, scratch;
    fs::create_directories(dir.Path / "one");
    fs::create_directories(dir.Path / "two/deeper");
    fs::create_directories(dir.Path / "three");
    // Real bytes, unlike MakeSized, so that blocks are allocated. The sync below has them written
    // out before the export and du read the disk usage, as some file systems allocate late.
    std::ofstream(dir.Path / "one/linked") << std::string(20000, 'z');
    std::ofstream(dir.Path / "plain") << std::string(5000, 'p');
    // 1 GiB in length with hardly any blocks, so a total made from lengths would be far from du's.
    MakeSized(dir.Path / "sparse", 1 << 30);
    // With the next line this gives one inode three names in three folders at different depths,
    // hence nlink 3.
    fs::create_hard_link(dir.Path / "one/linked", dir.Path / "two/deeper/linked");
    fs::create_hard_link(dir.Path / "one/linked", dir.Path / "three/linked");
    fs::create_symlink("plain", dir.Path / "link");
    ::sync();

    const std::string exported = scratch.File("tree.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exported, dir.Path.string()}, scratch.File("err")).Status, 0);
    QJsonParseError error;
    const QJsonArray root =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes(exported)), &error).array().at(3).toArray();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(root.at(0).toObject().contains("dsize")) << "a folder's own blocks";
    // Counted because the checks on "linked" would pass unnoticed if no such entry turned up.
    int links = 0;
    // A std::function, since the lambda has to call itself by name for subfolders.
    std::function<void(const QJsonArray&)> visit = [&](const QJsonArray& folder) {
        for (qsizetype i = 1; i < folder.size(); ++i) {
            if (folder.at(i).isArray()) {
                visit(folder.at(i).toArray());
                continue;
            }
            const QJsonObject file = folder.at(i).toObject();
            EXPECT_TRUE(file.contains("dsize")) << file.value("name").toString().toStdString();
            if (file.value("name") == "linked") {
                ++links;
                EXPECT_TRUE(file.value("hlnkc").toBool());
                EXPECT_EQ(file.value("nlink").toInt(), 3);
                EXPECT_GT(file.value("ino").toDouble(), 0);
            }
            if (file.value("name") == "link") {
                EXPECT_TRUE(file.value("notreg").toBool());
            }
        }
    };
    visit(root);
    EXPECT_EQ(links, 3);

    if (Installed("ncdu")) {
        const std::string again = scratch.File("again.json");
        ASSERT_EQ(std::system(("ncdu -f " + ShellQuote(exported) + " -o " + ShellQuote(again)).c_str()), 0);
        const std::string text = ReadBytes(again);
        size_t marked = 0;
        for (size_t at = 0; (at = text.find("\"hlnkc\":true", at)) != std::string::npos; ++at)
            ++marked;
        EXPECT_EQ(marked, 3u) << text;
    }
    if (Installed("gdu")) {
        FILE* du = ::popen(("du -sB1 " + ShellQuote(dir.Path.string())).c_str(), "r");
        // Without the -a of the first test, gdu adds up disk usage instead of apparent sizes.
        FILE* gdu = ::popen(("gdu -n -p -s --no-prefix -f " + ShellQuote(exported)).c_str(), "r");
        ASSERT_TRUE(du && gdu);
        // Different start values, so two failed reads cannot compare as equal.
        long long duTotal = -1, gduTotal = -2;
        EXPECT_EQ(std::fscanf(du, "%lld", &duTotal), 1);
        EXPECT_EQ(std::fscanf(gdu, "%lld", &gduTotal), 1);
        ::pclose(du);
        ::pclose(gdu);
        EXPECT_EQ(gduTotal, duTotal);
    }
}

} // namespace
