// The template engine, on a small catalogue of its own so that a change to the program's
// catalogue cannot hide a fault of the engine.
#include "MpegInfo/TMacroDefinitions.h"
#include "MpegInfo/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TSong {
    std::string Artist;
    std::string Title;
};

// Stands for a data object of the wrong type; no macro here reads it.
struct TOther {};

// Shared by A and GA, which differ only in their names and group texts.
TMacroDataProc SongArtist()
{
    return [](const TMacroData& d) { return d.As<TSong>().Artist; };
}

// Builds a fresh catalogue for each test. The order of registration fixes the indexes from 0 (A)
// to 10 (SEC), and the lookup and registration tests rely on them, so a new macro belongs at the
// end.
class MacroEngine : public ::testing::Test {
protected:
    MacroEngine()
    {
        // Width 30, alignment L and case N are the defaults for an item that gives no options:
        // "%A%" becomes "Alfa" and 26 spaces.
        Defs.AddMacro("A", "Artist", 30, 'L', 'N', "Artist", "Song", TMacroKind::mkData, SongArtist(), "");
        Defs.AddMacro("GA", "GuessedArtist", 30, 'L', 'N', "", "Song", TMacroKind::mkData, SongArtist(), "");
        Defs.AddMacro("GT", "GuessedTitle", 30, 'L', 'N', "", "Song", TMacroKind::mkData,
                      TMacroDataProc([](const TMacroData& d) { return d.As<TSong>().Title; }), "");
        Defs.AddMacro("PAD", "Padded", 10, 'R', 'N', "", "Song", TMacroKind::mkData,
                      TMacroDataProc([](const TMacroData&) { return std::string("  x y  "); }), "");
        Defs.AddMacro("SYS", "System", 5, 'R', 'U', "", "System", TMacroKind::mkSystem,
                      TMacroSystemProc([] { return std::string("sys"); }), "");
        Defs.AddMacro("LST", "ListValue", 4, 'L', 'N', "", "List", TMacroKind::mkList,
                      TMacroListProc([](TListContext c) { return std::to_string(c); }), "");
        // Has no procedure on purpose, to bring out the association error.
        Defs.AddMacro("FPR", "FilePathRelative", 40, 'L', 'N', "", "List", TMacroKind::mkList, {}, "");
        Defs.AddMacro("nnn", "nnn", 1, 'L', 'N', "", "Special", TMacroKind::mkNoExec, {}, "");
        Defs.AddMacro("GAT", "GuessedArtistTitle", 80, 'L', 'N', "", "Song", TMacroKind::mkTemplate, {},
                      "%GA,T% - %GT,T%");
        // A system procedure under a data macro, which the engine must treat as no procedure at
        // all.
        Defs.AddMacro("BAD", "", 6, 'L', 'N', "", "Song", TMacroKind::mkData,
                      TMacroSystemProc([] { return std::string("wrong form"); }), "");
        // 86400 seconds is 24:00:00, one past the last second of a day, so the conversion throws
        // during expansion.
        Defs.AddMacro("SEC", "Seconds", 8, 'R', 'N', "", "Song", TMacroKind::mkData,
                      TMacroDataProc([](const TMacroData&) { return std::to_string(SecondsToTime(86400)); }), "");
    }

    // A list context of 0 means none; list macros then stay as written.
    std::string Expand(const std::string& templateText, TListContext list = 0) const
    {
        return Defs.ExpandTemplate(templateText, &Song, list);
    }

    TMacroDefinitions Defs;
    TSong Song{"Alfa", "Nordljus"};
};

