/*
 * Checks the text helpers for splitting, padding, stripping, cutting, changing case, searching and
 * parsing, mostly by comparing results with tables of expected values. The tests share only
 * constant character sets, so they can run in any order. Together they fix two conventions: word
 * numbers and positions start at 1, and widths and lengths count UTF-8 characters, not bytes.
 * Among the helpers called here, only SecondsToTime is expected to throw; the others answer
 * unusable input with an empty string, 0 or false.
 */
#include "MpegInfo/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace std::string_literals;

namespace {

const TCharSet Comma(",");
// The word-break characters that the template engine uses for its "C" case option.
const TCharSet WordBreaks(" !(),./:;<>?");

struct TWordCase {
    std::string S;
    // Counted from 1. Zero, negative numbers and numbers past the last word are allowed and give
    // an empty Word.
    int N;
    std::string Word;
};

TEST(TextHelpers, WordCountCountsDelimitersButNotATrailingOne)
{
    // In text longer than one delimiter, the count is the number of delimiters, plus one if the
    // text does not end with one: "a,,b" gives 2 + 1 = 3, "a," gives 1. A lone "," is a case of
    // its own and gives 0.
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {",", 0}, {"a", 1}, {",a", 2}, {"a,", 1}, {"a,,b", 3}, {",,", 2},
    };
    for (const auto& [S, Count] : cases)
        EXPECT_EQ(WordCount(S, Comma), Count) << "«" << S << "»";
}

