// Reports over a list of files: sections, ordering, grouping and the list values, checked
// against outputs worked out by hand for a small generated set.
#include "Mp3Fixture.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/Report.h"
#include "MpegInfo/ReportCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Splits the template and renders it into a string. An exception from RenderReport passes through
// to the caller, which the key error test relies on. The file list is a parameter, so a test can
// pass an empty list or files of its own.
std::string Rendered(const std::string& templateText, const std::vector<const TMPEGAudio*>& files,
                     const TReportSettings& settings)
{
    std::ostringstream out;
    RenderReport(SplitReportSections(templateText), files, settings, out);
    return out.str();
}

// 128 kbit/s frames: a file of 16,000 x S bytes plays S seconds. The files are sparse.
//   Alfa/a1.mp3      tagged Alfa, Nordljus     245 s      3,920,000 bytes
//   Alfa/a2.mp3      tagged Alfa, Morgon      4500 s     72,000,000 bytes
//   Beta/b1.mp3      tagged Beta, Kväll      50000 s    800,000,000 bytes
//   Beta/b2.mp3      tagged Beta, Natt       50000 s    800,000,000 bytes
//   Gamma - Dag.mp3  untagged                    0 s          1,251 bytes
// Whole list: 104,745 s, 1,675,921,251 bytes; Artist() texts Alfa, Beta, Unknown Artist.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts hold commas and points, so the default separators must be in force
        // before anything is rendered.
        SetLocaleSettings(TLocaleSettings{});
        fs::create_directories(Folder.Path / "Alfa");
        fs::create_directories(Folder.Path / "Beta");
        // The order of these calls is the list order, which the case without keys expects back in
        // its numbering. The title of b1.mp3 holds the single byte E4, which the report gives as
        // "ä".
        Add("Alfa/a1.mp3", 3920000, TagBlock("Nordljus", "Alfa"));
        Add("Alfa/a2.mp3", 72000000, TagBlock("Morgon", "Alfa"));
        Add("Beta/b1.mp3", 800000000, TagBlock("Kv\xE4ll", "Beta"));
        Add("Beta/b2.mp3", 800000000, TagBlock("Natt", "Beta"));
        Add("Gamma - Dag.mp3", 0, "");
    }
    void TearDown() override { SetLocaleSettings(TLocaleSettings{}); }

    // Builds a file of exactly the given length with the tag at its end. For a1.mp3 the three
    // frames are extended with a hole to 3,920,000 - 128 = 3,919,872 bytes, and the 128-byte tag
    // completes the size. A length of 0 leaves the frames alone: 3 x 417 = 1,251 bytes.
    void Add(const std::string& name, std::uintmax_t length, const std::string& tag)
    {
        const std::string path = Folder.File(name);
        WriteBytes(path, Frames(3));
        if (length > 0)
            fs::resize_file(path, length - tag.size());
        // Appended after the resize, because the tag has to be the last thing in the file. The
        // temporary stream closes at the end of this statement, so the tag is written before the
        // file is read.
        std::ofstream(path, std::ios::binary | std::ios::app) << tag;
        auto audio = std::make_unique<TMPEGAudio>();
        audio->SetOnOpenError(nullptr);
        // Leaves the reading to ReadData below, whose result can be checked.
        audio->SetAutoRead(false);
        audio->SetFileName(path);
        ASSERT_EQ(audio->ReadData(), 0) << name;
        // Taken before the move, which empties the local pointer. The object itself stays where it
        // is on the heap, so this address remains valid when the vectors grow.
        Files.push_back(audio.get());
        Audio.push_back(std::move(audio));
    }

    std::string Render(const std::string& templateText, TReportSettings settings = {}) const
    {
        return Rendered(templateText, Files, settings);
    }

    TTempFolder Folder;
    std::vector<std::unique_ptr<TMPEGAudio>> Audio;
    // Borrowed from Audio, in list order, in the form that RenderReport takes.
    std::vector<const TMPEGAudio*> Files;
};

TEST(ReportSections, SectionLinesSplitTheTemplate)
{
    // A section name has to fill its whole line, so "GH[item]" stays text. The parts of a repeated
    // section are joined in template order, blank lines included.
    const TReportSections s =
        SplitReportSections("top\n[footer]\r\nF\n[header]\nH1\n\nH2\n[item] \n"
                            "[group-header]\nGH[item]\n[group-footer]\nGF\n[item]\nI\n[header]\nH3");
    EXPECT_EQ(s.Item, "top\nI\n");                // text before the first section line belongs to the item
    EXPECT_EQ(s.Footer, "F\n");                   // a carriage return before the line feed is allowed
    EXPECT_EQ(s.Header, "H1\n\nH2\n[item] \nH3"); // "[item] " is no section line; [header] twice
    EXPECT_EQ(s.GroupHeader, "GH[item]\n");
    EXPECT_EQ(s.GroupFooter, "GF\n");
    EXPECT_EQ(SplitReportSections("%FN,T%").Item, "%FN,T%");
}

