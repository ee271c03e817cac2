#pragma once
#include "MpegInfo/TMPEGAudio.h"

#include <QDialog>

#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;

// The MP3 rename dialog: shows one file's name, the artist and title to be written and a
// proposed new name; "OK" writes the tag, renames the file in its folder and reports the
// rename (FileRenamed), so that the window that opened it can relabel its node.
//
// Modeless: it shows itself when constructed and is never exec()'d. The owner (the tree
// window) owns it through Qt's parent; closing it (close box, Esc, "Avbryt", a finished "OK")
// only hides it.
class TMp3 : public QDialog {
    Q_OBJECT
public:
    explicit TMp3(QWidget* owner);
    ~TMp3() override;

    // Reads the file at `path` (with the open-error prompt when it cannot be read) and fills
    // the dialog: old name, artist, title and the proposed name.
    void LoadFile(const std::string& path);

    void ID3BtnClick();
    // Writes the tag and renames the file, then emits FileRenamed. A rename that cannot be
    // done is shown in the error box naming the file, nothing is emitted and the dialog stays
    // open for another name. An EInOutError of the tag writing leaves this method before the
    // rename; the button's slot catches it and shows it in the error box.
    void OkBtnClick();
    void CancelBtnClick();

    // The path handed to LoadFile.
    const std::string& FullFname() const { return FFullFname; }

    QLabel* Label1;
    QLabel* OldFname;
    QFrame* Bevel1;
    QLabel* Label3;
    QLabel* Artist;
    QLabel* Label4;
    QLabel* Titel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QLabel* Label5;
    QLineEdit* NewFname;
    QPushButton* ID3Btn;

signals:
    // "OK" renamed the file `oldPath` (the path handed to LoadFile) to `newName` in its folder.
    void FileRenamed(const std::string& oldPath, const std::string& newName);

private:
    class TBusy;
    void ShowError(const QString& message);

    std::string FFullFname;
    TMPEGAudio FMpegAudio;
    bool FBusy = false; // a read or "OK" is running (messages are pumped meanwhile)
};