TEST(TextHelpers, ExtractWordFollowsTheWordCount)
{
    // Empty words keep their number, so "b" is word 3 of "a,,b". An empty result therefore does
    // not tell an empty word from one that does not exist.
    const TWordCase cases[] = {
        {"a,b,c", 2, "b"}, {"a,b", 3, ""},   {"a,b", 0, ""},    {",a", 1, ""},         {",a", 2, "a"},  {"a,", 2, ""},
        {"a,,b", 2, ""},   {"a,,b", 3, "b"}, {"abc", 1, "abc"}, {" x , y ", 2, " y "}, {"a,b", -1, ""}, {"å,ö", 2, "ö"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractWord(c.S, c.N, Comma), c.Word) << "«" << c.S << "», " << c.N;
}

TEST(TextHelpers, PaddingFillsAndCutsInCharacters)
{
    EXPECT_EQ(PadRight("abc", 5, "*"), "abc**");
    EXPECT_EQ(PadLeft("abc", 5, "*"), "**abc");
    // An odd fill puts the extra character on the right: 6 - 3 = 3 splits into 1 and 2.
    EXPECT_EQ(PadCenter("abc", 6, "*"), "*abc**");
    EXPECT_EQ(PadCenter("abc", 7, "*"), "**abc**");
    for (int width : {0, -2}) {
        EXPECT_EQ(PadRight("abcdef", width, "*"), "");
        EXPECT_EQ(PadLeft("abcdef", width, "*"), "");
        EXPECT_EQ(PadCenter("abcdef", width, "*"), "");
    }
    // A longer text keeps its first characters whatever the alignment.
    EXPECT_EQ(PadRight("abcdef", 4, "*"), "abcd");
    EXPECT_EQ(PadLeft("abcdef", 4, "*"), "abcd");
    EXPECT_EQ(PadCenter("abcdef", 4, "*"), "abcd");
    // Widths count characters, and a cut never splits a multi-byte character.
    EXPECT_EQ(PadRight("åäö", 5, " "), "åäö  ");
    EXPECT_EQ(PadLeft("åäöé", 3, " "), "åäö");
    EXPECT_EQ(PadCenter("ä", 4, "·"), "·ä··");
    // Only the first character of the text is repeated, here one of three bytes.
    EXPECT_EQ(RepeatChar("€x", 3), "€€€");
    EXPECT_EQ(RepeatChar("*", 0), "");
    EXPECT_EQ(RepeatChar("*", -4), "");
}

TEST(TextHelpers, StripRemovesBlanksAndEverythingFromTheFirstNul)
{
    // The s suffix keeps the text after the NUL; a plain literal would end there. The cut comes
    // before the stripping, so the blanks ahead of the NUL go too.
    EXPECT_EQ(StripRight("ab  \0cd "s), "ab");
    EXPECT_EQ(StripRight("  ab  "), "  ab");
    EXPECT_EQ(StripLeft("  ab  "), "ab  ");
    EXPECT_EQ(Strip(" \0x"s), "");
    EXPECT_EQ(Strip("   "), "");
    EXPECT_EQ(StripRight("ab\t"), "ab\t");
    EXPECT_EQ(StripLeft("\tab"), "\tab");
    // A no-break space is not a blank.
    EXPECT_EQ(Strip("\u00A0x\u00A0"), "\u00A0x\u00A0");
    const std::string letters(300, 'q');
    EXPECT_EQ(StripRight(letters + "     "), letters);
}

TEST(TextHelpers, LongTextIsHandledOverItsWholeLength)
{
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += "ab,";
    // The text ends with its hundredth comma, which starts no further word.
    EXPECT_EQ(WordCount(s, Comma), 100);
    EXPECT_EQ(ExtractWord(s, 100, Comma), "ab");
    const std::string caps = CapitalizeWords(s, Comma);
    EXPECT_EQ(caps.substr(caps.size() - 3), "Ab,");
    EXPECT_EQ(PosFrom(s + "%", "%", 1), 301);
}

TEST(TextHelpers, IsNumericTextAcceptsDigitsAndFullStopsOnly)
{
    // This is a test of characters, not of number syntax: "." and "1.2.3" pass, so a true result
    // does not promise that the text can be parsed.
    const std::pair<std::string, bool> cases[] = {
        {"", false},    {"0", true},   {"1.5", true}, {".", true},    {"1.2.3", true},
        {"12a", false}, {"-1", false}, {" 1", false}, {"1,5", false},
    };
    for (const auto& [S, Numeric] : cases)
        EXPECT_EQ(IsNumericText(S), Numeric) << "«" << S << "»";
}

TEST(TextHelpers, CaseChangesTouchAsciiLettersOnly)
{
    EXPECT_EQ(CapitalizeWords("hello world(x)y", WordBreaks), "Hello World(X)Y");
    // The hyphen is not in WordBreaks, so the letters after it stay small.
    EXPECT_EQ(CapitalizeWords("rock-n-roll", WordBreaks), "Rock-n-roll");
    EXPECT_EQ(CapitalizeWords("ärlig ärta", WordBreaks), "ärlig ärta");
    // Only the first letter of a word changes; the rest keep their case.
    EXPECT_EQ(CapitalizeWords("aBC dEF", WordBreaks), "ABC DEF");
    EXPECT_EQ(UpperFirst(""), "");
    EXPECT_EQ(UpperFirst("abc"), "Abc");
    EXPECT_EQ(UpperFirst("åbc"), "åbc");
    EXPECT_EQ(UpperCaseAscii("Ärlig abc"), "ÄRLIG ABC");
    EXPECT_EQ(LowerCaseAscii("ÄRLIG ABC"), "Ärlig abc");
}

TEST(TextHelpers, LeftPartCutsWholeCharacters)
{
    EXPECT_EQ(LeftPart("abc", 5), "abc");
    EXPECT_EQ(LeftPart("abc", 0), "");
    EXPECT_EQ(LeftPart("abc", -1), "");
    EXPECT_EQ(LeftPart("åäö", 2), "åä");
    // The last five characters take six bytes; counting five bytes would start inside "å".
    EXPECT_EQ(LastChars("xå.mp3", 5), "å.mp3");
    EXPECT_EQ(LastChars("åäö", 2), "äö");
    EXPECT_EQ(LastChars("ab", 4), "ab");
    EXPECT_EQ(LastChars("ab", 0), "");
    EXPECT_EQ(LeftPart("a€b", 2), "a€");
    EXPECT_EQ(CharCount("a€b"), 3);
    EXPECT_EQ(CharCount("å"), 1);
    // A malformed byte is one character of its own and is never dropped.
    EXPECT_EQ(CharCount("a\xC3"), 2);
    EXPECT_EQ(LeftPart("\xE5\xE4x", 2), "\xE5\xE4");
}

TEST(TextHelpers, PosFromSearchesFromAPosition)
{
    // The start position is included in the search: from 3 the "%" at 2 is passed over and the one
    // at 4 is found.
    EXPECT_EQ(PosFrom("a%b%c", "%", 3), 4);
    EXPECT_EQ(PosFrom("a%b", "%", 3), 0);
    EXPECT_EQ(PosFrom("abc", "", 1), 0);
    EXPECT_EQ(PosFrom("abc", "c", 10), 0);
    EXPECT_EQ(PosFrom("abc", "c", 3), 3);
    // Positions are in characters.
    EXPECT_EQ(PosFrom("åä%ö%", "%", 4), 5);
}

TEST(TextHelpers, TryParseIntReadsWholeNumbers)
{
    struct {
        const char* S;
        bool Ok;
        // Compared only when Ok is true, so the table does not fix what a refused text leaves in
        // the output.
        int Value;
    } const cases[] = {
        {"12", true, 12},
        {"+7", true, 7},
        {"-3", true, -3},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"1.5", false, 0},
        {" 1", false, 0},
        {"12a", false, 0},
        {"0x", false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(TryParseInt(c.S, value), c.Ok) << c.S;
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << c.S;
        }
    }
}

TEST(TextHelpers, IfThenTextChooses)
{
    EXPECT_EQ(IfThenText(true, "Yes", "No"), "Yes");
    EXPECT_EQ(IfThenText(false, "Yes", "No"), "No");
}

TEST(TextHelpers, SecondsToTimeGivesTheTimeOfDay)
{
    // A time is a fraction of a day that binary floating point seldom holds exactly, hence the
    // rounding to whole seconds.
    auto seconds = [](TDateTime t) { return std::lround(t * 86400.0); };
    EXPECT_EQ(SecondsToTime(0), 0.0);
    EXPECT_EQ(seconds(SecondsToTime(3661)), 3661);
    EXPECT_EQ(seconds(SecondsToTime(86399)), 86399);
    EXPECT_LT(SecondsToTime(86399), 1.0);
    for (int bad : {86400, -1, 1 << 30, -(1 << 30)}) {
        // Caught by hand so that the message can be checked as well as the type.
        try {
            SecondsToTime(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to time encode");
        }
    }
}

} // namespace
