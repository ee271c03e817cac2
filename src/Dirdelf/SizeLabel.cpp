#include "Dirdelf/SizeLabel.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"

namespace {

// "%5.1n" of bytes / 2^20 for 0 <= bytes <= 2^30, in integer arithmetic, appended to
// `out`. The quotient is exact, and its dropped part is a multiple of 2^-20, too coarse to
// lie within the general conversion's 18-digit rounding of the halfway point: both round
// alike. This path runs once per scanned file, where the general conversion would cost
// more than listing the file, so it writes into the caller's buffer and allocates nothing.
void AppendMebibyteText(std::string& out, int64_t bytes)
{
    const uint64_t scaled = static_cast<uint64_t>(bytes) * 10;
    uint64_t tenths = scaled >> 20;
    if ((scaled & 0xFFFFF) >= 0x80000)
        ++tenths;
    char digits[24];
    int count = 0;
    for (uint64_t whole = tenths / 10; count == 0 || whole != 0; whole /= 10)
        digits[count++] = static_cast<char>('0' + whole % 10);
    const TLocaleSettings& locale = LocaleSettings();
    // Width 5 in characters: the digits, a separator per full group of three, the decimal
    // separator and one decimal.
    const int characters = count + (count - 1) / 3 + 2;
    if (characters < 5)
        out.append(static_cast<size_t>(5 - characters), ' ');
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
    if (mebibytes > 1024) {
        out += FormatNumberN(mebibytes / 1024, 5, 2);
        out += " GB ";
    } else if (bytes >= 0) {
        out += "  ";
        AppendMebibyteText(out, bytes);
        out += "  ";
    } else {
        out += "  ";
        out += FormatNumberN(mebibytes, 5, 1);
        out += "  ";
    }
}

std::string SizeLabel(int64_t bytes)
{
    std::string label;
    AppendSizeLabel(label, bytes);
    return label;
}