TEST_F(MacroEngine, WidthAlignmentFillAndCaseOptions)
{
    // The options after the name are alignment, width, fill and case. In "%A,C,9,-,U%" the five
    // spare places split into two before and three after. T ignores width and fill, and a missing
    // or unusable width leaves the value at its own length. A width that is too small keeps the
    // first characters, even with R. An unknown alignment brings back the default layout.
    const std::pair<std::string, std::string> cases[] = {
        {"%A%", "Alfa" + std::string(26, ' ')},
        {"[%A,L,6%][%GT,R,10,.,U%]", "[Alfa  ][..NORDLJUS]"},
        {"%A,T%", "Alfa"},
        {"%a,L%", "Alfa"},
        {"%A,R,6,*%", "**Alfa"},
        {"%A,C,9,-,U%", "--ALFA---"},
        {"%A,Left,0%", "Alfa" + std::string(26, ' ')},
        {"%A,X,6%", "Alfa" + std::string(26, ' ')},
        {"%artist,,,,u%", "ALFA" + std::string(26, ' ')},
        {"% A , T %", "Alfa"},
        {"%A,T,6,*%", "Alfa"},
        {"%A,R,-3%", "Alfa"},
        {"%A,R,abc%", "Alfa"},
        {"%A,R,$6,*%", "**Alfa"},
        {"%A,R,0x6,*%", "**Alfa"},
        {"%A,L,2%", "Al"},
        {"%A,R,2%", "Al"},
        {"%A,R,6,·%", "··Alfa"},
        {"%GT,T,,,L%", "nordljus"},
        {"%GT,T,,,Lower%", "nordljus"},
        {"%A,T,,,q%", "Alfa"},
        {"%A,T,1,2,U,extra%", "ALFA"},
        // The data value is stripped before it is placed.
        {"%PAD%", "       x y"},
        // A system macro's own default case applies when the item gives none.
        {"%SYS%", "  SYS"},
        {"%SYS,T,,,N%", "sys"},
    };
    for (const auto& [TemplateText, Result] : cases)
        EXPECT_EQ(Expand(TemplateText), Result) << TemplateText;
    EXPECT_EQ(Defs.ExpandTemplate("%A,T,,,C%", &Song, 0), "Alfa");
    TSong words{"hello world(x)y rock-n-roll", ""};
    // C raises the letter after a space or a parenthesis, but not the one after a hyphen; F raises
    // just the first letter of the value.
    EXPECT_EQ(Defs.ExpandTemplate("%A,T,,,C%", &words, 0), "Hello World(X)Y Rock-n-roll");
    EXPECT_EQ(Defs.ExpandTemplate("%A,T,,,F%", &words, 0), "Hello world(x)y rock-n-roll");
}

TEST_F(MacroEngine, BuiltInNames)
{
    // A number names a character by its low byte: 321 - 256 = 65 gives "A". Where that byte is 0,
    // character 1 is used, as it is for 99999999999. From 128 up the result is UTF-8 text. In
    // "%65%%66,R,3,.%" the two delimiters in the middle close one item and open the next, while an
    // item with an empty name is the delimiter itself.
    const std::pair<std::string, std::string> cases[] = {
        {"%65%%66,R,3,.%", "A..B"},
        {"%0%", "\x01"},
        {"%256%", "\x01"},
        {"%1.5%", "\x01"},
        {"%99999999999%", "\x01"},
        {"%321%", "A"},
        {"%229%", "å"},
        {"%128%", "€"},
        {"%129%", "\u0081"},
        {"x%NL%y%TB%z", "x\r\ny\tz"},
        {"x%newline%y%Tab%z", "x\r\ny\tz"},
        {"a%#%b", "ab"},
        {"a%SoftNewLine,L%b", "ab"},
        {"%nl,L,4%", "\r\n  "},
        {"%TB,R,3,-%", "--\t"},
        {"100%%", "100%"},
        {"%%%", "%<<<ERROR!!! No end of item definition!>>>"},
        {"%,R,5%", "%"},
        {"%nnn%", "NNNis NoExec Item!"},
        {"%nnn,R,20,.%", "..NNNis NoExec Item!"},
    };
    for (const auto& [TemplateText, Result] : cases)
        EXPECT_EQ(Expand(TemplateText), Result) << TemplateText;
}

