/*
 * Converts between the raw tag block and the text and number fields of a file record. Reading
 * slices the block at fixed offsets and turns the bytes into UTF-8; building runs the other way,
 * from a block of zeros. ReadTagBlock does not test the marker, so HasTagMarker has to be asked
 * first.
 */
#include "MpegInfo/ID3v1Block.h"

#include "MpegInfo/TextHelpers.h"
#include "MpegInfo/Windows1252.h"

#include <algorithm>
#include <string_view>

namespace {

// The view points into the block and must not outlive it.
std::string_view Field(const TTagBlock& block, std::size_t offset, std::size_t length)
{
    return {reinterpret_cast<const char*>(block.data()) + offset, length};
}

std::string TextField(const TTagBlock& block, std::size_t offset, std::size_t length)
{
    return StripRight(Windows1252ToUtf8(Field(block, offset, length)));
}

void PutText(TTagBlock& block, std::size_t offset, std::size_t capacity, const std::string& text)
{
    const std::string bytes = Utf8ToWindows1252(text);
    // The cut comes after the conversion, when one character is one byte, so no UTF-8 sequence is
    // split.
    std::copy_n(bytes.begin(), std::min(bytes.size(), capacity), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace

bool HasTagMarker(const TTagBlock& block)
{
    return block[0] == 'T' && block[1] == 'A' && block[2] == 'G';
}

void ReadTagBlock(const TTagBlock& block, TMPEGFileInfo& info)
{
    info.TagId = TextField(block, 0, 3);
    info.Title = TextField(block, ID3v1::TitleOffset, 30);
    info.Artist = TextField(block, ID3v1::ArtistOffset, 30);
    info.Album = TextField(block, ID3v1::AlbumOffset, 30);
    info.Comment = TextField(block, ID3v1::CommentOffset, 30);
    info.Year = Windows1252ToUtf8(Field(block, ID3v1::YearOffset, 4));
    info.Genre = block[ID3v1::GenreOffset];
    // A comment of full length shares this byte: if its 30th character is "!", Track reads 33.
    info.Track = block[ID3v1::TrackOffset];
}

TTagBlock BuildTagBlock(const TMPEGFileInfo& info)
{
    TTagBlock block{};
    block[0] = 'T';
    block[1] = 'A';
    block[2] = 'G';
    PutText(block, ID3v1::TitleOffset, 30, info.Title);
    PutText(block, ID3v1::ArtistOffset, 30, info.Artist);
    PutText(block, ID3v1::AlbumOffset, 30, info.Album);
    PutText(block, ID3v1::YearOffset, 4, info.Year);
    PutText(block, ID3v1::CommentOffset, 30, info.Comment);
    block[ID3v1::GenreOffset] = info.Genre;
    // Must follow the comment, whose 30th byte lands at 97 + 29 = 126 and would otherwise replace
    // the track.
    block[ID3v1::TrackOffset] = info.Track;
    return block;
}
