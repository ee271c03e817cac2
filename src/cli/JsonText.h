#pragma once
#include <string>
#include <string_view>

// Appends `text` as a JSON string: quotes and backslashes escaped, control characters
// (NUL included) and DEL as \u00XX, and every byte that does not belong to a well-formed
// UTF-8 sequence (possible in Linux file names) as U+FFFD, so the result is always valid
// JSON.
void AppendJsonString(std::string& out, std::string_view text);
