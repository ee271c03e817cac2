#include "Dirdelf/SystemLocale.h"

#include <gtest/gtest.h>

// The record follows Qt's system locale; in the C locale of the test run Qt reports "."
// and ",". Whatever the locale, each separator is one character.
TEST(SystemLocale, SeparatorsAreSingleCharacters)
{
    const TLocaleSettings settings = SystemLocaleSettings();
    auto characters = [](const std::string& s) {
        size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    EXPECT_EQ(characters(settings.DecimalSeparator), 1u);
    EXPECT_EQ(characters(settings.ThousandSeparator), 1u);
    EXPECT_EQ(characters(settings.TimeSeparator), 1u);
    EXPECT_FALSE(settings.ShortDateFormat.empty());
    EXPECT_EQ(settings.LongTimeFormat.find('t'), std::string::npos) << settings.LongTimeFormat;
}