TEST_F(Report, TemplatesAgainstHandWorkedOutputs)
{
    // %N counts through the whole list, while %GFN starts again in each group. A per-file value
    // comes from the group's first file in the group header and from its last in the group footer:
    // without keys the single group opens with Alfa and closes with Gamma.
    const std::string counts = "[header]\nFC=%FC,T% AC=%AC,T% GC=%GC,T%\n"
                               "[group-header]\n<%GN,T% %GA,T% %GFC,T%>\n"
                               "[item]\n%N,T%.%GFN,T% %GT,T%\n"
                               "[group-footer]\n</%GA,T%>\n[footer]\nend\n";
    // GroupLengthKB drops the fraction where GLK rounds: Alfa's 75,920,000 / 1024 = 74,140.625
    // gives 74140 and 74,141.
    const std::string sums = "[group-footer]\n%GA,T%: %GD,T% %GDC,T% %GDM,T% %GDMC,T% %GDF,T% | %GL,T% %GLC,T% "
                             "%GroupLengthKB,T% %GLK,T% %GLM,T%\n"
                             "[footer]\n%DS,T% %DSC,T% %DSM,T% %DSMC,T% %DSF,T% | %LS,T% %LSC,T% %LKS,T% %LKSC,T% "
                             "%LMS,T%\n";
    const std::string root = Folder.Path.string() + "/";
    // Without GroupBy the list is one group, and without Output %OD gives its association error.
    // Keys compare as texts, so the sort by %D pads to six places; unpadded, 1000 would come
    // before 245.
    struct TCase {
        const char* Name;
        std::string Template;
        std::string GroupBy, SortBy;
        std::optional<std::string> Output;
        std::string Expected;
    };
    // clang-format off
    const TCase cases[] = {
        {"counts and numbers per group, sorted by title", counts, "%GA,T%", "%GT,T%", {},
         "FC=5 AC=3 GC=3\n"
         "<1 Alfa 2>\n1.1 Morgon\n2.2 Nordljus\n</Alfa>\n"
         "<2 Beta 2>\n3.1 Kväll\n4.2 Natt\n</Beta>\n"
         "<3 Gamma 1>\n5.1 Dag\n</Gamma>\nend\n"},
        {"no keys: the list order, one group", counts, "", "", {},
         "FC=5 AC=3 GC=1\n<1 Alfa 5>\n1.1 Nordljus\n2.2 Morgon\n3.3 Kväll\n4.4 Natt\n5.5 Dag\n</Gamma>\nend\n"},
        {"a sort key alone: one group", "%N,T% %D,T%\n", "", "%D,R,6,0%", {},
         "1 0\n2 245\n3 4500\n4 50000\n5 50000\n"},
        {"sums per group and per list; minutes and hours not limited to 24", sums, "%GA,T%", "", {},
         "Alfa: 4745 4,745 79.1 79.1 01:19:05 | 75920000 75,920,000 74140 74,141 72.4\n"
         "Beta: 100000 100,000 1,666.7 1,666.7 27:46:40 | 1600000000 1,600,000,000 1562500 1,562,500 1525.9\n"
         "Gamma: 0 0 0.0 0.0 00:00:00 | 1251 1,251 1 1 0.0\n"
         "104745 104,745 1,745.8 1,745.8 29:05:45 | 1675921251 1,675,921,251 1636641 1,636,642 1598.3\n"},
        {"the folder relative to the output document, with ../ steps", "[%FPR,T%]\n[footer]\n%OD,T% %OP,T% %TN,T%\n",
         "", "", root + "out/list.m3u",
         "[../Alfa/]\n[../Alfa/]\n[../Beta/]\n[../Beta/]\n[../]\nlist.m3u " + root + "out/ report.tpl\n"},
        {"an output document beside some of the files", "[%FPR,T%]", "", "", root + "Beta/../Alfa/x.html",
         "[][][../Beta/][../Beta/][../]"},
        {"a per-file item in the header stays; list values a section cannot give are errors",
         "[header]\n%FN% %GA,T% %FC,T% %N% %GFC% %FPR%|%OD,T%\n"
         "[group-header]\n%GA,T% %N% %GFN% %GD,T%\n[item]\n[footer]\n%GN%\n",
         "%GA,T%", "", {},
         "%FN% %GA,T% 5 N association error!!!  GFC association error!!!  FPR association error!!! |"
         "OD association error!!! \n"
         "Alfa N association error!!!  GFN association error!!!  4745\n"
         "Beta N association error!!!  GFN association error!!!  100000\n"
         "Gamma N association error!!!  GFN association error!!!  0\n"
         "GN association error!!! \n"},
    };
    // clang-format on
    for (const TCase& c : cases) {
        TReportSettings settings;
        // The template's text comes from the case; this path supplies the name that %TN gives,
        // "report.tpl".
        settings.TemplateFile = "/somewhere/report.tpl";
        settings.OutputFile = c.Output;
        settings.GroupBy = c.GroupBy;
        settings.SortBy = c.SortBy;
        EXPECT_EQ(Render(c.Template, settings), c.Expected) << c.Name;
    }
}

