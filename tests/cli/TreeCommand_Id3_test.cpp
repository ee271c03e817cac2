#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(CliTreeId3, AnnotatesInTheOrderOfTheOptions)
{
    TTempFolder dir, scratch;
    fs::create_directory(dir.Path / "Album");
    WriteBytes(dir.File("Album/song.mp3"), Frames(3) + TagBlock("Some Title", "Some Artist"));
    WriteBytes(dir.File("Album/other.mp3"), Frames(3));
    const std::string root = dir.Path.string() + "/";

    // Before "Alfabetisera" the size labels make every MP3 path name no file: each is
    // reported on standard error and left as it is.
    TCliRun run = RunCli({"tree", dir.Path.string(), "--id3", "--alphabetize", "--id3"}, scratch.File("err"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, " " + root +
                           "\r\n\t Album\r\n\t\t other.mp3\r\n"
                           "\t\t song.mp3 (Some Artist / Some Title)\r\n");
    EXPECT_NE(run.Err.find("song.mp3: no MPEG audio could be read (left without a tag)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("other.mp3: no MPEG audio could be read (left without a tag)"), std::string::npos)
        << run.Err;
}

} // namespace
