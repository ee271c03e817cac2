#include "CliRun.h"
#include "FileTags/FileTags.h"
#include "MpegInfo/TMPEGAudio.h"
#include "TagFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every kind of tag of the shared table through `rename`: the proposal from the values to
// use, the ID3v1 tag written with them, the ID3v2 tag's frames set to the same texts, and a
// damaged tag left byte for byte.
TEST(CliRenameTags, EveryKindOfTag)
{
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tagfixture::TTagCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        TTempFolder dir;
        const std::string name = "case" + std::to_string(i) + ".mp3";
        WriteBytes(dir.File(name), c.Bytes);
        const bool tagged = *c.Source != '\0';
        const std::string proposal = tagged ? std::string(c.Artist) + " - " + c.Title + ".mp3" : name;

        const TCliRun run = RunCli({"rename", dir.File(name)}, dir.File("err"));
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, proposal + "\n" + dir.File(proposal) + "\n");

        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetFileName(dir.File(proposal));
        ASSERT_TRUE(audio.IsTagged());
        EXPECT_EQ(audio.Artist(), tagged ? c.Artist : "Unknown Artist");
        EXPECT_EQ(audio.Info().Album, tagged ? c.Album : "[notag]");
        const TFileTags tags = ReadFileTags(audio);
        if (std::string(c.Source) == "v2") {
            EXPECT_EQ(tags.Id3v2.Artist, c.Artist);
            EXPECT_EQ(tags.Id3v2.Title, c.Title);
            EXPECT_EQ(tags.Id3v2.Album, c.Album);
        }
        if (tags.Id3v2Damaged || !tagged) {
            const std::string bytes = ReadBytes(dir.File(proposal));
            EXPECT_EQ(bytes.substr(0, c.Bytes.size()), c.Bytes);
        }
    }
}

} // namespace
