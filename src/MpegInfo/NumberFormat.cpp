/*
 * Converts numbers to decimal text with the locale's separators. FormatNumberN and FormatNumberF
 * both go through Format, which takes a fixed run of significant digits from snprintf and then
 * does the rounding to decimals, grouping and padding on the digit characters. FormatCountN
 * bypasses that path and groups the exact digits of an integer. The separators come from
 * LocaleSettings at the time of the call.
 */
#include "MpegInfo/NumberFormat.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SignificantDigits = 18;

// The width is a minimum, measured by CharCount rather than size(): a text that already reaches it
// comes back whole, never cut.
std::string PadLeftTo(std::string text, int width)
{
    const int count = CharCount(text);
    if (count < width)
        text.insert(0, static_cast<std::size_t>(width - count), ' ');
    return text;
}

std::string Format(long double value, int width, int decimals, bool grouped)
{
    if (decimals < 0)
        decimals = 0;
    if (std::isnan(value))
        return PadLeftTo("NAN", width);
    if (std::isinf(value))
        return PadLeftTo(value < 0 ? "-INF" : "INF", width);

    const bool negative = std::signbit(value);
    // 18 significant digits in scientific form: d.ddddddddddddddddde[+-]x
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    // Taking digits alone makes it irrelevant which decimal point the C locale puts into the
    // buffer.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // digits[i] has the weight 10^(exponent - i). Build the whole part and the decimals
    // with one extra digit for the rounding decision.
    const int wholeCount = exponent + 1; // may be <= 0 for values below 1
    auto digitAt = [&](int index) -> int {
        if (index < 0 || index >= static_cast<int>(digits.size()))
            return 0;
        return digits[static_cast<std::size_t>(index)] - '0';
    };
    // Kept digits: positions 0 .. wholeCount + decimals - 1, counted from the first
    // significant digit; positions before it (for small values) are leading zeros.
    const int keep = wholeCount + decimals;
    std::string kept; // whole part then decimals, most significant first
    const int wholeDigits = wholeCount > 0 ? wholeCount : 1;
    // For 0.05 with one decimal, wholeCount is -1 and keep is 0, so positions -2 and -1 give "00";
    // the 5 at position 0 then rounds this up to "01", read as 0.1.
    for (int i = wholeCount - wholeDigits; i < keep; ++i)
        kept += static_cast<char>('0' + digitAt(i));
    if (digitAt(keep) >= 5) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        // A carry out of the top digit lengthens the whole part: 9.96 with one decimal goes from
        // "99" to "00" to "100", hence 10.0. The split below therefore counts the decimals from
        // the right.
        if (i < 0)
            kept.insert(0, 1, '1');
    }
    const std::size_t wholeLength = kept.size() - static_cast<std::size_t>(decimals);
    std::string whole = kept.substr(0, wholeLength);
    const std::string fraction = kept.substr(wholeLength);
    while (whole.size() > 1 && whole[0] == '0')
        whole.erase(0, 1);

    const TLocaleSettings& locale = LocaleSettings();
    std::string text;
    if (negative && kept.find_first_not_of('0') != std::string::npos)
        text += '-';
    if (grouped) {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                text += locale.ThousandSeparator;
            text += whole[i];
        }
    } else {
        text += whole;
    }
    if (decimals > 0)
        text += locale.DecimalSeparator + fraction;
    return PadLeftTo(std::move(text), width);
}

} // namespace

std::string FormatNumberN(long double value, int width, int decimals)
{
    return Format(value, width, decimals, true);
}

std::string FormatNumberF(long double value, int width, int decimals)
{
    return Format(value, width, decimals, false);
}

std::string FormatCountN(uint64_t count)
{
    const std::string digits = std::to_string(count);
    const std::string& separator = LocaleSettings().ThousandSeparator;
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits still to come are a multiple of three: before indices
        // 1 and 4 in 1234567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}
