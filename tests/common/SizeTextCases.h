#pragma once
#include "MpegInfo/LocaleSettings.h"

#include <cstdint>
#include <string>
#include <vector>

// Labels of size text + name around every change of the size text's form and width, for
// the tests that hold each reader of that form to SizeLabel's text.
namespace SizeTextCases {

struct TSeparators {
    const char* Decimal;
    const char* Thousands;
};
// As the program reads them from the system locale: English, Swedish (a no-break space
// between groups) and Arabic (two bytes each, so that no size text is nine bytes).
inline const TSeparators Locales[] = {{".", ","}, {",", "\u00A0"}, {"\u066B", "\u066C"}};

// Byte counts on both sides of each boundary of the text.
// clang-format off
inline const std::vector<int64_t> Sizes = {
    0,
    1,
    52428,         // 0.0
    52429,         // 0.1
    12897485,      // 12.3, which some names below start with
    1048523571,    // 999.9, the widest nine-character mebibyte text
    1048523572,    // 1,000.0
    1073689395,    // 1,023.9
    1073689396,    // 1,024.0 from 1023.95 MiB
    int64_t{1} << 30, // 1,024.0 exactly
    (int64_t{1} << 30) + 1, // 1.00 GB
    1073736455290, // 999.99 GB
    1073736455291, // 1,000.00 GB
    int64_t{1000} << 30,
    INT64_MAX,
};
// clang-format on

// Names that begin with blanks, digits, "GB " or something shaped like a size text.
inline const std::vector<std::string> Names = {
    "x.txt",      "  lead",    "7",         "12.3  y",    "12,34 GB x", "GB z",
    " 1.50 GB w", "  12.3  v", "  12,3  u", "    0.0  t", "\u00E5.mp3",
};

// Sets the separators for the life of the object.
class TLocaleScope {
public:
    explicit TLocaleScope(const TSeparators& separators)
    {
        TLocaleSettings settings = FSaved;
        settings.DecimalSeparator = separators.Decimal;
        settings.ThousandSeparator = separators.Thousands;
        SetLocaleSettings(settings);
    }
    ~TLocaleScope() { SetLocaleSettings(FSaved); }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

private:
    TLocaleSettings FSaved = LocaleSettings();
};

} // namespace SizeTextCases
