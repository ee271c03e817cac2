/*
 * Both functions copy the value byte by byte and escape ASCII characters only, so UTF-8 text
 * passes through intact.
 */
#include "MpegInfo/ValueEscape.h"

std::string CsvField(std::string_view value)
{
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    std::string field = "\"";
    for (const char ch : value) {
        // The second quote comes from the append below: a"b becomes "a""b".
        if (ch == '"')
            field += '"';
        field += ch;
    }
    return field + '"';
}

std::string HtmlText(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    // One pass over the input, so the "&" of an added reference is not escaped again.
    for (const char ch : value) {
        switch (ch) {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&#39;";
            break;
        default:
            text += ch;
        }
    }
    return text;
}
