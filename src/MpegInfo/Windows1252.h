#pragma once
#include <string>
#include <string_view>

// The one 8-bit text of the program is the ID3v1 block on disk, stored in Windows-1252.
// Decoding gives UTF-8; the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become U+0081 and so on, and NUL stays NUL, so every byte sequence decodes.
std::string Windows1252ToUtf8(std::string_view bytes);
// Encoding gives one byte per character; a character without a Windows-1252 byte, and
// each byte of malformed UTF-8 (as ReadUtf8Char of the text helpers tells it: an overlong
// form or a surrogate included), becomes "?".
std::string Utf8ToWindows1252(std::string_view text);
