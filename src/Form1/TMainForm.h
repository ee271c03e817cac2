#pragma once
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class TDirForm;

// The starting window: one button that asks for a folder and opens a tree window on it.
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

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

signals:
    // A tree window was opened by a press (for tests and tools).
    void TreeWindowOpened(TDirForm* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<std::unique_ptr<TDirForm>> FTreeWindows;
};

// The folder chooser: a modal dialog owned by `owner`, titled "Please Select Directory",
// that confirms only real folders. The chosen folder's path, or empty text.
std::string BrowseForDirectory(QWidget* owner, const std::string& initialFolder);
