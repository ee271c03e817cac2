#pragma once
// Small stateless text functions of MpegInfo: trimming, splitting, filling and re-casing
// UTF-8 text, and turning a count of seconds into a time of day.
//
// Positions count from 1. Every count, width and cut is in characters (Unicode code
// points), and no cut ever splits a UTF-8 sequence. A byte that does not start a valid
// UTF-8 sequence counts as one character of its own, so malformed text is never lost.
// Case changes touch the ASCII letters only; å, ä, ö and every other letter stay as they are.
// "Blank" means the space character (code 32) only: tabs and other control characters are kept.

#include <bitset>
#include <stdexcept>
#include <string>
#include <string_view>

// A date-time value: days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;

// Raised when a date or time cannot be encoded (SecondsToTime outside one day).
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A set of ASCII characters, used for word delimiters. Only ASCII can be a member, so a
// member byte never occurs inside a multi-byte UTF-8 sequence and searches may work on bytes.
class TCharSet {
public:
    TCharSet() = default;
    // Every ASCII byte of members becomes a member; other bytes are ignored.
    explicit TCharSet(std::string_view members);
    bool Contains(unsigned char ch) const { return ch < 128 && FBits[ch]; }
    bool Contains(char ch) const { return Contains(static_cast<unsigned char>(ch)); }

private:
    std::bitset<128> FBits;
};

// One character of UTF-8 text: its code point and the bytes it takes. A byte that does not
// start a well-formed sequence (a stray continuation byte, an overlong form, a surrogate,
// a code above U+10FFFF, a sequence cut short) is a malformed character of one byte,
// whose CodePoint is the byte itself.
struct TUtf8Char {
    char32_t CodePoint;
    std::size_t Length;
    bool WellFormed;
};
// The character that starts at byte index of s (index below s.size()). This is the one
// reader of UTF-8 in the program.
TUtf8Char ReadUtf8Char(std::string_view s, std::size_t index);

// Number of characters (code points) in s.
int CharCount(std::string_view s);
// Byte length of the character that starts at byte index of s (1 for a malformed byte).
std::size_t CharByteLength(std::string_view s, std::size_t index);

// seconds as a time of day; raises EConvertError("Invalid argument to time encode")
// unless 0 <= seconds <= 86399.
TDateTime SecondsToTime(int seconds);
// Position (in characters, from 1) of sub in s at or after position from; 0 when there is
// none, when sub is empty or when from lies past the end of s.
int PosFrom(std::string_view s, std::string_view sub, int from);
std::string IfThenText(bool condition, std::string_view whenTrue, std::string_view whenFalse);
// s cut before its first NUL, then without trailing blanks.
std::string StripRight(std::string_view s);
// s without leading blanks.
std::string StripLeft(std::string_view s);
std::string Strip(std::string_view s);
// s without the characters of codes 0 to 32 (blanks and control characters) at either end.
// A no-break space or any other non-ASCII space is kept. This is the trim of tree labels,
// node paths and tag texts shown to the user.
std::string_view TrimControls(std::string_view s);
// Words are the runs between members of delims; a leading delimiter opens an empty first
// word, a trailing one opens none.
int WordCount(std::string_view s, const TCharSet& delims);
// The n-th word (from 1), untrimmed; empty when n is out of range.
std::string ExtractWord(std::string_view s, int n, const TCharSet& delims);
// count copies of the first character of ch; empty when count <= 0 or ch is empty.
std::string RepeatChar(std::string_view ch, int count);
// True when s is not empty and holds only digits and full stops.
bool IsNumericText(std::string_view s);
// The first count characters of s.
std::string LeftPart(std::string_view s, int count);
// Views of the first and of the last count characters of s (all of s when it is shorter).
std::string_view FirstChars(std::string_view s, int count);
std::string_view LastChars(std::string_view s, int count);
// s in a field of width characters, filled with the first character of fill. A longer s is
// cut to its first width characters whatever the alignment; width <= 0 gives "".
std::string PadRight(std::string_view s, int width, std::string_view fill);
std::string PadLeft(std::string_view s, int width, std::string_view fill);
// The odd fill character goes to the right.
std::string PadCenter(std::string_view s, int width, std::string_view fill);
// Upper-cases the first character and every character that follows a member of delims.
std::string CapitalizeWords(std::string_view s, const TCharSet& delims);
std::string UpperFirst(std::string_view s);
// Whole-text ASCII case changes.
std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
// Reads a whole 32-bit number: an optional sign, then decimal digits, or hexadecimal
// digits after "$" or "0x". Anything else, or a value outside the 32-bit range, fails.
bool TryParseInt(std::string_view s, int& value);
