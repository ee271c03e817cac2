#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// A count of bytes as a user writes it on the command line: a whole or decimal number
// ("1.5", the point whatever the locale) and an optional unit, K, M, G, T, P or E in
// either case, each 1024 times the one before, as du and ncdu count, with an optional "B"
// or "iB" after it ("10M", "10MiB", "2.5g", "4096", "4096B"). A fraction of a byte is dropped. None
// for anything else, or a count above INT64_MAX.
std::optional<uint64_t> ParseByteCount(std::string_view text);
