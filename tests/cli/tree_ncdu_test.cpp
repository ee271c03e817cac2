// kvastra-cli tree --format ncdu end to end: the export of a generated tree, read back by
// ncdu (which must re-export the same entries and sizes) and by gdu, where installed.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The part of an exported entry that the tests compare. The defaulted comparison lets two whole
// maps be checked with one EXPECT_EQ.
struct TEntry {
    bool Folder = false;
    long long Bytes = 0;
    bool ReadError = false;
    bool operator==(const TEntry&) const = default;
};

// Every entry of an export by its path of names below the root ("" for the root).
using TEntries = std::map<std::string, TEntry>;

// Walks the export recursively. A folder is an array whose element 0 describes the folder itself
// and whose other elements are its children; a file is a plain object. With s.mp3 in Album the
// keys become "", "/Album" and "/Album/s.mp3".
void Flatten(const QJsonValue& item, const std::string& parent, TEntries& entries)
{
    const bool folder = item.isArray();
    const QJsonObject info = folder ? item.toArray().at(0).toObject() : item.toObject();
    const std::string name = info.value("name").toString().toStdString();
    // The root's children also come with an empty parent, so the empty map is what tells the root
    // from them. The caller must therefore pass an empty map, and the entry must be stored before
    // the children are visited.
    const std::string path = parent.empty() && entries.empty() ? "" : parent + "/" + name;
    // The size goes through a variant to long long because toInt() cannot hold 5000000000. A key
    // that is absent reads as 0 or false.
    entries[path] = TEntry{folder, info.value("asize").toVariant().toLongLong(), info.value("read_error").toBool()};
    if (folder) {
        const QJsonArray children = item.toArray();
        // Starts at 1, as element 0 is the folder's own description.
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
    // The top array holds the major and minor format version, a metadata object and then the root
    // folder at index 3. The same versions are expected of the file ncdu writes back.
    EXPECT_EQ(top.at(0).toInt(), 1);
    EXPECT_EQ(top.at(1).toInt(), 2);
    // Handed back separately, since the root's key in the map is "" and its name would otherwise
    // be lost.
    rootName = top.at(3).toArray().at(0).toObject().value("name").toString().toStdString();
    TEntries entries;
    Flatten(top.at(3), "", entries);
    return entries;
}

bool Installed(const char* tool)
{
    // The name goes into the shell command unquoted, so pass plain tool names. The exit status is
    // 0 when the shell finds the tool.
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Makes the missing parent folders and a file of the given length without writing its data, which
// keeps even the file of 5000000000 bytes cheap on a file system with sparse files.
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
    // Too large for 32 bits, so a size cut short on the way would show.
    MakeSized(dir.Path / "big.iso", 5000000000);
    MakeSized(dir.Path / "Album/s.mp3", 1048576);
    MakeSized(dir.Path / "Album/Deep/x", 0);
    // "inside" must not turn up in the export: its folder is made unreadable below and is expected
    // with a read error and no children.
    MakeSized(dir.Path / "Locked/inside", 9);
    // The .cache folder is expected to be missing from the export, while the plain file .hidden is
    // listed: a leading dot alone does not leave an entry out.
    MakeSized(dir.Path / ".cache/skipped", 100);
    MakeSized(dir.Path / ".hidden", 7);
    // A lone byte E5 is not valid UTF-8, and JSON text has to be. The expected name has the
    // replacement character U+FFFD, bytes EF BF BD, in its place.
    MakeSized(dir.Path / "bad\xE5name", 3);
    fs::create_directory(dir.Path / "Empty");
    // Done last, as files must first be made inside. The mode is put back right after the run,
    // before the status is asserted, so that a failed run does not leave a folder that cannot be
    // cleared away.
    ASSERT_EQ(::chmod((dir.Path / "Locked").c_str(), 0), 0);
    // Root lists any folder: the run drops every capability first.
    std::vector<std::string> wrapper;
    // The user stays root and owns the folder, but without capabilities the mode 0 applies to it
    // too.
    if (::geteuid() == 0)
        wrapper = {"setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"};

    const std::string exported = scratch.File("tree.json");
    const TCliRun run = RunCli({"tree", "--format", "ncdu", "-o", exported, dir.Path.string()}, scratch.File("err"), wrapper);
    ::chmod((dir.Path / "Locked").c_str(), 0700);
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
    // Comes to 5001048591. The 9 bytes in Locked and the 100 in .cache are left out, as neither
    // file is in the export.
    const long long total = 5 + 5000000000LL + 1048576 + 7 + 3;

    if (Installed("ncdu")) {
        const std::string again = scratch.File("again.json");
        // ncdu reads the export with -f and writes what it understood with -o. The result must
        // flatten to the same map, the read error and the replaced name included.
        ASSERT_EQ(std::system(("ncdu -f " + ShellQuote(exported) + " -o " + ShellQuote(again)).c_str()), 0);
        std::string againRoot;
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
    EXPECT_EQ(mixed.Status, 2);
    EXPECT_EQ(RunCli({"tree", "--format", "xml", dir.Path.string()}, scratch.File("err")).Status, 2);
}

} // namespace
