// The program's macro catalogue: its entries, and the values it gives for files built here.
#include "Mp3Fixture.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

// Each test reads a file into Audio and then expands templates against it, so Expand reflects the
// latest read. Every test gets its own folder, removed with its files when the fixture is
// destroyed.
class MacroCatalogue : public ::testing::Test {
protected:
    // The locale settings are shared by the whole program. They are reset on both sides, so that a
    // test that changes the separators cannot affect later ones, nor be affected by earlier ones.
    void SetUp() override { SetLocaleSettings(TLocaleSettings{}); }
    void TearDown() override { SetLocaleSettings(TLocaleSettings{}); }

    // Writes Bytes as file Name, grown (sparse, with zeros) to Length bytes when Length is
    // larger and followed by Tag, then reads it with no open-error handler.
    void Read(const std::string& name, const std::string& bytes, std::uintmax_t length = 0, const std::string& tag = "")
    {
        const std::string path = Folder.File(name);
        WriteBytes(path, bytes);
        // The tag's size is left out here because the tag is appended afterwards, which brings the
        // file to exactly `length` bytes and keeps the tag at its very end. With the default
        // length of 0 the file is not resized.
        if (length > bytes.size() + tag.size())
            std::filesystem::resize_file(path, length - tag.size());
        if (!tag.empty())
            std::ofstream(path, std::ios::binary | std::ios::app) << tag;
        ReadPath(path);
    }
    // Handler and auto-read are switched off before the name is set, so that the read is left to
    // the explicit ReadData call. Its result is ignored, because tests also expand macros for
    // files that cannot be read.
    void ReadPath(const std::string& path)
    {
        Audio.SetOnOpenError(nullptr);
        Audio.SetAutoRead(false);
        Audio.SetFileName(path);
        Audio.ReadData();
    }
    // The last argument is 0 here, which leaves list macros in the text as written;
    // ListAndSpecialEntries also passes 1.
    std::string Expand(const std::string& templateText) const
    {
        return MacroDefinitions().ExpandTemplate(templateText, &Audio, 0);
    }

    TTempFolder Folder;
    TMPEGAudio Audio;
};

TEST_F(MacroCatalogue, EntriesInRegistrationOrder)
{
    const TMacroDefinitions& d = MacroDefinitions();
    // This stops the test on a wrong count, since the loop below indexes both the table and the
    // catalogue up to 85.
    ASSERT_EQ(d.Count(), 86);
    EXPECT_EQ(d.Delimiter(), '%');
    const char* const shortNames[86] = {
        "FN",   "FNS",  "FP",  "VL",  "T",   "ET",  "GT",   "FD",  "FDTFS", "FT",  "A",   "EA",  "GA",  "ALB", "Y",
        "CMNT", "G",    "GNR", "TR",  "D",   "DC",  "DM",   "DMC", "DF",    "L",   "LC",  "LK",  "LKC", "LM",  "V",
        "LY",   "LYN",  "SR",  "SRK", "BR",  "EP",  "EP*",  "C",   "C*",    "O",   "O*",  "M",   "S",   "PV",  "CD",
        "CT",   "NL",   "#",   "TB",  "nnn", "",    "FPN",  "GAT", "FPR",   "N",   "FC",  "FCC", "GN",  "GFN", "GFC",
        "GFCC", "AC",   "GC",  "GD",  "GDC", "GDM", "GDMC", "GDF", "GL",    "GLC", "GLK", "GLK", "GLM", "DS",  "DSC",
        "DSM",  "DSMC", "DSF", "LS",  "LSC", "LKS", "LKSC", "LMS", "OD",    "OP",  "TN",
    };
    for (int i = 0; i < 86; ++i) {
        const TMacro& m = d.Macros(i);
        EXPECT_EQ(m.ShortName, shortNames[i]) << "entry " << i + 1;
        EXPECT_EQ(m.DefaultCase, 'N') << "entry " << i + 1;
        // The kinds lie in consecutive blocks, so a new entry shifts the bounds after it: data 0
        // to 42, system 43 to 45, no-exec 46 to 50, template 51 and 52, list from 53. The bounds
        // count from 0, while the failure messages count from 1.
        const TMacroKind kind = i < 43   ? TMacroKind::mkData
                                : i < 46 ? TMacroKind::mkSystem
                                : i < 51 ? TMacroKind::mkNoExec
                                : i < 53 ? TMacroKind::mkTemplate
                                         : TMacroKind::mkList;
        EXPECT_EQ(m.Kind, kind) << "entry " << i + 1;
        // Index 0 means that no value procedure is set. Data and system entries have one, and only
        // the two template entries carry template text.
        EXPECT_EQ(m.ValueProc.index() != 0, i < 46) << "entry " << i + 1;
        EXPECT_EQ(m.Template.empty(), i != 51 && i != 52) << "entry " << i + 1;
    }
    const TMacro& first = d.Macros(0);
    EXPECT_EQ(first.Name, "FileName");
    EXPECT_EQ(first.DefaultWidth, 40);
    EXPECT_EQ(first.DefaultAlign, 'L');
    EXPECT_EQ(first.Description, "Mpeg audio file name");
    EXPECT_EQ(first.Group, "Mpeg audio file");
    EXPECT_EQ(d.Macros(40).DefaultWidth, 3);  // Original*, unlike ErrorProt* and Copyright*
    EXPECT_EQ(d.Macros(43).DefaultWidth, 12); // ProgramVersion: the length of its value
    EXPECT_EQ(d.Macros(44).DefaultAlign, 'R');
    EXPECT_EQ(d.Macros(51).Template, "%FP,T%%FN,T%");
    EXPECT_EQ(d.Macros(52).Template, "%GA,T% - %GT,T%");
    EXPECT_EQ(d.Macros(52).Group, "Mpeg audio file");
    EXPECT_EQ(d.Macros(85).Name, "TemplateName");
    EXPECT_EQ(d.Macros(85).Group, "Output document");
}

