#include "Treemap/ChangeColours.h"

#include <gtest/gtest.h>

namespace {

bool Reddish(TColour c)
{
    return c.R > c.G + 40 && c.R > c.B + 40;
}
bool Bluish(TColour c)
{
    return c.B > c.R + 40 && c.B > c.G + 40;
}

TEST(ChangeColour, GrownRedShrunkBlueUnchangedGrey)
{
    const TColour same = ChangeColour(100, 100);
    EXPECT_EQ(same.Hex(), UnchangedColour().Hex());
    EXPECT_EQ(same.R, same.G);
    EXPECT_EQ(same.G, same.B);
    EXPECT_EQ(ChangeColour(0, 0).Hex(), same.Hex());

    // A small change still shows its tint; a larger share is deeper.
    struct TCase {
        int64_t Old, New;
        bool Red;
    };
    for (const TCase& c :
         {TCase{1000, 1001, true}, TCase{100, 200, true}, TCase{0, 5, true}, TCase{1001, 1000, false},
          TCase{200, 100, false}, TCase{5, 0, false}, TCase{0, INT64_MAX, true}, TCase{INT64_MAX, 0, false}}) {
        const TColour colour = ChangeColour(c.Old, c.New);
        EXPECT_TRUE(c.Red ? Reddish(colour) : Bluish(colour)) << c.Old << " -> " << c.New << ": " << colour.Hex();
    }
    EXPECT_GT(ChangeColour(100, 400).R, ChangeColour(100, 110).R);
    EXPECT_LT(ChangeColour(100, 400).G, ChangeColour(100, 110).G);
    EXPECT_GT(ChangeColour(400, 100).B, ChangeColour(110, 100).B);
    // A new tile (nothing before) is as red as a change can be.
    EXPECT_EQ(ChangeColour(0, 7).Hex(), ChangeColour(1, 1000000).Hex());
}

} // namespace
