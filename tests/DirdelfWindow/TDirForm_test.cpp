#include "ModalAnswer.h"
#include "Mp3Fixture.h"
#include "RealDisplay.h"
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/LocaleSettings.h"
#include "WindowKit/OpenErrorBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class DirFormTest : public TWindowTest {};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A music folder: Album { a.mp3 5 MB, b.mp3 3 MB, cover.jpg 1 MB }, c.MP3 4.3 MB,
// notes.txt 0 bytes.
void MakeMusic(const fs::path& root)
{
    MakeFile(root / "Album/a.mp3", 5242880);
    MakeFile(root / "Album/b.mp3", 3145728);
    MakeFile(root / "Album/cover.jpg", 1048576);
    MakeFile(root / "c.MP3", 4508877);
    MakeFile(root / "notes.txt", 0);
}

} // namespace

TEST_F(DirFormTest, MenuHasItsItemsInOrder)
{
    TDirForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kvastra"));
    QStringList captions;
    for (QAction* action : form.PopupMenu1->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, (QStringList{"Expandera ALLT", "Spara som TEXT", "Alfabetisera", "- *.mp3", "- denna nod", "-",
                                     "+ ID3 tag", "Justera MP3-namn", "-", "Trädkarta", "-",
                                     "Flytta till papperskorgen", "Radera permanent…", "Uppdatera",
                                     "Öppna i filhanteraren", "Kopiera sökväg", "-", "Jämför med export…"}));
    // The file commands need a selected node, the comparison a finished tree; the others
    // are always there.
    const QList<QAction*> fileCommands{form.Papperskorg,       form.RaderaPermanent, form.Uppdatera,
                                       form.OppnaFilhanterare, form.KopieraSokvag,   form.JamforExport};
    for (QAction* action : form.PopupMenu1->actions())
        EXPECT_EQ(action->isEnabled(), !fileCommands.contains(action)) << action->text().toStdString();
    EXPECT_EQ(form.Papperskorg->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form.RaderaPermanent->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(form.Uppdatera->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.KopieraSokvag->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    // The commands work on an empty tree.
    for (QAction* action : {form.Xpand, form.Alfabetisera1, form.mp31, form.dennanod1, form.Tradkarta})
        action->trigger();
    EXPECT_EQ(form.Tree().Count(), 0);
}

TEST_F(DirFormTest, ScanFillsTheWindowAndTheCaptionFollows)
{
    MakeMusic(Root());
    TDirForm form;
    QAbstractItemModelTester tester(&form.ItemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    form.show();
    form.StartScan(RootPath());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kör"));
    form.TreeView->expandAll(); // the view fetches while the scan adds
    ASSERT_TRUE(WaitFinished(form));
    EXPECT_EQ(TreeLines(form.Tree()),
              (std::vector<std::string>{"   13.3  " + RootPath(), "\t    9.0  Album", "\t\t    5.0  a.mp3",
                                        "\t\t    3.0  b.mp3", "\t\t    1.0  cover.jpg", "\t    4.3  c.MP3",
                                        "\t    0.0  notes.txt"}));
    EXPECT_EQ(form.ItemModel().rowCount(form.ItemModel().index(0, 0)), 3);
}

TEST_F(DirFormTest, RightClickDoesNotSelect)
{
    TDirForm form;
    form.Tree().AddChild(form.Tree().Add("root"), "child");
    form.show();
    const QRect rect = form.TreeView->visualRect(form.ItemModel().index(0, 0));
    QTest::mouseClick(form.TreeView->viewport(), Qt::RightButton, {}, rect.center());
    EXPECT_EQ(form.Tree().Selected(), nullptr);
    QTest::mouseClick(form.TreeView->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form.Tree().Selected(), form.Tree().GetFirstNode());
}

TEST_F(DirFormTest, TwoWindowsScanTwoFoldersAtOnce)
{
    QTemporaryDir other;
    for (int i = 0; i < 200; ++i) {
        MakeFile(Root() / ("d" + std::to_string(i % 5)) / ("first" + std::to_string(i)), 1000);
        MakeFile(fs::path(other.path().toStdString()) / ("second" + std::to_string(i)), 1000);
    }
    TDirForm a, b;
    a.StartScan(RootPath());
    b.StartScan(other.path().toStdString() + "/");
    ASSERT_TRUE(WaitFinished(a));
    ASSERT_TRUE(WaitFinished(b));
    EXPECT_EQ(a.Tree().Count(), 206);
    EXPECT_EQ(b.Tree().Count(), 201);
    for (const std::string& line : TreeLines(b.Tree()))
        EXPECT_EQ(line.find("first"), std::string::npos);
}

// The folder being filled is deleted from the window while the scan fills it.
TEST_F(DirFormTest, DeletingTheFolderBeingFilled)
{
    for (int i = 0; i < 50; ++i)
        MakeFile(Root() / "busy" / ("f" + std::to_string(i)), 1048576);
    MakeFile(Root() / "other/x", 1048576);
    TDirForm form;
    QAbstractItemModelTester tester(&form.ItemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    form.show();
    bool deleted = false;
    QObject::connect(&form.ItemModel(), &QAbstractItemModel::dataChanged, &form, [&](const QModelIndex& index) {
        // The first child of "busy" was added: select "busy" and run "- denna nod".
        TTreeNode* node = TTreeItemModel::NodeOf(index);
        if (deleted || !node || node->Text() != "busy" || !node->HasChildren())
            return;
        deleted = true;
        form.Tree().SetSelected(node);
        form.dennanod1->trigger();
    });
    form.StartScan(RootPath());
    form.TreeView->expand(form.ItemModel().index(0, 0));
    ASSERT_TRUE(WaitFinished(form));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(TreeLines(form.Tree()),
              (std::vector<std::string>{"   51.0  " + RootPath(), "\t    1.0  other", "\t\t    1.0  x"}));
    EXPECT_EQ(form.Tree().Selected(), nullptr);
}

TEST_F(DirFormTest, EachCommandFromThePopupMenu)
{
    MakeMusic(Root());
    TDirForm form;
    QAbstractItemModelTester tester(&form.ItemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));

    form.Xpand->trigger();
    EXPECT_TRUE(form.TreeView->isExpanded(form.ItemModel().IndexOf(form.Tree().GetNodeFromIndex(1))));

    // Saved with one branch collapsed: collapsed branches are written too.
    form.TreeView->collapse(form.ItemModel().IndexOf(form.Tree().GetNodeFromIndex(1)));
    answers.SaveFile = dir.filePath("tree.TXT");
    form.SaveTxt->trigger();
    EXPECT_EQ(ReadAll(answers.SaveFile.toStdString()),
              "   13.3  " + RootPath() +
                  "\r\n\t    9.0  Album\r\n\t\t    5.0  a.mp3\r\n\t\t    3.0  b.mp3\r\n"
                  "\t\t    1.0  cover.jpg\r\n\t    4.3  c.MP3\r\n\t    0.0  notes.txt\r\n");

    form.Alfabetisera1->trigger();
    EXPECT_EQ(TreeLines(form.Tree()),
              (std::vector<std::string>{" " + RootPath(), "\t Album", "\t\t a.mp3", "\t\t b.mp3", "\t\t cover.jpg",
                                        "\t c.MP3", "\t notes.txt"}));

    form.mp31->trigger();
    EXPECT_EQ(TreeLines(form.Tree()),
              (std::vector<std::string>{" " + RootPath(), "\t Album", "\t\t cover.jpg", "\t notes.txt"}));

    form.TreeView->setCurrentIndex(form.ItemModel().IndexOf(form.Tree().GetNodeFromIndex(1)));
    ASSERT_EQ(form.Tree().Selected(), form.Tree().GetNodeFromIndex(1));
    form.dennanod1->trigger();
    EXPECT_EQ(TreeLines(form.Tree()), (std::vector<std::string>{" " + RootPath(), "\t notes.txt"}));
    EXPECT_EQ(form.Tree().Selected(), nullptr);
    EXPECT_FALSE(form.TreeView->selectionModel()->hasSelection());
    EXPECT_TRUE(answers.Errors.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
}

// On a large finished tree "Alfabetisera" runs in slices, the window taking no input in
// between, and ends with the tree that the command gives in one go.
TEST_F(DirFormTest, AlfabetiseraOnALargeTreeRunsInSlices)
{
    const auto build = [](TTreeModel& tree) {
        TTreeNode* root = tree.Add("   12.3  /music/");
        for (int folder = 0; folder < 150; ++folder) {
            TTreeNode* node = tree.AddChild(root, "    1.0  Album " + std::to_string((folder * 37) % 150));
            for (int file = 0; file < 800; ++file)
                tree.AddChild(node,
                              " 1.50 GB Track " + std::to_string((file * 7919) % 800) + (file % 3 ? ".mp3" : ".Mp3"));
        }
    };
    TDirForm form;
    TTreeModel reference;
    build(form.Tree());
    build(reference);
    ASSERT_GE(form.Tree().Count(), TDirForm::SlicedCommandNodes);
    form.show();
    form.Xpand->trigger();
    form.Alfabetisera1->trigger();
    ASSERT_TRUE(form.CommandRunning());
    EXPECT_FALSE(form.isEnabled());
    while (form.CommandRunning())
        QCoreApplication::processEvents();
    EXPECT_TRUE(form.isEnabled());
    AlfabetiseraTree(reference);
    EXPECT_EQ(form.Tree().SaveToString(), reference.SaveToString());
    EXPECT_TRUE(answers.Errors.isEmpty());
}

// An error that escapes a command is shown once in the error box, its file named as it
// is spelled; the program goes on.
TEST_F(DirFormTest, SaveFailureShowsTheErrorBoxOnce)
{
    TDirForm form;
    form.Tree().Add("root");
    answers.SaveFile = dir.filePath(QStringLiteral("missing/Kväll"));
    // Through the event loop, as a menu click would arrive.
    QMetaObject::invokeMethod(form.SaveTxt, &QAction::trigger, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.Errors, QStringList{"Cannot create file " + answers.SaveFile});
    EXPECT_EQ(form.Tree().Count(), 1);
    EXPECT_FALSE(fs::exists(answers.SaveFile.toStdString()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    answers.SaveFile.clear(); // cancelled: nothing happens
    form.SaveTxt->trigger();
    EXPECT_EQ(answers.Errors.size(), 1);

    // Triggered directly, the error stops at the menu item's slot: trigger() returns.
    answers.SaveFile = dir.filePath(QStringLiteral("missing/Kväll"));
    form.SaveTxt->trigger();
    EXPECT_EQ(answers.Errors.size(), 2);
}

TEST_F(DirFormTest, ClosingHidesTheWindowAndTheScanGoesOn)
{
    MakeMusic(Root());
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    form.close();
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(WaitFinished(form));
    EXPECT_EQ(form.Tree().Count(), 7);
}

// Labels longer than the window are shown whole, and the view scrolls sideways to them,
// also when a label grows after it was shown (a folder gets its total at the scan's end).
TEST_F(DirFormTest, LongLabelsAreShownWholeAndScrollSideways)
{
    TDirForm form;
    const std::string longName = "/" + std::string(200, 'x') + "/";
    TTreeNode* root = form.Tree().Add("short");
    form.Tree().AddChild(root, "child");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.TreeView->FitColumn();
    EXPECT_EQ(form.TreeView->header()->sectionSize(0), form.TreeView->viewport()->width());
    EXPECT_EQ(form.TreeView->horizontalScrollBar()->maximum(), 0);

    form.Tree().SetText(root, "   12.3  " + longName);
    form.TreeView->expandAll();
    form.Tree().AddChild(root, "    1.0  " + longName + "song.mp3");
    QTest::qWait(200); // the column follows at the next turn of the event loop
    const QFontMetrics metrics(form.TreeView->font());
    for (int row : {0, 1}) {
        const QModelIndex index =
            row == 0 ? form.ItemModel().index(0, 0) : form.ItemModel().index(1, 0, form.ItemModel().index(0, 0));
        const QString label = index.data().toString();
        EXPECT_GE(form.TreeView->visualRect(index).width(), metrics.horizontalAdvance(label))
            << "cut: " << label.toStdString();
    }
    EXPECT_GT(form.TreeView->horizontalScrollBar()->maximum(), 0);
}

// A folder whose children are all removed before it was ever expanded loses its expand
// button, as a folder that was expanded once does.
TEST_F(DirFormTest, FolderEmptiedBeforeItWasExpandedLosesItsButton)
{
    TDirForm form;
    TTreeNode* root = form.Tree().Add("root");
    TTreeNode* never = form.Tree().AddChild(root, "never"); // never expanded
    TTreeNode* once = form.Tree().AddChild(root, "once");   // expanded, collapsed again
    TTreeNode* leaf = form.Tree().AddChild(root, "leaf");
    form.Tree().AddChild(root, "last");
    form.Tree().AddChild(never, "file.mp3");
    form.Tree().AddChild(once, "file.txt");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.TreeView->expand(form.ItemModel().index(0, 0));
    form.TreeView->expand(form.ItemModel().IndexOf(once));
    form.TreeView->collapse(form.ItemModel().IndexOf(once));

    // The branch area (left of the label) of a row, as drawn.
    const auto branch = [&](TTreeNode* node) {
        QCoreApplication::processEvents();
        const QRect row = form.TreeView->visualRect(form.ItemModel().IndexOf(node));
        return form.TreeView->viewport()->grab(QRect(0, row.top(), row.left(), row.height())).toImage();
    };
    ASSERT_NE(branch(never), branch(leaf)) << "a folder shows a button";

    form.mp31->trigger(); // only the folder never expanded loses its child
    EXPECT_EQ(branch(never), branch(leaf));
    form.Tree().Delete(once->Child(0));
    EXPECT_EQ(branch(once), branch(leaf));
}

// The open-error prompts of "+ ID3 tag" come up over the tree window, even when another
// window is the active one.
TEST_F(DirFormTest, OpenErrorPromptsComeUpOverTheirWindow)
{
    InstallMpegInfoHooks();
    WriteBytes((Root() / "bad.mp3").string(), "no audio here");
    TDirForm form;
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    form.Alfabetisera1->trigger();
    form.show();
    form.move(300, 200);
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form) && QTest::qWaitForWindowExposed(&other));
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&other);

    QWidget* parent = nullptr;
    QPoint offset;
    WhenModalOpens([&](QWidget* box) {
        parent = box->parentWidget();
        offset = box->frameGeometry().center() - form.frameGeometry().center();
    });
    form.spinID3tag->trigger();
    EXPECT_EQ(parent, &form);
    // Centred, give or take the window frames Qt allows for.
    EXPECT_LE(offset.manhattanLength(), 60) << offset.x() << "," << offset.y();
    SetOpenErrorPrompt(nullptr);
    SetMessagePump(nullptr);
}

// The window is destroyed while its scan has more changes waiting than its queue holds and
// the event loop has not served them: no hang, no leak, and the scan is gone with it.
TEST_F(DirFormTest, DestroyingTheWindowMidScanWithAFullQueue)
{
    const std::string padding(240, 'x');
    for (int i = 0; i < 5000; ++i)
        MakeFile(Root() / ("d" + std::to_string(i % 3)) / (std::to_string(i) + padding), 0);
    auto form = std::make_unique<TDirForm>();
    form->show();
    form->StartScan(RootPath());
    QThread::msleep(300); // time to fill the queue; the test holds whether it did or not
    form.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(answers.Errors.isEmpty());
}

namespace {

TEST_F(DirFormTest, StatusLineShowsTheScanThenItsTotalsThenTheSelectedNode)
{
    MakeMusic(Root());
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    // Before the scan's first change has been served: the folder chosen, nothing found yet.
    EXPECT_EQ(form.StatusLine->text().toStdString(), "Läser " + RootPath() + " | 0 poster | 0 byte");
    ASSERT_TRUE(WaitFinished(form));
    EXPECT_EQ(form.StatusLine->text().toStdString(),
              "Färdigt: " + RootPath() + " | 5 filer, 1 mapp | 13.30 MB (13,946,061 byte)");

    // Selecting a folder in the view names it, with its figures and its time.
    TTreeNode* root = form.Tree().GetFirstNode();
    TTreeNode* album = nullptr;
    for (uint32_t row = 0; row < root->ChildCount(); ++row)
        if (root->Child(row)->Text().ends_with("Album"))
            album = root->Child(row);
    ASSERT_NE(album, nullptr);
    form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(album),
                                                     QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(form.Tree().Selected(), album);
    const std::string expected = RootPath() + "Album | 9.00 MB (9,437,184 byte) | 67.7 % av mappen, 67.7 % av "
                                              "hela trädet | 3 filer, 0 mappar | ändrad ";
    EXPECT_EQ(form.StatusLine->text().toStdString().substr(0, expected.size()), expected);
    // "- *.mp3" leaves the folder with its picture, and c.MP3 goes too: the line says so at once.
    form.mp31->trigger();
    const std::string after = RootPath() + "Album | 1.00 MB (1,048,576 byte) | 100.0 % av mappen, 100.0 % av hela "
                                           "trädet | 1 fil, 0 mappar | ändrad ";
    EXPECT_EQ(form.StatusLine->text().toStdString().substr(0, after.size()), after);
    // "- denna nod" takes the selection with it: the totals again.
    form.dennanod1->trigger();
    EXPECT_EQ(form.Tree().Selected(), nullptr);
    EXPECT_TRUE(form.StatusLine->text().startsWith(QStringLiteral("Färdigt: ")));
}

// The totals after the scan are those of the tree as it stands: a node removed since is
// gone from them.
TEST_F(DirFormTest, StatusLineTotalsFollowARemovedNode)
{
    MakeMusic(Root());
    MakeFile(Root() / "extra.bin", 1000);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    EXPECT_EQ(form.StatusLine->text().toStdString(),
              "Färdigt: " + RootPath() + " | 6 filer, 1 mapp | 13.30 MB (13,947,061 byte)");
    TTreeNode* root = form.Tree().GetFirstNode();
    TTreeNode* extra = nullptr;
    for (uint32_t row = 0; row < root->ChildCount(); ++row)
        if (root->Child(row)->Text().ends_with("extra.bin"))
            extra = root->Child(row);
    ASSERT_NE(extra, nullptr);
    form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(extra),
                                                     QItemSelectionModel::ClearAndSelect);
    form.dennanod1->trigger();
    EXPECT_EQ(form.Tree().Selected(), nullptr);
    EXPECT_EQ(form.StatusLine->text().toStdString(),
              "Färdigt: " + RootPath() + " | 5 filer, 1 mapp | 13.30 MB (13,946,061 byte)");
}

} // namespace
