#pragma once
#include "MpegInfo/TMPEGAudio.h"

#include <QDialog>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class TTreeModel;

// The MP3 rename dialog: shows one file's name, the artist and title to be written and a
// proposed new name; "OK" writes the tag, renames the file in its folder and relabels the
// tree's selected node when it still names the old file.
//
// Modeless: it shows itself when constructed and is never exec()'d. The owner (the tree
// window) owns it through Qt's parent; closing it (close box, Esc, "Avbryt", a finished "OK")
// only hides it. The tree model must outlive the dialog, as the owner's own tree does.
class TMp3 : public QDialog {
    Q_OBJECT
public:
    TMp3(QWidget* owner, TTreeModel& tree);
    ~TMp3() override;

    // Reads the file at `path` (with the open-error prompt when it cannot be read) and fills
    // the dialog: old name, artist, title and the proposed name.
    void LoadFile(const std::string& path);

    void ID3BtnClick();
    // Writes the tag and renames the file. A rename that cannot be done is shown in the error
    // box naming the file; the node keeps its label and the dialog stays open for another
    // name. An EInOutError of the tag writing leaves this handler uncaught, before the rename.
    void OkBtnClick();
    void CancelBtnClick();

    // Where rename failures are shown. Tests install their own box to read the message; an
    // empty function restores the default message box.
    using TErrorBox = std::function<void(QWidget* parent, const QString& message)>;
    static void SetErrorBox(TErrorBox box);

    // The path handed to LoadFile.
    const std::string& FullFname() const { return FFullFname; }
    const TMPEGAudio& MpegAudio() const { return FMpegAudio; }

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

private:
    class TBusy;
    void ShowError(const QString& message);

    TTreeModel& FTree;
    std::string FFullFname;
    std::string FOldName;    // the file-name part of FFullFname, as OldFname shows it
    TMPEGAudio FMpegAudio;
    bool FBusy = false;      // a read or "OK" is running (messages are pumped meanwhile)
};
