// kvastra-cli merge end to end: three exports (one with hard links, one named as a host,
// one gzip) read back as one tree holding each of theirs, by kvastra-cli and by ncdu, hard
// links counted once within an export and never across two; shards whose roots overlap refused by name; a cut export
// named by its byte, the output then left unwritten.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool Installed(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// A tree's lines (each ending in CR LF, as the tree is saved) one level deeper, its root named `name`.
std::string AsShard(const std::string& tree, const std::string& root, const std::string& name)
{
    std::string shard;
    size_t at = 0;
    while (at < tree.size()) {
        const size_t end = tree.find('\n', at) + 1;
        shard += "\t" + tree.substr(at, end - at);
        at = end;
    }
    const size_t named = shard.find(root);
    return named == std::string::npos ? "(no root " + root + ")" : shard.replace(named, root.size(), name);
}

TEST(CliMerge, ThreeExportsReadBackAsTheirTrees)
{
    TTempFolder a, c, scratch;
    const std::string err = scratch.File("err");
    // Real bytes, so that disk usage shows the hard link: 2 MiB, linked twice.
    WriteBytes(a.File("x"), std::string(2 << 20, 'x'));
    fs::create_directory(a.Path / "sub");
    fs::create_hard_link(a.Path / "x", a.Path / "sub/y");
    WriteBytes(a.File("z"), std::string(1 << 20, 'z'));
    WriteBytes(c.File("w"), std::string(3 << 20, 'w'));
    const std::string exportA = scratch.File("a.json"), exportC = scratch.File("c.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exportA, a.Path.string()}, err).Status, 0);
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exportC, c.Path.string()}, err).Status, 0);
    ASSERT_EQ(RunShell("gzip " + ShellQuote(exportC)).Status, 0);

    // The same export twice, the second as another host's: its devices and inodes are the
    // first's numbers, and still another machine's.
    const std::string merged = scratch.File("merged.json");
    const TCliRun run = RunCli({"merge", "-o", merged, exportA, "web=" + exportA, exportC + ".gz"}, err);
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--disk-usage"}}) {
        SCOPED_TRACE(options.empty() ? "apparent sizes" : "disk usage");
        const auto tree = [&](const std::string& exported) {
            std::vector<std::string> words = {"tree", "--from", exported};
            words.insert(words.end(), options.begin(), options.end());
            const TCliRun read = RunCli(words, err);
            EXPECT_EQ(read.Status, 0) << read.Err;
            return read.Out;
        };
        const std::string treeA = tree(exportA), treeC = tree(exportC + ".gz"), all = tree(merged);
        EXPECT_TRUE(all.starts_with(options.empty() ? "   13.0  merged/\r\n" : "    9.0  merged/\r\n")) << all;
        for (const std::string& shard :
             {AsShard(treeA, a.Path.string() + "/", a.Path.string()), AsShard(treeA, a.Path.string() + "/", "web"),
              AsShard(treeC, c.Path.string() + "/", c.Path.string())})
            EXPECT_NE(all.find(shard), std::string::npos) << shard << "in\n" << all;
    }
    // ncdu reads the merged export and writes it again with the devices kept apart: the same
    // tree, the hard link counted in each machine's.
    if (Installed("ncdu")) {
        const TCliRun again = RunShell("ncdu -f " + ShellQuote(merged) + " -o - 2>/dev/null");
        ASSERT_EQ(again.Status, 0);
        const std::string reexported = scratch.File("again.json");
        WriteBytes(reexported, again.Out);
        EXPECT_EQ(RunCli({"tree", "--from", reexported, "--disk-usage"}, err).Out,
                  RunCli({"tree", "--from", merged, "--disk-usage"}, err).Out);
    }
}

TEST(CliMerge, OverlappingRootsRefusedByName)
{
    TTempFolder scratch;
    const std::string err = scratch.File("err"), merged = scratch.File("merged.json");
    const auto shard = [&](const std::string& file, const std::string& root) {
        WriteBytes(scratch.File(file), "[1,2,{},[{\"name\":\"" + root + "\"},{\"name\":\"f\",\"asize\":1}]]");
        return scratch.File(file);
    };
    const std::string srv = shard("srv.json", "/srv"), www = shard("www.json", "/srv/www/"),
                      srv2 = shard("srv2.json", "/srv2"), top = shard("top.json", "/"),
                      equals = shard("eq=x.json", "/eq");
    struct TCase {
        std::vector<std::string> Shards;
        std::string Refusal; // "" when merged
    };
    const TCase cases[] = {
        // By components /srv2 is not inside /srv, nor is a host's name a path; a "/" before the
        // "=" makes the operand a file.
        {{srv, srv2, "srv=" + srv, equals}, ""},
        {{srv, www}, www + ": its root overlaps another shard's: '/srv/www' lies inside '/srv' of " + srv},
        {{www, srv}, srv + ": its root overlaps another shard's: '/srv' holds '/srv/www' of " + www},
        {{srv, srv}, srv + ": its root overlaps another shard's: '/srv' is the name of " + srv + " too"},
        {{srv2, top}, top + ": its root overlaps another shard's: '/' holds '/srv2' of " + srv2},
        {{"web=" + srv, "web=" + srv2},
         srv2 + ": its root overlaps another shard's: 'web' is the name of " + srv + " too"},
    };
    for (const TCase& c : cases) {
        fs::remove(merged);
        std::vector<std::string> words = {"merge", "-o", merged};
        words.insert(words.end(), c.Shards.begin(), c.Shards.end());
        const TCliRun run = RunCli(words, err);
        if (c.Refusal.empty()) {
            EXPECT_EQ(run.Status, 0) << run.Err;
            // Each shard a folder of the root (in the locale's order of names).
            const std::string tree = RunCli({"tree", "--from", merged}, err).Out;
            EXPECT_TRUE(tree.starts_with("    0.0  merged/\r\n")) << tree;
            for (const char* name : {"/srv", "/srv2", "srv", "/eq"})
                EXPECT_NE(tree.find(std::string("\t    0.0  ") + name + "\r\n\t\t    0.0  f\r\n"), std::string::npos)
                    << name << " in\n"
                    << tree;
        } else {
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Err, "kvastra-cli: merge: " + c.Refusal + "\n");
            EXPECT_FALSE(fs::exists(merged)) << c.Refusal;
        }
    }
    // An export cut short is named with its byte; nothing is written.
    WriteBytes(scratch.File("cut.json"), "[1,2,{},[{\"name\":\"/cut\"},{\"name\":\"f\",\"asize\":1}");
    const TCliRun cut = RunCli({"merge", "-o", merged, srv, scratch.File("cut.json")}, err);
    EXPECT_EQ(cut.Status, 1);
    EXPECT_EQ(cut.Err, "kvastra-cli: merge: " + scratch.File("cut.json") + ": byte 47: the export ends early\n");
    EXPECT_FALSE(fs::exists(merged));
    EXPECT_EQ(RunCli({"merge", "-", "-"}, err).Status, 2);
    EXPECT_EQ(RunCli({"merge"}, err).Status, 2);
}

} // namespace
