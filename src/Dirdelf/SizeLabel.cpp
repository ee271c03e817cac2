#include "Dirdelf/SizeLabel.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"
#include "MpegInfo/TextHelpers.h"

#include <algorithm>

namespace {

// "%5.1n" of bytes / 2^20 for 0 <= bytes <= 2^30, in integer arithmetic, appended to
// `out`. The quotient is exact, and its dropped part is a multiple of 2^-20, too coarse to
// lie within the general conversion's 18-digit rounding of the halfway point: both round
// alike. This path runs once per scanned file, where the general conversion would cost
// more than listing the file, so it writes into the caller's buffer and allocates nothing.
void AppendMebibyteText(std::string& out, int64_t bytes)
{
    static_assert(SizeTextMebibyteDecimals == 1, "the integer path writes tenths");
    const uint64_t scaled = static_cast<uint64_t>(bytes) * 10;
    uint64_t tenths = scaled >> 20;
    if ((scaled & 0xFFFFF) >= 0x80000)
        ++tenths;
    char digits[24];
    int count = 0;
    for (uint64_t whole = tenths / 10; count == 0 || whole != 0; whole /= 10)
        digits[count++] = static_cast<char>('0' + whole % 10);
    const TLocaleSettings& locale = LocaleSettings();
    // The field's width in characters: the digits, a separator per full group of three,
    // the decimal separator and one decimal.
    const int characters = count + (count - 1) / 3 + 2;
    if (characters < SizeTextNumberWidth)
        out.append(static_cast<size_t>(SizeTextNumberWidth - characters), ' ');
    for (int i = count - 1; i >= 0; --i) {
        out += digits[i];
        if (i > 0 && i % 3 == 0)
            out += locale.ThousandSeparator;
    }
    out += locale.DecimalSeparator;
    out += static_cast<char>('0' + tenths % 10);
}

} // namespace

void AppendSizeLabel(std::string& out, int64_t bytes)
{
    const long double mebibytes = static_cast<long double>(bytes) / 1024 / 1024;
    if (bytes > SizeTextMebibyteLimit) {
        out += FormatNumberN(mebibytes / 1024, SizeTextNumberWidth, SizeTextGigabyteDecimals);
        out += SizeTextGigabyteEnd;
    } else if (bytes >= 0) {
        out += SizeTextMargin;
        AppendMebibyteText(out, bytes);
        out += SizeTextMargin;
    } else {
        out += SizeTextMargin;
        out += FormatNumberN(mebibytes, SizeTextNumberWidth, SizeTextMebibyteDecimals);
        out += SizeTextMargin;
    }
}

std::string SizeLabel(int64_t bytes)
{
    std::string label;
    AppendSizeLabel(label, bytes);
    return label;
}

namespace {

constexpr uint64_t MostUnits = uint64_t{1} << 62;

// Reads a label's size text from its start, its form told by the pieces above.
class TSizeTextReader {
public:
    explicit TSizeTextReader(std::string_view label)
        : FLabel(label)
    {
    }

    TSizeText Read()
    {
        const TLocaleSettings& locale = LocaleSettings();
        const std::string_view thousands = locale.ThousandSeparator, decimal = locale.DecimalSeparator;
        if (decimal.empty())
            return {};
        while (FAt < FLabel.size() && FLabel[FAt] == ' ')
            ++FAt;
        const int blanks = static_cast<int>(FAt);
        if (FAt < FLabel.size() && FLabel[FAt] == '-') {
            FText.Negative = true;
            ++FAt;
            ++FCharacters;
        }
        // The whole part: "0", or digits without a leading zero in groups of three after
        // the first of one to three, each group after the thousands separator (without
        // one, a single run of digits).
        const size_t whole = FAt;
        while (Digit(FAt) && (thousands.empty() || FAt - whole < 3))
            Take();
        const size_t first = FAt - whole;
        if (first == 0 || (FLabel[whole] == '0' && first > 1))
            return {};
        if (!thousands.empty()) {
            const int separatorWidth = CharCount(thousands);
            for (size_t next = FAt + thousands.size();
                 FLabel.substr(FAt).starts_with(thousands) && Digit(next) && Digit(next + 1) && Digit(next + 2);
                 next = FAt + thousands.size()) {
                if (FLabel[whole] == '0')
                    return {};
                FAt = next;
                FCharacters += separatorWidth;
                Take();
                Take();
                Take();
            }
        }
        if (!FLabel.substr(FAt).starts_with(decimal))
            return {};
        FAt += decimal.size();
        FCharacters += CharCount(decimal);
        if (!Digit(FAt))
            return {};
        Take();
        // One decimal and the margin, or two decimals and the gibibyte ending; the blanks
        // in front are the margin (for mebibytes) and what right-aligns the number.
        static_assert(SizeTextGigabyteDecimals == SizeTextMebibyteDecimals + 1);
        FText.Gigabytes = Digit(FAt);
        if (FText.Gigabytes)
            Take();
        const std::string_view end = FText.Gigabytes ? SizeTextGigabyteEnd : SizeTextMargin;
        const int margin = FText.Gigabytes ? 0 : static_cast<int>(SizeTextMargin.size());
        if (blanks != margin + std::max(0, SizeTextNumberWidth - FCharacters) || !FLabel.substr(FAt).starts_with(end))
            return {};
        FText.Length = FAt + end.size();
        FText.Width = blanks + FCharacters + static_cast<int>(end.size());
        return FText;
    }

private:
    bool Digit(size_t at) const { return at < FLabel.size() && FLabel[at] >= '0' && FLabel[at] <= '9'; }
    void Take()
    {
        const auto digit = static_cast<uint64_t>(FLabel[FAt] - '0');
        FText.Units = FText.Units > (MostUnits - digit) / 10 ? MostUnits : FText.Units * 10 + digit;
        ++FAt;
        ++FCharacters;
    }

    std::string_view FLabel;
    size_t FAt = 0;
    int FCharacters = 0; // of the number
    TSizeText FText;
};

} // namespace

TSizeText ReadSizeText(std::string_view label)
{
    return TSizeTextReader(label).Read();
}

bool TSizeText::Shows(int64_t bytes) const
{
    if (Length == 0 || Gigabytes != (bytes > SizeTextMebibyteLimit))
        return false;
    // SizeLabel writes no minus for a count that rounds to zero.
    if (Units == 0 ? Negative : Negative != (bytes < 0))
        return false;
    // The count in the text's units is magnitude * scale / 2^shift: `units` whole ones
    // and `rest` / 2^shift.
    const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    const int shift = Gigabytes ? 30 : 20;
    const uint64_t scale = Gigabytes ? 100 : 10;
    const uint64_t mask = (uint64_t{1} << shift) - 1, half = uint64_t{1} << (shift - 1);
    const uint64_t low = (magnitude & mask) * scale;
    const uint64_t units = (magnitude >> shift) * scale + (low >> shift), rest = low & mask;
    // Rounding to 18 significant digits first moves a large count by up to about
    // magnitude * 5e-16 of these parts.
    const uint64_t slack = magnitude >> 48;
    if (rest >= half)
        return Units == units + 1 || (Units == units && rest - half < slack);
    return Units == units || (Units == units + 1 && half - rest < slack);
}
