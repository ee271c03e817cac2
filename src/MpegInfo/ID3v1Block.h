#pragma once
#include "MpegInfo/TMPEGFileInfo.h"

#include <array>
#include <cstdint>

// The ID3v1 tag: the last 128 bytes of a file when they begin with "TAG" (upper case).
// Offsets: 0 "TAG", 3 title (30), 33 artist (30), 63 album (30), 93 year (4),
// 97 comment (30, bytes 97..126), 126 track number (shared with the comment's last
// byte), 127 genre. Texts are Windows-1252, padded with NULs or blanks.
namespace ID3v1 {
constexpr std::size_t BlockSize = 128;
constexpr std::size_t TitleOffset = 3;
constexpr std::size_t ArtistOffset = 33;
constexpr std::size_t AlbumOffset = 63;
constexpr std::size_t YearOffset = 93;
constexpr std::size_t CommentOffset = 97;
constexpr std::size_t TrackOffset = 126;
constexpr std::size_t GenreOffset = 127;
} // namespace ID3v1

using TTagBlock = std::array<uint8_t, ID3v1::BlockSize>;

// True when the block begins with the three bytes "TAG".
bool HasTagMarker(const TTagBlock& block);

// Fills the tag fields of `info` from a block that begins with "TAG": the texts are cut
// at their first NUL and lose trailing blanks; Year keeps its four bytes as stored;
// Track is byte 126 and Genre byte 127.
void ReadTagBlock(const TTagBlock& block, TMPEGFileInfo& info);

// The block that writes the tag fields of `info`: "TAG", each text in Windows-1252 cut to
// its field, zeros after it, then the genre and (over the comment's last byte) the track.
TTagBlock BuildTagBlock(const TMPEGFileInfo& info);
