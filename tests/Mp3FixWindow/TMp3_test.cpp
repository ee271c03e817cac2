#include "Mp3FixWindow/TMp3.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"
#include "WindowKit/TDialogs.h"

#include "Mp3Fixture.h"
#include "RealDisplay.h"
#include "TagFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tree window stand-in: an owner widget that records the renames its dialogs report.
// Errors land in Errors instead of a message box.
class Mp3Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collecting the text keeps a failing OK from waiting for someone to close a box, and lets
        // the tests count how many errors were shown.
        TDialogs::SetErrorBox([this](QWidget*, const QString& message) { Errors.push_back(message); });
    }
    void TearDown() override
    {
        // The hooks are not tied to one fixture, and the functions installed here capture the
        // fixture or locals of a test body. They have to go before those objects do.
        TDialogs::SetErrorBox(nullptr);
        SetOpenErrorPrompt(nullptr);
        SetMessagePump(nullptr);
    }

    void AddFile(const std::string& name, const std::string& bytes) { WriteBytes(Dir.File(name), bytes); }

    // The signal is connected before the file is loaded, so no report can be missed. The dialog
    // belongs to Owner, so callers must not delete the returned pointer.
    TMp3* Open(const std::string& name)
    {
        auto* dialog = new TMp3(&Owner);
        QObject::connect(dialog, &TMp3::FileRenamed, [this](const std::string& oldPath, const std::string& newName) {
            Renamed.push_back({oldPath, newName});
        });
        dialog->LoadFile(Dir.File(name));
        return dialog;
    }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    using TRename = std::pair<std::string, std::string>;

    TTempFolder Dir;
    QWidget Owner;
    std::vector<QString> Errors;
    std::vector<TRename> Renamed; // what the dialogs reported: old path, new name
};

// The next widget that Tab reaches from `widget`.
QWidget* NextTabStop(QWidget* widget)
{
    // The step comes before the test, so the search never answers with its starting widget
    // straight away. The focus chain is a ring that also holds labels, which do not take Tab and
    // are passed over.
    do
        widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

// An ID3v1 text field as stored at the end of the file (Windows-1252 bytes), without the
// NUL padding: the reading side trims blanks, so this shows a trailing blank that was written.
std::string StoredField(const std::string& path, std::size_t offset)
{
    const std::string bytes = ReadBytes(path);
    // The tag is the last 128 bytes, so the file must be at least that long or the subtraction
    // wraps around. A field filled to all 30 bytes has no NUL; find then returns npos and substr
    // keeps the whole field.
    std::string field = bytes.substr(bytes.size() - 128 + offset, 30);
    return field.substr(0, field.find('\0'));
}
// The tag opens with the three letters "TAG", followed by 30 bytes of title, which puts the artist
// at 3 + 30 = 33.
constexpr std::size_t TitleField = 3;
constexpr std::size_t ArtistField = 33;

// What a fresh object reads from the file now.
struct TReadBack {
    explicit TReadBack(const std::string& path) { Audio.SetFileName(path); }
    TMPEGAudio Audio;
};

TEST_F(Mp3Dialog, ShowsItselfModelessWithTheDesignTexts)
{
    auto* dialog = new TMp3(&Owner);
    // Nothing here calls show(): the constructor has already done it.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parent(), &Owner);
    EXPECT_EQ(dialog->windowTitle(), "Mp3");
    EXPECT_EQ(dialog->Label1->text(), "Originalfilnamn:");
    EXPECT_EQ(dialog->Label3->text(), "Artist:");
    EXPECT_EQ(dialog->Label4->text(), "Titel:");
    EXPECT_EQ(dialog->Label5->text(), "Nytt namn:");
    EXPECT_EQ(dialog->OkBtn->text(), "OK");
    EXPECT_TRUE(dialog->OkBtn->isDefault());
    EXPECT_EQ(dialog->CancelBtn->text(), "Avbryt");
    EXPECT_EQ(dialog->ID3Btn->text(), "Uppdatera ID3");
    // Tab order: OK, Avbryt, the new name, Uppdatera ID3.
    EXPECT_EQ(NextTabStop(dialog->OkBtn), dialog->CancelBtn);
    EXPECT_EQ(NextTabStop(dialog->CancelBtn), dialog->NewFname);
    EXPECT_EQ(NextTabStop(dialog->NewFname), dialog->ID3Btn);
}

TEST_F(Mp3Dialog, OkAtOnceOnAnUntaggedFileWritesTheDefaultTexts)
{
    AddFile("track01.mp3", Frames(10));
    TMp3* dialog = Open("track01.mp3");
    EXPECT_EQ(Text(dialog->OldFname), "track01.mp3");
    EXPECT_EQ(Text(dialog->Artist), "Unknown Artist");
    EXPECT_EQ(Text(dialog->Titel), "Unknown Title");
    // The default texts stand in the labels only. The proposal for an untagged file comes from its
    // file name, not from "Unknown Artist".
    EXPECT_EQ(dialog->NewFname->text(), "track01.mp3");

    dialog->OkBtn->click();
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_FALSE(dialog->isVisible());
    // The same name is no failure: the file stays where it is, now tagged.
    TReadBack file(Dir.File("track01.mp3"));
    ASSERT_TRUE(file.Audio.IsTagged());
    EXPECT_EQ(file.Audio.Artist(), "Unknown Artist");
    EXPECT_EQ(file.Audio.Title(), "Unknown Title");
    // An unchanged name is reported too, so a receiver must cope with an old path that already
    // ends in the new name.
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("track01.mp3"), "track01.mp3"}}));
}

