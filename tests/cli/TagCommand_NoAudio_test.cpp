// kvastra-cli tag on a file with no MPEG audio in it (a text, a picture): refused by name,
// the file left as it was, unless --force.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(CliTagNoAudio, AFileWithoutMpegAudioIsRefusedAndStaysAsItWas)
{
    TTempFolder dir;
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Why;
    } files[] = {
        {"note.txt", "hi", "too small to hold MPEG audio"},
        {"empty.mp3", "", "too small to hold MPEG audio"},
        {"text.mp3", std::string(1000, 'x') + TagBlock("Old", "Artist"),
         "no MPEG audio frame found, or the file could not be read"},
    };
    // The file is written once for both commands, so the second one runs on what the first left
    // behind.
    for (const auto& file : files) {
        const std::string path = dir.File(file.Name);
        WriteBytes(path, file.Bytes);
        // Setting and removing a tag must both be refused. The inner lists name their type because
        // a range-for cannot deduce one from nested braces. args[1] tells the two apart in a
        // failure.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"tag", "--artist", "A", "--title", "T", path},
              std::vector<std::string>{"tag", "--remove", path}}) {
            const TCliRun run = RunCli(args, dir.File("err"));
            EXPECT_EQ(run.Status, 1) << file.Name << " " << args[1];
            EXPECT_EQ(run.Out, "") << file.Name << " " << args[1];
            EXPECT_EQ(run.Err, "kvastra-cli: tag: " + path + ": " + file.Why + " (--force tags it all the same)\n")
                << args[1];
            EXPECT_EQ(ReadBytes(path), file.Bytes) << file.Name << " " << args[1];
        }
    }
}

TEST(CliTagNoAudio, ForceWritesTheTagAllTheSame)
{
    TTempFolder dir;
    WriteBytes(dir.File("note.txt"), "hi");
    const TCliRun run =
        RunCli({"tag", "--force", "--artist", "A", "--title", "T", dir.File("note.txt")}, dir.File("err"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string bytes = ReadBytes(dir.File("note.txt"));
    // The two bytes of the text stay in front and the 128 bytes of an ID3v1 tag follow. The test
    // stops here on any other size, since substr throws when it starts past the end.
    ASSERT_EQ(bytes.size(), 2u + 128u);
    EXPECT_EQ(bytes.substr(0, 2), "hi");
    // "TAG" fills three bytes, then the title starts. The explicit length keeps the nul in the
    // expected string, which proves that the title ends after "T".
    EXPECT_EQ(bytes.substr(2, 5), std::string("TAGT\0", 5));   // the title's field
    // The artist follows the 30 bytes of the title: 3 + 30 = 33 into the tag.
    EXPECT_EQ(bytes.substr(2 + 33, 2), std::string("A\0", 2)); // the artist's field
}

} // namespace
