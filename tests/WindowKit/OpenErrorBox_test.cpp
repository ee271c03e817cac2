/*
 * Checks the box shown when a file cannot be opened, its use through the MpegInfo hooks, and which
 * dialog texts change once Qt's Swedish translations are installed. A modal box blocks the call
 * that shows it, so the answer has to be arranged before that call. A timer then fires inside the
 * box's own event loop, copies what the box shows and presses a button, which lets the blocked
 * call return. The assertions afterwards compare the returned answer code and the copied texts,
 * since the box itself may be gone by then.
 */
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/QtTranslations.h"
#include "WindowKit/TDialogs.h"

#include "ModalAnswer.h"
#include "Mp3Fixture.h"
#include "RealDisplay.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// What the test saw of the box it answered.
struct TSeenBox {
    bool Shown = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    // Texts keep their "&" shortcut mark, as in "&Retry".
    QStringList ButtonsLeftToRight;
    QString DefaultButton;
};

// Answers the modal boxes as they come up, one answer per box in the given order, and
// records what each box showed.
class TBoxAnswerer {
public:
    using TAnswer = std::function<void(QMessageBox*)>;
    explicit TBoxAnswerer(std::vector<TAnswer> answers)
        : FAnswers(std::move(answers))
    {
        // The timer is a member, so the captured pointer cannot outlive the object. It ticks only
        // while events are processed, which a modal box does while it waits.
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }
    std::vector<TSeenBox> Seen;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With the answers used up, a further box is left open and the call that showed it keeps
        // waiting.
        if (!box || Seen.size() >= FAnswers.size())
            return;
        TSeenBox seen;
        seen.Shown = true;
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        QList<QAbstractButton*> buttons = box->buttons();
        // The order of buttons() need not be the order on screen, so sort by each button's x
        // position within the box.
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        for (QAbstractButton* button : buttons)
            seen.ButtonsLeftToRight << button->text();
        if (box->defaultButton())
            seen.DefaultButton = box->defaultButton()->text();
        // Recorded before answering: the new size picks the answer, so the first box makes it 1
        // and takes FAnswers[0]. Events run by the answer then cannot use the same one twice.
        Seen.push_back(seen);
        FAnswers[Seen.size() - 1](box);
    }

    std::vector<TAnswer> FAnswers;
    QTimer FTimer;
};

std::function<void(QMessageBox*)> Click(const QString& text)
{
    // Copies the text, because the function runs after Click has returned. The match is exact, "&"
    // included; without a match nothing is pressed and the box stays open.
    return [text](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                button->click();
    };
}

TEST(OpenErrorBox, LooksAsSpecifiedAndAnswersByButton)
{
    struct {
        const char* button;
        uint16_t answer;
    } const cases[] = {{"Cancel", 2}, {"&Retry", 4}, {"&Ignore", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TBoxAnswerer answerer({Click(c.button)});
        EXPECT_EQ(ShowOpenErrorBox("Error openning file: /music/a <b>.mp3"), c.answer);
        ASSERT_EQ(answerer.Seen.size(), 1u);
        const TSeenBox& seen = answerer.Seen[0];
        EXPECT_EQ(seen.Title, "Error");
        EXPECT_EQ(seen.Text, "Error openning file: /music/a <b>.mp3");
        EXPECT_EQ(seen.Icon, QMessageBox::Critical);
        EXPECT_EQ(seen.ButtonsLeftToRight, (QStringList{"Cancel", "&Retry", "&Ignore"}));
        EXPECT_EQ(seen.DefaultButton, "&Retry");
    }
}

TEST(OpenErrorBox, EscapeAndCloseAnswerCancel)
{
    // One answerer serves both calls below: Escape for the first box, close() for the second.
    TBoxAnswerer answerer(
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, [](QMessageBox* box) { box->close(); }});
    EXPECT_EQ(ShowOpenErrorBox("Error openning file: x"), 2);
    EXPECT_EQ(ShowOpenErrorBox("Error openning file: x"), 2);
    EXPECT_EQ(answerer.Seen.size(), 2u);
}

TEST(OpenErrorBox, InstalledHooksPromptForAnUnreadableFileAndPumpEvents)
{
    TTempFolder dir;
    // A run of 'x' holds no 0xFF byte, with which an MPEG audio frame starts, so the search finds
    // no frame.
    WriteBytes(dir.File("text.mp3"), std::string(1000, 'x'));
    InstallMpegInfoHooks();

    // The pump runs queued events while the frame search goes on, before any prompt.
    bool ranDuringRead = false;
    QTimer::singleShot(0, [&] { ranDuringRead = true; });
    TMPEGAudio audio;
    {
        TBoxAnswerer answerer({Click("&Ignore")});
        audio.SetFileName(dir.File("text.mp3"));
        ASSERT_EQ(answerer.Seen.size(), 1u);
        EXPECT_EQ(answerer.Seen[0].Text.toStdString(), "Error openning file: " + dir.File("text.mp3"));
    }
    EXPECT_TRUE(ranDuringRead);
    EXPECT_FALSE(audio.IsValid());

    // Retry reads again, and so prompts again, until another answer ends the read.
    {
        TBoxAnswerer answerer({Click("&Retry"), Click("Cancel")});
        // Retry brings up the second box, and Cancel there ends the read with its code, 2.
        EXPECT_EQ(audio.ReadData(), 2);
        EXPECT_EQ(answerer.Seen.size(), 2u);
    }

    // The hooks outlast this test's objects, so they are cleared for the tests that follow.
    SetOpenErrorPrompt(nullptr);
    SetMessagePump(nullptr);
}

// Under a Swedish locale Qt's own dialogs speak Swedish, centred over their window; the
// texts the program gives stay exactly as given.
TEST(QtTranslations, QtDialogsSpeakSwedishAndTheGivenTextsStay)
{
    // Keep this alive to the end of the test: destroying a QTranslator removes it from the
    // application.
    std::unique_ptr<QTranslator> swedish(InstallQtTranslations(QLocale(QLocale::Swedish, QLocale::Sweden)));
    ASSERT_NE(swedish, nullptr) << "Qt's Swedish catalogue is missing (package qt6-translations-l10n)";

    QWidget owner;
    owner.resize(800, 560);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QString title;
    QStringList buttons;
    QPoint offset;
    WhenModalOpens([&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            buttons << button->text();
        offset = dialog->frameGeometry().center() - owner.frameGeometry().center();
    });
    EXPECT_EQ(TDialogs::ChooseSaveFile(&owner), QString());
    EXPECT_EQ(title, QStringLiteral("Spara som"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Avbryt"))) << buttons.join(", ").toStdString();
    // The distance is |x| + |y|: an offset of (40, -20) gives 60 and passes, (40, -21) fails.
    EXPECT_LE(offset.manhattanLength(), 60) << offset.x() << "," << offset.y();

    // Click finds the button only if its text is still the English one under the Swedish
    // translator.
    TBoxAnswerer answerer({Click("&Ignore")});
    EXPECT_EQ(ShowOpenErrorBox("Error openning file: x"), 5);
    ASSERT_EQ(answerer.Seen.size(), 1u);
    EXPECT_EQ(answerer.Seen[0].Title, "Error");
    EXPECT_EQ(answerer.Seen[0].ButtonsLeftToRight, (QStringList{"Cancel", "&Retry", "&Ignore"}));

    QString errorTitle;
    WhenModalOpens([&](QWidget* box) { errorTitle = box->windowTitle(); });
    TDialogs::ShowError(&owner, QStringLiteral("x"));
    EXPECT_EQ(errorTitle, QStringLiteral("Kvastra"));
}

} // namespace
