/*
 * Checks how numbers become text: FormatNumberN with thousand separators, FormatNumberF without
 * them and FormatCountN for whole counts. The separators come from a record that SetLocaleSettings
 * replaces for later calls, so the Swedish case sets it before formatting and the fixture resets
 * it afterwards. The default cases run one value through both number functions, which have to
 * agree on rounding, sign and padding.
 */
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Restores the default record after each test so that tests stay independent.
class NumberFormat : public ::testing::Test {
protected:
    void TearDown() override { SetLocaleSettings(TLocaleSettings{}); }
};

struct Case {
    long double value;
    int width;
    int decimals;
    const char* n;
    const char* f;
};

TEST_F(NumberFormat, DefaultSeparators)
{
    // Halves round away from zero (2.5 gives 3, -2.5 gives -3), and grouping follows rounding, so
    // 999.95 gains a separator as 1,000.0. A result that rounds to zero loses its minus sign. The
    // width is a minimum that does not cut digits, and negative decimals count as 0.
    const Case cases[] = {
        {1048576000.0L / 1048576.0L, 0, 1, "1,000.0", "1000.0"},
        {52428.0L / 1048576.0L, 0, 1, "0.0", "0.0"},
        {52429.0L / 1048576.0L, 0, 1, "0.1", "0.1"},
        {0.0L, 0, 2, "0.00", "0.00"},
        {1234567.891L, 0, 2, "1,234,567.89", "1234567.89"},
        {999.95L, 0, 1, "1,000.0", "1000.0"},
        {2.5L, 0, 0, "3", "3"},
        {-2.5L, 0, 0, "-3", "-3"},
        {-1234.5L, 0, 1, "-1,234.5", "-1234.5"},
        {-0.04L, 0, 1, "0.0", "0.0"},
        {123.0L, 10, 1, "     123.0", "     123.0"},
        {1234567.0L, 3, 0, "1,234,567", "1234567"},
        {100.0L, 0, -3, "100", "100"},
        {0.000001L, 0, 3, "0.000", "0.000"},
        {1e20L, 0, 0, "100,000,000,000,000,000,000", "100000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumberN(c.value, c.width, c.decimals), c.n) << static_cast<double>(c.value);
        EXPECT_EQ(FormatNumberF(c.value, c.width, c.decimals), c.f) << static_cast<double>(c.value);
    }
}

TEST_F(NumberFormat, SwedishSeparatorsCountAsOneCharacterInTheWidth)
{
    TLocaleSettings swedish;
    swedish.DecimalSeparator = ",";
    swedish.ThousandSeparator = "\u00A0";
    SetLocaleSettings(swedish);
    EXPECT_EQ(FormatNumberN(1000.0L, 0, 1), "1\u00A0000,0");
    // The text has 7 characters but 8 bytes in UTF-8, so width 9 needs two blanks; counting bytes
    // would give one.
    EXPECT_EQ(FormatNumberN(1000.0L, 9, 1), "  1\u00A0000,0");
    EXPECT_EQ(FormatNumberN(1234567.25L, 0, 1), "1\u00A0234\u00A0567,3");
    EXPECT_EQ(FormatNumberF(1234567.25L, 0, 1), "1234567,3");
}

TEST_F(NumberFormat, NonFiniteValues)
{
    EXPECT_EQ(FormatNumberN(std::numeric_limits<long double>::infinity(), 5, 1), "  INF");
    EXPECT_EQ(FormatNumberF(-std::numeric_limits<long double>::infinity(), 0, 1), "-INF");
    EXPECT_EQ(FormatNumberN(std::numeric_limits<long double>::quiet_NaN(), 0, 1), "NAN");
}

} // namespace

namespace {

TEST_F(NumberFormat, CountsKeepEveryDigit)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {2862594227, "2,862,594,227"},
        {9223372036854775807u, "9,223,372,036,854,775,807"}, // past 18 significant digits
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(FormatCountN(count), text);
}

} // namespace
