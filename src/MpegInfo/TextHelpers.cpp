/*
 * Measures, cuts, pads, splits and converts UTF-8 text, counting in code points rather than bytes.
 * ReadUtf8Char decides how many bytes a character takes, and the counting, cutting and filling
 * functions reach it through CharByteLength, so they agree on lengths even for malformed input.
 * Case changes and word splitting work on single bytes but touch only ASCII, which leaves
 * multi-byte characters whole. Functions that return a string_view point into the caller's text,
 * which must outlive the result.
 */
#include "MpegInfo/TextHelpers.h"

#include <algorithm>

namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Byte offset of the character at 0-based character index Chars, or S.size() when S
// holds fewer characters.
std::size_t ByteOffsetOfChar(std::string_view s, long long chars)
{
    // Walks from the start of the text, so the cost grows with the offset; zero or a negative
    // count gives 0.
    std::size_t i = 0;
    while (chars > 0 && i < s.size()) {
        i += CharByteLength(s, i);
        --chars;
    }
    return i;
}

bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Bytes of multi-byte characters fall outside a to z and pass unchanged, so the byte length stays
// the same.
char UpperAscii(char c)
{
    return IsAsciiLower(c) ? static_cast<char>(c - 32) : c;
}

// Shared by the three fill functions: the (possibly cut) text, its length in characters.
struct TFit {
    std::string_view Text;
    int Length;
};

// Cuts on a character boundary. Callers pass a width above 0, and the returned Length never
// exceeds it, so the fill count can't go negative.
TFit FitToWidth(std::string_view s, int width)
{
    const std::size_t end = ByteOffsetOfChar(s, width);
    const std::string_view cut = s.substr(0, end);
    return {cut, CharCount(cut)};
}

} // namespace

TCharSet::TCharSet(std::string_view members)
{
    for (const char c : members) {
        const auto b = static_cast<unsigned char>(c);
        // Leaves out bytes of multi-byte characters, so a set holds ASCII members only.
        if (b < 128)
            FBits.set(b);
    }
}

// The index must be below text.size(), as the first byte is read unchecked. The euro sign E2 82 AC
// starts with 2, then gives 2 * 64 + 2 = 130 and 130 * 64 + 44 = 8364, which is U+20AC, with
// length 3.
TUtf8Char ReadUtf8Char(std::string_view text, std::size_t index)
{
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80)
        return {lead, 1, true};
    // A bad byte counts as one character of length 1, so callers that step by Length always move
    // on and pick up again at the next byte.
    const TUtf8Char malformed{lead, 1, false};
    // Well-formed sequences only (no overlong forms, no surrogates, nothing above U+10FFFF).
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the first continuation byte
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        codePoint = lead & 0x0Fu;
        // The narrowed ranges apply to the second byte only: E0 and F0 raise the lower bound
        // against overlong forms, ED lowers the upper one against surrogates, and F4 lowers it to
        // stop at U+10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return malformed;
    }
    // The last byte needed is at index + need, so a sequence cut off by the end of the text is
    // malformed.
    if (index + need >= text.size())
        return malformed;
    for (std::size_t k = 1; k <= need; ++k) {
        const auto next = static_cast<unsigned char>(text[index + k]);
        if (k == 1 ? next < low || next > high : !IsContinuation(next))
            return malformed;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, need + 1, true};
}

std::size_t CharByteLength(std::string_view s, std::size_t index)
{
    return ReadUtf8Char(s, index).Length;
}

int CharCount(std::string_view s)
{
    int count = 0;
    for (std::size_t i = 0; i < s.size(); i += CharByteLength(s, i))
        ++count;
    return count;
}

// Returns the time as a fraction of a day: 21600 seconds are 6 hours and give 0.25. Negative
// values and 86400 or more raise EConvertError.
TDateTime SecondsToTime(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = (seconds - hours * 3600) / 60;
    const int secs = seconds - hours * 3600 - minutes * 60;
    if (hours < 0 || hours >= 24 || minutes < 0 || minutes >= 60 || secs < 0 || secs >= 60)
        throw EConvertError("Invalid argument to time encode");
    return (hours * 3600000.0 + minutes * 60000.0 + secs * 1000.0) / 86400000.0;
}

// Positions count characters from 1 at the start of s, and 0 means not found. Looking for "b" in
// "aéb" from 2 starts at byte 1 and finds byte 3; the one character between them gives 2 + 1 = 3.
int PosFrom(std::string_view s, std::string_view sub, int from)
{
    if (sub.empty() || from < 1)
        return 0;
    const std::size_t start = ByteOffsetOfChar(s, from - 1);
    if (start >= s.size())
        return 0;
    const std::size_t found = s.find(sub, start);
    if (found == std::string_view::npos)
        return 0;
    return from + CharCount(s.substr(start, found - start));
}

std::string IfThenText(bool condition, std::string_view whenTrue, std::string_view whenFalse)
{
    return std::string(condition ? whenTrue : whenFalse);
}

