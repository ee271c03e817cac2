#pragma once
// The number rules of the catalogue's playing times and lengths, shared by the values of
// one file and the sums over a group or a list of files. Each gives the number alone; the
// "n" and "f" forms use the locale's separators (LocaleSettings).
#include <cstdint>
#include <string>

// The count with thousands separators, no decimals ("%20.0n").
std::string CommaText(int64_t count);
// Seconds divided by 60 with one decimal and thousands separators ("%20.1n").
std::string MinutesText(int64_t seconds);
// Bytes integer-divided by 1024: the remainder is dropped.
std::string KiloBytesText(int64_t bytes);
// Bytes divided by 1024, rounded, with thousands separators ("%20.0n"): it can exceed
// KiloBytesText by one.
std::string KiloBytesCommaText(int64_t bytes);
// Bytes divided by 1048576 with one decimal, no thousands separators ("%20.1f").
std::string MegaBytesText(int64_t bytes);
