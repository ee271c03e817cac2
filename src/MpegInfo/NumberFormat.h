#pragma once
#include <cstdint>
#include <string>

// The "n" and "f" number conversions ("%W.Dn" and "%W.Df"): the value with exactly
// `decimals` digits after the locale's decimal separator (a negative count counts as 0),
// right-aligned in at least `width` characters. "n" also groups the whole part in threes
// with the locale's thousands separator. Rounding works on the value's 18 significant
// decimal digits (as long double holds them): a 5 or more in the first dropped digit
// rounds away from zero. A value that rounds to zero is written without a minus sign.
// Infinities and NaN are written "INF", "-INF" and "NAN".
std::string FormatNumberN(long double value, int width, int decimals);
std::string FormatNumberF(long double value, int width, int decimals);

// A whole count exactly, every digit kept (where FormatNumberN keeps 18 significant ones),
// grouped in threes with the locale's thousands separator: "9 223 372 036 854 775 807".
std::string FormatCountN(uint64_t count);
