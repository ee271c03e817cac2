#include "WindowKit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// Qt 5 moved the texts of the standard buttons ("Cancel", "Save", ...) from QDialogButtonBox
// to QPlatformTheme; catalogues that were never updated (Swedish among them) still hold
// them under the old name. Those are looked up there when the new name has none.
class TQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context && std::strcmp(context, "QPlatformTheme") == 0)
            text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

QTranslator* InstallQtTranslations(const QLocale& locale)
{
    // "qt_LANG" is the catalogue of every Qt module for languages that have one per module,
    // and the whole catalogue for the older ones.
    auto* translator = new TQtTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
