#include "SpinThread/SizeLabel.h"

#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"
#include "MpegInfo/TextHelpers.h"

namespace {

// "%5.1n" of bytes / 2^20 for 0 <= bytes <= 2^30, in integer arithmetic. The quotient is
// exact, and its dropped part is a multiple of 2^-20, too coarse to lie within the
// general conversion's 18-digit rounding of the halfway point: both round alike. This
// path runs once per scanned file, where the general conversion would cost more than
// listing the file.
std::string MebibyteText(int64_t bytes)
{
    const uint64_t scaled = static_cast<uint64_t>(bytes) * 10;
    uint64_t tenths = scaled >> 20;
    if ((scaled & 0xFFFFF) >= 0x80000)
        ++tenths;
    const std::string whole = std::to_string(tenths / 10);
    const TLocaleSettings& locale = LocaleSettings();
    std::string text;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += locale.ThousandSeparator;
        text += whole[i];
    }
    text += locale.DecimalSeparator;
    text += static_cast<char>('0' + tenths % 10);
    // Width 5 in characters; "d.d" is three, so short numbers get blanks in front.
    const int characters = CharCount(text);
    if (characters < 5)
        text.insert(0, static_cast<size_t>(5 - characters), ' ');
    return text;
}

} // namespace

std::string SizeLabel(int64_t bytes)
{
    const long double mebibytes = static_cast<long double>(bytes) / 1024 / 1024;
    if (mebibytes > 1024)
        return FormatNumberN(mebibytes / 1024, 5, 2) + " GB ";
    if (bytes >= 0)
        return "  " + MebibyteText(bytes) + "  ";
    return "  " + FormatNumberN(mebibytes, 5, 1) + "  ";
}
