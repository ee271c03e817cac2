// kvastra-cli diff end to end: an export of a folder against the folder changed since (and
// against a later export of it), as text, JSON and an export of the changes that ncdu and
// gdu open; --min; the usage errors and an unreadable OLD.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <regex>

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

TEST(CliDiff, AFolderAgainstItsEarlierExport)
{
    TTempFolder dir, scratch;
    MakeSized(dir.Path / "a/f", 5 << 20);
    MakeSized(dir.Path / "same/s", 2 << 20);
    MakeSized(dir.Path / "kept", 1 << 20);
    MakeSized(dir.Path / "gone.iso", 3 << 20);
    const std::string old = scratch.File("old.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", old, dir.Path.string()}, scratch.File("err")).Status, 0);
    MakeSized(dir.Path / "a/f", 8 << 20);
    fs::remove(dir.Path / "gone.iso");
    MakeSized(dir.Path / "new/n", 1 << 20);
    fs::rename(dir.Path / "same/s", dir.Path / "same/t");

    const std::string root = dir.Path.string() + "/";
    const TCliRun text = RunCli({"diff", old, dir.Path.string()}, scratch.File("err"));
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, "+    1.0  " + root +
                            "\n"
                            "\t+    3.0  a\n"
                            "\t\t+    3.0  f\n"
                            "\t-    3.0  gone.iso (gone)\n"
                            "\t+    1.0  new (new)\n"
                            "\t\t+    1.0  n (new)\n"
                            "\t     0.0  same\n"
                            "\t\t-    2.0  s (gone)\n"
                            "\t\t+    2.0  t (new)\n");

    // The same from a later export, as JSON: a folder that kept its size is no object.
    const std::string now = scratch.File("now.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", now, dir.Path.string()}, scratch.File("err")).Status, 0);
    const TCliRun json = RunCli({"diff", "--format", "json", old, now}, scratch.File("err"));
    ASSERT_EQ(json.Status, 0) << json.Err;
    const auto line = [&](const std::string& path, long long before, long long after, const char* state) {
        return "{\"path\":\"" + root + path + "\",\"old\":" + std::to_string(before) +
               ",\"new\":" + std::to_string(after) + ",\"delta\":" + std::to_string(after - before) + ",\"state\":\"" +
               state + "\"}\n";
    };
    EXPECT_EQ(json.Out, line("", 11 << 20, 12 << 20, "changed") + line("a", 5 << 20, 8 << 20, "changed") +
                            line("a/f", 5 << 20, 8 << 20, "changed") + line("gone.iso", 3 << 20, 0, "gone") +
                            line("new", 0, 1 << 20, "new") + line("new/n", 0, 1 << 20, "new") +
                            line("same/s", 2 << 20, 0, "gone") + line("same/t", 0, 2 << 20, "new"));
    // Nothing changed: the root alone.
    EXPECT_EQ(RunCli({"diff", now, now}, scratch.File("err")).Out, "     0.0  " + root + "\n");
}

// The sum of the "asize" figures of an export's entries.
long long ApparentTotal(const std::string& exported)
{
    long long total = 0;
    const std::regex size("\"asize\":([0-9]+)");
    for (auto m = std::sregex_iterator(exported.begin(), exported.end(), size); m != std::sregex_iterator(); ++m)
        total += std::stoll((*m)[1]);
    return total;
}

// kvastra-cli tree's text (its lines end in CR LF, as the tree is saved) with "\n" alone.
std::string TreeText(const TCliRun& run)
{
    std::string text;
    for (const char c : run.Out)
        if (c != '\r')
            text += c;
    return text;
}

class CliDiffForms : public ::testing::Test {
protected:
    // A folder exported, then changed: grow/f grows, shrink/f shrinks, new.bin is added,
    // gone.iso removed, from/mv moved to to/mv; same/ is left alone.
    void SetUp() override
    {
        MakeSized(Dir.Path / "grow/f", 1 << 20);
        MakeSized(Dir.Path / "shrink/f", 5 << 20);
        MakeSized(Dir.Path / "gone.iso", 6 << 20);
        MakeSized(Dir.Path / "from/mv/x", 2 << 20);
        MakeSized(Dir.Path / "from/keep", 1 << 20);
        MakeSized(Dir.Path / "to/stay", 1 << 20);
        MakeSized(Dir.Path / "same/s", 1 << 20);
        ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", Old, Dir.Path.string()}, Err).Status, 0);
        MakeSized(Dir.Path / "grow/f", 4 << 20);
        MakeSized(Dir.Path / "shrink/f", 2 << 20);
        MakeSized(Dir.Path / "new.bin", 3 << 20);
        fs::remove(Dir.Path / "gone.iso");
        fs::rename(Dir.Path / "from/mv", Dir.Path / "to/mv");
    }

    TCliRun Diff(std::vector<std::string> options)
    {
        options.insert(options.begin(), "diff");
        options.push_back(Old);
        options.push_back(Dir.Path.string());
        return RunCli(options, Err);
    }

    TTempFolder Dir, Scratch;
    const std::string Old = Scratch.File("old.json");
    const std::string Err = Scratch.File("err");
    const std::string Root = Dir.Path.string() + "/";
};

