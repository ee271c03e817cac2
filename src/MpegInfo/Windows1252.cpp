/*
 * Converts between Windows-1252 bytes and UTF-8 through one table, indexed by byte when decoding
 * and searched by code point when encoding. Outside the range 0x80 to 0x9F, byte and code point
 * are the same number.
 */
#include "MpegInfo/Windows1252.h"

#include "MpegInfo/TextHelpers.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr char32_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, enough up to U+FFFF and so for the whole table. 0x20AC splits into
// 2, 2 and 0x2C and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int EncodeCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // The bytes without a character map to themselves in the table, so U+0081 is found and returns
    // as 0x81. U+0080 is not in it and becomes "?".
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == cp)
            return 0x80 + i;
    return '?';
}

} // namespace

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            AppendUtf8(out, HighControls[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char ch = ReadUtf8Char(text, i);
        out += ch.WellFormed ? static_cast<char>(EncodeCodePoint(ch.CodePoint)) : '?';
        // A malformed sequence also moves on by the length reported for it, giving one "?" each
        // time.
        i += ch.Length;
    }
    return out;
}
