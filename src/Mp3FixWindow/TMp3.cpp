#include "Mp3FixWindow/TMp3.h"

#include "Mp3Fix/RenameOperation.h"
#include "Mp3Fix/RenameRules.h"
#include "MpegInfo/FileSystem.h"
#include "WindowKit/TDialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

} // namespace

// While a file is read or "OK" runs, MpegInfo pumps messages, so the buttons could be
// pressed again inside the same TMPEGAudio call. The dialog refuses its commands for that
// time and greys the buttons, restoring them however the command ends.
class TMp3::TBusy {
public:
    explicit TBusy(TMp3& dialog) : FDialog(dialog)
    {
        FDialog.FBusy = true;
        FDialog.OkBtn->setEnabled(false);
        FDialog.ID3Btn->setEnabled(false);
    }
    ~TBusy()
    {
        FDialog.FBusy = false;
        FDialog.OkBtn->setEnabled(true);
        FDialog.ID3Btn->setEnabled(true);
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TMp3& FDialog;
};

TMp3::TMp3(QWidget* owner) : QDialog(owner)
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

    connect(OkBtn, &QPushButton::clicked, this, &TMp3::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TMp3::CancelBtnClick);
    connect(ID3Btn, &QPushButton::clicked, this, &TMp3::ID3BtnClick);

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
    FFullFname = path;
    FMpegAudio.SetFileName(path);
    const std::string oldName = ExtractFileName(path);
    OldFname->setText(FromUtf8(oldName));
    OldFname->setToolTip(FromUtf8(path));
    Artist->setText(FromUtf8(FMpegAudio.Artist()));
    Titel->setText(FromUtf8(FMpegAudio.Title()));
    NewFname->setText(FromUtf8(
        ProposeName(FMpegAudio.IsTagged(), FMpegAudio.Artist(), FMpegAudio.Title(), oldName)));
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
    TApplyResult result;
    {
        TBusy busy(*this);
        result = ApplyNewName(FMpegAudio, FFullFname, Artist->text().toStdString(),
                              Titel->text().toStdString(), NewFname->text().toStdString());
    }
    if (!result.Rename.Ok) {
        // The tree keeps naming the file that still exists, and the user can try another name.
        ShowError(FromUtf8(result.Rename.Error));
        return;
    }
    emit FileRenamed(FFullFname, NewFname->text().toStdString());
    // The file has its new name; say so when its tag could not be written.
    if (const std::string failure = TagWriteFailure(result, FFullFname); !failure.empty())
        ShowError(FromUtf8(failure));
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
