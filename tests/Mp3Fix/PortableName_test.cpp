#include "Mp3Fix/PortableName.h"

#include "MpegInfo/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(PortableName, EveryCharacterFatRefusesBecomesAnUnderscore)
{
    const std::pair<std::string, std::string> cases[] = {
        {"AC\\DC.mp3", "AC_DC.mp3"},
        {"AC/DC.mp3", "AC_DC.mp3"},
        {"a:b.mp3", "a_b.mp3"},
        {"a*b.mp3", "a_b.mp3"},
        {"Why?.mp3", "Why_.mp3"},
        {"\"Q\".mp3", "_Q_.mp3"},
        {"<a>.mp3", "_a_.mp3"},
        {"a|b.mp3", "a_b.mp3"},
        {"tab\there.mp3", "tab_here.mp3"},
        {"line\nfeed\r.mp3", "line_feed_.mp3"},
        {std::string("\x01\x1f\x7f", 3) + ".mp3", "___.mp3"},
        // Bytes that are not UTF-8 (Latin-1 "Björk", a stray continuation byte): one each.
        {"Bj\xf6rk.mp3", "Bj_rk.mp3"},
        {"a\x80\xbf.mp3", "a__.mp3"},
        // Kept: blanks, hyphens, other punctuation, well-formed UTF-8 (U+0080 and above).
        {"Åsa & Öyvind - Déjà vu (live) [2] #1 'x' +.mp3", "Åsa & Öyvind - Déjà vu (live) [2] #1 'x' +.mp3"},
        {"日本語.mp3", "日本語.mp3"},
    };
    for (const auto& [name, portable] : cases)
        EXPECT_EQ(PortableName(name), portable) << name;
}

TEST(PortableName, LongNamesAreCutAtACharacterBoundaryKeepingTheEnding)
{
    // 100 characters of three bytes (300 bytes) and ".mp3": 251 bytes leave room for 83.
    std::string stem;
    for (int i = 0; i < 100; ++i)
        stem += "語";
    std::string cut = PortableName(stem + ".mp3");
    EXPECT_EQ(cut.size(), 83 * 3 + 4u);
    EXPECT_EQ(cut, stem.substr(0, 83 * 3) + ".mp3");
    EXPECT_EQ(CharCount(cut), 87);

    // Two-byte characters after one ASCII byte: 251 bytes hold "x" and 125 of them.
    std::string mixed = "x";
    for (int i = 0; i < 150; ++i)
        mixed += "å";
    EXPECT_EQ(PortableName(mixed + ".MP3"), mixed.substr(0, 251) + ".MP3");

    // Without the ending the whole name is cut; 255 bytes exactly stay.
    EXPECT_EQ(PortableName(stem), stem.substr(0, 85 * 3));
    const std::string full = std::string(251, 'a') + ".mp3";
    EXPECT_EQ(PortableName(full), full);
    // Replacements come first, so what is cut is the portable name.
    EXPECT_EQ(PortableName(std::string(300, '?') + ".mp3"), std::string(251, '_') + ".mp3");
}

} // namespace
