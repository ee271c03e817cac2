// kvastra-cli tree --from and treemap --from end to end: an export, by kvastra-cli, ncdu or
// gdu, read back gives the text tree and the exact sizes (the treemap's SVG) of a scan of
// the same folder; an export that is no whole one fails naming the byte.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Installed(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

void MakeSized(const fs::path& path, uintmax_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

// Words run in front of kvastra-cli so that an unreadable folder is unreadable to root too.
std::vector<std::string> WithoutCapabilities()
{
    if (::geteuid() != 0)
        return {};
    return {"setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What kvastra-cli says of a folder, or of an export read back: the text tree, its
// unlistable folders on standard error and the SVG treemap, whose data-size attributes
// hold every entry's exact figure and every folder's total.
struct TShown {
    std::string Tree;
    std::string Err;
    std::string Svg;
};

TShown Show(const std::vector<std::string>& source, const std::vector<std::string>& options, TTempFolder& scratch,
            const std::vector<std::string>& wrapper = {})
{
    std::vector<std::string> tree = {"tree"};
    tree.insert(tree.end(), options.begin(), options.end());
    tree.insert(tree.end(), source.begin(), source.end());
    const TCliRun text = RunCli(tree, scratch.File("err"), wrapper);
    EXPECT_EQ(text.Status, 0) << text.Err;
    std::vector<std::string> treemap = {"treemap", "-o", scratch.File("map.svg"), "--size", "400x300"};
    treemap.insert(treemap.end(), options.begin(), options.end());
    treemap.insert(treemap.end(), source.begin(), source.end());
    const TCliRun picture = RunCli(treemap, scratch.File("err2"), wrapper);
    EXPECT_EQ(picture.Status, 0) << picture.Err;
    return {text.Out, text.Err, ReadBytes(scratch.File("map.svg"))};
}

// A folder of every kind the reading must carry over: sizes in every range, a dot-folder
// (left out of apparent sizes), a dot-file, an empty folder, a name that is no UTF-8, a
// symbolic link, hard links in three folders (counted once with disk usage) and a folder
// that cannot be listed.
void MakeTableFolder(const fs::path& root)
{
    MakeSized(root / "a.txt", 5);
    MakeSized(root / "big.iso", 5000000000);
    MakeSized(root / "Album/s.mp3", 1048576);
    MakeSized(root / "Album/Deep/x", 0);
    MakeSized(root / ".cache/skipped", 100);
    MakeSized(root / ".hidden", 7);
    MakeSized(root / "bad\xE5name", 3);
    fs::create_directory(root / "Empty");
    fs::create_directories(root / "one");
    fs::create_directories(root / "two/deeper");
    std::ofstream(root / "one/linked") << std::string(3 << 20, 'z');
    std::ofstream(root / "plain") << std::string(1 << 20, 'p');
    fs::create_hard_link(root / "one/linked", root / "two/deeper/linked");
    fs::create_hard_link(root / "one/linked", root / "linked");
    fs::create_symlink("plain", root / "link");
    MakeSized(root / "Locked/inside", 9);
    ::chmod((root / "Locked").c_str(), 0);
    ::sync();
}

class CliTreeFromExport : public ::testing::Test {
protected:
    void SetUp() override { MakeTableFolder(Dir.Path); }
    void TearDown() override { ::chmod((Dir.Path / "Locked").c_str(), 0700); }
    std::string Folder() const { return Dir.Path.string(); }
    TTempFolder Dir, Scratch;
};

TEST_F(CliTreeFromExport, KvastrasOwnExportReadsBackAsTheScan)
{
    using TOptions = std::vector<std::string>;
    for (const TOptions& options : {TOptions{}, TOptions{"--disk-usage"}}) {
        SCOPED_TRACE(options.empty() ? "apparent sizes" : "disk usage");
        const std::string exported = Scratch.File("tree.json");
        TOptions write = {"tree", "--format", "ncdu", "-o", exported};
        write.insert(write.end(), options.begin(), options.end());
        write.push_back(Folder());
        ASSERT_EQ(RunCli(write, Scratch.File("err"), WithoutCapabilities()).Status, 0);

        const TShown scanned = Show({Folder()}, options, Scratch, WithoutCapabilities());
        const TShown read = Show({"--from", exported}, options, Scratch);
        // The export writes U+FFFD for a byte that is no UTF-8; the root as its path.
        EXPECT_EQ(read.Tree, Replaced(scanned.Tree, "\xE5", "\xEF\xBF\xBD"));
        EXPECT_EQ(read.Svg, Replaced(scanned.Svg, "\\xE5", "\xEF\xBF\xBD"));
        EXPECT_NE(scanned.Err.find("/Locked/: cannot list the folder"), std::string::npos) << scanned.Err;
        EXPECT_EQ(read.Err, scanned.Err);
        // The export written again from the export says the same.
        TOptions again = {"tree", "--format", "ncdu", "--from", exported};
        again.insert(again.end(), options.begin(), options.end());
        const std::string text = ReadBytes(exported);
        const TCliRun rewritten = RunCli(again, Scratch.File("err"));
        EXPECT_EQ(rewritten.Out.substr(rewritten.Out.find("\n")), text.substr(text.find("\n")));
    }
}

TEST_F(CliTreeFromExport, ExportsOfNcduAndGduShowTheirTotals)
{
    // Apparent sizes without dot-folders though ncdu and gdu walk them; with ncdu's export,
    // disk usage with hard links counted once and the folder it could not list.
    struct TTool {
        const char* Name;
        std::string Command;
        // ncdu writes a name's bytes as they are, marks a folder it could not list and every
        // link of an inode; gdu writes U+FFFD and marks neither the folder nor the later links.
        bool Ncdu;
    };
    const std::string exported = Scratch.File("peer.json");
    const std::vector<TTool> tools = {
        {"ncdu", "ncdu -q -o " + ShellQuote(exported) + " " + ShellQuote(Folder()), true},
        {"gdu", "gdu -n -o " + ShellQuote(exported) + " " + ShellQuote(Folder()), false},
    };
    const TShown scanned = Show({Folder()}, {}, Scratch, WithoutCapabilities());
    const TShown scannedDisk = Show({Folder()}, {"--disk-usage"}, Scratch, WithoutCapabilities());
    // The apparent total: every file's size, a link's own; folders add nothing.
    const std::string total =
        "data-size=\"" + std::to_string(5 + 5000000000LL + 1048576 + 7 + 3 + (3 << 20) * 3 + (1 << 20) + 5) + "\"";
    EXPECT_NE(scanned.Svg.find(total), std::string::npos) << scanned.Svg.substr(0, 300);
    for (const TTool& tool : tools) {
        if (!Installed(tool.Name))
            continue;
        SCOPED_TRACE(tool.Name);
        std::vector<std::string> wrapper = WithoutCapabilities();
        std::string command = tool.Command;
        for (auto w = wrapper.rbegin(); w != wrapper.rend(); ++w)
            command = *w + " " + command;
        ASSERT_EQ(RunShell(command + " > /dev/null 2>&1").Status, 0);
        const auto named = [&](const std::string& text) {
            return tool.Ncdu ? text : Replaced(text, "\xE5", "\xEF\xBF\xBD");
        };
        const TShown read = Show({"--from", exported}, {}, Scratch);
        EXPECT_EQ(read.Tree, named(scanned.Tree));
        EXPECT_NE(read.Svg.find(total), std::string::npos) << read.Svg.substr(0, 300);
        if (tool.Ncdu) {
            EXPECT_EQ(read.Err, scanned.Err);
            EXPECT_EQ(Show({"--from", exported}, {"--disk-usage"}, Scratch).Svg, scannedDisk.Svg);
        }
    }
}

// Folders on other file systems, left out with -x: /dev has such mounts (pts, shm) on
// most systems; the test skips itself where it has none.
TEST(CliTreeFromExportMounts, FoldersOnOtherFileSystemsReadBackAsExcluded)
{
    const std::string mounts = ReadBytes("/proc/self/mountinfo");
    if (mounts.find(" /dev/") == std::string::npos)
        GTEST_SKIP() << "no file system mounted below /dev";
    TTempFolder scratch;
    const std::string exported = scratch.File("dev.json");
    ASSERT_EQ(RunCli({"tree", "-x", "--format", "ncdu", "-o", exported, "/dev"}, scratch.File("err")).Status, 0);
    EXPECT_NE(ReadBytes(exported).find("\"excluded\":\"otherfs\""), std::string::npos);
    const std::string scanned = RunCli({"tree", "-x", "/dev"}, scratch.File("err")).Out;
    EXPECT_EQ(RunCli({"tree", "--from", exported}, scratch.File("err")).Out, scanned);
    if (Installed("ncdu")) {
        ASSERT_EQ(RunShell("ncdu -q -x -o " + ShellQuote(exported) + " /dev 2>/dev/null").Status, 0);
        EXPECT_NE(ReadBytes(exported).find("\"excluded\":\"othfs\""), std::string::npos);
        // ncdu writes "othfs" for the same folders: the same tree.
        EXPECT_EQ(RunCli({"tree", "--from", exported}, scratch.File("err")).Out, scanned);
    }
}

TEST_F(CliTreeFromExport, GzipAndStandardInput)
{
    const std::string exported = Scratch.File("tree.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exported, Folder()}, Scratch.File("err")).Status, 0);
    ASSERT_EQ(RunShell("gzip -k " + ShellQuote(exported)).Status, 0);
    const std::string plain = RunCli({"tree", "--from", exported}, Scratch.File("err")).Out;
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(RunCli({"tree", "--from", exported + ".gz"}, Scratch.File("err")).Out, plain);
    const std::string cli = ShellQuote(KVASTRA_CLI);
    EXPECT_EQ(RunShell(cli + " tree --from - < " + ShellQuote(exported)).Out, plain);
    EXPECT_EQ(RunShell("cat " + ShellQuote(exported + ".gz") + " | " + cli + " tree --from -").Out, plain);
}

TEST_F(CliTreeFromExport, AnExportCutOrDamagedFailsNamingTheByte)
{
    const std::string exported = Scratch.File("tree.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exported, Folder()}, Scratch.File("err")).Status, 0);
    const std::string text = ReadBytes(exported);
    const size_t damage = text.find("\"asize\":5,") + 8;
    struct TCase {
        std::string Bytes;
        std::string Why;
    };
    const std::vector<TCase> cases = {
        {text.substr(0, text.size() / 2), "byte " + std::to_string(text.size() / 2) + ": the export ends early"},
        {text.substr(0, damage) + "x" + text.substr(damage + 1), "byte " + std::to_string(damage) + ": Invalid value."},
    };
    const std::string bad = Scratch.File("bad.json");
    const std::string out = Scratch.File("out.txt");
    for (const TCase& c : cases) {
        WriteBytes(bad, c.Bytes);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"tree", "--from", bad, "-o", out},
              std::vector<std::string>{"tree", "--format", "ncdu", "--from", bad, "-o", out},
              std::vector<std::string>{"treemap", "--from", bad, "-o", out + ".svg"}}) {
            const TCliRun run = RunCli(command, Scratch.File("err"));
            EXPECT_EQ(run.Status, 1) << command[1];
            EXPECT_EQ(run.Err, "kvastra-cli: " + command[0] + ": " + bad + ": " + c.Why + "\n");
            EXPECT_FALSE(fs::exists(out) || fs::exists(out + ".svg")) << "a partial tree was written";
        }
    }
    const TCliRun missing = RunCli({"tree", "--from", Scratch.File("none.json")}, Scratch.File("err"));
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err,
              "kvastra-cli: tree: " + Scratch.File("none.json") + ": cannot be opened: No such file or directory\n");
}

TEST(CliTreeFromExportUsage, OptionsThatNeedAFolderAreRefused)
{
    TTempFolder scratch;
    using TWords = std::vector<std::string>;
    for (const TWords& words : {TWords{"tree", "--from", "x.json", scratch.Path.string()},
                                TWords{"tree", "--from", "x.json", "-x"}, TWords{"tree", "--from", "x.json", "--id3"},
                                TWords{"treemap", "--from", "x.json", "-o", "x.svg", "--one-file-system"}}) {
        const TCliRun run = RunCli(words, scratch.File("err"));
        EXPECT_EQ(run.Status, 2) << words.back();
        EXPECT_NE(run.Err.find("Try 'kvastra-cli " + words[0] + " --help'"), std::string::npos) << run.Err;
    }
}

} // namespace
