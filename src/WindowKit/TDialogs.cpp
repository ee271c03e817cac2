/*
 * Each dialog call first looks at a function kept in a static of its own. If one is set, it
 * answers instead of Qt; otherwise a Qt dialog is built on the stack and run until the user closes
 * it. The setters write the same statics, so a replacement holds for the whole process until the
 * next one is set.
 */
#include "WindowKit/TDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// Returned by reference so that SetErrorBox can assign through it. The static starts empty, which
// is what sends ShowError to Qt's own box.
TDialogs::TErrorBox& ErrorBox()
{
    static TDialogs::TErrorBox box;
    return box;
}

TDialogs::TFolderChooser& FolderChooser()
{
    static TDialogs::TFolderChooser chooser;
    return chooser;
}

TDialogs::TSaveChooser& SaveChooser()
{
    static TDialogs::TSaveChooser chooser;
    return chooser;
}

TDialogs::TExportChooser& ExportChooser()
{
    static TDialogs::TExportChooser chooser;
    return chooser;
}

} // namespace

void TDialogs::ShowError(QWidget* parent, const QString& message)
{
    if (ErrorBox()) {
        ErrorBox()(parent, message);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Kvastra"), message);
}

QString TDialogs::ChooseFolder(QWidget* owner, const QString& title, const QString& initial)
{
    if (FolderChooser())
        return FolderChooser()(owner, title, initial);
    // Only folders can be confirmed; the chooser starts in `initial` when it names one. It
    // blocks its owner alone: the other windows stay usable while it is open.
    QFileDialog dialog(owner, title, initial);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowModality(Qt::WindowModal);
    // The list is tested as well as the answer because constFirst() must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TDialogs::ChooseSaveFile(QWidget* owner)
{
    if (SaveChooser())
        return SaveChooser()(owner);
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the typed name has no suffix: "lista" comes back as "lista.TXT".
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    // The name of an existing file is accepted without a question, so a returned name does not
    // mean the user agreed to overwrite it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TDialogs::ChooseExportFile(QWidget* owner)
{
    if (ExportChooser())
        return ExportChooser()(owner);
    // ncdu's and gdu's exports, plain or gzip-compressed; any file may still be chosen.
    QFileDialog dialog(owner, QStringLiteral("Öppna export"));
    // Unlike the save dialog, this one accepts only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("ncdu-export (*.json *.json.gz *.gz)"), QStringLiteral("Alla filer (*)")});
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TDialogs::SetErrorBox(TErrorBox box)
{
    ErrorBox() = std::move(box);
}

void TDialogs::SetFolderChooser(TFolderChooser chooser)
{
    FolderChooser() = std::move(chooser);
}

void TDialogs::SetSaveChooser(TSaveChooser chooser)
{
    SaveChooser() = std::move(chooser);
}

void TDialogs::SetExportChooser(TExportChooser chooser)
{
    ExportChooser() = std::move(chooser);
}
