// The mapped array keeps every element through growth in place (mremap), copies and moves.
#include "Treemap/TMappedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>

namespace {

TEST(MappedArray, KeepsItsElementsThroughGrowthCopyAndMove)
{
    TMappedArray<uint64_t> numbers;
    for (uint64_t i = 0; i < 3000000; ++i) // about 24 MB, grown many times
        numbers.push_back(i * 7);
    ASSERT_EQ(numbers.size(), 3000000u);
    for (uint64_t i = 0; i < numbers.size(); i += 997)
        ASSERT_EQ(numbers[i], i * 7);

    TMappedArray<uint64_t> copy(numbers);
    copy.shrink(10);
    copy.push_back(1);
    EXPECT_EQ(copy.size(), 11u);
    EXPECT_EQ(copy[9], 63u);
    EXPECT_EQ(numbers.back(), 2999999u * 7); // the original is its own

    TMappedArray<uint64_t> moved(std::move(numbers));
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(moved[2999999], 2999999u * 7);
    moved = copy;
    EXPECT_EQ(moved.size(), 11u);

    TMappedArray<char> text;
    for (int i = 0; i < 2000; ++i)
        text.append("name/", 5);
    EXPECT_EQ(std::string_view(text.data() + 9995, 5), "name/");
}

} // namespace
