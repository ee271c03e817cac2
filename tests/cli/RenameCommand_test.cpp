/*
 * Runs the rename command on one path at a time in a scratch folder and checks its exit status,
 * its output and what is left on disk. Tags are read back from the renamed file with TMPEGAudio,
 * so the written tag is tested apart from what the command prints. Each test makes its own folder
 * and depends on no other.
 */
#include "CliRun.h"
#include "Mp3Fixture.h"
#include "MpegInfo/TMPEGAudio.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(CliRename, ProposesSplitsWritesAndRenames)
{
    TTempFolder dir;
    const std::string old = dir.File("some_artist-some_title.mp3");
    WriteBytes(old, Frames(3));

    // The dry run comes first and must leave the old name in place, since the real run below
    // starts from the same file. It prints the proposal alone; the real run adds a second line
    // with the new path.
    TCliRun dry = RunCli({"rename", "--dry-run", old}, dir.File("err"));
    EXPECT_EQ(dry.Status, 0);
    EXPECT_EQ(dry.Out, "some artist - some title.mp3\n");
    EXPECT_TRUE(fs::exists(old));

    TCliRun run = RunCli({"rename", "--split", old}, dir.File("err"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "some artist - some title.mp3\n" + dir.File("some artist - some title.mp3") + "\n");
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(dir.File("some artist - some title.mp3"));
    EXPECT_TRUE(audio.IsTagged());
    EXPECT_EQ(audio.Info().Artist, "some artist");
    EXPECT_EQ(audio.Title(), "some title");
}

TEST(CliRename, WithoutSplitTheShownTextsAreWritten)
{
    TTempFolder dir;
    WriteBytes(dir.File("a.mp3"), Frames(3));
    TCliRun run = RunCli({"rename", "--name", "b.mp3", dir.File("a.mp3")}, dir.File("err"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(dir.File("b.mp3"));
    // The file had no tag and --name sets only the file name, so the placeholder texts end up in
    // the tag; "b" does not become the title.
    EXPECT_EQ(audio.Artist(), "Unknown Artist");
    EXPECT_EQ(audio.Title(), "Unknown Title");
}

TEST(CliRename, ImpossibleRenamesFailAndReplaceNothing)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "sub");
    WriteBytes(dir.File("a.mp3"), Frames(3));
    WriteBytes(dir.File("b.mp3"), "keep me");
    // An existing file, a path into another folder, the parent folder and an empty name. The
    // folder sub exists, so "sub/a.mp3" is not refused for want of a folder. Every round needs
    // a.mp3 still in place.
    for (const char* name : {"b.mp3", "sub/a.mp3", "..", ""}) {
        TCliRun run = RunCli({"rename", "--name", name, dir.File("a.mp3")}, dir.File("err"));
        EXPECT_EQ(run.Status, 1) << name;
        EXPECT_NE(run.Err.find(dir.File("a.mp3")), std::string::npos) << run.Err;
    }
    EXPECT_TRUE(fs::exists(dir.File("a.mp3")));
    EXPECT_EQ(ReadBytes(dir.File("b.mp3")), "keep me");
    EXPECT_TRUE(fs::is_empty(dir.Path / "sub"));

    TCliRun missing = RunCli({"rename", dir.File("gone.mp3")}, dir.File("err"));
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("gone.mp3"), std::string::npos);

    // Wrong usage, here no file or an unknown option, gives 2; a rename that fails gives 1.
    EXPECT_EQ(RunCli({"rename"}, dir.File("err")).Status, 2);
    EXPECT_EQ(RunCli({"rename", "--bogus", "x"}, dir.File("err")).Status, 2);
}

// What `tag` refuses, `rename` refuses too: a FIFO is never opened (it would block) and gets
// neither a tag nor a new name; a folder neither.
TEST(CliRename, WhatIsNoRegularFileIsRefused)
{
    TTempFolder dir;
    ASSERT_EQ(::mkfifo(dir.File("x.mp3").c_str(), 0600), 0);
    fs::create_directory(dir.Path / "folder.mp3");
    // Both names end in .mp3, so the extension cannot be the reason for the refusal.
    for (const char* name : {"x.mp3", "folder.mp3"}) {
        TCliRun run = RunCli({"rename", "--name", "y.mp3", dir.File(name)}, dir.File("err"));
        EXPECT_EQ(run.Status, 1) << name;
        EXPECT_EQ(run.Err, "kvastra-cli: rename: " + dir.File(name) + ": not a regular file\n");
        EXPECT_TRUE(fs::exists(dir.File(name)));
        EXPECT_FALSE(fs::exists(dir.File("y.mp3")));
    }
}

} // namespace
