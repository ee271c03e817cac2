// The ID3v1 block and its Windows-1252 texts. The input's first 125 bytes are the block
// after its "TAG" marker (missing bytes are NULs); the whole input also serves as raw
// Windows-1252 bytes and as would-be UTF-8 text for the two conversions.
//
// Reading a block and building it again gives the same 128 bytes, except that each text
// field ends at its first NUL and loses its trailing blanks, NULs filling the rest; Year
// and the track and genre bytes come back exactly.
#include "FuzzCheck.h"

#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/Windows1252.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes a text field is written back as.
void ExpectedField(TTagBlock& block, std::size_t offset, std::size_t length)
{
    std::size_t end = offset;
    while (end < offset + length && block[end] != 0)
        ++end;
    while (end > offset && block[end - 1] == ' ')
        --end;
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(end),
              block.begin() + static_cast<std::ptrdiff_t>(offset + length), 0);
}

void CheckBlock(const TTagBlock& block)
{
    FUZZ_CHECK(HasTagMarker(block), "marker");
    TMPEGFileInfo info;
    ReadTagBlock(block, info);

    FUZZ_CHECK(info.TagId == "TAG", "TagId '%s'", fuzz::Escaped(info.TagId).c_str());
    for (const std::string* text : {&info.Title, &info.Artist, &info.Album, &info.Comment}) {
        FUZZ_CHECK(fuzz::IsValidUtf8(*text), "'%s'", fuzz::Escaped(*text).c_str());
        FUZZ_CHECK(fuzz::CodePoints(*text) <= 30, "'%s'", fuzz::Escaped(*text).c_str());
        FUZZ_CHECK(text->find('\0') == std::string::npos && (text->empty() || text->back() != ' '),
                   "'%s' not cut at its NUL or blanks", fuzz::Escaped(*text).c_str());
    }
    FUZZ_CHECK(fuzz::IsValidUtf8(info.Year) && fuzz::CodePoints(info.Year) == 4, "Year '%s'",
               fuzz::Escaped(info.Year).c_str());
    FUZZ_CHECK(info.Track == block[ID3v1::TrackOffset] && info.Genre == block[ID3v1::GenreOffset], "bytes");

    TTagBlock expected = block;
    ExpectedField(expected, ID3v1::TitleOffset, 30);
    ExpectedField(expected, ID3v1::ArtistOffset, 30);
    ExpectedField(expected, ID3v1::AlbumOffset, 30);
    ExpectedField(expected, ID3v1::CommentOffset, 30);
    expected[ID3v1::TrackOffset] = block[ID3v1::TrackOffset]; // written over the comment's last byte
    const TTagBlock built = BuildTagBlock(info);
    for (std::size_t i = 0; i < built.size(); ++i)
        FUZZ_CHECK(built[i] == expected[i], "byte %zu: built %02X, expected %02X (read %02X)", i, built[i], expected[i],
                   block[i]);
}

void CheckWindows1252(std::string_view bytes)
{
    // Every byte sequence decodes, one character per byte, and encodes back unchanged.
    const std::string text = Windows1252ToUtf8(bytes);
    FUZZ_CHECK(fuzz::IsValidUtf8(text), "'%s'", fuzz::Escaped(text).c_str());
    FUZZ_CHECK(fuzz::CodePoints(text) == static_cast<int>(bytes.size()), "%zu bytes", bytes.size());
    const std::string back = Utf8ToWindows1252(text);
    FUZZ_CHECK(back == bytes, "'%s' came back as '%s'", fuzz::Escaped(bytes).c_str(), fuzz::Escaped(back).c_str());
}

void CheckEncode(std::string_view utf8)
{
    // One byte per character of well-formed text; a character without a Windows-1252 byte
    // becomes "?", so decoding the result gives the text back apart from those. Malformed
    // text gives "?" for each byte that starts no well-formed sequence, never a character
    // that was not written.
    const std::string encoded = Utf8ToWindows1252(utf8);
    const std::string decoded = Windows1252ToUtf8(encoded);
    FUZZ_CHECK(Utf8ToWindows1252(decoded) == encoded, "'%s'", fuzz::Escaped(utf8).c_str());
    if (fuzz::IsValidUtf8(utf8)) {
        FUZZ_CHECK(static_cast<int>(encoded.size()) == fuzz::CodePoints(utf8), "'%s' gave %zu bytes",
                   fuzz::Escaped(utf8).c_str(), encoded.size());
        // Character by character: the same character, or "?" in its place.
        std::size_t i = 0, j = 0;
        for (std::size_t k = 0; k < encoded.size(); ++k) {
            std::size_t n = 1, m = 1;
            while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
                ++n;
            while (j + m < decoded.size() && (static_cast<unsigned char>(decoded[j + m]) & 0xC0) == 0x80)
                ++m;
            FUZZ_CHECK(utf8.substr(i, n) == std::string_view(decoded).substr(j, m) || encoded[k] == '?',
                       "'%s': character %zu became '%s'", fuzz::Escaped(utf8).c_str(), k,
                       fuzz::Escaped(std::string_view(decoded).substr(j, m)).c_str());
            i += n;
            j += m;
        }
    } else {
        // Every character of the result stands for a well-formed sequence of the input:
        // the decoded text, "?" aside, is found in order within the input.
        std::size_t from = 0, j = 0;
        while (j < decoded.size()) {
            std::size_t m = 1;
            while (j + m < decoded.size() && (static_cast<unsigned char>(decoded[j + m]) & 0xC0) == 0x80)
                ++m;
            const std::string_view ch = std::string_view(decoded).substr(j, m);
            if (ch != "?") {
                const std::size_t at = utf8.find(ch, from);
                FUZZ_CHECK(at != std::string_view::npos, "'%s' gave '%s', which it does not hold",
                           fuzz::Escaped(utf8).c_str(), fuzz::Escaped(ch).c_str());
                from = at + m;
            }
            j += m;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTagBlock block{};
    block[0] = 'T';
    block[1] = 'A';
    block[2] = 'G';
    std::memcpy(block.data() + 3, data, std::min<size_t>(size, block.size() - 3));
    CheckBlock(block);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckWindows1252(bytes);
    CheckEncode(bytes);
    return 0;
}
