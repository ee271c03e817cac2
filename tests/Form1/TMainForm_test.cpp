#include "ModalAnswer.h"
#include "RealDisplay.h"
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "Form1/TMainForm.h"
#include "Mp3FixWindow/TMp3.h"
#include "MpegInfo/LocaleSettings.h"
#include "WindowKit/OpenErrorBox.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace fs = std::filesystem;

namespace {

// Presses the button (by keyboard: Enter is the default button's key) and returns the
// tree window the press opened.
TDirForm* Press(TMainForm& form)
{
    TDirForm* opened = nullptr;
    auto connection = QObject::connect(&form, &TMainForm::TreeWindowOpened, [&](TDirForm* window) { opened = window; });
    QTest::keyClick(&form, Qt::Key_Return);
    QObject::disconnect(connection);
    return opened;
}

} // namespace

TEST(MainForm, LayoutTexts)
{
    TMainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Starta här"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Tjolles *Multitrådade* Kvastra i 32-bittar"));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("GoForIt"));
    EXPECT_TRUE(form.Button1->isDefault());
}

TEST(MainForm, CancelledChoiceLeavesAnEmptyTreeWindow)
{
    TDialogAnswers answers;
    QString title;
    TDialogs::SetFolderChooser([&](QWidget*, const QString& t, const QString&) {
        title = t;
        return QString();
    });
    TMainForm form;
    form.show();
    TDirForm* window = Press(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title, QStringLiteral("Please Select Directory"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kvastra"));
    EXPECT_EQ(window->Tree().Count(), 0);
    EXPECT_TRUE(answers.Errors.isEmpty());
}

TEST(MainForm, ChosenFolderGetsATrailingSlashAndIsScanned)
{
    TDialogAnswers answers;
    SetLocaleSettings(TLocaleSettings{});
    QTemporaryDir dir;
    MakeEdgeCaseFolder(fs::path(dir.path().toStdString()));
    answers.Folder = dir.path(); // no trailing "/"
    TMainForm form;
    TDirForm* first = Press(form);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Kör"));
    TDirForm* second = Press(form); // every press opens one more window
    ASSERT_TRUE(second && first != second);
    ASSERT_TRUE(WaitFinished(*first));
    ASSERT_TRUE(WaitFinished(*second));
    EXPECT_EQ(TreeLines(first->Tree()), EdgeCaseLines(dir.path().toStdString() + "/"));
    EXPECT_EQ(TreeLines(second->Tree()), EdgeCaseLines(dir.path().toStdString() + "/"));
}

// The program ends while a large scan runs: the starting window takes its tree windows
// with it, and their scans are stopped first.
TEST(MainForm, QuittingInTheMiddleOfALargeScan)
{
    TDialogAnswers answers;
    QTemporaryDir dir;
    for (int i = 0; i < 4000; ++i)
        MakeFile(fs::path(dir.path().toStdString()) / ("d" + std::to_string(i % 40)) / std::to_string(i), 1);
    answers.Folder = dir.path();
    auto form = std::make_unique<TMainForm>();
    form->show();
    TDirForm* window = Press(*form);
    ASSERT_NE(window, nullptr);
    QElapsedTimer timer;
    timer.start();
    while (window->Tree().Count() < 100 && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kör"));
    QPointer<TDirForm> watch(window);
    form.reset();
    EXPECT_TRUE(watch.isNull());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(); // no step or end notification arrives any more
    EXPECT_TRUE(answers.Errors.isEmpty());
}

// While the folder chooser of a second press is open, the tree window of the first press
// takes clicks (the chooser blocks the starting window alone); the starting window does not.
TEST(MainForm, ChooserLeavesTheTreeWindowsUsable)
{
    TDialogAnswers answers;
    SetLocaleSettings(TLocaleSettings{});
    QTemporaryDir dir;
    MakeFile(fs::path(dir.path().toStdString()) / "a.txt", 10);
    answers.Folder = dir.path();
    TMainForm form;
    form.show();
    TDirForm* first = Press(form);
    ASSERT_TRUE(first && WaitFinished(*first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));

    TDialogs::SetFolderChooser({}); // the real chooser from here on
    bool checked = false;
    WhenModalOpens([&](QWidget* chooser) {
        checked = true;
        EXPECT_TRUE(qobject_cast<QFileDialog*>(chooser));
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Please Select Directory"));
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        EXPECT_EQ(chooser->parentWidget(), &form);
        // A click on the root row, as the window system delivers it: blocked windows drop it.
        const QRect row = first->TreeView->visualRect(first->ItemModel().index(0, 0));
        const QPoint at = first->TreeView->viewport()->mapTo(first, row.center());
        QTest::mouseClick(first->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(first->Tree().Selected(), first->Tree().GetFirstNode());
    });
    TDirForm* second = Press(form);
    EXPECT_TRUE(checked);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Kvastra")); // cancelled
    EXPECT_TRUE(answers.Errors.isEmpty());
}

// On X11 the window manager shows each window's caption exactly, with nothing appended.
TEST(MainForm, TitleBarsShowTheCaptionsAlone)
{
    KVASTRA_NEEDS_X11();
    TDialogAnswers answers;
    SetLocaleSettings(TLocaleSettings{});
    QTemporaryDir dir;
    MakeFile(fs::path(dir.path().toStdString()) / "a.txt", 10);
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(WindowManagerTitle(&form), QStringLiteral("Starta här"));

    TDirForm* window = Press(form); // cancelled: the design caption
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(WindowManagerTitle(window), QStringLiteral("Kvastra"));
    window->StartScan(dir.path().toStdString() + "/");
    EXPECT_EQ(WindowManagerTitle(window), QStringLiteral("Kör"));
    ASSERT_TRUE(WaitFinished(*window));
    EXPECT_EQ(WindowManagerTitle(window), QStringLiteral("Färdigt"));

    auto* dialog = new TMp3(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(WindowManagerTitle(dialog), QStringLiteral("Mp3"));

    // The modal boxes, read while they are open.
    QStringList titles;
    const auto readTitle = [&](QWidget* box) { titles << WindowManagerTitle(box); };
    TDialogs::SetErrorBox({});
    TDialogs::SetFolderChooser({});
    WhenModalOpens(readTitle);
    TDialogs::ShowError(window, QStringLiteral("x"));
    WhenModalOpens(readTitle);
    ShowOpenErrorBox("Error openning file: x");
    WhenModalOpens(readTitle);
    TDialogs::ChooseFolder(&form, QStringLiteral("Please Select Directory"), {});
    EXPECT_EQ(titles, (QStringList{"Kvastra", "Error", "Please Select Directory"}));
}