TEST_F(MacroCatalogue, DuplicateShortNameFindsTheLaterEntry)
{
    const TMacroDefinitions& d = MacroDefinitions();
    // Entries 70 and 71 share this short name and the later one wins, so entry 70 can be found
    // only by its long name. The search ignores case.
    EXPECT_EQ(d.FindMacro("GLK"), 71);
    EXPECT_EQ(d.Macros(71).Name, "GroupLengthKBComma");
    EXPECT_EQ(d.FindMacro("GroupLengthKB"), 70);
    EXPECT_EQ(d.FindMacro("glk"), 71);
}

TEST_F(MacroCatalogue, ArtistAndTitleFromTagOrFileName)
{
    // A and T take the tag, EA and ET take the file name, and GA and GT prefer the tag and then
    // fall back on the file name.
    Read("tagged.mp3", Frames(3), 0, TagBlock("Some Title", "Some Artist"));
    EXPECT_EQ(Expand("%A,T%|%GA,T%|%T,T%|%GT,T%"), "Some Artist|Some Artist|Some Title|Some Title");

    Read("Some Artist - Some Title.mp3", Frames(3));
    EXPECT_EQ(Expand("%A,T%|%EA,T%|%GA,T%|%ET,T%"), "Unknown Artist|Some Artist|Some Artist|Some Title");
    // GAT is a template entry, so its own text, with GA and GT inside, is expanded in turn.
    EXPECT_EQ(Expand("%GAT,T%"), "Some Artist - Some Title");

    Read("A-B-C.mp3", Frames(3));
    // The name is split at the first hyphen, so later hyphens stay in the title.
    EXPECT_EQ(Expand("%EA,T%|%ET,T%"), "A|B-C");

    Read("Artist - Title without extension", Frames(3));
    EXPECT_EQ(Expand("%ET,T%"), "Title without extension");

    Read("Track01.mp3", Frames(3));
    // Without a hyphen both parts are empty. GA and GT then have nothing left to fall back on and
    // give their Unknown texts.
    EXPECT_EQ(Expand("[%EA,T%][%ET,T%]"), "[][]");
    EXPECT_EQ(Expand("%GA,T%|%GT,T%"), "Unknown Artist|Unknown Title");
}

TEST_F(MacroCatalogue, DurationsInSecondsMinutesAndMinutesSeconds)
{
    // 128 kbit/s: 16,000 bytes a second of playing time.
    Read("short.mp3", Frames(3), 245 * 16000);
    // 245 / 60 = 4.08, shown as 4.1 in decimal minutes, while DF gives minutes and seconds: 4 x 60
    // + 5.
    EXPECT_EQ(Expand("%D,T%|%DM,T%|%DMC,T%|%DF,T%"), "245|4.1|4.1|4:05");
    // Without T a value is padded to its default width, here 8 and right-aligned.
    EXPECT_EQ(Expand("%D%|%DF%"), "     245|    4:05");

    Read("long.mp3", Frames(3), 4500 * 16000);
    // For 75 minutes DF shows only the minute within the hour, while DM gives the full 75.0.
    EXPECT_EQ(Expand("%DC,T%|%DM,T%|%DF,T%"), "4,500|75.0|15:00");
}

