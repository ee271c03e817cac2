#include "CliRun.h"
#include "MpegInfo/TMPEGAudio.h"
#include "TagFixture.h"

#include <gtest/gtest.h>

namespace {

// Every kind of tag of the shared table through `tag`: the new ID3v1 tag has the texts
// given, and the album of the tag the file had (the ID3v1 tag's own, else the ID3v2 or APE
// tag's), never the placeholder over real data.
TEST(CliTagTags, TheNewTagKeepsTheAlbumOfTheTagTheFileHad)
{
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tagfixture::TTagCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        TTempFolder dir;
        const std::string file = dir.File("case" + std::to_string(i) + ".mp3");
        WriteBytes(file, c.Bytes);
        const TCliRun run = RunCli({"tag", file, "--artist", "Ny artist", "--title", "Ny titel"}, dir.File("err"));
        ASSERT_EQ(run.Status, 0) << run.Err;

        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetFileName(file);
        ASSERT_TRUE(audio.IsTagged());
        EXPECT_EQ(audio.Artist(), "Ny artist");
        EXPECT_EQ(audio.Title(), "Ny titel");
        EXPECT_EQ(audio.Info().Album, *c.Source != '\0' ? c.Album : "[notag]");
    }
}

} // namespace
