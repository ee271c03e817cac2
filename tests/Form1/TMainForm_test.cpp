#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "Form1/TMainForm.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace fs = std::filesystem;

namespace {

// Presses the button (by keyboard: Enter is the default button's key) and returns the
// tree window the press opened.
TDirForm* Press(TMainForm& form)
{
    TDirForm* opened = nullptr;
    auto connection = QObject::connect(&form, &TMainForm::TreeWindowOpened,
                                       [&](TDirForm* window) { opened = window; });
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
