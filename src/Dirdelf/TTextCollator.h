#pragma once
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <string_view>

// Locale-aware comparison of UTF-8 labels through ICU, with the system locale. Blanks and
// punctuation count, a blank orders before digits and digits before letters. In the C or
// POSIX locale, where Qt would only compare code points, the language-neutral root
// collation is used. Not for concurrent use from several threads.
class TTextCollator {
public:
    explicit TTextCollator(Qt::CaseSensitivity caseSensitivity);
    // Negative, zero or positive as a orders before, with or after b.
    int Compare(std::string_view a, std::string_view b) const;
    // A key whose comparison gives the same order as Compare; cheaper for sorting.
    QCollatorSortKey SortKey(std::string_view text) const;

    static QLocale CollationLocale();

private:
    QCollator FCollator;
};
