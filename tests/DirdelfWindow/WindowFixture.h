#pragma once
// Helpers for the window tests: dialogs answered by the test, waiting for captions.
#include "DirdelfWindow/TDirForm.h"
#include "MpegInfo/LocaleSettings.h"
#include "WindowKit/TDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Installs answers for the program's dialogs for the life of the object and records the
// error boxes shown.
struct TDialogAnswers {
    QStringList Errors;
    QString Folder;
    QString SaveFile;
    QString ExportFile;
    TDialogAnswers()
    {
        TDialogs::SetErrorBox([this](QWidget*, const QString& message) { Errors << message; });
        TDialogs::SetFolderChooser([this](QWidget*, const QString&, const QString&) { return Folder; });
        TDialogs::SetSaveChooser([this](QWidget*) { return SaveFile; });
        TDialogs::SetExportChooser([this](QWidget*) { return ExportFile; });
    }
    ~TDialogAnswers()
    {
        TDialogs::SetErrorBox({});
        TDialogs::SetFolderChooser({});
        TDialogs::SetSaveChooser({});
        TDialogs::SetExportChooser({});
    }
};

// Runs the event loop until the window shows "Färdigt" (or a minute has passed).
inline bool WaitFinished(TDirForm& form, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (form.windowTitle() != QStringLiteral("Färdigt") && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return form.windowTitle() == QStringLiteral("Färdigt");
}

// A window test with the default locale settings, a scratch folder to scan and the dialogs
// answered by the test.
class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetLocaleSettings(TLocaleSettings{}); }
    std::filesystem::path Root() const { return std::filesystem::path(dir.path().toStdString()); }
    std::string RootPath() const { return dir.path().toStdString() + "/"; }
    QTemporaryDir dir;
    TDialogAnswers answers;
};
