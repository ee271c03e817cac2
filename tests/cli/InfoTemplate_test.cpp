// kvastra-cli info without --json: one rendered line per file, errors naming the file.
#include "InfoTemplate.h"
#include "Mp3Fixture.h"

#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Calls PrintInfoTexts in process on files in a temporary folder and compares what it writes to
// two string streams. SetUp makes one untagged and one tagged file, and tests add broken ones as
// needed. Run turns bare names into full paths, so error texts hold the path while the templates
// show the name alone.
class InfoTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts contain "1,379" and "44.1", whose separators depend on these
        // settings.
        SetLocaleSettings(TLocaleSettings{});
        WriteBytes(Folder.File("Alfa - Nordljus.mp3"), Frames(3));
        WriteBytes(Folder.File("tagged.mp3"), Frames(3) + TagBlock("Title", "Artist"));
    }

    int Run(const std::string& Template, const std::vector<std::string>& Names)
    {
        std::vector<std::string> Files;
        for (const auto& Name : Names)
            Files.push_back(Folder.File(Name));
        // Both streams outlive a call, so they are emptied to leave just the latest run's text.
        Out.str("");
        Err.str("");
        return PrintInfoTexts(Template, Files, Out, Err);
    }

    TTempFolder Folder;
    std::ostringstream Out, Err;
};

TEST_F(InfoTemplate, OneLinePerFileInOrder)
{
    EXPECT_EQ(Run("%GAT,T%|%D,T%", {"tagged.mp3", "Alfa - Nordljus.mp3"}), 0);
    // The first title comes from the tag, the second from the file name. Three frames last under a
    // tenth of a second, hence 0.
    EXPECT_EQ(Out.str(), "Artist - Title|0\nAlfa - Nordljus|0\n");
    EXPECT_EQ(Err.str(), "");
}

TEST_F(InfoTemplate, DefaultTemplateShowsTheMainProperties)
{
    EXPECT_EQ(Run(DefaultInfoTemplate, {"tagged.mp3"}), 0);
    // 1,379 bytes are three frames of 417 bytes and a tag of 128.
    EXPECT_EQ(Out.str(),
              "tagged.mp3 | Artist - Title | 0:00 | MPEG 1.0 layer III | 128 kbit/s | 44.1 kHz | Joint-Stereo"
              " | 1,379 bytes\n");
}

TEST_F(InfoTemplate, FailuresNameTheFileAndStillGiveALine)
{
    WriteBytes(Folder.File("tiny.mp3"), "abc");
    WriteBytes(Folder.File("text.mp3"), std::string(1000, 'x'));
    EXPECT_EQ(Run("[%FN,T%]", {"missing.mp3", "tiny.mp3", "text.mp3", "tagged.mp3"}), 1);
    // text.mp3 could be read, so its name is filled in though no frame was found; the first two
    // give empty fields.
    EXPECT_EQ(Out.str(), "[]\n[]\n[text.mp3]\n[tagged.mp3]\n");
    const std::string Errors = Err.str();
    EXPECT_NE(Errors.find(Folder.File("missing.mp3") + ": no such file"), std::string::npos) << Errors;
    EXPECT_NE(Errors.find(Folder.File("tiny.mp3") + ": too small"), std::string::npos) << Errors;
    EXPECT_NE(Errors.find(Folder.File("text.mp3") + ": no MPEG audio"), std::string::npos) << Errors;
    EXPECT_EQ(Errors.find("tagged.mp3"), std::string::npos) << Errors;
}

} // namespace
