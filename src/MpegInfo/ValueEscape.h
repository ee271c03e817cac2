#pragma once
// Values put into documents of a format, so that a value is read back as it is and is never
// taken for the format's own syntax (a field separator, markup).

#include <string>
#include <string_view>

// One CSV field (RFC 4180): the value itself, or, when it holds a comma, a double quote, a
// CR or an LF, the value in double quotes with each inner quote doubled. A value that
// begins with "=", "+", "-" or "@" is kept as it is: the field is data, read back exactly.
std::string CsvField(std::string_view value);

// HTML text and attribute values: "&", "<", ">", '"' and "'" become character references.
std::string HtmlText(std::string_view value);
