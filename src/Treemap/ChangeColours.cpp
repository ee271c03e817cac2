/*
 * Turns a tile's old and new size into a colour by mixing grey with red for growth or blue for
 * shrinkage, and supplies the fixed colours for unchanged tiles and new outlines.
 */
#include "Treemap/ChangeColours.h"

#include <algorithm>

namespace {

constexpr TColour Grey{150, 150, 150};
constexpr TColour Red{220, 30, 30};
constexpr TColour Blue{30, 40, 220};
// The least tint of a change, so that a small one still shows.
constexpr double LeastShare = 0.35;

TColour Between(TColour from, TColour to, double share)
{
    const auto mix = [share](uint8_t a, uint8_t b) {
        // Adding 0.5 before the cut rounds to nearest, as the mix is never negative.
        return static_cast<uint8_t>(a + (static_cast<double>(b) - a) * share + 0.5);
    };
    return {mix(from.R, to.R), mix(from.G, to.G), mix(from.B, to.B)};
}

} // namespace

TColour ChangeColour(int64_t oldBytes, int64_t newBytes)
{
    if (oldBytes == newBytes)
        return Grey;
    const long double larger = std::max(oldBytes, newBytes);
    const long double change = static_cast<long double>(newBytes) - static_cast<long double>(oldBytes);
    // From 100 to 150 bytes the share is 50/150, the tint 0.35 + 0.65/3 = 0.567 and the colour's
    // red 190.
    const double share =
        larger <= 0 ? 1.0 : static_cast<double>(std::min(1.0L, (change < 0 ? -change : change) / larger));
    return Between(Grey, change > 0 ? Red : Blue, LeastShare + (1 - LeastShare) * share);
}

TColour UnchangedColour()
{
    return Grey;
}

TColour NewOutlineColour()
{
    return {255, 220, 0};
}
