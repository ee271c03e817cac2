#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

// While an object of this class lives, open-error prompts are centred over `window`: the
// window whose command reads the file (a rename dialog, a tree window's "+ ID3 tag").
// Owners nest; without one, prompts go over the active window.
class TPromptOwner {
public:
    explicit TPromptOwner(QWidget* window);
    ~TPromptOwner();
    TPromptOwner(const TPromptOwner&) = delete;
    TPromptOwner& operator=(const TPromptOwner&) = delete;

private:
    QPointer<QWidget> FPrevious;
};

// The open-error prompt of MPEG audio reading as a Qt message box: title "Error", the error
// icon, `message` as given and the buttons Cancel, Retry and Ignore, in that order on every
// desktop style. Answers 2 (Cancel, also Esc and the close box), 4 (Retry, the default
// button) or 5 (Ignore). Runs modally on the main thread, over the current TPromptOwner.
uint16_t ShowOpenErrorBox(const std::string& message);

// Installs ShowOpenErrorBox as MpegInfo's open-error prompt and QCoreApplication's event
// processing as its message pump. The program calls it once at start, after the
// QApplication exists.
void InstallMpegInfoHooks();
