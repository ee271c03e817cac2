#pragma once
#include <string>

// The separators and date/time patterns that every number and date text of the program
// uses. The program fills the record once at start from the system locale; tests set it
// explicitly. Texts are UTF-8; a separator is one character that may take several bytes
// (the no-break space U+00A0 of Swedish, for example).
struct TLocaleSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string ShortDateFormat = "yyyy-MM-dd"; // Qt date-format pattern syntax (QLocale)
    std::string LongTimeFormat = "HH:mm:ss";    // Qt time-format pattern syntax
    std::string TimeSeparator = ":";
};

// The process-wide record. It is written at program start, before any other thread runs,
// and only read afterwards.
const TLocaleSettings& LocaleSettings();
void SetLocaleSettings(const TLocaleSettings& settings);
