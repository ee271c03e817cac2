/*
 * Checks how a time value turns into text and back, and how a packed DOS date word becomes such a
 * value. A time is a count of days from 1899-12-30 with the time of day as its fraction. Most
 * tests build one with EncodeDateTime or SecondsToTime and compare what FormatDateTime makes of it
 * with literal text, so a slip in either half shows as a wrong string. The tests share no state.
 */
#include "MpegInfo/DateTimeFormat.h"
#include "MpegInfo/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

TEST(DateTimeFormat, ZeroIsMidnightAtTheEpoch)
{
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd", 0), "1899-12-30");
    EXPECT_EQ(FormatDateTime("yyyyMMddHHmmss", 0), "18991230000000");
    EXPECT_EQ(FormatDateTime("HH:mm:ss", 0), "00:00:00");
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
}

TEST(DateTimeFormat, PatternTokens)
{
    // Month, day, minute and second have one digit here, so padded and unpadded tokens give
    // different text. The morning hour is 0, which a 12-hour clock must show as 12.
    const TDateTime afternoon = EncodeDateTime(2004, 2, 6, 13, 5, 7, 42);
    const TDateTime morning = EncodeDateTime(2004, 2, 26, 0, 45, 9);
    // h and hh run to 23 unless the pattern also holds AP or ap, whose case sets the case of the
    // result. Text in single quotes is copied, a doubled quote gives one quote, and t adds
    // nothing.
    const struct {
        const char* Pattern;
        TDateTime Value;
        const char* Text;
    } cases[] = {
        {"yyyy-MM-dd", afternoon, "2004-02-06"},
        {"d/M/yy", afternoon, "6/2/04"},
        {"dd.MM.yyyy", afternoon, "06.02.2004"},
        {"HH:mm:ss", afternoon, "13:05:07"},
        {"H:m:s", afternoon, "13:5:7"},
        {"h:mm:ss AP", afternoon, "1:05:07 PM"},
        {"hh:mm ap", morning, "12:45 am"},
        {"hh:mm", afternoon, "13:05"},
        {"HH:mm:ss.zzz", afternoon, "13:05:07.042"},
        {"ddd d MMM yyyy", afternoon, "Fri 6 Feb 2004"},
        {"dddd d MMMM", morning, "Thursday 26 February"},
        {"HH 'h' mm 'min' ''x''", afternoon, "13 h 05 min 'x'"},
        {"HH:mm:ss t", afternoon, "13:05:07 "},
        {"yyyyMMddHHmmss", afternoon, "20040206130507"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.Pattern, c.Value), c.Text) << c.Pattern;
}

TEST(DateTimeFormat, MinutesAndSecondsOfADurationWithAnySeparator)
{
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral(":") + "ss", SecondsToTime(245)), "4:05");
    // 4500 s is 1 h 15 min. m is the minute within the hour, so the hour is lost from the text.
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral(":") + "ss", SecondsToTime(4500)), "15:00");
    // Unquoted, the h and s of this separator would be read as tokens, and its own quote would
    // open a literal.
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral("h's") + "ss", SecondsToTime(61)), "1h's01");
    // Every second of the day reads back exactly, with no rounding slip.
    char expected[16];
    for (int s = 0; s < 86400; ++s) {
        std::snprintf(expected, sizeof expected, "%02d%02d%02d", s / 3600, s / 60 % 60, s % 60);
        ASSERT_EQ(FormatDateTime("HHmmss", SecondsToTime(s)), expected) << s;
    }
}

TEST(DateTimeFormat, NearMidnightRoundsIntoTheNextDay)
{
    // The added 0.4 ms is under half a millisecond, so the text stays at .999. The 1e-10 day taken
    // off below is about 9 microseconds, which rounds up and must carry into the date as well.
    const TDateTime almostNextDay = EncodeDateTime(2004, 2, 28, 23, 59, 59, 999) + 0.0004 / 86400.0;
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", almostNextDay), "2004-02-28 23:59:59.999");
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", EncodeDateTime(2004, 2, 29, 0, 0, 0) - 1e-10),
              "2004-02-29 00:00:00");
}

TEST(DateTimeFormat, BadValuesAreRefused)
{
    EXPECT_THROW(EncodeDateTime(2003, 2, 29, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeDateTime(2004, 1, 1, 24, 0, 0), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", NAN), EConvertError);
}

TEST(DateTimeFormat, NowIsToday)
{
    const TDateTime now = NowDateTime();
    EXPECT_GT(now, EncodeDateTime(2020, 1, 1, 0, 0, 0));
    EXPECT_LT(now, EncodeDateTime(2200, 1, 1, 0, 0, 0));
}

} // namespace

TEST(DateTimeFormat, DosDateTimeUnpacksOnlyRealDates)
{
    // Seconds are stored in units of two, so an odd second would lose one.
    auto pack = [](unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
        return static_cast<int32_t>(((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) |
                                    (second / 2));
    };
    // 2000-02-29 is day 36585, and 23:59:58 is 86400 - 2 = 86398 seconds into it.
    EXPECT_DOUBLE_EQ(UnpackDosDateTime(pack(2000, 2, 29, 23, 59, 58)), 36585 + 86398 / 86400.0);
    EXPECT_DOUBLE_EQ(UnpackDosDateTime(pack(1980, 1, 1, 0, 0, 0)), 29221);
    // Each out-of-range part still fits its bit field, so the unpacker has to check the values:
    // second 60 is stored as 30 in five bits. A refused word gives 0 rather than an exception.
    for (const int32_t bad : {0, -1, pack(2001, 2, 29, 0, 0, 0), pack(2001, 0, 1, 0, 0, 0), pack(2001, 13, 1, 0, 0, 0),
                              pack(2001, 4, 31, 0, 0, 0), pack(2001, 1, 0, 0, 0, 0), pack(2001, 1, 1, 24, 0, 0),
                              pack(2001, 1, 1, 0, 60, 0), pack(2001, 1, 1, 0, 0, 60)})
        EXPECT_EQ(UnpackDosDateTime(bad), 0) << std::hex << bad;
}
