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

TParts Decode(TDateTime Value)
{
    if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6) // about year 10,000 either way
        throw EConvertError("Invalid date-time value " + std::to_string(Value));
    double Whole = std::trunc(Value);
    long long Ms = std::llround(std::fabs(Value - Whole) * MsPerDay);
    if (Ms >= MsPerDay) {
        Ms -= MsPerDay;
        Whole += Value < 0 ? -1 : 1;
    }
    const sys_days Days = Epoch + days(static_cast<long long>(Whole));
    const year_month_day Ymd(Days);
    TParts P{};
    P.Year = static_cast<int>(Ymd.year());
    P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
    P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
    P.DayOfWeek = static_cast<int>(weekday(Days).c_encoding());
    P.Hour = static_cast<int>(Ms / 3600000);
    P.Minute = static_cast<int>(Ms / 60000 % 60);
    P.Second = static_cast<int>(Ms / 1000 % 60);
    P.Millisecond = static_cast<int>(Ms % 1000);
    return P;
}

std::string Digits(int Value, int Width)
{
    std::string S = std::to_string(Value < 0 ? -Value : Value);
    if (static_cast<int>(S.size()) < Width)
        S.insert(0, static_cast<std::size_t>(Width) - S.size(), '0');
    return Value < 0 ? "-" + S : S;
}

const char* const DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// How many letters a token of this letter may take at most.
int MaxRun(char C)
{
    switch (C) {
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

bool HasAmPm(std::string_view Pattern)
{
    bool Quoted = false;
    for (const char C : Pattern) {
        if (C == '\'')
            Quoted = !Quoted;
        else if (!Quoted && (C == 'a' || C == 'A'))
            return true;
    }
    return false;
}

} // namespace

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond,
                       TDateTime& Value)
{
    if (Month < 1 || Month > 12 || Day < 1 || Day > 31)
        return false;
    const year_month_day Ymd(year(Year), month(static_cast<unsigned>(Month)), day(static_cast<unsigned>(Day)));
    if (!Ymd.ok() || Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59
        || Millisecond < 0 || Millisecond > 999)
        return false;
    const double DayNumber = static_cast<double>((sys_days(Ymd) - Epoch).count());
    const double Fraction = (Hour * 3600000.0 + Minute * 60000.0 + Second * 1000.0 + Millisecond) / MsPerDay;
    // Before the epoch the whole part counts back while the fraction still counts forward.
    Value = DayNumber < 0 ? DayNumber - Fraction : DayNumber + Fraction;
    return true;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond)
{
    TDateTime Value = 0;
    if (!TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, Millisecond, Value))
        throw EConvertError("Invalid argument to date encode");
    return Value;
}

TDateTime NowDateTime()
{
    const auto Now = system_clock::now();
    const std::time_t Seconds = system_clock::to_time_t(Now);
    const auto Ms = duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000;
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                          Local.tm_sec > 59 ? 59 : Local.tm_sec, static_cast<int>(Ms));
}

std::string FormatDateTime(std::string_view Pattern, TDateTime Value)
{
    const TParts P = Decode(Value);
    const bool TwelveHour = HasAmPm(Pattern);
    std::string Out;
    std::size_t I = 0;
    while (I < Pattern.size()) {
        const char C = Pattern[I];
        if (C == '\'') {
            // A quoted run; '' inside or outside quotes is one quote.
            if (I + 1 < Pattern.size() && Pattern[I + 1] == '\'') {
                Out += '\'';
                I += 2;
                continue;
            }
            ++I;
            while (I < Pattern.size()) {
                if (Pattern[I] == '\'') {
                    if (I + 1 < Pattern.size() && Pattern[I + 1] == '\'') {
                        Out += '\'';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Out += Pattern[I++];
            }
            continue;
        }
        if (C == 'a' || C == 'A') {
            const bool Upper = C == 'A';
            const bool TwoLetters = I + 1 < Pattern.size() && (Pattern[I + 1] == 'p' || Pattern[I + 1] == 'P');
            Out += P.Hour < 12 ? (Upper ? "AM" : "am") : (Upper ? "PM" : "pm");
            I += TwoLetters ? 2 : 1;
            continue;
        }
        int Run = 1;
        while (I + Run < Pattern.size() && Pattern[I + Run] == C && Run < MaxRun(C))
            ++Run;
        const int Hour12 = P.Hour % 12 == 0 ? 12 : P.Hour % 12;
        switch (C) {
        case 'd':
            Out += Run <= 2 ? Digits(P.Day, Run) : std::string(DayNames[P.DayOfWeek]).substr(0, Run == 3 ? 3 : std::string::npos);
            break;
        case 'M':
            Out += Run <= 2 ? Digits(P.Month, Run)
                            : std::string(MonthNames[P.Month - 1]).substr(0, Run == 3 ? 3 : std::string::npos);
            break;
        case 'y':
            if (Run == 4) {
                Out += Digits(P.Year, 4);
            } else if (Run >= 2) {
                Out += Digits(((P.Year % 100) + 100) % 100, 2);
                if (Run == 3)
                    Out += 'y';
            } else {
                Out += 'y';
            }
            break;
        case 'h':
            Out += Digits(TwelveHour ? Hour12 : P.Hour, Run);
            break;
        case 'H':
            Out += Digits(P.Hour, Run);
            break;
        case 'm':
            Out += Digits(P.Minute, Run);
            break;
        case 's':
            Out += Digits(P.Second, Run);
            break;
        case 'z':
            Out += Run == 3 ? Digits(P.Millisecond, 3) : std::to_string(P.Millisecond);
            break;
        case 't':
            break;
        default:
            Out.append(static_cast<std::size_t>(Run), C);
            break;
        }
        I += static_cast<std::size_t>(Run);
    }
    return Out;
}

std::string QuoteDateTimeLiteral(std::string_view Text)
{
    std::string Out = "'";
    for (const char C : Text) {
        if (C == '\'')
            Out += "''";
        else
            Out += C;
    }
    return Out + "'";
}