TEST_F(Mp3Dialog, SplitThenEnterTagsAndRenamesInTheSameFolder)
{
    AddFile("some_artist-some_title.mp3", Frames(10));
    TMp3* dialog = Open("some_artist-some_title.mp3");
    EXPECT_EQ(dialog->NewFname->text(), "some artist - some title.mp3");

    dialog->ID3Btn->click();
    EXPECT_EQ(Text(dialog->Artist), "some artist ");
    EXPECT_EQ(Text(dialog->Titel), "some title");
    EXPECT_FALSE(TReadBack(Dir.File("some_artist-some_title.mp3")).Audio.IsTagged()) << "Uppdatera ID3 writes nothing";

    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(fs::exists(Dir.File("some_artist-some_title.mp3")));
    const std::string renamed = Dir.File("some artist - some title.mp3");
    ASSERT_TRUE(TReadBack(renamed).Audio.IsTagged());
    EXPECT_EQ(StoredField(renamed, ArtistField), "some artist ");
    EXPECT_EQ(StoredField(renamed, TitleField), "some title");
    EXPECT_EQ(Renamed,
              (std::vector<TRename>{{Dir.File("some_artist-some_title.mp3"), "some artist - some title.mp3"}}));
}

TEST_F(Mp3Dialog, SplitOfANameWithoutHyphenKeepsTheArtist)
{
    // With a tag present the proposal is built from the tag, and "x.mp3" plays no part in it.
    AddFile("x.mp3", Frames(10) + TagBlock("Old Title", "Some Artist"));
    TMp3* dialog = Open("x.mp3");
    EXPECT_EQ(dialog->NewFname->text(), "Some Artist - Old Title.mp3");
    // A name without a hyphen gives a title but no artist, so only the title label may change.
    dialog->NewFname->setText("track01.mp3");
    dialog->ID3Btn->click();
    EXPECT_EQ(Text(dialog->Artist), "Some Artist");
    EXPECT_EQ(Text(dialog->Titel), "track01");
}

TEST_F(Mp3Dialog, ArtistIsWrittenCutTo30Characters)
{
    AddFile("a.mp3", Frames(10));
    TMp3* dialog = Open("a.mp3");
    const std::string artist = "Åsa Öberg och Änglakören från Övre Ålsjön"; // 41 characters
    dialog->NewFname->setText(QString::fromStdString(artist + " - Sång.mp3"));
    dialog->ID3Btn->click();
    EXPECT_EQ(Text(dialog->Artist), artist + " ");

    dialog->OkBtn->click();
    const std::string renamed = Dir.File(artist + " - Sång.mp3");
    ASSERT_TRUE(TReadBack(renamed).Audio.IsTagged());
    // 30 characters, one byte each in the tag.
    EXPECT_EQ(StoredField(renamed, ArtistField), "\xC5sa \xD6"
                                                 "berg och \xC4nglak\xF6ren fr\xE5n ");
    EXPECT_EQ(StoredField(renamed, TitleField), "S\xE5ng");
}

