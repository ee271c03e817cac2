// The label arena keeps each label's length in 7-bit bytes in front of it: labels whose
// lengths sit on either side of each step in that length's bytes, or of the size that gets
// a block of its own, read back exactly, also after a replace and a prepend.
#include "Dirdelf/TTextArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A label of `length` bytes that differs from every other length's at every place.
std::string Label(size_t length)
{
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + length) % 26);
    return text;
}

TEST(TextArena, LengthsAroundEachLengthByteReadBackExactly)
{
    const std::vector<size_t> lengths = {0,     1,     127,   128,   129,     16383,   16384,
                                         16385, 65535, 65536, 65537, 2097151, 2097152, 2097153};
    TTextArena arena;
    std::vector<uint32_t> refs;
    for (const size_t length : lengths)
        refs.push_back(arena.Add(Label(length)));
    for (size_t i = 0; i < lengths.size(); ++i)
        ASSERT_EQ(arena.At(refs[i]), Label(lengths[i])) << lengths[i];

    // A shorter label put in a longer one's place keeps the longer one's length bytes.
    for (size_t i = 0; i < lengths.size(); ++i) {
        const size_t shorter = lengths[i] / 2 + (lengths[i] > 200 ? 1 : 0);
        ASSERT_TRUE(arena.Replace(refs[i], Label(shorter))) << lengths[i];
        EXPECT_EQ(arena.At(refs[i]), Label(shorter)) << lengths[i] << " -> " << shorter;
        EXPECT_FALSE(arena.Replace(refs[i], Label(lengths[i] + 1))) << lengths[i];
        EXPECT_EQ(arena.At(refs[i]), Label(shorter)) << lengths[i];
    }

    // A prefix goes into the room kept in front, with the length's bytes when the length
    // passes a step; without room for that extra byte nothing changes.
    const struct {
        size_t Length, Room;
        bool Fits;
    } prepends[] = {{118, 9, true},   {119, 9, false},   {119, 10, true},
                    {16374, 9, true}, {16375, 9, false}, {16375, 10, true}};
    const std::string prefix = "  123,4  ";
    for (const auto& c : prepends) {
        uint32_t ref = arena.Add(Label(c.Length), c.Room);
        const uint32_t before = ref;
        EXPECT_EQ(arena.Prepend(ref, prefix, c.Room), c.Fits) << c.Length << " in " << c.Room;
        EXPECT_EQ(arena.At(ref), c.Fits ? prefix + Label(c.Length) : Label(c.Length)) << c.Length;
        if (!c.Fits) {
            EXPECT_EQ(ref, before);
        }
    }
}

} // namespace
