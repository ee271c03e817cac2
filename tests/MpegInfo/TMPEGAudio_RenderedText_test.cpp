// The text that an MPEG audio file object renders from its template, and when it does.
#include "Mp3Fixture.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TMacroDefinitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using RenderedText = TQuietReadTest;

TEST_F(RenderedText, EmptyTemplateRendersNothing)
{
    EXPECT_EQ(Audio.TextTemplate(), "");
    EXPECT_EQ(Audio.Text(), "");
    Read(Frames(3) + TagBlock("T", "A"), "Some Artist - Some Title.mp3");
    EXPECT_EQ(Audio.Text(), "");
    Audio.ResetData();
    EXPECT_EQ(Audio.Text(), "");
    Audio.SetArtist("Other");
    Audio.SetTitle("Other");
    EXPECT_EQ(Audio.Text(), "");
    EXPECT_EQ(Audio.RenderText(""), "");
}

TEST_F(RenderedText, RefreshedAfterReadAndSetters)
{
    Audio.SetTextTemplate("%A,T%");
    Read(Frames(3) + TagBlock("Some Title", "Some Artist"), "tagged.mp3");
    EXPECT_EQ(Audio.Text(), "Some Artist");
    Audio.SetArtist("Other Artist");
    EXPECT_EQ(Audio.Text(), "Other Artist");

    // The Artist getter of an untagged file gives the default text, before and after.
    Read(Frames(3), "untagged.mp3");
    EXPECT_EQ(Audio.Text(), "Unknown Artist");
    Audio.SetArtist("Other Artist");
    EXPECT_EQ(Audio.Text(), "Unknown Artist");
    EXPECT_EQ(Audio.Info().Artist, "Other Artist");

    Audio.SetTextTemplate("%T,T%");
    Read(Frames(3) + TagBlock("Some Title", "Some Artist"), "tagged.mp3");
    Audio.SetTitle("New Title");
    EXPECT_EQ(Audio.Text(), "New Title");
}

TEST_F(RenderedText, MissingFileKeepsTheTextOfTheReset)
{
    Audio.SetTextTemplate("[%FN,T%][%T,T%]");
    Read(Frames(3), "song.mp3");
    EXPECT_EQ(Audio.Text(), "[song.mp3][Unknown Title]");
    EXPECT_EQ(ReadPath(Folder.File("missing.mp3")), -1);
    // The reset emptied FileName before the refresh, and no further refresh follows.
    EXPECT_EQ(Audio.Text(), "[][Unknown Title]");
    EXPECT_EQ(Audio.Info().Title, "[not found: missing.mp3]");
}

TEST_F(RenderedText, SearchThatFindsNoFrameRefreshesAfterRestoringTheFileValues)
{
    Audio.SetTextTemplate("%FN,T% %L,T% %V,T%");
    EXPECT_EQ(Read(std::string(1000, 'x'), "text.mp3"), -1);
    EXPECT_EQ(Audio.Text(), "text.mp3 1000 Unknown");
}

// What an event handler run by the message pump, or the open-error prompt, reads of Text
// in the middle of a search: the text of the last reset (the record's reset values with
// the FirstFramePos of that moment), whatever the search has decoded since.
TEST_F(RenderedText, HooksSeeTheTextOfTheLastReset)
{
    TMacroDefinitions catalogue;
    auto add = [&](const char* name, std::function<std::string(const TMPEGAudio&)> value) {
        catalogue.AddMacro(name, "", 0, 'T', 'N', "", "Test", TMacroKind::mkData,
                           TMacroDataProc([value](const TMacroData& data) { return value(data.As<TMPEGAudio>()); }),
                           "");
    };
    add("P", [](const TMPEGAudio& a) { return std::to_string(a.FirstFramePos()); });
    add("N", [](const TMPEGAudio& a) { return ExtractFileName(a.Info().FileName); });
    add("L", [](const TMPEGAudio& a) { return std::to_string(a.Info().FileLength); });
    add("V", [](const TMPEGAudio& a) { return std::to_string(a.Info().Version); });
    const TMacroCatalogueOverride override(catalogue);

    // Lone headers at 350 and 700 fail the second-frame test; the one at 1100 leaves no
    // room for its frame before the end of the file at 1500.
    std::string bytes(1500, 'a');
    for (const std::size_t at : {350, 700, 1100})
        bytes.replace(at, 4, Frame(Word128k, 4));
    std::vector<std::string> seen;
    SetMessagePump([&] { seen.push_back(Audio.Text()); });
    SetOpenErrorPrompt([&](const std::string&) -> uint16_t {
        seen.push_back("prompt " + Audio.Text());
        return 2;
    });
    Audio.SetTextTemplate("%P%/%N%/%L%/%V%");
    WriteBytes(Folder.File("song.mp3"), bytes);
    Audio.SetAutoRead(false);
    Audio.SetFileName(Folder.File("song.mp3"));
    EXPECT_EQ(Audio.ReadData(), 2);
    SetMessagePump(nullptr);
    SetOpenErrorPrompt(nullptr);
    // Pumps at 300, 600, 900, 1200 and 1500, then the prompt after the final refresh.
    const std::vector<std::string> expected = {"0//0/0",    "350//0/0",  "700//0/0",
                                               "1100//0/0", "1100//0/0", "prompt 1501/song.mp3/1500/0"};
    EXPECT_EQ(seen, expected);
}

TEST_F(RenderedText, ChangedTemplateShowsAtTheNextRefresh)
{
    Read(Frames(3) + TagBlock("Some Title", "Some Artist"), "tagged.mp3");
    Audio.SetTextTemplate("%GAT,T%");
    EXPECT_EQ(Audio.TextTemplate(), "%GAT,T%");
    EXPECT_EQ(Audio.Text(), "");
    EXPECT_EQ(Audio.RenderText(Audio.TextTemplate()), "Some Artist - Some Title");
    Audio.SetTitle("Some Title");
    EXPECT_EQ(Audio.Text(), "Some Artist - Some Title");
}

TEST_F(RenderedText, ErrorDuringARefreshLeavesTheSetterAndKeepsTheAnalysis)
{
    TMacroDefinitions failing;
    failing.AddMacro("A", "Artist", 30, 'L', 'N', "", "Test", TMacroKind::mkData,
                     TMacroDataProc([](const TMacroData& d) { return d.As<TMPEGAudio>().Info().Artist; }), "");
    failing.AddMacro("BOOM", "", 8, 'R', 'N', "", "Test", TMacroKind::mkData, TMacroDataProc([](const TMacroData& d) {
                         // Fails once the artist has been changed to "Boom".
                         const bool fail = d.As<TMPEGAudio>().Info().Artist == "Boom";
                         return std::to_string(SecondsToTime(fail ? 86400 : 0));
                     }),
                     "");
    const TMacroCatalogueOverride override(failing);

    Audio.SetTextTemplate("%A,T%%BOOM,T%");
    Read(Frames(3) + TagBlock("Title", "Artist"), "song.mp3");
    EXPECT_EQ(Audio.Text(), "Artist0.000000");

    try {
        Audio.SetArtist("Boom");
        FAIL() << "the refresh did not raise";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to time encode");
    }
    EXPECT_EQ(Audio.Text(), "Artist0.000000");
    EXPECT_EQ(Audio.Info().Artist, "Boom");
    EXPECT_TRUE(Audio.IsValid());
    EXPECT_TRUE(Audio.IsTagged());
    EXPECT_EQ(Audio.Info().FrameLength, 417);
    EXPECT_EQ(Audio.Info().Title, "Title");
    EXPECT_EQ(Audio.FirstFramePos(), 0);
}

} // namespace