TEST_F(MacroEngine, UnregisteredItemsStayAsWritten)
{
    // In "50% of 100%" the text between the signs reads as an item with an unknown name, so
    // ordinary percentages pass through unchanged, blanks included.
    const std::string asWritten[] = {
        "%XYZ,R,10%", "50% of 100%", "%XYZ,,,,U%", "% xyz , R %", "plain text\nline two",
    };
    for (const auto& templateText : asWritten)
        EXPECT_EQ(Expand(templateText), templateText);
    EXPECT_EQ(Expand(""), "");
    // A data macro without a data object, and a list macro without a list context.
    EXPECT_EQ(Defs.ExpandTemplate("%A% %a,R,5%", nullptr, 0), "%A% %a,R,5%");
    // The missing list context is tested before the missing procedure, so no association error
    // appears here.
    EXPECT_EQ(Expand("%FPR%"), "%FPR%");
    EXPECT_EQ(Expand("%LST,R,9%"), "%LST,R,9%");
    // System macros need neither.
    EXPECT_EQ(Defs.ExpandTemplate("%SYS,T%", nullptr, 0), "SYS");
}

TEST_F(MacroEngine, ListContextReachesListMacros)
{
    EXPECT_EQ(Expand("%LST%", 7), "7   ");
    // The message is not padded to FPR's default width of 40, but options in the item do apply: 25
    // characters in a width of 30 get five dots.
    EXPECT_EQ(Expand("%fpr%", 7), "FPR association error!!! ");
    EXPECT_EQ(Expand("%FPR,R,30,.%", 7), ".....FPR association error!!! ");
    // A procedure of a form that does not fit the kind is no procedure.
    EXPECT_EQ(Expand("%BAD%"), "BAD association error!!! ");
}

TEST_F(MacroEngine, ExpandItemTakesOneItemWithItsDelimiters)
{
    EXPECT_EQ(Defs.ExpandItem("%A,R,6,*%", &Song, 0), "**Alfa");
    EXPECT_EQ(Defs.ExpandItem("%%", &Song, 0), "%");
    EXPECT_EQ(Defs.ExpandItem("%XYZ, R %", &Song, 0), "%XYZ, R %");
}

TEST_F(MacroEngine, MissingEndOfItem)
{
    // The text before the open item is kept; the message replaces everything from its delimiter
    // on.
    EXPECT_EQ(Expand("abc %A"), "abc <<<ERROR!!! No end of item definition!>>>");
    EXPECT_EQ(Expand("%A,T% and %GT"), "Alfa and <<<ERROR!!! No end of item definition!>>>");
}

TEST_F(MacroEngine, TemplateMacrosExpandTheirOwnTemplate)
{
    EXPECT_EQ(Expand("%GAT,T%"), "Alfa - Nordljus");
    // The inner items give 15 characters, and the outer default width of 80 adds 65 spaces. Width
    // and case act on the finished text of the template.
    EXPECT_EQ(Expand("%GAT%"), "Alfa - Nordljus" + std::string(65, ' '));
    EXPECT_EQ(Expand("%GAT,T,,,U%"), "ALFA - NORDLJUS");
    // Without a data object the inner items stay as written.
    EXPECT_EQ(Defs.ExpandTemplate("%GAT,T%", nullptr, 0), "%GA,T% - %GT,T%");
}

TEST_F(MacroEngine, TemplateThatRefersToItselfIsAnError)
{
    // The cycle runs through two macros, so a check for a template naming itself directly would
    // not be enough.
    Defs.AddMacro("LOOP", "", 10, 'L', 'N', "", "", TMacroKind::mkTemplate, {}, "x%PONG%");
    Defs.AddMacro("PONG", "", 10, 'L', 'N', "", "", TMacroKind::mkTemplate, {}, "y%LOOP,T%");
    EXPECT_THROW(Expand("%LOOP%"), std::runtime_error);
    // Using the same template twice side by side is no cycle.
    EXPECT_EQ(Expand("%GAT,T%|%GAT,T%"), "Alfa - Nordljus|Alfa - Nordljus");
}

