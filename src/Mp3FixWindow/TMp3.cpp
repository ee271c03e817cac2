#include "Mp3FixWindow/TMp3.h"

#include "FileTags/FileTags.h"
#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/FileSystem.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A label that shows data, not markup: file names and tag texts may hold "<" or "&".
// It may be narrower than its text (a long name is clipped, not widening the window) and
// its text can be selected and copied.
QLabel* ValueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    return label;
}

// What the user is told when "OK" could not rename the file, naming it.
QString RenameFailureText(const std::string& path, const std::string& newName, const TRenameResult& rename)
{
    QString reason;
    if (rename.ErrorCode == EEXIST)
        reason = QStringLiteral("det finns redan en fil med det namnet");
    else if (rename.ErrorCode == EINVAL)
        reason = QStringLiteral("det nya namnet kan inte vara ett filnamn (det är tomt, \".\" eller "
                                "\"..\", eller innehåller \"/\")");
    else
        reason = QString::fromLocal8Bit(std::strerror(rename.ErrorCode));
    return QStringLiteral("Kan inte byta namn på \"%1\" till \"%2\": %3")
        .arg(FromUtf8(path), FromUtf8(newName), reason);
}

// What the user is told when the file got its new name but not its tag; empty text when
// the tag was written (or, for a folder, was never to be written).
QString TagFailureText(const TApplyResult& result, const std::string& path)
{
    if (TagWriteFailure(result, path).empty())
        return {};
    return QStringLiteral("Kunde inte skriva ID3-taggen till \"%1\": %2")
        .arg(FromUtf8(path), QString::fromLocal8Bit(std::strerror(result.TagResult)));
}

} // namespace