TEST_F(Mp3Dialog, NameCollisionLeavesBothFilesAndKeepsTheDialogOpen)
{
    AddFile("a.mp3", Frames(10));
    WriteBytes(Dir.File("b.mp3"), "the other file");
    TMp3* dialog = Open("a.mp3");
    dialog->NewFname->setText("b.mp3");
    dialog->OkBtn->click();

    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], QString::fromStdString("Kan inte byta namn på \"" + Dir.File("a.mp3") +
                                                "\" till \"b.mp3\": det finns redan en fil med det namnet"));
    EXPECT_EQ(ReadBytes(Dir.File("b.mp3")), "the other file");
    // Validity is checked rather than equal bytes: the tag is written before the rename is tried,
    // so the file may have gained a tag although its name stayed.
    EXPECT_TRUE(TReadBack(Dir.File("a.mp3")).Audio.IsValid());
    EXPECT_TRUE(Renamed.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->OkBtn->isEnabled());

    // The user picks another name and confirms again.
    dialog->NewFname->setText("c.mp3");
    dialog->OkBtn->click();
    // Still one error, the one from the first attempt. The report below carries the original path,
    // so the failed attempt left the dialog pointing at the right file.
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(fs::exists(Dir.File("c.mp3")));
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("a.mp3"), "c.mp3"}}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Mp3Dialog, TagArtistWithSlashMovesNothingToAnotherFolder)
{
    AddFile("song.mp3", Frames(10) + TagBlock("Back", "AC/DC"));
    // With this folder in place "AC/DC - Back.mp3" is a path that a plain rename could reach. The
    // refusal must therefore come from the slash in the name, not from a missing folder.
    fs::create_directory(Dir.Path / "AC");
    TMp3* dialog = Open("song.mp3");
    EXPECT_EQ(dialog->NewFname->text(), "AC/DC - Back.mp3");
    dialog->OkBtn->click();

    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].startsWith(QString::fromStdString("Kan inte byta namn på \"" + Dir.File("song.mp3"))));
    EXPECT_TRUE(fs::exists(Dir.File("song.mp3")));
    EXPECT_TRUE(fs::is_empty(Dir.Path / "AC"));
    EXPECT_TRUE(Renamed.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Mp3Dialog, FileGoneShowsTheErrorAndKeepsTheLabel)
{
    // A label that still carries its size text names no file: the read prompts once,
    // the dialog proposes from the label, and "OK" fails without relabelling.
    std::vector<std::string> prompts;
    SetOpenErrorPrompt([&](const std::string& message) {
        prompts.push_back(message);
        return uint16_t{2};
    });
    TMp3* dialog = Open("  3,5  old.mp3");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Error openning file: " + Dir.File("  3,5  old.mp3"));
    EXPECT_EQ(Text(dialog->Artist), "Unknown Artist");
    // The leading blanks stay, because trimming applies to texts from a tag and not to a file
    // name.
    EXPECT_EQ(dialog->NewFname->text(), "  3,5  old.mp3");

    dialog->OkBtn->click();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].contains(QString::fromStdString(Dir.File("  3,5  old.mp3"))));
    EXPECT_TRUE(Renamed.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Mp3Dialog, TwoDialogsWorkIndependently)
{
    AddFile("a-b.mp3", Frames(10));
    AddFile("c-d.mp3", Frames(10));
    TMp3* one = Open("a-b.mp3");
    TMp3* two = Open("c-d.mp3");

    // Only this dialog splits its name, to "c " and "d". The other keeps its default texts, so any
    // state shared between the two would show up in its labels or later in its tag.
    two->ID3Btn->click();
    two->OkBtn->click();
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("c-d.mp3"), "c - d.mp3"}}));
    EXPECT_FALSE(two->isVisible());
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(Text(one->Artist), "Unknown Artist");
    EXPECT_EQ(one->NewFname->text(), "a - b.mp3");

    // OK without a split still renames to the proposal, but writes the default texts as the tag.
    one->OkBtn->click();
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("c-d.mp3"), "c - d.mp3"}, {Dir.File("a-b.mp3"), "a - b.mp3"}}));
    EXPECT_EQ(StoredField(Dir.File("c - d.mp3"), ArtistField), "c ");
    EXPECT_EQ(TReadBack(Dir.File("a - b.mp3")).Audio.Artist(), "Unknown Artist");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(Mp3Dialog, TagWriteFailureEscapesAndLeavesNameLabelAndDialog)
{
    AddFile("a-b.mp3", Frames(10));
    TMp3* dialog = Open("a-b.mp3");
    // A file-size limit at the current length makes appending the tag fail after the open.
    const std::uintmax_t length = fs::file_size(Dir.File("a-b.mp3"));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = length;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_THROW(dialog->OkBtnClick(), EInOutError);
    // Pressed as a user does: the error stops at the button's slot and is shown.
    dialog->OkBtn->click();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(fs::exists(Dir.File("a-b.mp3")));
    EXPECT_EQ(fs::file_size(Dir.File("a-b.mp3")), length);
    EXPECT_TRUE(Renamed.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->OkBtn->isEnabled());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].contains(QString::fromStdString(Dir.File("a-b.mp3")))) << Errors[0].toStdString();
}