TEST_F(MacroEngine, WidthAboveTheBoundIsAnErrorQuotingTheItem)
{
    // Widths may be decimal or hexadecimal with $ or 0x; 0x1001 is 4097, one above the bound. The
    // bound holds even for T, which otherwise ignores the width.
    for (const std::string item : {"%A,C,2147483647%", "%A,R,$A0FFFFb%", "%a,l,4097,*%", "%A,T,0x1001%"}) {
        try {
            Expand("x " + item + " y");
            ADD_FAILURE() << item << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "The item " + item + " asks for a width above 4096 characters");
        }
    }
    // The bound itself is allowed: 4 letters and 4092 fill characters.
    EXPECT_EQ(Expand("%A,L,4096,*%"), "Alfa" + std::string(4092, '*'));
    // A width that is not read is no error: an invalid alignment, an unregistered name.
    EXPECT_EQ(Expand("%A,X,99999%"), "Alfa" + std::string(26, ' '));
    EXPECT_EQ(Expand("%XYZ,R,99999%"), "%XYZ,R,99999%");
}

TEST_F(MacroEngine, LookupTakesTheLastMatch)
{
    EXPECT_EQ(Defs.FindMacro("artist"), 0);
    EXPECT_EQ(Defs.FindMacro("GA"), 1);
    EXPECT_EQ(Defs.FindMacro("nope"), -1);
    // "BAD" has an empty long name, so the empty name finds it.
    EXPECT_EQ(Defs.FindMacro(""), 9);
    // Shares the long name "Artist" with macro 0. The search prefers the later entry, while the
    // short name A still leads to the first.
    const int later = Defs.AddMacro("X", "Artist", 3, 'L', 'N', "", "", TMacroKind::mkSystem,
                                    TMacroSystemProc([] { return std::string("second"); }), "");
    EXPECT_EQ(Defs.FindMacro("ARTIST"), later);
    EXPECT_EQ(Expand("%artist,T%"), "second");
    EXPECT_EQ(Expand("%A,T%"), "Alfa");
    const int empty = Defs.AddMacro("", "", 1, 'L', 'N', "", "", TMacroKind::mkNoExec, {}, "");
    EXPECT_EQ(Defs.FindMacro(""), empty);
    // Even with a macro registered under the empty name, two delimiters give the delimiter, so the
    // built-in meaning comes first.
    EXPECT_EQ(Expand("%%"), "%");
}

TEST_F(MacroEngine, RegistrationKeepsEveryField)
{
    EXPECT_EQ(Defs.Count(), 11);
    EXPECT_EQ(Defs.Delimiter(), '%');
    const TMacro& m = Defs.Macros(8);
    EXPECT_EQ(m.ShortName, "GAT");
    EXPECT_EQ(m.Name, "GuessedArtistTitle");
    EXPECT_EQ(m.DefaultWidth, 80);
    EXPECT_EQ(m.Kind, TMacroKind::mkTemplate);
    EXPECT_EQ(m.Template, "%GA,T% - %GT,T%");
    // With 11 macros the last valid index is 10.
    EXPECT_THROW(Defs.Macros(11), std::out_of_range);
    EXPECT_THROW(Defs.Macros(-1), std::out_of_range);
}

TEST_F(MacroEngine, ErrorOfAValueProcedureLeavesTheExpansion)
{
    try {
        Expand("before %SEC% after");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The procedure's own exception must reach the caller unchanged, not turn into text in the
        // result.
        EXPECT_STREQ(e.what(), "Invalid argument to time encode");
    }
    // A data object of another type is refused rather than misread.
    TOther other;
    // SongArtist asks for a TSong, so the mismatch has to throw.
    EXPECT_THROW(Defs.ExpandTemplate("%A%", &other, 0), std::logic_error);
}

} // namespace
