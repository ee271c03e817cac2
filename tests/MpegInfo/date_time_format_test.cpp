/*
 * Checks the conversions between calendar fields, text and TDateTime, which counts days from
 * 1899-12-30 with the time of day as the fraction. Values from EncodeDateTime and SecondsToTime
 * are mostly passed through FormatDateTime and compared as text, while packed DOS stamps are
 * compared as day numbers. An impossible date throws in EncodeDateTime but gives 0 in
 * UnpackDosDateTime.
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
    // Single-digit fields show the difference between "d" and "dd"; the hour 0 in Morning shows
    // that the 12-hour clock writes 12.
    const TDateTime Afternoon = EncodeDateTime(2004, 2, 6, 13, 5, 7, 42);
    const TDateTime Morning = EncodeDateTime(2004, 2, 26, 0, 45, 9);
    const struct {
        // Case matters: "M" is the month and "m" the minute. "hh" follows the 12-hour clock only
        // when the pattern also has an AM/PM mark, so 13:05 stays "13:05" without one.
        const char* Pattern;
        TDateTime Value;
        const char* Text;
    } Cases[] = {
        {"yyyy-MM-dd", Afternoon, "2004-02-06"},
        {"d/M/yy", Afternoon, "6/2/04"},
        {"dd.MM.yyyy", Afternoon, "06.02.2004"},
        {"HH:mm:ss", Afternoon, "13:05:07"},
        {"H:m:s", Afternoon, "13:5:7"},
        {"h:mm:ss AP", Afternoon, "1:05:07 PM"},
        {"hh:mm ap", Morning, "12:45 am"},
        {"hh:mm", Afternoon, "13:05"},
        {"HH:mm:ss.zzz", Afternoon, "13:05:07.042"},
        {"ddd d MMM yyyy", Afternoon, "Fri 6 Feb 2004"},
        {"dddd d MMMM", Morning, "Thursday 26 February"},
        {"HH 'h' mm 'min' ''x''", Afternoon, "13 h 05 min 'x'"},
        {"HH:mm:ss t", Afternoon, "13:05:07 "},
        {"yyyyMMddHHmmss", Afternoon, "20040206130507"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FormatDateTime(C.Pattern, C.Value), C.Text) << C.Pattern;
}

TEST(DateTimeFormat, MinutesAndSecondsOfADurationWithAnySeparator)
{
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral(":") + "ss", SecondsToTime(245)), "4:05");
    // "m" is the minute within the hour: 4500 seconds are 1:15:00, and the hour is simply not
    // shown.
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral(":") + "ss", SecondsToTime(4500)), "15:00");
    EXPECT_EQ(FormatDateTime("m" + QuoteDateTimeLiteral("h's") + "ss", SecondsToTime(61)), "1h's01");
    // Every second of the day reads back exactly, with no rounding slip.
    char Expected[16];
    for (int S = 0; S < 86400; ++S) {
        std::snprintf(Expected, sizeof Expected, "%02d%02d%02d", S / 3600, S / 60 % 60, S % 60);
        // Stops at the first wrong second instead of reporting up to 86,400 of them.
        ASSERT_EQ(FormatDateTime("HHmmss", SecondsToTime(S)), Expected) << S;
    }
}

TEST(DateTimeFormat, NearMidnightRoundsIntoTheNextDay)
{
    // 999.4 ms rounds down to 999, so this value must stay on the 28th.
    const TDateTime AlmostNextDay = EncodeDateTime(2004, 2, 28, 23, 59, 59, 999) + 0.0004 / 86400.0;
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", AlmostNextDay), "2004-02-28 23:59:59.999");
    // 1e-10 of a day is about 9 microseconds, which rounds up to midnight. The date must come from
    // the rounded value, or the text would show the 28th with 00:00:00.
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", EncodeDateTime(2004, 2, 29, 0, 0, 0) - 1e-10), "2004-02-29 00:00:00");
}

TEST(DateTimeFormat, BadValuesAreRefused)
{
    EXPECT_THROW(EncodeDateTime(2003, 2, 29, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeDateTime(2004, 1, 1, 24, 0, 0), EConvertError);
    // NaN compares false with everything, so a range check written as "below or above the limits"
    // would let it through.
    EXPECT_THROW(FormatDateTime("yyyy", NAN), EConvertError);
}

TEST(DateTimeFormat, NowIsToday)
{
    const TDateTime Now = NowDateTime();
    EXPECT_GT(Now, EncodeDateTime(2020, 1, 1, 0, 0, 0));
    EXPECT_LT(Now, EncodeDateTime(2200, 1, 1, 0, 0, 0));
}

} // namespace

TEST(DateTimeFormat, DosDateTimeUnpacksOnlyRealDates)
{
    // Seconds are stored halved, so odd ones cannot be represented. The impossible values used
    // below still fit their own bit fields (month 13 in four bits, minute 60 in six) and do not
    // spill into a neighbour.
    auto pack = [](unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
        return static_cast<int32_t>(((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11)
                                    | (minute << 5) | (second / 2));
    };
    EXPECT_DOUBLE_EQ(UnpackDosDateTime(pack(2000, 2, 29, 23, 59, 58)), 36585 + 86398 / 86400.0);
    EXPECT_DOUBLE_EQ(UnpackDosDateTime(pack(1980, 1, 1, 0, 0, 0)), 29221);
    // 0 can mean failure because the earliest DOS date, 1980-01-01, is already day 29221.
    for (const int32_t bad : {0, -1, pack(2001, 2, 29, 0, 0, 0), pack(2001, 0, 1, 0, 0, 0), pack(2001, 13, 1, 0, 0, 0),
                              pack(2001, 4, 31, 0, 0, 0), pack(2001, 1, 0, 0, 0, 0), pack(2001, 1, 1, 24, 0, 0),
                              pack(2001, 1, 1, 0, 60, 0), pack(2001, 1, 1, 0, 0, 60)})
        EXPECT_EQ(UnpackDosDateTime(bad), 0) << std::hex << bad;
}
