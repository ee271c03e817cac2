/*
 * Parses in integers alone, so no rounding creeps in: the digits before the point, up to 18
 * decimals as a fraction over a power of ten, then the unit as a shift. Both parts are scaled
 * separately and added at the end.
 */
#include "ByteCount.h"

#include <cctype>
#include <cstring>

std::optional<uint64_t> ParseByteCount(std::string_view text)
{
    const auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    if (!digit(0))
        return std::nullopt;
    // The number is whole + fraction / scale.
    uint64_t whole = 0, fraction = 0, scale = 1;
    size_t at = 0;
    for (; digit(at); ++at)
        if (__builtin_mul_overflow(whole, 10u, &whole) ||
            __builtin_add_overflow(whole, static_cast<unsigned>(text[at] - '0'), &whole) || whole > INT64_MAX)
            return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        if (!digit(++at))
            return std::nullopt;
        for (; digit(at); ++at)
            if (scale < 1'000'000'000'000'000'000ULL) { // digits past the 18th change no byte
                fraction = fraction * 10 + static_cast<unsigned>(text[at] - '0');
                scale *= 10;
            }
    }
    int shift = 0; // the unit is 2^shift bytes
    if (const std::string_view unit = text.substr(at); unit == "B") {
        // bytes
    } else if (!unit.empty()) {
        const char* units = "KMGTPE";
        const char* found = std::strchr(units, std::toupper(static_cast<unsigned char>(unit[0])));
        // strchr also finds the terminating zero, so a NUL character in the text would otherwise
        // pass as a unit.
        if (!found || *found == '\0')
            return std::nullopt;
        shift = 10 * static_cast<int>(found - units + 1);
        const std::string_view rest = unit.substr(1);
        if (!rest.empty() && rest != "B" && rest != "iB" && rest != "b" && rest != "ib")
            return std::nullopt;
    }
    // Tested before the shift, which would silently lose the high bits: for "8E" the limit is 7,
    // so it is refused.
    if (shift > 0 && whole > (uint64_t{INT64_MAX} >> shift))
        return std::nullopt;
    uint64_t bytes = whole << shift;
    // fraction * 2^shift / scale, a bit at a time: the remainder stays below scale (< 2^60).
    uint64_t part = 0, remainder = fraction;
    // "1.5K" has fraction 5 and scale 10: the first doubling gives bit 1 and remainder 0, the nine
    // others bring part to 512, and the result is 1536.
    for (int bit = 0; bit < shift; ++bit) {
        remainder *= 2;
        part = part * 2 + (remainder >= scale);
        if (remainder >= scale)
            remainder -= scale;
    }
    if (__builtin_add_overflow(bytes, part, &bytes) || bytes > INT64_MAX)
        return std::nullopt;
    return bytes;
}
