#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The size text in front of every node's name: the byte count in mebibytes, "  %5.1n  ",
// or, above 1024 MiB, in gibibytes, "%5.2n GB ", with the locale's separators. Nine
// characters wide while the number fits in five.
std::string SizeLabel(int64_t bytes);
// The same text appended to `out`, without a temporary: once per scanned entry.
void AppendSizeLabel(std::string& out, int64_t bytes);

// The pieces of that form, for the code that reads it or keeps room for it. A mebibyte
// text is the margin, the number right-aligned in SizeTextNumberWidth characters with
// SizeTextMebibyteDecimals decimals, and the margin again; a gibibyte text is the number
// in the same field with SizeTextGigabyteDecimals decimals, then SizeTextGigabyteEnd.
inline constexpr std::string_view SizeTextMargin = "  ";
inline constexpr int SizeTextNumberWidth = 5;
inline constexpr std::string_view SizeTextGigabyteEnd = " GB ";
inline constexpr int SizeTextMebibyteDecimals = 1;
inline constexpr int SizeTextGigabyteDecimals = 2;
// Counts up to this many bytes (1024 MiB) are shown in mebibytes, larger ones in gibibytes.
inline constexpr int64_t SizeTextMebibyteLimit = int64_t{1} << 30;
// Either form is this many characters wide while its number fits the field, and as many
// bytes when the separators take one byte each; a longer number widens it.
inline constexpr int SizeTextWidth = 9;
static_assert(SizeTextWidth == 2 * SizeTextMargin.size() + SizeTextNumberWidth);
static_assert(SizeTextWidth == SizeTextNumberWidth + SizeTextGigabyteEnd.size());

// A size text as read from the start of a label by its form, in the locale's separators
// (never by formatting a number): blanks, an optional minus, the whole part in groups of
// three joined by the thousands separator, the decimal separator, then one decimal and the
// margin or two decimals and SizeTextGigabyteEnd, the blanks being exactly those that
// right-align the number in its field. A locale without a decimal separator gives texts
// that are not read.
struct TSizeText {
    size_t Length = 0; // in bytes; 0: the label starts with no size text
    int Width = 0;     // in characters
    bool Gigabytes = false;
    bool Negative = false;
    // The digits it shows as one number: tenths of a mebibyte or hundredths of a gibibyte
    // (no more than 2^62).
    uint64_t Units = 0;

    // Whether this is the text that SizeLabel gives for `bytes`, as far as its form and
    // number tell: the gibibyte form exactly for counts above SizeTextMebibyteLimit, and
    // the number that `bytes` rounds to, a half away from zero. (For counts of 2^48 bytes
    // and more, which the general conversion rounds to 18 significant digits first, a
    // count within a hair of a half is shown by either neighbour.)
    bool Shows(int64_t bytes) const;
};
TSizeText ReadSizeText(std::string_view label);
// The length in bytes of the size text that `label` starts with; 0 when it starts with none.
inline size_t SizeTextLength(std::string_view label)
{
    return ReadSizeText(label).Length;
}
// `label` without the size text it starts with: the whole label when it has none.
inline std::string_view LabelName(std::string_view label)
{
    return label.substr(SizeTextLength(label));
}
