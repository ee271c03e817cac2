#pragma once
#include "ExportRead/FileListReader.h"
#include "Scan/TScanOptions.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class TDirForm;

// The starting window: one button that asks for a folder and opens a tree window on it,
// and below it "Öppna export…", which asks for an ncdu export and opens a tree window read
// from it.
// It is the program's main window (closing it ends the program) and owns every tree
// window it opened, so they all go, scans stopped first, when it is destroyed. The tree
// windows are windows of their own, not its children: the folder chooser, modal to this
// window, leaves them usable.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void Button1Click();
    // Opens a new tree window and, unless `path` is empty, scans that folder (absolute,
    // ending in "/") into it: what a press does after the chooser.
    TDirForm* OpenTreeWindow(const std::string& path);
    void OpenExportClick();
    // Opens a new tree window filled from the ncdu export `file` ("-": standard input).
    TDirForm* OpenExportWindow(const std::string& file);
    // A tree window built from the file list `file` in `format` (kvastra --open-list).
    TDirForm* OpenListWindow(const std::string& file, TListFormat format);
    // How every scan of this window's tree windows counts (the program's options).
    void SetScanOptions(const TScanOptions& options) { FScanOptions = options; }

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* OpenExportButton = nullptr;

signals:
    // A tree window was opened (for tests and tools).
    void TreeWindowOpened(TDirForm* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDirForm* NewTreeWindow();

    std::vector<std::unique_ptr<TDirForm>> FTreeWindows;
    TScanOptions FScanOptions;
};

// The folder chooser: a modal dialog owned by `owner`, titled "Please Select Directory",
// that confirms only real folders. The chosen folder's path, or empty text.
std::string BrowseForDirectory(QWidget* owner, const std::string& initialFolder);