TEST_F(Mp3Dialog, CloseEscAndAvbrytOnlyHide)
{
    AddFile("a-b.mp3", Frames(10));
    const std::string before = ReadBytes(Dir.File("a-b.mp3"));
    std::vector<std::function<void(TMp3*)>> closers = {
        [](TMp3* d) { d->CancelBtn->click(); },
        [](TMp3* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](TMp3* d) { d->close(); },
    };
    for (auto& closeIt : closers) {
        // A QPointer turns null when its object is deleted, so the check below can detect a
        // destroyed dialog without touching freed memory.
        QPointer<TMp3> dialog = Open("a-b.mp3");
        closeIt(dialog);
        ASSERT_TRUE(dialog) << "closing must not destroy the dialog";
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(ReadBytes(Dir.File("a-b.mp3")), before);
    // The three hidden dialogs are still children of Owner and live until it is destroyed.
    EXPECT_EQ(Owner.findChildren<TMp3*>().size(), 3);
}

TEST_F(Mp3Dialog, OkPressedWhileTheFileIsReadIsRefused)
{
    // 2000 bytes before the first frame: the frame search pumps messages on its way.
    AddFile("late.mp3", std::string(2000, 'x') + Frames(10));
    // Built by hand instead of through Open(), because the hook below needs the pointer before
    // loading starts.
    TMp3* dialog = new TMp3(&Owner);
    int pumped = 0;
    // Only the first call acts; later ones just count. The methods are called directly since
    // click() does nothing on a disabled button, and the refusal has to hold inside the methods
    // too.
    SetMessagePump([&] {
        if (pumped++ == 0) {
            EXPECT_FALSE(dialog->OkBtn->isEnabled());
            dialog->OkBtnClick();
            dialog->ID3BtnClick();
        }
    });
    dialog->LoadFile(Dir.File("late.mp3"));
    // Without this check the test would pass even if the hook had never run and nothing had been
    // pressed during the read.
    ASSERT_GT(pumped, 0);
    EXPECT_TRUE(fs::exists(Dir.File("late.mp3")));
    EXPECT_FALSE(TReadBack(Dir.File("late.mp3")).Audio.IsTagged());
    EXPECT_EQ(Text(dialog->Artist), "Unknown Artist");
    EXPECT_TRUE(dialog->OkBtn->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Mp3Dialog, NamesAreShownAsPlainText)
{
    AddFile("<i>x&amp;y<br>.mp3", Frames(10));
    TMp3* dialog = Open("<i>x&amp;y<br>.mp3");
    // Left to detect the format itself, a QLabel would render this name as rich text. text()
    // returns the string as set in either case, so the format has to be checked separately.
    EXPECT_EQ(dialog->OldFname->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->Artist->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->Titel->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text(dialog->OldFname), "<i>x&amp;y<br>.mp3");
}

// The name typed while "OK" writes the tag (messages are pumped meanwhile) changes
// nothing: the name reported is the one the file got.
TEST_F(Mp3Dialog, OkReadsTheNewNameOnce)
{
    AddFile("late.mp3", std::string(2000, 'x') + Frames(10));
    SetOpenErrorPrompt([](const std::string&) { return uint16_t{5}; });
    TMp3* dialog = Open("late.mp3");
    dialog->NewFname->setText("renamed.mp3");
    // Installed only after loading, so the field changes while OK is at work and not during the
    // first read.
    SetMessagePump([&] { dialog->NewFname->setText("typed meanwhile.mp3"); });
    dialog->OkBtn->click();
    EXPECT_TRUE(fs::exists(Dir.File("renamed.mp3")));
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("late.mp3"), "renamed.mp3"}}));
}

