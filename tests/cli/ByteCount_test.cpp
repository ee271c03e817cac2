// Sizes as written on the command line: units of 1024, decimals, the forms refused.
#include "ByteCount.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteCount, FormsAndUnits)
{
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"4096B", 4096},
        {"100K", 100 << 10},
        {"100k", 100 << 10},
        {"10M", 10 << 20},
        {"10MiB", 10 << 20},
        {"10MB", 10 << 20},
        {"2G", uint64_t{2} << 30},
        {"1.5M", 3 << 19},
        {"0.5K", 512},
        {"1.0001K", 1024},    // a fraction of a byte is dropped
        {"8E", std::nullopt}, // 2^63: past the largest size
        {"7.99E", uint64_t{9211842821808707338}},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"-1", std::nullopt},
        {"1,5M", std::nullopt},
        {"1.M", std::nullopt},
        {".5M", std::nullopt},
        {"10X", std::nullopt},
        {"10Mx", std::nullopt},
        {"10 M", std::nullopt},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(ParseByteCount(text), bytes) << text;
}

} // namespace
