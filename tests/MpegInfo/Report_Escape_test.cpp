// The escape of a report's values by where the template puts them: with HtmlText, a value in
// an href or src attribute is made a URL, a value anywhere else is HTML text.
#include "Mp3Fixture.h"

#include "MpegInfo/Report.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One file, "javascript:alert(1);x.mp3", titled <b>"Hi"</b>, in the output document's
// folder, so that %FPR,T% is empty.
class ReportEscape : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(Folder.File(Name), Frames(3) + TagBlock("<b>\"Hi\"</b>", "Alfa"));
        Audio.SetOnOpenError(nullptr);
        Audio.SetFileName(Folder.File(Name));
        ASSERT_TRUE(Audio.IsValid());
    }

    std::string Render(const std::string& templateText, TValueEscape escape) const
    {
        TReportSettings settings;
        settings.OutputFile = Folder.File("page.html");
        settings.Escape = escape;
        std::ostringstream out;
        RenderReport(SplitReportSections(templateText), {&Audio}, settings, out);
        return out.str();
    }

    static constexpr const char* Name = "javascript:alert(1);x.mp3";
    TTempFolder Folder;
    TMPEGAudio Audio;
};

TEST_F(ReportEscape, ValuesInHrefAndSrcAttributesBecomeUrls)
{
    const std::string url = "javascript%3Aalert%281%29%3Bx.mp3";
    const std::string text = Name;
    struct {
        std::string Template, Expected;
    } const cases[] = {
        // The example page's link: the run of the folder and the name starts the value.
        {"<a href=\"%FPR,T%%FN,T%\">%GT,T%</a>", "<a href=\"./" + url + "\">&lt;b&gt;&quot;Hi&quot;&lt;/b&gt;</a>"},
        {"<img src='%FN,T%' alt='%FN,T%'>", "<img src='./" + url + "' alt='" + text + "'>"},
        {"<A HREF = \"%FN,T%\"><IMG Src=\"%FN,T%\">", "<A HREF = \"./" + url + "\"><IMG Src=\"./" + url + "\">"},
        {"<a href=%FN,T% title=%FN,T%>", "<a href=./" + url + " title=" + text + ">"},
        // After text of the template's own the value continues its address: no "./".
        {"<a href=\"music/%FN,T%\">", "<a href=\"music/" + url + "\">"},
        {"<a href=\"%FN,T%#t=30\">", "<a href=\"./" + url + "#t=30\">"},
        // An absolute path keeps its "/" (the temporary folder's name is encoded as any).
        {"<a href=\"%FPN,T%\">", "<a href=\"" + PercentEncoded(Folder.Path.string()) + "/" + url + "\">"},
        // Anywhere else: text, other attributes, a comment, a closed attribute.
        {"<p title=\"%FN,T%\">%FN,T%</p>", "<p title=\"" + text + "\">" + text + "</p>"},
        {"<a xhref=\"%FN,T%\" hrefs=\"%FN,T%\" data-src=\"%FN,T%\">",
         "<a xhref=\"" + text + "\" hrefs=\"" + text + "\" data-src=\"" + text + "\">"},
        {"<!-- <a href=\"%FN,T%\"> --><a href=\"x\">%FN,T%</a>",
         "<!-- <a href=\"" + text + "\"> --><a href=\"x\">" + text + "</a>"},
        {"<p>href=\"%FN,T%\"</p>", "<p>href=\"" + text + "\"</p>"},
        // The place follows the document from section to section; the header's line break
        // is a blank, so the item's value still starts the address.
        {"[header]\n<a href=\"\n[item]\n%FN,T%\n[footer]\n\">%FC,T%</a>", "<a href=\"\n./" + url + "\n\">1</a>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render(c.Template, HtmlText), c.Expected) << c.Template;
}

// The URL rule is HTML's: CSV and no escape leave the name as it is in an href too.
TEST_F(ReportEscape, OtherEscapesIgnoreHtmlAttributes)
{
    EXPECT_EQ(Render("<a href=\"%FN,T%\">", CsvField), "<a href=\"" + std::string(Name) + "\">");
    EXPECT_EQ(Render("<a href=\"%FN,T%\">", nullptr), "<a href=\"" + std::string(Name) + "\">");
}

} // namespace