// Enter, as the window system delivers it, presses "OK" once the file is read, and "OK"
// keeps the focus through the read (greying it moved the focus to "Avbryt").
TEST_F(Mp3Dialog, EnterPressesOkAfterTheFileIsRead)
{
    AddFile("a-b.mp3", std::string(2000, 'x') + Frames(10)); // a read that pumps messages
    SetOpenErrorPrompt([](const std::string&) { return uint16_t{5}; });
    TMp3* dialog = Open("a-b.mp3");
    EXPECT_EQ(dialog->focusWidget(), dialog->OkBtn);
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog))
        GTEST_SKIP() << "the " << QGuiApplication::platformName().toStdString()
                     << " platform did not activate the dialog";
    EXPECT_TRUE(dialog->OkBtn->hasFocus());
    EXPECT_TRUE(dialog->OkBtn->isDefault());
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(Renamed, (std::vector<TRename>{{Dir.File("a-b.mp3"), "a - b.mp3"}}));
    EXPECT_FALSE(dialog->isVisible());

    // Typed into the name, Enter presses "OK" as well.
    AddFile("c-d.mp3", Frames(10));
    TMp3* second = Open("c-d.mp3");
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    second->NewFname->setFocus();
    QTest::keyClick(second->windowHandle(), 'x');
    QTest::keyClick(second->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(Renamed.back(), TRename(Dir.File("c-d.mp3"), "c - d.mp3x"));
}

} // namespace

// Every kind of tag of the shared table: the fields start from the values to use and the
// proposal is built from them; OK writes them into the ID3v1 tag with the album of the tag
// the file had ("[notag]" only where it had none).
TEST_F(Mp3Dialog, FieldsAndProposalFromEveryKindOfTag)
{
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tagfixture::TTagCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        const std::string name = "case" + std::to_string(i) + ".mp3";
        AddFile(name, c.Bytes);
        TMp3* dialog = Open(name);
        const bool tagged = *c.Source != '\0';
        const std::string artist = tagged ? c.Artist : "Unknown Artist";
        const std::string title = tagged ? c.Title : "Unknown Title";
        EXPECT_EQ(Text(dialog->Artist), artist);
        EXPECT_EQ(Text(dialog->Titel), title);
        const std::string proposal = tagged ? artist + " - " + title + ".mp3" : name;
        EXPECT_EQ(dialog->NewFname->text().toStdString(), proposal);

        dialog->OkBtn->click();
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        TReadBack file(Dir.File(proposal));
        ASSERT_TRUE(file.Audio.IsTagged());
        EXPECT_EQ(file.Audio.Artist(), artist);
        EXPECT_EQ(file.Audio.Title(), title);
        EXPECT_EQ(file.Audio.Info().Album, tagged ? c.Album : "[notag]");
        fs::remove(Dir.File(proposal)); // two cases propose the same name
    }
}
