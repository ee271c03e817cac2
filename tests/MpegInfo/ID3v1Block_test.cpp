#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/Windows1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TTagBlock Block()
{
    TTagBlock block{};
    std::memcpy(block.data(), "TAG", 3);
    return block;
}

void Put(TTagBlock& block, std::size_t offset, const std::string& bytes)
{
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST(Windows1252, RoundTripAndUnmappable)
{
    const std::string utf8 = "\u00E5\u00E4\u00F6\u00E9\u20AC";
    const std::string bytes = Utf8ToWindows1252(utf8);
    EXPECT_EQ(bytes, "\xE5\xE4\xF6\xE9\x80");
    EXPECT_EQ(Windows1252ToUtf8(bytes), utf8);
    EXPECT_EQ(Utf8ToWindows1252("a\u0416b\U0001F600"), "a?b?");
    EXPECT_EQ(Utf8ToWindows1252("x\xFFy"), "x?y") << "malformed UTF-8";
    // Overlong forms (of NUL and of "A"), a surrogate and a code point above U+10FFFF are
    // malformed: one "?" per byte, never the character they disguise.
    EXPECT_EQ(Utf8ToWindows1252("a\xF0\x80\x80\x80" "b"), "a????b");
    EXPECT_EQ(Utf8ToWindows1252("\xE0\x81\x81"), "???");
    EXPECT_EQ(Utf8ToWindows1252("\xED\xA0\x80"), "???");
    EXPECT_EQ(Utf8ToWindows1252("\xF4\x90\x80\x80"), "????");
    // Undefined bytes decode to the C1 controls and encode back.
    EXPECT_EQ(Windows1252ToUtf8("\x81\x8D"), "\u0081\u008D");
    EXPECT_EQ(Utf8ToWindows1252("\u0081\u008D"), "\x81\x8D");
    EXPECT_EQ(Windows1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(ReadTagBlock, TextsAreCutAtNulAndTrailingBlanks)
{
    TTagBlock block = Block();
    Put(block, ID3v1::TitleOffset, std::string(30, 'x'));
    Put(block, ID3v1::ArtistOffset, "abc");
    Put(block, ID3v1::AlbumOffset, "abc   ");
    Put(block, ID3v1::YearOffset, std::string("98\0\0", 4));
    block[ID3v1::GenreOffset] = 17;
    TMPEGFileInfo info;
    ReadTagBlock(block, info);
    EXPECT_EQ(info.TagId, "TAG");
    EXPECT_EQ(info.Title, std::string(30, 'x'));
    EXPECT_EQ(info.Artist, "abc");
    EXPECT_EQ(info.Album, "abc");
    EXPECT_EQ(info.Year, std::string("98\0\0", 4));
    EXPECT_EQ(info.Genre, 17);
}

TEST(ReadTagBlock, CommentAndTrackShareByte126)
{
    TTagBlock block = Block();
    Put(block, ID3v1::CommentOffset, std::string(28, 'c'));
    block[125] = 0;
    block[126] = 7;
    TMPEGFileInfo info;
    ReadTagBlock(block, info);
    EXPECT_EQ(info.Comment, std::string(28, 'c'));
    EXPECT_EQ(info.Track, 7);
    EXPECT_EQ(BuildTagBlock(info), block) << "written back the same way";

    Put(block, ID3v1::CommentOffset, std::string(29, 'c') + "Z");
    ReadTagBlock(block, info);
    EXPECT_EQ(info.Comment, std::string(29, 'c') + "Z");
    EXPECT_EQ(info.Track, 'Z');
    EXPECT_EQ(BuildTagBlock(info)[126], 'Z');
}

TEST(ReadTagBlock, Windows1252Texts)
{
    TTagBlock block = Block();
    Put(block, ID3v1::TitleOffset, "\xC5sa \xF6\x80");
    TMPEGFileInfo info;
    ReadTagBlock(block, info);
    EXPECT_EQ(info.Title, "\u00C5sa \u00F6\u20AC");
    EXPECT_EQ(BuildTagBlock(info), block);
}

TEST(BuildTagBlock, LayoutOfAResetRecord)
{
    TMPEGFileInfo info;
    info.Title = "song.mp3";
    info.Artist = "Artist";
    info.Album = info.Comment = "[notag]";
    info.Year = "    ";
    info.Genre = 255;
    const TTagBlock block = BuildTagBlock(info);
    EXPECT_TRUE(HasTagMarker(block));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 3, 9), std::string("song.mp3\0", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 93, 4), "    ");
    EXPECT_EQ(block[127], 255);
    EXPECT_EQ(block[126], 0);
    TTagBlock lower = block;
    lower[0] = 't';
    lower[1] = 'a';
    lower[2] = 'g';
    EXPECT_FALSE(HasTagMarker(lower));
}

} // namespace