std::string StripRight(std::string_view s)
{
    // Cutting at the first NUL comes first, so spaces in front of it are trimmed too: "AB", two
    // spaces, a NUL and leftovers give "AB".
    const std::size_t nul = s.find('\0');
    if (nul != std::string_view::npos)
        s = s.substr(0, nul);
    const std::size_t last = s.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1));
}

std::string StripLeft(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    return std::string(first == std::string_view::npos ? std::string_view() : s.substr(first));
}

std::string Strip(std::string_view s)
{
    return StripLeft(StripRight(s));
}

std::string_view TrimControls(std::string_view s)
{
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and be trimmed as controls.
    const auto isControl = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    while (!s.empty() && isControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isControl(s.back()))
        s.remove_suffix(1);
    return s;
}

int WordCount(std::string_view s, const TCharSet& delims)
{
    if (s.empty())
        return 0;
    if (s.size() == 1 && delims.Contains(s[0]))
        return 0;
    int count = 1;
    // The last byte is not looked at, so a closing delimiter opens no further word: "a,b," has 2
    // words, while "a,,b" has 3 with an empty one in the middle.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (delims.Contains(s[i]))
            ++count;
    return count;
}

std::string ExtractWord(std::string_view s, int n, const TCharSet& delims)
{
    // Without the upper check, a number past the end would return the last word: word 3 of "A,R"
    // would be "R" instead of empty.
    if (n < 1 || n > WordCount(s, delims))
        return {};
    std::size_t start = 0;
    int seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!delims.Contains(s[i]))
            continue;
        ++seen;
        if (seen == n)
            return std::string(s.substr(start, i - start));
        start = i + 1;
    }
    return std::string(s.substr(start));
}

std::string RepeatChar(std::string_view ch, int count)
{
    if (count <= 0 || ch.empty())
        return {};
    // Only the first character of ch is repeated, with all its bytes.
    const std::string_view one = ch.substr(0, CharByteLength(ch, 0));
    std::string result;
    result.reserve(one.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += one;
    return result;
}

bool IsNumericText(std::string_view s)
{
    if (s.empty())
        return false;
    // Tests characters, not the form of a number: "1.2.3" and "." pass, a sign does not.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

std::string LeftPart(std::string_view s, int count)
{
    return std::string(FirstChars(s, count));
}

std::string_view FirstChars(std::string_view s, int count)
{
    if (count <= 0)
        return {};
    // No more bytes than characters wanted: the whole text, without counting.
    if (s.size() <= static_cast<size_t>(count))
        return s;
    return s.substr(0, ByteOffsetOfChar(s, count));
}

std::string_view LastChars(std::string_view s, int count)
{
    const int length = CharCount(s);
    if (count >= length)
        return s;
    // A count of 0 or less gives the offset of the end and so an empty view.
    return s.substr(ByteOffsetOfChar(s, length - std::max(count, 0)));
}

std::string PadRight(std::string_view s, int width, std::string_view fill)
{
    if (width <= 0)
        return {};
    // Text longer than the width loses its end, here and in the other two fill functions. An empty
    // fill adds nothing, leaving the result shorter than width.
    const TFit fit = FitToWidth(s, width);
    return std::string(fit.Text) + RepeatChar(fill, width - fit.Length);
}

std::string PadLeft(std::string_view s, int width, std::string_view fill)
{
    if (width <= 0)
        return {};
    const TFit fit = FitToWidth(s, width);
    return RepeatChar(fill, width - fit.Length) + std::string(fit.Text);
}

std::string PadCenter(std::string_view s, int width, std::string_view fill)
{
    if (width <= 0)
        return {};
    const TFit fit = FitToWidth(s, width);
    const int free = width - fit.Length;
    // An odd remainder goes to the right: "abc" in width 6 with "*" has 3 free places and gives
    // "*abc**".
    return RepeatChar(fill, free / 2) + std::string(fit.Text) + RepeatChar(fill, free - free / 2);
}

std::string CapitalizeWords(std::string_view s, const TCharSet& delims)
{
    std::string result(s);
    // Letters inside a word keep their case: with a space as delimiter, "hello wORLD" becomes
    // "Hello WORLD".
    for (std::size_t i = 0; i < result.size(); ++i)
        if (i == 0 || delims.Contains(result[i - 1]))
            result[i] = UpperAscii(result[i]);
    return result;
}

std::string UpperFirst(std::string_view s)
{
    std::string result(s);
    if (!result.empty())
        result[0] = UpperAscii(result[0]);
    return result;
}

std::string UpperCaseAscii(std::string_view s)
{
    std::string result(s);
    for (char& c : result)
        c = UpperAscii(c);
    return result;
}

std::string LowerCaseAscii(std::string_view s)
{
    std::string result(s);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return result;
}

// Accepts a sign, then decimal digits or hexadecimal ones after $ or 0x, so "-$10" is -16 and
// "010" is 10. Spaces, a lone sign or a lone prefix fail, and value is written only on success.
bool TryParseInt(std::string_view s, int& value)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return false;
    // The negative side reaches one further, so that -2147483648 can be read.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long magnitude = 0;
    for (const char c : s) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps magnitude far inside long long, however long the text is.
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}
