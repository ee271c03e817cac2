#include "MpegInfo/TextHelpers.h"

#include <algorithm>

namespace {

bool IsContinuation(unsigned char B)
{
    return (B & 0xC0) == 0x80;
}

// Byte offset of the character at 0-based character index Chars, or S.size() when S
// holds fewer characters.
std::size_t ByteOffsetOfChar(std::string_view S, long long Chars)
{
    std::size_t I = 0;
    while (Chars > 0 && I < S.size()) {
        I += CharByteLength(S, I);
        --Chars;
    }
    return I;
}

bool IsAsciiLower(char C)
{
    return C >= 'a' && C <= 'z';
}

char UpperAscii(char C)
{
    return IsAsciiLower(C) ? static_cast<char>(C - 32) : C;
}

// Shared by the three fill functions: the (possibly cut) text, its length in characters.
struct TFit {
    std::string_view Text;
    int Length;
};

TFit FitToWidth(std::string_view S, int Width)
{
    const std::size_t End = ByteOffsetOfChar(S, Width);
    const std::string_view Cut = S.substr(0, End);
    return {Cut, CharCount(Cut)};
}

} // namespace

TCharSet::TCharSet(std::string_view Members)
{
    for (const char C : Members) {
        const auto B = static_cast<unsigned char>(C);
        if (B < 128)
            FBits.set(B);
    }
}

TUtf8Char ReadUtf8Char(std::string_view text, std::size_t index)
{
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80)
        return {lead, 1, true};
    const TUtf8Char malformed{lead, 1, false};
    // Well-formed sequences only (no overlong forms, no surrogates, nothing above U+10FFFF).
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the first continuation byte
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return malformed;
    }
    if (index + need >= text.size())
        return malformed;
    for (std::size_t k = 1; k <= need; ++k) {
        const auto next = static_cast<unsigned char>(text[index + k]);
        if (k == 1 ? next < low || next > high : !IsContinuation(next))
            return malformed;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, need + 1, true};
}

std::size_t CharByteLength(std::string_view S, std::size_t Index)
{
    return ReadUtf8Char(S, Index).Length;
}

int CharCount(std::string_view S)
{
    int Count = 0;
    for (std::size_t I = 0; I < S.size(); I += CharByteLength(S, I))
        ++Count;
    return Count;
}

TDateTime SecondsToTime(int Seconds)
{
    const int Hours = Seconds / 3600;
    const int Minutes = (Seconds - Hours * 3600) / 60;
    const int Secs = Seconds - Hours * 3600 - Minutes * 60;
    if (Hours < 0 || Hours >= 24 || Minutes < 0 || Minutes >= 60 || Secs < 0 || Secs >= 60)
        throw EConvertError("Invalid argument to time encode");
    return (Hours * 3600000.0 + Minutes * 60000.0 + Secs * 1000.0) / 86400000.0;
}

int PosFrom(std::string_view S, std::string_view Sub, int From)
{
    if (Sub.empty() || From < 1)
        return 0;
    const std::size_t Start = ByteOffsetOfChar(S, From - 1);
    if (Start >= S.size())
        return 0;
    const std::size_t Found = S.find(Sub, Start);
    if (Found == std::string_view::npos)
        return 0;
    return From + CharCount(S.substr(Start, Found - Start));
}

std::string IfThenText(bool Condition, std::string_view WhenTrue, std::string_view WhenFalse)
{
    return std::string(Condition ? WhenTrue : WhenFalse);
}

std::string StripRight(std::string_view S)
{
    const std::size_t Nul = S.find('\0');
    if (Nul != std::string_view::npos)
        S = S.substr(0, Nul);
    const std::size_t Last = S.find_last_not_of(' ');
    return std::string(Last == std::string_view::npos ? std::string_view() : S.substr(0, Last + 1));
}

std::string StripLeft(std::string_view S)
{
    const std::size_t First = S.find_first_not_of(' ');
    return std::string(First == std::string_view::npos ? std::string_view() : S.substr(First));
}

std::string Strip(std::string_view S)
{
    return StripLeft(StripRight(S));
}

