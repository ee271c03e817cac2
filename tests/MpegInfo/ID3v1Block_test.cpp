/*
 * Checks the conversion between a 128-byte ID3v1 block and a TMPEGFileInfo, and the Windows-1252
 * coding of its texts. A test lays raw bytes into a block with Block and Put, reads it with
 * ReadTagBlock, and often feeds the record to BuildTagBlock to see whether the same bytes return.
 * Texts in the record are UTF-8, while the block holds one byte per character.
 */
#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/Windows1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The braces zero the whole block, so a field that a test leaves alone reads as empty.
TTagBlock Block()
{
    TTagBlock block{};
    std::memcpy(block.data(), "TAG", 3);
    return block;
}

// Copies exactly the given bytes, with no terminator and no check against the field width. A text
// that is too long would run into the next field.
void Put(TTagBlock& block, std::size_t offset, const std::string& bytes)
{
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST(Windows1252, RoundTripAndUnmappable)
{
    struct TRow {
        std::string Utf8, Bytes;
        bool RoundTrip; // the bytes decode back to the text
    };
    // Some literals are split because a hex escape takes in every hex digit that follows, so the
    // zeros after \xA0 would join it.
    const TRow rows[] = {
        {"\u00E5\u00E4\u00F6\u00E9\u20AC", "\xE5\xE4\xF6\xE9\x80", true},
        // Undefined bytes decode to the C1 controls and encode back; NUL stays NUL.
        {"\u0081\u008D", "\x81\x8D", true},
        // The no-break space is the first byte above the C1 range, and the thousands
        // separator of Swedish number texts.
        {"1\u00A0"
         "000",
         "1\xA0"
         "000",
         true},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {"a\u0416b\U0001F600", "a?b?", false}, // no Windows-1252 byte
        // Malformed UTF-8: each byte becomes "?", an overlong NUL included.
        {"x\xFFy", "x?y", false},
        {"a\xE0\x80\x80"
         "b",
         "a???b", false},
        {"\xC0\x80\xED\xA0\x80", "?????", false},
        {"\xF0\x80\x81\x81\xF4\x90\x80\x80", "????????", false}, // overlong "A", above U+10FFFF
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(Utf8ToWindows1252(row.Utf8), row.Bytes) << row.Utf8;
        if (row.RoundTrip) {
            EXPECT_EQ(Windows1252ToUtf8(row.Bytes), row.Utf8) << row.Utf8;
        }
    }
}

TEST(ReadTagBlock, TextsAreCutAtNulAndTrailingBlanks)
{
    TTagBlock block = Block();
    // Thirty characters fill the title field and leave no room for a NUL, so the reader must stop
    // at the field width instead of running on into the artist.
    Put(block, ID3v1::TitleOffset, std::string(30, 'x'));
    Put(block, ID3v1::ArtistOffset, "abc");
    Put(block, ID3v1::AlbumOffset, "abc   ");
    // The explicit count keeps the two NULs. Unlike the other texts, the year keeps all four
    // bytes.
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
    // The comment starts at byte 97, so 28 characters end at 124. The zero at 125 ends the text
    // and keeps the track in 126 out of it.
    Put(block, ID3v1::CommentOffset, std::string(28, 'c'));
    block[125] = 0;
    block[126] = 7;
    TMPEGFileInfo info;
    ReadTagBlock(block, info);
    EXPECT_EQ(info.Comment, std::string(28, 'c'));
    EXPECT_EQ(info.Track, 7);
    EXPECT_EQ(BuildTagBlock(info), block) << "written back the same way";

    // Now 125 is no longer zero, so the comment runs on through 126 and its last character is also
    // read as the track number.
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
    // The ninth byte compared is the one after the title, which shows that short texts are filled
    // up with zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 3, 9), std::string("song.mp3\0", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 93, 4), "    ");
    EXPECT_EQ(block[127], 255);
    EXPECT_EQ(block[126], 0);
    // The marker is matched by case, so a lower-case one does not count as a tag.
    TTagBlock lower = block;
    lower[0] = 't';
    lower[1] = 'a';
    lower[2] = 'g';
    EXPECT_FALSE(HasTagMarker(lower));
}

} // namespace