// While a file is read or "OK" runs, MpegInfo pumps messages, so the buttons could be
// pressed again inside the same TMPEGAudio call. The dialog refuses its commands for that
// time and greys the buttons, restoring them however the command ends.
//
// Greying the focused button moves the focus on, to "Avbryt", which Enter would then press.
// The focus goes back when the command ends, unless the user has put it elsewhere meanwhile,
// so Enter presses "OK" again.
class TMp3::TBusy {
public:
    explicit TBusy(TMp3& dialog)
        : FDialog(dialog)
        , FFocus(dialog.focusWidget())
    {
        FDialog.FBusy = true;
        FDialog.OkBtn->setEnabled(false);
        FDialog.ID3Btn->setEnabled(false);
        FMovedTo = FDialog.focusWidget();
    }
    ~TBusy()
    {
        FDialog.FBusy = false;
        FDialog.OkBtn->setEnabled(true);
        FDialog.ID3Btn->setEnabled(true);
        if (FFocus && FFocus != FMovedTo && FDialog.focusWidget() == FMovedTo)
            FFocus->setFocus();
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TMp3& FDialog;
    QPointer<QWidget> FFocus;   // the focus before the buttons were greyed
    QPointer<QWidget> FMovedTo; // where greying them put it
};

TMp3::TMp3(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("Mp3");
    setWindowTitle("Mp3");
    setModal(false);

    Label1 = new QLabel("Originalfilnamn:", this);
    OldFname = ValueLabel("OldFname", this);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label3 = new QLabel("Artist:", Bevel1);
    Artist = ValueLabel("Artist", Bevel1);
    Label4 = new QLabel("Titel:", Bevel1);
    Titel = ValueLabel("Titel", Bevel1);

    OkBtn = new QPushButton("OK", this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Avbryt", this);
    Label5 = new QLabel("Nytt namn:", this);
    NewFname = new QLineEdit("NewFname", this);
    NewFname->setMinimumWidth(321);
    ID3Btn = new QPushButton("Uppdatera ID3", this);

    Bevel1->setObjectName("Bevel1");
    Label1->setObjectName("Label1");
    OldFname->setObjectName("OldFname");
    Label3->setObjectName("Label3");
    Artist->setObjectName("Artist");
    Label4->setObjectName("Label4");
    Titel->setObjectName("Titel");
    OkBtn->setObjectName("OkBtn");
    CancelBtn->setObjectName("CancelBtn");
    Label5->setObjectName("Label5");
    NewFname->setObjectName("NewFname");
    ID3Btn->setObjectName("ID3Btn");

    // Top to bottom as designed: the old name, the framed artist and title, the new name,
    // and the buttons ("OK" and "Avbryt" on the left, "Uppdatera ID3" on the right).
    auto* oldRow = new QHBoxLayout;
    oldRow->addWidget(Label1);
    oldRow->addWidget(OldFname, 1);

    auto* tagGrid = new QGridLayout(Bevel1);
    tagGrid->setContentsMargins(16, 8, 16, 8);
    tagGrid->setHorizontalSpacing(12);
    tagGrid->addWidget(Label3, 0, 0);
    tagGrid->addWidget(Artist, 0, 1);
    tagGrid->addWidget(Label4, 1, 0);
    tagGrid->addWidget(Titel, 1, 1);
    tagGrid->setColumnStretch(1, 1);

    auto* newRow = new QHBoxLayout;
    newRow->addWidget(Label5);
    newRow->addWidget(NewFname, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    buttons->addWidget(ID3Btn);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 16, 12);
    main->addLayout(oldRow);
    main->addWidget(Bevel1);
    main->addLayout(newRow);
    main->addSpacing(10);
    main->addLayout(buttons);

    setTabOrder(OkBtn, CancelBtn);
    setTabOrder(CancelBtn, NewFname);
    setTabOrder(NewFname, ID3Btn);

    connect(OkBtn, &QPushButton::clicked, this, Guarded(this, &TMp3::OkBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, Guarded(this, &TMp3::CancelBtnClick));
    connect(ID3Btn, &QPushButton::clicked, this, Guarded(this, &TMp3::ID3BtnClick));

    // The design position on the screen; an explicit position also keeps Qt from centring
    // the dialog over its owner.
    // The designed width; the height is what the platform's fonts need.
    resize(433, sizeHint().height());
    move(460, 331);
    show();
    OkBtn->setFocus();
}

TMp3::~TMp3() = default;

void TMp3::LoadFile(const std::string& path)
{
    if (FBusy)
        return;
    TBusy busy(*this);
    TPromptOwner prompts(this);
    FFullFname = path;
    FMpegAudio.SetFileName(path);
    const std::string oldName = ExtractFileName(path);
    OldFname->setText(FromUtf8(oldName));
    OldFname->setToolTip(FromUtf8(path));
    const TNameFields fields = NameFieldsOf(FMpegAudio, ReadFileTags(FMpegAudio));
    Artist->setText(FromUtf8(fields.Artist));
    Titel->setText(FromUtf8(fields.Title));
    NewFname->setText(FromUtf8(ProposeName(fields.Tagged, fields.Artist, fields.Title, oldName)));
}

void TMp3::ID3BtnClick()
{
    if (FBusy)
        return;
    const TSplitName split = SplitName(NewFname->text().toStdString());
    // A name without a hyphen names no artist: the artist shown stays as it is.
    if (split.HasArtist)
        Artist->setText(FromUtf8(split.Artist));
    Titel->setText(FromUtf8(split.Title));
}

void TMp3::OkBtnClick()
{
    if (FBusy)
        return;
    // Read once: the user may type while the tag is written, and the name reported must be
    // the one the file got.
    const std::string newName = NewFname->text().toStdString();
    TApplyResult result;
    {
        TBusy busy(*this);
        TPromptOwner prompts(this);
        result =
            ApplyNewName(FMpegAudio, FFullFname, Artist->text().toStdString(), Titel->text().toStdString(), newName);
    }
    if (!result.Rename.Ok) {
        // The tree keeps naming the file that still exists, and the user can try another name.
        ShowError(RenameFailureText(FFullFname, newName, result.Rename));
        return;
    }
    emit FileRenamed(FFullFname, newName);
    // The file has its new name; say so when its tag could not be written.
    if (const QString failure = TagFailureText(result, FFullFname); !failure.isEmpty())
        ShowError(failure);
    close();
}

void TMp3::CancelBtnClick()
{
    close();
}

void TMp3::ShowError(const QString& message)
{
    TDialogs::ShowError(this, message);
}
