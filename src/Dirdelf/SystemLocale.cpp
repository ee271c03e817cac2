#include "Dirdelf/SystemLocale.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

namespace {

// The first character (code point) of a separator, or the fallback when there is none.
std::string FirstCharacter(const QString& text, const char* fallback)
{
    if (text.isEmpty())
        return fallback;
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toStdString();
}

} // namespace

TLocaleSettings SystemLocaleSettings()
{
    const QLocale locale = QLocale::system();
    TLocaleSettings settings;
    settings.DecimalSeparator = FirstCharacter(locale.decimalPoint(), ".");
    settings.ThousandSeparator = FirstCharacter(locale.groupSeparator(), ",");
    settings.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat).toStdString();
    // Qt's long time format names the time zone ("t"); a time of day here has none.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    settings.LongTimeFormat = time.trimmed().toStdString();
    // The separator between hours and minutes in that format.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("[Hh]+([^Hhm]+)m")).match(time);
    settings.TimeSeparator = match.hasMatch() ? match.captured(1).toStdString() : ":";
    return settings;
}

void LoadSystemLocaleSettings()
{
    SetLocaleSettings(SystemLocaleSettings());
}
