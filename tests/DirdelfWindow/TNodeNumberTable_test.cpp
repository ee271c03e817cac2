// The node number table against std::unordered_map: inserts, finds and erases in runs of
// numbers as a tree gives them and at random, through growing and through many removal
// markers, which must neither lose an entry nor fill the table for good.
#include "DirdelfWindow/TNodeNumberTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

TEST(NodeNumberTable, AgreesWithAHashMapThroughGrowthAndRemovals)
{
    TNodeNumberTable<int64_t> table;
    std::unordered_map<uint32_t, int64_t> expected;
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_FALSE(table.Erase(0));
    std::mt19937 random(7);
    for (int round = 0; round < 200000; ++round) {
        // Runs of nearby numbers, and now and then one far off (a tree's last numbers).
        const uint32_t number = round % 16 == 0 ? UINT32_MAX - 2 - random() % 4 : random() % 3000;
        switch (random() % 4) {
        case 0:
        case 1:
            table[number] = round;
            expected[number] = round;
            break;
        case 2:
            EXPECT_EQ(table.Erase(number), expected.erase(number) == 1) << number;
            break;
        default: {
            const auto found = expected.find(number);
            const int64_t* value = table.Find(number);
            ASSERT_EQ(value != nullptr, found != expected.end()) << number;
            if (value) {
                EXPECT_EQ(*value, found->second);
            }
        }
        }
        ASSERT_EQ(table.Size(), expected.size());
    }
    for (const auto& [number, value] : expected)
        ASSERT_TRUE(table.Find(number) && *table.Find(number) == value) << number;
    // Emptied and filled again: the removal markers give way.
    for (const auto& entry : expected)
        EXPECT_TRUE(table.Erase(entry.first));
    EXPECT_EQ(table.Size(), 0u);
    for (uint32_t number = 0; number < 100000; ++number)
        table[number] = number;
    for (uint32_t number = 0; number < 100000; number += 997)
        ASSERT_EQ(*table.Find(number), number);
}
