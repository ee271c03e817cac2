/*
 * Pins down two rules on plain strings, with no file touched: the name proposed from a tag or from
 * the old file name, and the split of a name into artist and title.
 */
#include "Mp3Fix/RenameRules.h"

#include <gtest/gtest.h>

namespace {

struct ProposalCase {
    // When false, the artist and title must not reach the proposal: the third case passes "Unknown
    // Artist" and still gets a name made from the file name.
    bool tagged;
    const char* artist;
    const char* title;
    const char* fileName;
    const char* proposal;
};

TEST(RenameRules, ProposedNames)
{
    // Without a tag, the last three characters give way to "mp3", whatever they are: "song.flac"
    // becomes "song.f" and then "song.fmp3". "ab" is too short to cut and only gains the ending.
    const ProposalCase cases[] = {
        {true, "Some Artist", "Some Title", "x.mp3", "Some Artist - Some Title.mp3"},
        {true, " Some Artist\t", "Some Title  ", "x.mp3", "Some Artist - Some Title.mp3"},
        {false, "Unknown Artist", "Unknown Title", "some_artist-some_title.mp3", "some artist - some title.mp3"},
        {false, "", "", "Some Artist - Some Title.MP3", "Some Artist - Some Title.mp3"},
        {false, "", "", "track01.mp3", "track01.mp3"},
        {false, "", "", "-intro.mp3", " - intro.mp3"},
        {false, "", "", "a-b-c.mp3", "a - b-c.mp3"},
        {false, "", "", "song.flac", "song.fmp3"},
        {false, "", "", "Artist-.mp3", "Artist - .mp3"},
        {false, "", "", "ab", "abmp3"},
        {false, "", "", "Album", "Almp3"},
        // Characters, not bytes, are cut: the last three of "Åsa-Öö.åäö" are "åäö".
        {false, "", "", "Åsa-Öö.åäö", "Åsa - Öö.mp3"},
    };
    for (const ProposalCase& c : cases)
        EXPECT_EQ(ProposeName(c.tagged, c.artist, c.title, c.fileName), c.proposal) << c.fileName;
}

TEST(RenameRules, SplitAtTheFirstHyphen)
{
    // The character after the hyphen is dropped unseen, which removes the blank of " - " but also
    // the T of "Artist-Title".
    struct {
        const char* name;
        const char* artist;
        const char* title;
    } const cases[] = {
        {"Some Artist - Some Title.mp3", "Some Artist ", "Some Title"},
        {"some artist - some title.mp3", "some artist ", "some title"},
        {"Artist-Title.mp3", "Artist", "itle"},
        {"Artist - .mp3", "Artist ", ""},
        {"a - b-c.mp3", "a ", "b-c"},
        {"-x", "", ""},
        {"Öst-Ä ö.mp3", "Öst", " ö"}, // the skipped character may be a multi-byte one
    };
    for (const auto& c : cases) {
        const TSplitName split = SplitName(c.name);
        // A hyphen is enough for HasArtist, even with nothing before it, as in "-x".
        EXPECT_TRUE(split.HasArtist) << c.name;
        EXPECT_EQ(split.Artist, c.artist) << c.name;
        EXPECT_EQ(split.Title, c.title) << c.name;
    }
}

TEST(RenameRules, NameWithoutHyphenGivesOnlyATitle)
{
    const TSplitName split = SplitName("track01.mp3");
    EXPECT_FALSE(split.HasArtist);
    EXPECT_EQ(split.Title, "track01");
    EXPECT_EQ(SplitName("mp3").Title, "mp3");
}

} // namespace
