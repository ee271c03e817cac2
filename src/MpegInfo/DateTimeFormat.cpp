/*
 * Converts between calendar fields and a day count held in a double, and writes such values as
 * text. Encoding and Decode share one convention: the whole part is a signed day number from
 * Epoch, and the fraction is a time of day that counts forward even when the number is negative.
 * FormatDateTime decodes once, then walks the pattern from left to right, taking a quoted run, an
 * AM/PM marker or a run of one letter at each step.
 */
#include "MpegInfo/DateTimeFormat.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace {

using namespace std::chrono;

constexpr sys_days Epoch = sys_days(year(1899) / December / 30);
constexpr long long MsPerDay = 86400000LL;

struct TParts {
    int Year, Month, Day, DayOfWeek; // DayOfWeek 0 = Sunday
    int Hour, Minute, Second, Millisecond;
};

TParts Decode(TDateTime value)
{
    // The limit also keeps the later cast to an integer defined, which it would not be for a NaN
    // or a huge value.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) // about year 10,000 either way
        throw EConvertError("Invalid date-time value " + std::to_string(value));
    // trunc goes towards zero and the fraction is taken without its sign, so -1.25 is day -1
    // (1899-12-29) at 06:00, not 18:00 of the day before.
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * MsPerDay);
    // Rounding can fill up a whole day: 2.9999999999 gives 86400000 ms, which becomes day 3 at 0
    // ms. Without this carry the hour would come out as 24.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    const sys_days dayPoint = Epoch + days(static_cast<long long>(whole));
    const year_month_day ymd(dayPoint);
    TParts p{};
    p.Year = static_cast<int>(ymd.year());
    p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.DayOfWeek = static_cast<int>(weekday(dayPoint).c_encoding());
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.Millisecond = static_cast<int>(ms % 1000);
    return p;
}

std::string Digits(int value, int width)
{
    // The sign is not counted in the width, so -5 at width 4 is "-0005". A number longer than the
    // width is never cut: 12 at width 1 stays "12".
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

const char* const DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// How many letters a token of this letter may take at most.
int MaxRun(char c)
{
    // A longer run is split into several tokens: "ddddd" is read as "dddd" followed by "d".
    switch (c) {
    case 'd':
    case 'M':
    case 'y':
        return 4;
    case 'h':
    case 'H':
    case 'm':
    case 's':
        return 2;
    case 'z':
        return 3;
    default:
        return 1;
    }
}

bool HasAmPm(std::string_view pattern)
{
    // A doubled quote flips the flag twice and so leaves it as it was.
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'a' || c == 'A'))
            return true;
    }
    return false;
}

} // namespace

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& value)
{
    // This must come before the chrono objects are built, since month and day hold only small
    // numbers and a value above 255 would not be kept faithfully. The ok() test below then rejects
    // dates such as 30 February.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const year_month_day ymd(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day)));
    if (!ymd.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return false;
    // 1900-01-01 06:00 is day 2 plus 0.25, so 2.25; 1899-12-29 06:00 is -1 - 0.25, so -1.25, which
    // Decode reads back the same way.
    const double dayNumber = static_cast<double>((sys_days(ymd) - Epoch).count());
    const double fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / MsPerDay;
    // Before the epoch the whole part counts back while the fraction still counts forward.
    value = dayNumber < 0 ? dayNumber - fraction : dayNumber + fraction;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    TDateTime value = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, millisecond, value))
        throw EConvertError("Invalid argument to date encode");
    return value;
}

TDateTime NowDateTime()
{
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0. A leap second may be reported as 60, which
    // EncodeDateTime would refuse with an exception, hence the cap at 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms));
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    const TParts p = Decode(value);
    // The whole pattern is searched beforehand because the marker usually follows the hour it
    // affects: "h:mm ap" at 13:05 must already write "1" for the hour.
    const bool twelveHour = HasAmPm(pattern);
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            // A quoted run; '' inside or outside quotes is one quote.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            ++i;
            // A quote that is never closed makes the rest of the pattern literal. Inside the run a
            // doubled quote adds one quote and the run goes on.
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        // The case of the first letter alone decides the case of the output, and the "p" after it
        // is optional.
        if (c == 'a' || c == 'A') {
            const bool upper = c == 'A';
            const bool twoLetters = i + 1 < pattern.size() && (pattern[i + 1] == 'p' || pattern[i + 1] == 'P');
            out += p.Hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += twoLetters ? 2 : 1;
            continue;
        }
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c && run < MaxRun(c))
            ++run;
        // Hours 0 and 12 both show as 12 on a twelve-hour clock; 13 shows as 1.
        const int hour12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
        switch (c) {
        case 'd':
            // One or two letters give the number, with the run length as its minimum width. Three
            // give the first three letters of the name, four the whole name.
            out += run <= 2 ? Digits(p.Day, run)
                            : std::string(DayNames[p.DayOfWeek]).substr(0, run == 3 ? 3 : std::string::npos);
            break;
        case 'M':
            out += run <= 2 ? Digits(p.Month, run)
                            : std::string(MonthNames[p.Month - 1]).substr(0, run == 3 ? 3 : std::string::npos);
            break;
        case 'y':
            if (run == 4) {
                out += Digits(p.Year, 4);
            } else if (run >= 2) {
                // The remainder of a negative year is negative in C++, so 100 is added: year -5
                // gives 95. A third "y" is copied as a letter, as a single one is below.
                out += Digits(((p.Year % 100) + 100) % 100, 2);
                if (run == 3)
                    out += 'y';
            } else {
                out += 'y';
            }
            break;
        case 'h':
            out += Digits(twelveHour ? hour12 : p.Hour, run);
            break;
        case 'H':
            out += Digits(p.Hour, run);
            break;
        case 'm':
            out += Digits(p.Minute, run);
            break;
        case 's':
            out += Digits(p.Second, run);
            break;
        case 'z':
            // "zz" is taken as one token and written without padding, like "z": 7 ms is "7" for
            // both, but "007" for "zzz".
            out += run == 3 ? Digits(p.Millisecond, 3) : std::to_string(p.Millisecond);
            break;
        case 't':
            break;
        default:
            // MaxRun gives 1 for these characters, so they are copied byte by byte and a
            // multi-byte UTF-8 character passes through unchanged.
            out.append(static_cast<std::size_t>(run), c);
            break;
        }
        i += static_cast<std::size_t>(run);
    }
    return out;
}

std::string QuoteDateTimeLiteral(std::string_view text)
{
    // The enclosing quotes keep letters such as "d" or "h" from being read as tokens. For example,
    // o'clock becomes 'o''clock', which FormatDateTime turns back into o'clock.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "''";
        else
            out += c;
    }
    return out + "'";
}
