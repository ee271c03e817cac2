#pragma once
#include <cstdint>
#include <string>

// The size text in front of every node's name: the byte count in mebibytes, "  %5.1n  ",
// or, above 1024 MiB, in gibibytes, "%5.2n GB ", with the locale's separators. Nine
// characters wide while the number fits in five.
std::string SizeLabel(int64_t bytes);
// The same text appended to `out`, without a temporary: once per scanned entry.
void AppendSizeLabel(std::string& out, int64_t bytes);
