// Ranks in the alphabetical order of the tree, as report keys and paths are ordered.
#include "Dirdelf/LocaleRanks.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleRanks, TheTreeOrderWithEqualTextsSharingARank)
{
    // Byte order would be "", "B", "Beta", "a b", "alfa", "beta".
    const std::vector<std::string> texts = {"beta", "Beta", "alfa", "a b", "alfa", "B", ""};
    EXPECT_EQ(LocaleRanks(texts), (std::vector<std::size_t>{4, 5, 2, 1, 2, 3, 0}));
    EXPECT_EQ(LocaleRanks({}), std::vector<std::size_t>{});
    EXPECT_EQ(LocaleRanks({"x", "x"}), (std::vector<std::size_t>{0, 0}));
}

} // namespace
