// The size label of any 64-bit byte count, under several locale separators. Input: the
// count (8 bytes, little-endian), then a byte that picks the separators.
//
// The label is "  " + the count in MiB with one decimal + "  ", or above 1024 MiB the count
// in GiB with two decimals + " GB "; the number is right-aligned in at least five
// characters, its whole part grouped in threes, and reads back as the count within half a
// unit of its last decimal. ReadSizeText reads the label back whole, as showing the count.
#include "FuzzCheck.h"

#include "Dirdelf/SizeLabel.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

struct TSeparators {
    const char* Decimal;
    const char* Thousand;
};

constexpr TSeparators Locales[] = {
    {".", ","},
    {",", "\u00A0"}, // Swedish: no-break space between groups
    {",", "."},
    {"\u066B", "\u066C"}, // Arabic separators: two bytes each
};

// Reads a number written with the given separators; checks the grouping on the way.
long double ReadNumber(std::string_view text, const TSeparators& sep, int decimals, int64_t bytes)
{
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    const std::string_view decimal = sep.Decimal, thousand = sep.Thousand;
    const std::size_t point = s.find(decimal);
    FUZZ_CHECK(point != std::string_view::npos, "%lld: '%s' has no decimal separator", (long long)bytes,
               fuzz::Escaped(text).c_str());
    const std::string_view whole = s.substr(0, point), fraction = s.substr(point + decimal.size());
    FUZZ_CHECK(static_cast<int>(fraction.size()) == decimals &&
                   fraction.find_first_not_of("0123456789") == std::string_view::npos,
               "%lld: '%s'", (long long)bytes, fuzz::Escaped(text).c_str());
    // Groups: 1 to 3 digits, then groups of exactly 3, joined by the thousands separator.
    std::string digits;
    std::size_t p = 0;
    bool first = true;
    for (;;) {
        const std::size_t next = whole.find(thousand, p);
        const std::string_view group = whole.substr(p, next == std::string_view::npos ? next : next - p);
        FUZZ_CHECK(!group.empty() && group.find_first_not_of("0123456789") == std::string_view::npos &&
                       (first ? group.size() <= 3 : group.size() == 3) &&
                       (group.size() == 1 || group[0] != '0' || !first),
                   "%lld: bad grouping in '%s'", (long long)bytes, fuzz::Escaped(text).c_str());
        digits += group;
        first = false;
        if (next == std::string_view::npos)
            break;
        p = next + thousand.size();
    }
    const long double value = std::strtold((digits + "." + std::string(fraction)).c_str(), nullptr);
    FUZZ_CHECK(!(negative && value == 0), "%lld: '%s' is a negative zero", (long long)bytes,
               fuzz::Escaped(text).c_str());
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t bytes = 0;
    std::memcpy(&bytes, data, std::min<size_t>(size, sizeof bytes));
    const TSeparators& sep = Locales[size > 8 ? data[8] % std::size(Locales) : 0];
    TLocaleSettings settings;
    settings.DecimalSeparator = sep.Decimal;
    settings.ThousandSeparator = sep.Thousand;
    SetLocaleSettings(settings);

    const std::string label = SizeLabel(bytes);
    FUZZ_CHECK(fuzz::IsValidUtf8(label), "%lld", (long long)bytes);

    const long double mebibytes = static_cast<long double>(bytes) / 1024 / 1024;
    const bool gibibytes = mebibytes > 1024;
    const std::string_view head = gibibytes ? "" : "  ", tail = gibibytes ? " GB " : "  ";
    FUZZ_CHECK(label.starts_with(head) && label.ends_with(tail), "%lld: '%s'", (long long)bytes,
               fuzz::Escaped(label).c_str());
    std::string_view number = std::string_view(label).substr(head.size(), label.size() - head.size() - tail.size());
    const int numberWidth = fuzz::CodePoints(number);
    while (!number.empty() && number[0] == ' ')
        number.remove_prefix(1);
    // Right-aligned in at least five characters, and never wider than the number needs.
    const int digitsWidth = fuzz::CodePoints(number);
    FUZZ_CHECK(numberWidth == std::max(5, digitsWidth), "%lld: '%s'", (long long)bytes, fuzz::Escaped(label).c_str());
    FUZZ_CHECK((fuzz::CodePoints(label) == 9) == (digitsWidth <= 5), "%lld: '%s' is not 9 characters wide",
               (long long)bytes, fuzz::Escaped(label).c_str());

    const int decimals = gibibytes ? 2 : 1;
    const long double shown = ReadNumber(number, sep, decimals, bytes);
    const long double exact = gibibytes ? mebibytes / 1024 : mebibytes;
    const long double halfUnit = gibibytes ? 0.005L : 0.05L;
    // Rounding to 18 significant digits comes first, so a value within 1e-17 of a halfway
    // point may round either way.
    FUZZ_CHECK(std::fabs(shown - exact) <= halfUnit * (1 + 1e-12L) + std::fabs(exact) * 1e-17L,
               "%lld: '%s' reads %.6Lf, the count is %.6Lf", (long long)bytes, fuzz::Escaped(label).c_str(), shown,
               exact);

    // The form's reader finds the whole text in front of a name, and the count in it.
    const TSizeText read = ReadSizeText(label + "x");
    FUZZ_CHECK(read.Length == label.size() && read.Width == fuzz::CodePoints(label) && read.Shows(bytes),
               "%lld: '%s' reads %zu bytes", (long long)bytes, fuzz::Escaped(label).c_str(), read.Length);

    // Up to 1 GiB the label takes a shortcut in integer arithmetic that must agree with the
    // general "n" conversion.
    if (bytes >= 0 && !gibibytes) {
        const std::string general = "  " + FormatNumberN(mebibytes, 5, 1) + "  ";
        FUZZ_CHECK(label == general, "%lld: '%s', the general conversion gives '%s'", (long long)bytes,
                   fuzz::Escaped(label).c_str(), fuzz::Escaped(general).c_str());
    }
    return 0;
}
