// kvastra-cli diff end to end: an export of a folder against the folder changed since (and
// against a later export of it), as text and JSON; the usage errors and an unreadable OLD.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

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

TEST(CliDiff, UsageErrorsAndAnUnreadableExport)
{
    TTempFolder scratch;
    const std::string bad = scratch.File("bad.json");
    WriteBytes(bad, "[1,2,{},[{\"name\":\"/x\"}");
    using TWords = std::vector<std::string>;
    for (const TWords& words : {TWords{"diff", bad}, TWords{"diff", scratch.Path.string(), bad},
                                TWords{"diff", "-", "-"}, TWords{"diff", "--format", "xml", bad, bad}}) {
        const TCliRun run = RunCli(words, scratch.File("err"));
        EXPECT_EQ(run.Status, 2) << run.Err;
    }
    const TCliRun cut = RunCli({"diff", bad, scratch.Path.string()}, scratch.File("err"));
    EXPECT_EQ(cut.Status, 1);
    EXPECT_EQ(cut.Err, "kvastra-cli: diff: " + bad + ": byte 22: the export ends early\n");
    EXPECT_EQ(cut.Out, "");
}

} // namespace