TEST_F(Report, FilesWithEqualKeysFollowTheirPathsAndTheRanksGiven)
{
    // Reversed ranks of every key text: the path order turns too.
    TReportSettings settings;
    settings.GroupBy = "%GA,T%";
    // These ranks order key texts and paths alike: 0, 1, 2 become 2, 1, 0, so b2.mp3 comes before
    // b1.mp3 within Beta. Equal ranks stay equal, which keeps the files of a group together.
    settings.Ranks = [](const std::vector<std::string>& texts) {
        std::vector<std::size_t> ranks = ByteOrderRanks(texts);
        // max_element of an empty vector gives its end, which must not be dereferenced.
        const std::size_t top = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
        for (std::size_t& rank : ranks)
            rank = top - rank;
        return ranks;
    };
    EXPECT_EQ(Render("[group-header]\n%GA,T%:\n[item]\n %FN,T%\n", settings),
              "Gamma:\n Gamma - Dag.mp3\nBeta:\n b2.mp3\n b1.mp3\nAlfa:\n a2.mp3\n a1.mp3\n");

    // An empty list: header and footer, no group.
    const std::vector<const TMPEGAudio*> none;
    EXPECT_EQ(Rendered("[header]\n%FC,T% %GC,T% %DSF,T%\n[group-header]\nG\n[item]\nI\n[footer]\nend", none, settings),
              "0 0 00:00:00\nend");
}

// An error of a key is the key's, not the template's: the caller can name the setting.
TEST_F(Report, KeyErrorsSayWhichKey)
{
    const std::string tooWide = "%GA,R,5000%";
    // Renders with the two keys and returns the one that the error names. The message has to quote
    // the failing key as it was written.
    const auto keyError = [&](const std::string& groupBy,
                              const std::string& sortBy) -> std::optional<EReportKeyError::TKey> {
        TReportSettings settings;
        settings.GroupBy = groupBy;
        settings.SortBy = sortBy;
        try {
            Render("%FN,T%\n", settings);
        } catch (const EReportKeyError& error) {
            EXPECT_NE(std::string(error.what()).find(tooWide), std::string::npos) << error.what();
            return error.Key;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "no key error: " << error.what();
        }
        // Reached when nothing was thrown or the error was of another type; the empty result then
        // fails the caller's comparison.
        return std::nullopt;
    };
    EXPECT_EQ(keyError(tooWide, ""), EReportKeyError::TKey::GroupBy);
    EXPECT_EQ(keyError("%GA,T%", tooWide), EReportKeyError::TKey::SortBy);
    // The key is valid here and the bad item is in the template, so a runtime_error that is no key
    // error has to come out. Handlers are tried in order, so the one for key errors stands before
    // the general one.
    TReportSettings grouped;
    grouped.GroupBy = "%GA,T%";
    try {
        Render(tooWide, grouped);
        ADD_FAILURE() << "a width above the largest is an error";
    } catch (const EReportKeyError&) {
        ADD_FAILURE() << "the template's error is no key's";
    } catch (const std::runtime_error&) {
    }
}

