// Kvastra: shows how disk space is spread over a folder tree.
#include "WindowKit/TApplication.h"
#include "Form1/TMainForm.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/QtTranslations.h"
#include "MpegInfo/MacroCatalogue.h"
#include "Dirdelf/SystemLocale.h"

#include <QIcon>
#include <QLocale>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // The desktop entry that started the program, and its icon on every window.
    QGuiApplication::setDesktopFileName(QStringLiteral("kvastra"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kvastra-256.png")));
    // Qt's own dialogs speak the user's language; the program's texts are its own.
    InstallQtTranslations(QLocale::system());
    LoadSystemLocaleSettings();
    // The macro catalogue is built before any window exists.
    MacroDefinitions();
    // MpegInfo asks the user about files it cannot read, and keeps the windows alive
    // during long reads, through these hooks.
    InstallMpegInfoHooks();

    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