TEST_F(MacroCatalogue, LengthsInBytesKilobytesAndMegabytes)
{
    Read("small.mp3", Frames(2), 1536);
    // 1536 / 1024 = 1.5 tells the two kilobyte macros apart: LK drops the fraction and gives 1,
    // while LKC rounds to 2.
    EXPECT_EQ(Expand("%L,T%|%LK,T%|%LKC,T%|%LM,T%"), "1536|1|2|0.0");
    EXPECT_EQ(Expand("%L%"), "        1536");

    Read("five.mp3", Frames(2), 5242880);
    EXPECT_EQ(Expand("%LC,T%|%LM,T%|%LK,T%|%LKC,T%"), "5,242,880|5.0|5120|5,120");
}

TEST_F(MacroCatalogue, NumbersFollowTheLocaleSettings)
{
    TLocaleSettings swedish;
    swedish.DecimalSeparator = ",";
    // The no-break space takes two bytes in UTF-8, so a separator is a string and may be longer
    // than one char.
    swedish.ThousandSeparator = "\u00A0";
    swedish.TimeSeparator = ".";
    SetLocaleSettings(swedish);
    Read("long.mp3", Frames(3), 4500 * 16000);
    // The decimal and time separators apply throughout, but the thousands separator appears only
    // in the C forms: DC and LC are grouped, D and L are plain digits.
    EXPECT_EQ(Expand("%DC,T%|%DM,T%|%DF,T%|%SRK,T%"), "4\u00A0500|75,0|15.00|44,1");
    EXPECT_EQ(Expand("%LC,T%|%D,T%|%L,T%"), "72\u00A0000\u00A0000|4500|72000000");
}

TEST_F(MacroCatalogue, HeaderValues)
{
    Read("joint.mp3", Frames(3));
    EXPECT_EQ(Expand("%V,T%|%LY,T%|%LYN,T%|%SR,T%|%SRK,T%|%BR,T%|%M,T%|%S,T%"),
              "1.0|III|3|44100|44.1|128|Joint-Stereo|Stereo");
    EXPECT_EQ(Expand("%EP%|%O%|%C%"), "Yes|Yes|No ");

    // Single channel (mode bits 11).
    Read("mono.mp3", Frames(3, 0xFFFB90E4));
    EXPECT_EQ(Expand("%M,T%|%S,T%"), "Single-Channel|Mono");
    // Mode bits 00 and 10. S tells only one channel from two, so both of these and joint stereo
    // give the same text.
    for (const uint32_t word : {0xFFFB9004u, 0xFFFB9084u}) { // stereo, dual channel
        Read("stereo.mp3", Frames(3, word));
        EXPECT_EQ(Expand("%S,T%"), "Stereo");
    }

    // Copyright set, original clear.
    Read("copyright.mp3", Frames(3, 0xFFFB9068));
    // A starred macro gives an asterisk when the flag is set and blanks when it is not. O* is
    // three wide, hence three blanks, and T reduces them to nothing.
    EXPECT_EQ(Expand("[%C*%][%O*%][%O%][%O*,T%]"), "[*][   ][No ][]");
    EXPECT_EQ(Expand("[%EP*%][%EP*,T%]"), "[*][*]");

    // MPEG 2 layer III, 64 kbit/s, 22050 Hz: frames of 208 bytes.
    Read("mpeg2.mp3", Frames(3, 0xFFF38064, 208));
    EXPECT_EQ(Expand("%V,T%|%SR,T%|%SRK%|%BR,T%"), "2.0|22050|22.1|64");
}

TEST_F(MacroCatalogue, VariableBitRateFile)
{
    std::string first = Frame(Word128k, Length128k);
    // The explicit lengths keep the zero bytes. After the marker come the flags and a frame count
    // of 0x2710 = 10000, and 10000 x 1152 / 44100 = 261.2 gives the 261 seconds expected below.
    const std::string xing = std::string("Xing") + std::string("\0\0\0\x0F", 4) + std::string("\0\0\x27\x10", 4);
    // Offset 36 is the 4-byte header plus 32 bytes of side information, the place of this marker
    // in an MPEG 1 frame with two channels.
    first.replace(36, xing.size(), xing);
    Read("vbr.mp3", first + Frames(2));
    EXPECT_EQ(Expand("%BR,T%|%D,T%|%DF,T%"), "VBR|261|4:21");
}

