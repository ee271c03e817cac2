#pragma once
#include <string>
#include <string_view>

// A file name that FAT file systems (memory cards, music players) accept: each character they
// refuse (\ / : * ? " < > |, the control characters U+0000..U+001F and DEL) and each byte that
// is not well-formed UTF-8 becomes "_", and a name longer than 255 bytes is cut at a character
// boundary to at most 255, its ".mp3" ending (any letter case) kept.
std::string PortableName(std::string_view name);