// "a/" comes before "a b/" as in the alphabetised tree, although the whole path "a b/x.mp3"
// orders before "a/y.mp3" (a blank before a slash).
TEST(ReportOrder, PathsOrderFolderByFolder)
{
    TTempFolder folder;
    std::vector<std::unique_ptr<TMPEGAudio>> audio;
    std::vector<const TMPEGAudio*> files;
    for (const char* name : {"a b/x.mp3", "a/y.mp3", "a/b/z.mp3", "0.mp3"}) {
        // For "0.mp3" the parent is the temporary folder itself, which exists, and the call does
        // nothing.
        fs::create_directories((folder.Path / name).parent_path());
        WriteBytes(folder.File(name), Frames(3));
        audio.push_back(std::make_unique<TMPEGAudio>());
        audio.back()->SetOnOpenError(nullptr);
        audio.back()->SetFileName(folder.File(name));
        files.push_back(audio.back().get());
    }
    TReportSettings settings;
    // The files are equally long, so this key ties for them and the paths decide. A key is needed,
    // because without one the report keeps the list order.
    settings.SortBy = "%L%";
    const std::string root = folder.Path.string() + "/";
    EXPECT_EQ(Rendered("%FPN,T%\n", files, settings),
              root + "0.mp3\n" + root + "a/b/z.mp3\n" + root + "a/y.mp3\n" + root + "a b/x.mp3\n");
}

TEST(ValueEscape, CsvFieldsAndHtmlText)
{
    // CSV quotes a field only for a comma, a quote or a line break, and doubles the quotes inside.
    // HTML text takes its input as plain, so an "&amp;" in the value becomes "&amp;amp;", while
    // line breaks stay as they are.
    const struct {
        std::string Value, Csv, Html;
    } cases[] = {
        {"", "", ""},
        {"Alfa", "Alfa", "Alfa"},
        {"Say \"Hi\", all", "\"Say \"\"Hi\"\", all\"", "Say &quot;Hi&quot;, all"},
        {"two\r\nlines\n", "\"two\r\nlines\n\"", "two\r\nlines\n"},
        {"<b>&amp;'", "<b>&amp;'", "&lt;b&gt;&amp;amp;&#39;"},
        {"=1+2", "=1+2", "=1+2"}, // data, read back as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.Value), c.Csv) << c.Value;
        EXPECT_EQ(HtmlText(c.Value), c.Html) << c.Value;
    }
}

// Each item's finished text is one value, and so are adjacent items together; the template's
// own text, "%%" and items that stay as written (a per-file item in the header) are not values.
TEST(ValueEscape, OnlyInsertedValuesPassThroughTheEscape)
{
    TTempFolder folder;
    WriteBytes(folder.File("a.mp3"), Frames(3) + TagBlock("Say \"Hi\", all", "<b>&amp;"));
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetFileName(folder.File("a.mp3"));
    // %44% inserts the character with code 44, a comma. Alone it is a value and CSV quotes it;
    // right after %T,T% it joins the title, and one pair of quotes encloses both.
    const std::string templateText = "[header]\n\"No\",<i>%GA,T%%%\n[item]\n%T,T%,%A,L,10%,%44%,%T,T%%44%\n";
    TReportSettings settings;
    settings.Escape = CsvField;
    EXPECT_EQ(Rendered(templateText, {&audio}, settings),
              "\"No\",<i>%GA,T%%\n\"Say \"\"Hi\"\", all\",<b>&amp;  ,\",\",\"Say \"\"Hi\"\", all,\"\n");
    // Padding comes before the escape: the artist's 8 characters get 2 blanks to fill the width of
    // 10, and only then do the entities lengthen the text.
    settings.Escape = HtmlText;
    EXPECT_EQ(Rendered(templateText, {&audio}, settings),
              "\"No\",<i>%GA,T%%\nSay &quot;Hi&quot;, all,&lt;b&gt;&amp;amp;  ,,,Say &quot;Hi&quot;, all,\n");
}

TEST(ReportCatalogue, AppendsTheListMacrosWithoutChangingTheProgramCatalogue)
{
    const TMacroDefinitions& program = MacroDefinitions();
    // A catalogue of its own that starts with the program's macros, so their indexes hold in both.
    const TMacroDefinitions report = BuildReportCatalogue(TReportScope::Item, true);
    // The counts are asserted first because the indexes below depend on them: 86 is the first list
    // macro and 86 + 33 - 1 = 118 the last.
    ASSERT_EQ(program.Count(), 86);
    ASSERT_EQ(report.Count(), 86 + 33);
    EXPECT_EQ(report.Macros(86).Name, "FilePathRelative");
    EXPECT_EQ(report.Macros(118).Name, "TemplateName");
    EXPECT_EQ(report.FindMacro("GLK"), 86 + 18); // the comma form, registered last
    // The form without separators is reached by its full name, as the sums template above does.
    EXPECT_EQ(report.Macros(report.FindMacro("GroupLengthKB")).Name, "GroupLengthKB");
    // The program's catalogue still does not know GLK after the build, so the item gives the error
    // text.
    EXPECT_EQ(program.ExpandTemplate("%GLK%", nullptr, 1), "GLK association error!!! ");
}

} // namespace
