/*
 * Pins the text SizeLabel writes for a byte count, first by worked examples, then under other
 * separators, and last against FormatNumberN over many sizes. Each test sets the separators
 * through a scope object, because the settings are shared and the expected texts depend on them.
 */
#include "Dirdelf/SizeLabel.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct LocaleScope {
    // Read before the constructor body changes the settings, so the destructor restores them even
    // when an ASSERT leaves the test early.
    TLocaleSettings saved = LocaleSettings();
    LocaleScope(const char* decimal, const char* thousands)
    {
        TLocaleSettings s = saved;
        s.DecimalSeparator = decimal;
        s.ThousandSeparator = thousands;
        SetLocaleSettings(s);
    }
    ~LocaleScope() { SetLocaleSettings(saved); }
};

} // namespace

TEST(SizeLabel, WorkedExamples)
{
    LocaleScope locale(".", ",");
    // 1073741824 is the last count in the one-decimal form; one byte more switches to GB with two
    // decimals.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "    0.0  "},
        {52428, "    0.0  "},
        {52429, "    0.1  "},
        {12897485, "   12.3  "},
        {1048576000, "  1,000.0  "},
        {1073741824, "  1,024.0  "},
        {1073741825, " 1.00 GB "},
        {1610612736, " 1.50 GB "},
        {161061273600, "150.00 GB "},
        {int64_t{5} << 40, "5,120.00 GB "}, // beyond 4 GiB: 64-bit all the way
    };
    for (auto [bytes, label] : cases)
        EXPECT_EQ(SizeLabel(bytes), label) << bytes;
}

TEST(SizeLabel, UsesTheLocaleSeparators)
{
    LocaleScope locale(",", "\u00A0");
    EXPECT_EQ(SizeLabel(12897485), "   12,3  ");
    // The width counts characters: the no-break space is one, though two bytes.
    EXPECT_EQ(SizeLabel(1048576000), "  1\u00A0000,0  ");
    EXPECT_EQ(SizeLabel(1610612736), " 1,50 GB ");
}

// The mebibyte form is computed without the general conversion; both must agree,
// halfway points included.
TEST(SizeLabel, AgreesWithTheGeneralConversion)
{
    LocaleScope locale(".", ",");
    std::mt19937_64 random(5);
    std::vector<int64_t> sizes{0, 1, 1073741824};
    for (int64_t tenth = 0; tenth <= 10240; tenth += 7) {
        // For tenth 7 this is exactly 786432, or 0.75; for tenth 0 it truncates 52428.8 to 52428,
        // so the neighbours cover both sides.
        const int64_t halfway = (2 * tenth + 1) * 1048576 / 20; // just around x.x5
        sizes.insert(sizes.end(), {halfway - 1, halfway, halfway + 1});
    }
    // The remainder runs from 0 through 1073741824, so no size leaves the mebibyte form.
    for (int i = 0; i < 20000; ++i)
        sizes.push_back(static_cast<int64_t>(random() % 1073741825));
    for (int64_t bytes : sizes) {
        const long double mebibytes = static_cast<long double>(bytes) / 1024 / 1024;
        ASSERT_EQ(SizeLabel(bytes), "  " + FormatNumberN(mebibytes, 5, 1) + "  ") << bytes;
    }
}
