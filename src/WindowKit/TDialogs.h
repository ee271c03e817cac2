#pragma once
#include <QString>

#include <functional>

class QWidget;

// The program's modal dialogs behind one seam: by default Qt dialogs, centred over the
// window given; a test installs answers of its own and no person is needed.
class TDialogs {
public:
    // The error box: the message of an error that escaped a command, titled "Kvastra".
    using TErrorBox = std::function<void(QWidget* parent, const QString& message)>;
    // The folder chooser: a real folder's path, or empty text when cancelled. Modal to its
    // owner alone.
    using TFolderChooser = std::function<QString(QWidget* owner, const QString& title, const QString& initial)>;
    // The save dialog of "Spara som TEXT": a file name, or empty text when cancelled.
    using TSaveChooser = std::function<QString(QWidget* owner)>;
    // The chooser of "Öppna export…": an existing file's path, or empty text when cancelled.
    using TExportChooser = std::function<QString(QWidget* owner)>;

    static void ShowError(QWidget* parent, const QString& message);
    static QString ChooseFolder(QWidget* owner, const QString& title, const QString& initial);
    static QString ChooseSaveFile(QWidget* owner);
    static QString ChooseExportFile(QWidget* owner);

    // An empty function restores the Qt dialog.
    static void SetErrorBox(TErrorBox box);
    static void SetFolderChooser(TFolderChooser chooser);
    static void SetSaveChooser(TSaveChooser chooser);
    static void SetExportChooser(TExportChooser chooser);
};
