/*
 * Compares UTF-8 labels by turning them into QStrings for one QCollator, which is set up once in
 * the constructor so that Compare and SortKey follow the same order.
 */
#include "Dirdelf/TTextCollator.h"

#include <QString>

namespace {

QString ToQString(std::string_view text)
{
    // The size is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TTextCollator::TTextCollator(Qt::CaseSensitivity caseSensitivity)
    : FCollator(CollationLocale())
{
    FCollator.setCaseSensitivity(caseSensitivity);
    FCollator.setNumericMode(false);
    FCollator.setIgnorePunctuation(false);
}

QLocale TTextCollator::CollationLocale()
{
    const QLocale system = QLocale::system();
    // ICU's English collation is its root collation.
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

int TTextCollator::Compare(std::string_view a, std::string_view b) const
{
    return FCollator.compare(ToQString(a), ToQString(b));
}

QCollatorSortKey TTextCollator::SortKey(std::string_view text) const
{
    return FCollator.sortKey(ToQString(text));
}