TEST_F(MacroCatalogue, TagFieldsAndTheirResetValues)
{
    std::string tag = TagBlock("Title", "Artist", 125, 7);
    // Each count equals the length of the new text, so the block stays at 128 bytes and the later
    // fields keep their offsets.
    tag.replace(63, 5, "Album");
    tag.replace(97, 7, "Comment");
    Read("tagged.mp3", Frames(3), 0, tag);
    EXPECT_EQ(Expand("%ALB,T%|%Y,T%|%CMNT,T%|%G,T%|%GNR,T%|%TR,T%|%GNR%|%TR%"),
              "Album|1998|Comment|Dance Hall|125|7|125|  7");

    // A file without MPEG audio keeps the reset values.
    Read("text.mp3", std::string(2000, 'x'));
    // Only the length comes from the file here. Mode 0 reads as Stereo, and genre 255 has no name,
    // so G gives Unknown while GNR still shows the number.
    EXPECT_EQ(Expand("%D,T%|%V,T%|%LY,T%|%M,T%|%S,T%|%ALB,T%|%G,T%|%GNR,T%|%BR,T%|%L,T%"),
              "0|Unknown|Unknown|Stereo|Stereo|[notag]|Unknown|255|0|2000");
}

TEST_F(MacroCatalogue, FileDatesAndNames)
{
    // A missing file has no date: 0 is midnight at the start of 1899-12-30.
    ReadPath(Folder.File("missing.mp3"));
    EXPECT_EQ(Expand("%FD,T%|%FDTFS,T%|%FT,T%"), "1899-12-30|18991230000000|00:00:00");
    // A failed conversion puts this message in the output as the macro's value; the expansion
    // itself goes on.
    EXPECT_EQ(Expand("%FNS,T%"), "Error converting long filename to short.");

    const std::string path = Folder.File("x.mp3");
    Read("x.mp3", Frames(3));
    EXPECT_EQ(Expand("%FPN,T%"), path);
    EXPECT_EQ(Expand("%FN,T%|%FNS,T%"), "x.mp3|x.mp3");
    EXPECT_EQ(Expand("%FP,T%"), Folder.Path.string() + "/");
    // The name is padded on the right to its default width of 40: 5 + 35.
    EXPECT_EQ(Expand("%FN%"), "x.mp3" + std::string(35, ' '));

    // The file's own modification time, in local time.
    const std::time_t when = std::time(nullptr) - 3 * 86400;
    // 72 hours equals the 3 x 86400 seconds taken from the system clock above. The file clock may
    // count from another epoch, so each clock does its own subtraction.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));
    ReadPath(path);
    std::tm local{};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    const std::string stamp = Expand("%FDTFS,T%");
    EXPECT_EQ(Expand("%FD,T%"), date);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{14})"))) << stamp;
    EXPECT_TRUE(std::regex_match(Expand("%FT,T%"), std::regex(R"(\d\d:\d\d:\d\d)")));
}

TEST_F(MacroCatalogue, ProgramAndClock)
{
    EXPECT_EQ(Expand("%PV%"), "MpegInfo 1.8");
    // System macros need no data object, so a null one is accepted here.
    EXPECT_EQ(MacroDefinitions().ExpandTemplate("%PV,T%", nullptr, 0), "MpegInfo 1.8");
    EXPECT_TRUE(std::regex_match(Expand("%CT,T%"), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(Expand("%CD,T%"), std::regex(R"(\d{4}-\d\d-\d\d)")));
    EXPECT_EQ(Expand("%CD%").size(), 10u);
}

TEST_F(MacroCatalogue, ListAndSpecialEntries)
{
    Read("x.mp3", Frames(3));
    EXPECT_EQ(Expand("%GLK% %FPR% %GroupLengthKB,R,5% %TN%"), "%GLK% %FPR% %GroupLengthKB,R,5% %TN%");
    // With 1 as the last argument the same list macros give an error text instead of staying as
    // written.
    EXPECT_EQ(MacroDefinitions().ExpandTemplate("%GLK,T%|%FPR,T%", &Audio, 1),
              "GLK association error!!! |FPR association error!!! ");
    // A number between the delimiters gives the character with that code, 65 being A. An empty
    // macro gives the delimiter itself, and NL gives carriage return and line feed.
    EXPECT_EQ(Expand("%nnn%|%65%|%%|a%NL%b"), "NNNis NoExec Item!|A|%|a\r\nb");
    // Without a data object the file macros stay as written; system ones still work.
    EXPECT_EQ(MacroDefinitions().ExpandTemplate("%FN% %PV,T%", nullptr, 0), "%FN% MpegInfo 1.8");
}

} // namespace