std::string_view TrimControls(std::string_view S)
{
    const auto isControl = [](char Ch) { return static_cast<unsigned char>(Ch) <= 32; };
    while (!S.empty() && isControl(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && isControl(S.back()))
        S.remove_suffix(1);
    return S;
}

int WordCount(std::string_view S, const TCharSet& Delims)
{
    if (S.empty())
        return 0;
    if (S.size() == 1 && Delims.Contains(S[0]))
        return 0;
    int Count = 1;
    for (std::size_t I = 0; I + 1 < S.size(); ++I)
        if (Delims.Contains(S[I]))
            ++Count;
    return Count;
}

std::string ExtractWord(std::string_view S, int N, const TCharSet& Delims)
{
    if (N < 1 || N > WordCount(S, Delims))
        return {};
    std::size_t Start = 0;
    int Seen = 0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        if (!Delims.Contains(S[I]))
            continue;
        ++Seen;
        if (Seen == N)
            return std::string(S.substr(Start, I - Start));
        Start = I + 1;
    }
    return std::string(S.substr(Start));
}

std::string RepeatChar(std::string_view Ch, int Count)
{
    if (Count <= 0 || Ch.empty())
        return {};
    const std::string_view One = Ch.substr(0, CharByteLength(Ch, 0));
    std::string Result;
    Result.reserve(One.size() * static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Result += One;
    return Result;
}

bool IsNumericText(std::string_view S)
{
    if (S.empty())
        return false;
    return std::all_of(S.begin(), S.end(), [](char C) { return C == '.' || (C >= '0' && C <= '9'); });
}

std::string LeftPart(std::string_view S, int Count)
{
    return std::string(FirstChars(S, Count));
}

std::string_view FirstChars(std::string_view S, int Count)
{
    if (Count <= 0)
        return {};
    return S.substr(0, ByteOffsetOfChar(S, Count));
}

std::string_view LastChars(std::string_view S, int Count)
{
    const int Length = CharCount(S);
    if (Count >= Length)
        return S;
    return S.substr(ByteOffsetOfChar(S, Length - std::max(Count, 0)));
}

std::string PadRight(std::string_view S, int Width, std::string_view Fill)
{
    if (Width <= 0)
        return {};
    const TFit Fit = FitToWidth(S, Width);
    return std::string(Fit.Text) + RepeatChar(Fill, Width - Fit.Length);
}

std::string PadLeft(std::string_view S, int Width, std::string_view Fill)
{
    if (Width <= 0)
        return {};
    const TFit Fit = FitToWidth(S, Width);
    return RepeatChar(Fill, Width - Fit.Length) + std::string(Fit.Text);
}

std::string PadCenter(std::string_view S, int Width, std::string_view Fill)
{
    if (Width <= 0)
        return {};
    const TFit Fit = FitToWidth(S, Width);
    const int Free = Width - Fit.Length;
    return RepeatChar(Fill, Free / 2) + std::string(Fit.Text) + RepeatChar(Fill, Free - Free / 2);
}

std::string CapitalizeWords(std::string_view S, const TCharSet& Delims)
{
    std::string Result(S);
    for (std::size_t I = 0; I < Result.size(); ++I)
        if (I == 0 || Delims.Contains(Result[I - 1]))
            Result[I] = UpperAscii(Result[I]);
    return Result;
}

std::string UpperFirst(std::string_view S)
{
    std::string Result(S);
    if (!Result.empty())
        Result[0] = UpperAscii(Result[0]);
    return Result;
}

std::string UpperCaseAscii(std::string_view S)
{
    std::string Result(S);
    for (char& C : Result)
        C = UpperAscii(C);
    return Result;
}

std::string LowerCaseAscii(std::string_view S)
{
    std::string Result(S);
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C + 32);
    return Result;
}

bool TryParseInt(std::string_view S, int& Value)
{
    bool Negative = false;
    if (!S.empty() && (S[0] == '+' || S[0] == '-')) {
        Negative = S[0] == '-';
        S.remove_prefix(1);
    }
    int Base = 10;
    if (!S.empty() && S[0] == '$') {
        Base = 16;
        S.remove_prefix(1);
    } else if (S.size() >= 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
        Base = 16;
        S.remove_prefix(2);
    }
    if (S.empty())
        return false;
    const long long Limit = Negative ? 2147483648LL : 2147483647LL;
    long long Magnitude = 0;
    for (const char C : S) {
        int Digit = -1;
        if (C >= '0' && C <= '9')
            Digit = C - '0';
        else if (Base == 16 && C >= 'a' && C <= 'f')
            Digit = C - 'a' + 10;
        else if (Base == 16 && C >= 'A' && C <= 'F')
            Digit = C - 'A' + 10;
        if (Digit < 0)
            return false;
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
            return false;
    }
    Value = static_cast<int>(Negative ? -Magnitude : Magnitude);
    return true;
}
