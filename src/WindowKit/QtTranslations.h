#pragma once

class QLocale;
class QTranslator;

// Loads Qt's own translations for `locale` (the texts of Qt's dialogs: the folder chooser,
// the save dialog, standard buttons) and installs them in the application, which owns the
// translator. Returns it, or nullptr when Qt has no catalogue for that language (English,
// or the package of translations missing). The program's own texts are never translated:
// they are set as they stand, not through tr().
QTranslator* InstallQtTranslations(const QLocale& locale);