TEST_F(CliDiffForms, EveryKindOfChangeAsTextAndJson)
{
    const TCliRun text = Diff({});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, "-    3.0  " + Root +
                            "\n"
                            "\t-    6.0  gone.iso (gone)\n"
                            "\t+    3.0  grow\n"
                            "\t\t+    3.0  f\n"
                            "\t+    3.0  new.bin (new)\n"
                            "\t-    3.0  shrink\n"
                            "\t\t-    3.0  f\n"
                            "\t-    2.0  from\n"
                            "\t\t-    2.0  mv (gone)\n"
                            "\t\t\t-    2.0  x (gone)\n"
                            "\t+    2.0  to\n"
                            "\t\t+    2.0  mv (new)\n"
                            "\t\t\t+    2.0  x (new)\n");
    // --min keeps the changes of at least 2.5 MiB: from/ and what moved out of it go, and
    // to/mv/x beside a larger new file. The root kept its size: no JSON object.
    MakeSized(Dir.Path / "to/mv/big", 3 << 20);
    const TCliRun least = Diff({"--min", "2.5M", "--format", "json"});
    ASSERT_EQ(least.Status, 0) << least.Err;
    const auto line = [&](const std::string& path, long long before, long long after, const char* state) {
        return "{\"path\":\"" + Root + path + "\",\"old\":" + std::to_string(before) +
               ",\"new\":" + std::to_string(after) + ",\"delta\":" + std::to_string(after - before) + ",\"state\":\"" +
               state + "\"}\n";
    };
    EXPECT_EQ(least.Out, line("gone.iso", 6 << 20, 0, "gone") + line("to", 1 << 20, 6 << 20, "changed") +
                             line("to/mv", 0, 5 << 20, "new") + line("to/mv/big", 0, 3 << 20, "new") +
                             line("grow", 1 << 20, 4 << 20, "changed") + line("grow/f", 1 << 20, 4 << 20, "changed") +
                             line("new.bin", 0, 3 << 20, "new") + line("shrink", 5 << 20, 2 << 20, "changed") +
                             line("shrink/f", 5 << 20, 2 << 20, "changed"));
}

TEST_F(CliDiffForms, TheChangesAsAnExportThatNcduOpens)
{
    const std::string changes = Scratch.File("changes.json");
    const TCliRun run = Diff({"--format", "ncdu", "-o", changes});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Each entry sized by its change, what shrank or went marked; unchanged entries left out.
    const std::string tree = "   19.0  " + Root +
                             "\n"
                             "\t    6.0  gone.iso (borttagen)\n"
                             "\t    3.0  shrink (krympt)\n"
                             "\t\t    3.0  f (krympt)\n"
                             "\t    3.0  new.bin\n"
                             "\t    3.0  grow\n"
                             "\t\t    3.0  f\n"
                             "\t    2.0  to\n"
                             "\t\t    2.0  mv\n"
                             "\t\t\t    2.0  x\n"
                             "\t    2.0  from (krympt)\n"
                             "\t\t    2.0  mv (borttagen)\n"
                             "\t\t\t    2.0  x (borttagen)\n";
    EXPECT_EQ(TreeText(RunCli({"tree", "--from", changes}, Err)), tree);
    EXPECT_EQ(TreeText(RunCli({"tree", "--from", changes, "--disk-usage"}, Err)), tree);
    if (Installed("gdu")) {
        // gdu lists the root's entries, the largest change first, by their disk usage.
        const TCliRun listed = RunShell("gdu -n -f " + ShellQuote(changes) + " 2>&1");
        EXPECT_EQ(listed.Status, 0);
        EXPECT_TRUE(listed.Out.starts_with("    6.0 MiB gone.iso (borttagen)\n")) << listed.Out;
    }
    if (!Installed("ncdu"))
        GTEST_SKIP() << "ncdu is not installed";
    // ncdu reads it and writes it again with the same entries and totals.
    const TCliRun again = RunShell("ncdu -f " + ShellQuote(changes) + " -o - 2>/dev/null");
    ASSERT_EQ(again.Status, 0);
    EXPECT_EQ(ApparentTotal(again.Out), 19 << 20);
    const std::string reexported = Scratch.File("again.json");
    WriteBytes(reexported, again.Out);
    EXPECT_EQ(TreeText(RunCli({"tree", "--from", reexported}, Err)), tree);
}

TEST(CliDiff, UsageErrorsAndAnUnreadableExport)
{
    TTempFolder scratch;
    const std::string bad = scratch.File("bad.json");
    WriteBytes(bad, "[1,2,{},[{\"name\":\"/x\"}");
    using TWords = std::vector<std::string>;
    for (const TWords& words : {TWords{"diff", bad}, TWords{"diff", scratch.Path.string(), bad},
                                TWords{"diff", "-", "-"}, TWords{"diff", "--format", "xml", bad, bad},
                                TWords{"diff", "--min", "10X", bad, bad}, TWords{"diff", "--min", "-1", bad, bad}}) {
        const TCliRun run = RunCli(words, scratch.File("err"));
        EXPECT_EQ(run.Status, 2) << run.Err;
    }
    const TCliRun cut = RunCli({"diff", bad, scratch.Path.string()}, scratch.File("err"));
    EXPECT_EQ(cut.Status, 1);
    EXPECT_EQ(cut.Err, "kvastra-cli: diff: " + bad + ": byte 22: the export ends early\n");
    EXPECT_EQ(cut.Out, "");
}

} // namespace
