#include "JsonText.h"

#include "MpegInfo/TextHelpers.h"

#include <cstdio>

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        } else if (const TUtf8Char ch = ReadUtf8Char(text, i); ch.WellFormed) {
            out.append(text, i, ch.Length);
            i += ch.Length;
        } else {
            out += "\xEF\xBF\xBD"; // U+FFFD keeps the text valid JSON
            ++i;
        }
    }
    out += '"';
}
