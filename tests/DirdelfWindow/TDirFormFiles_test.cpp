#include "RealDisplay.h"
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "ModalAnswer.h"
#include "PrivateMounts.h"

#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t MiB = 1048576;

// A window test whose home trash is in a scratch folder of its own.
class DirFormFiles : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        oldDataHome = old ? old : "";
        setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    fs::path TrashFiles() const { return fs::path(dataHome.path().toStdString()) / "Trash/files"; }

    // The node that was scanned as ROOT/relative.
    static TTreeNode* Node(TDirForm& form, const std::string& path)
    {
        for (TTreeNode* n = form.Tree().GetFirstNode(); n; n = form.Tree().GetNext(n))
            if (form.ScannedNames()->PathOf(n) == path)
                return n;
        ADD_FAILURE() << "no node for " << path;
        return nullptr;
    }
    void Select(TDirForm& form, const std::vector<std::string>& relatives)
    {
        QItemSelectionModel* selection = form.TreeView->selectionModel();
        selection->clearSelection();
        for (const std::string& relative : relatives) {
            const QModelIndex index = form.ItemModel().IndexOf(Node(form, RootPath() + relative));
            selection->setCurrentIndex(index, QItemSelectionModel::Select);
        }
    }
    // The tree a new scan of the folder gives.
    std::vector<std::string> NewScan() const
    {
        TTreeModel fresh;
        ScanAndWait(RootPath(), fresh);
        return TreeLines(fresh);
    }
    // Answers the next confirmation with OK, recording its text and whether Cancel was
    // its default button.
    void AnswerOk(bool dontAskAgain = false)
    {
        WhenModalOpens([this, dontAskAgain](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            question = box->text();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            if (dontAskAgain)
                box->checkBox()->setChecked(true);
            box->button(QMessageBox::Ok)->click();
        });
    }
    // Waits for a removal on its thread to end.
    static void WaitRemoval(TDirForm& form)
    {
        QElapsedTimer timer;
        timer.start();
        while (form.CommandRunning() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool Scan(TDirForm& form)
    {
        form.show();
        form.StartScan(RootPath());
        return WaitFinished(form);
    }

    QTemporaryDir dataHome;
    std::string oldDataHome;
    bool hadDataHome = false;
    QString question;
    bool cancelIsDefault = false;
};

void MakeFixture(const fs::path& root)
{
    MakeFile(root / "a/big", 3 * MiB);
    MakeFile(root / "a/small", MiB);
    MakeFile(root / "b/inner/deep", 2 * MiB);
    MakeFile(root / "b/top", 5 * MiB);
    fs::create_directory_symlink(root / "b", root / "a/link");
    MakeFile(root / "hard1", 4 * MiB);
    fs::create_hard_link(root / "hard1", root / "a/hard2");
    MakeFile(root / "loose", 6 * MiB);
}

bool Exists(const fs::path& path)
{
    return fs::exists(fs::symlink_status(path));
}

// Takes the URLs the desktop is asked to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

} // namespace

// Each kind of entry, to the trash and for good: it leaves the disk (into the trash, or
// not at all), what it does not hold stays (a link's target, the other hard link), and the
// tree is what a new scan of the folder gives, every ancestor's total, label and order.
TEST_F(DirFormFiles, TrashAndPermanentRemovalLeaveTheTreeOfANewScan)
{
    for (const bool permanent : {false, true}) {
        for (const char* entry : {"a/big", "b", "a/link", "hard1"}) {
            SCOPED_TRACE(std::string(permanent ? "permanent " : "trash ") + entry);
            fs::remove_all(Root());
            fs::create_directories(Root());
            fs::remove_all(dataHome.path().toStdString());
            MakeFixture(Root());
            TDirForm form;
            ASSERT_TRUE(Scan(form));
            Select(form, {entry});
            ASSERT_TRUE(form.Papperskorg->isEnabled());
            AnswerOk();
            (permanent ? form.RaderaPermanent : form.Papperskorg)->trigger();
            EXPECT_EQ(form.CommandRunning(), permanent); // the files go on a thread of their own
            EXPECT_EQ(form.isEnabled(), !permanent);
            WaitRemoval(form);
            EXPECT_TRUE(form.isEnabled());
            EXPECT_TRUE(cancelIsDefault);
            EXPECT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join("\n").toStdString();
            EXPECT_FALSE(Exists(Root() / entry));
            const std::string name = fs::path(entry).filename().string();
            EXPECT_EQ(Exists(TrashFiles() / name), !permanent);
            EXPECT_TRUE(fs::exists(Root() / "b/top") || std::string(entry) == "b");
            EXPECT_TRUE(fs::exists(Root() / "a/hard2") || std::string(entry) != "hard1");
            EXPECT_EQ(TreeLines(form.Tree()), NewScan());
        }
    }
}

// With disk usage an inode's blocks are counted at the first of its links the scan meets:
// when that link goes while another stays, the tree is scanned again and gets the figures
// a new scan gives.
TEST_F(DirFormFiles, WithDiskUsageTheLinkThatCarriedTheBlocksGoes)
{
    MakeFixture(Root());
    TScanOptions diskUsage;
    diskUsage.DiskUsage = true;
    std::ofstream(Root() / "hard1") << std::string(2 * MiB, 'h'); // blocks on disk, both links
    TDirForm form;
    form.show();
    form.StartScan(RootPath(), diskUsage);
    ASSERT_TRUE(WaitFinished(form));
    // The link whose label shows the blocks.
    std::string carrier;
    for (const char* link : {"hard1", "a/hard2"}) {
        const TNodeText text = Node(form, RootPath() + link)->Text();
        if (!std::string_view(text).starts_with("    0.0  "))
            carrier = link;
    }
    ASSERT_FALSE(carrier.empty());
    QSignalSpy done(&form, &TDirForm::RefreshDone);
    Select(form, {carrier});
    AnswerOk();
    form.Papperskorg->trigger();
    ASSERT_TRUE(done.wait(20000));
    TTreeModel fresh;
    ScanAndWait(RootPath(), fresh, diskUsage);
    EXPECT_EQ(TreeLines(form.Tree()), TreeLines(fresh));
}

// One confirmation for several selected nodes (a node inside another selected one counts
// with it): it names the count, the files and the size freed, a hard-linked file's bytes
// only with its last link. Cancel leaves everything; the check box stops the questions.
TEST_F(DirFormFiles, OneQuestionForASelectionOfSeveral)
{
    MakeFixture(Root());
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    Select(form, {"a", "a/big", "loose", "hard1"});
    EXPECT_EQ(form.SelectedNodes().size(), 4u);
    WhenModalOpens([this](QWidget* modal) {
        question = qobject_cast<QMessageBox*>(modal)->text();
        modal->close();
    });
    form.Papperskorg->trigger();
    // a: big 3, small 1, the link (its own size: its target's path), hard2; loose 6;
    // hard1 with hard2: 4 freed.
    const std::string freed = std::to_string(14 * MiB + (Root() / "b").string().size());
    EXPECT_EQ(question.toStdString(), "Flytta 3 poster till papperskorgen?\n\n6 filer, 14.0 MB (" + freed.substr(0, 2) +
                                          "," + freed.substr(2, 3) + "," + freed.substr(5) + " byte) frigörs.");
    EXPECT_TRUE(fs::exists(Root() / "a/big"));
    const std::vector<std::string> before = TreeLines(form.Tree());

    Select(form, {"loose"});
    AnswerOk(true);
    form.Papperskorg->trigger();
    EXPECT_FALSE(fs::exists(Root() / "loose"));
    Select(form, {"a/big"});
    form.Papperskorg->trigger(); // no question now
    EXPECT_FALSE(fs::exists(Root() / "a/big"));
    EXPECT_EQ(TreeLines(form.Tree()), NewScan());
    EXPECT_NE(TreeLines(form.Tree()), before);
}

// A file that changed since the scan (grown; or replaced by a folder) is left alone and
// named; the tree stays. A permanent removal says that it cannot be undone.
TEST_F(DirFormFiles, AnEntryChangedSinceTheScanIsRefused)
{
    MakeFixture(Root());
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    fs::resize_file(Root() / "loose", 7 * MiB);
    fs::remove(Root() / "hard1");
    fs::create_directory(Root() / "hard1");
    const std::vector<std::string> before = TreeLines(form.Tree());
    Select(form, {"loose", "hard1"});
    AnswerOk();
    form.RaderaPermanent->trigger();
    WaitRemoval(form);
    EXPECT_TRUE(question.endsWith(QStringLiteral("Det går inte att ångra."))) << question.toStdString();
    EXPECT_TRUE(fs::exists(Root() / "loose"));
    EXPECT_TRUE(fs::is_directory(Root() / "hard1"));
    ASSERT_EQ(answers.Errors.size(), 1);
    EXPECT_TRUE(answers.Errors[0].contains(QString::fromStdString(RootPath() + "loose")))
        << answers.Errors[0].toStdString();
    EXPECT_TRUE(answers.Errors[0].contains(QString::fromStdString(RootPath() + "hard1")));
    EXPECT_EQ(TreeLines(form.Tree()), before);
}

// "Uppdatera" on a file scans its folder again, on the folder itself too, and on the top
// node the whole tree: files added, grown and removed, all as a new scan gives them.
TEST_F(DirFormFiles, UppdateraPutsANewScanInPlace)
{
    for (const char* chosen : {"a/small", "a", ""}) {
        SCOPED_TRACE(chosen);
        fs::remove_all(Root());
        fs::create_directories(Root());
        MakeFixture(Root());
        TDirForm form;
        ASSERT_TRUE(Scan(form));
        MakeFile(Root() / "a/new", 8 * MiB);
        fs::resize_file(Root() / "a/small", 9 * MiB);
        fs::remove(Root() / "a/big");
        QSignalSpy done(&form, &TDirForm::RefreshDone);
        if (*chosen) {
            Select(form, {chosen});
        } else {
            form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(form.Tree().GetFirstNode()),
                                                             QItemSelectionModel::ClearAndSelect);
        }
        form.Uppdatera->trigger();
        ASSERT_TRUE(done.wait(20000));
        EXPECT_FALSE(form.Refreshing());
        EXPECT_EQ(TreeLines(form.Tree()), NewScan());
        EXPECT_TRUE(answers.Errors.isEmpty());
    }
}

// "Uppdatera" asked for while the window's own scan runs waits for its end, then scans the
// folder again: the tree is a new scan's, not a mix of the two.
TEST_F(DirFormFiles, UppdateraDuringTheScanWaitsForItsEnd)
{
    MakeFixture(Root());
    for (int i = 0; i < 30000; ++i)
        std::ofstream(Root() / ("many-" + std::to_string(i))).close();
    TDirForm form;
    form.show();
    QSignalSpy done(&form, &TDirForm::RefreshDone);
    form.StartScan(RootPath());
    QElapsedTimer timer;
    timer.start();
    while (!form.Tree().GetFirstNode() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(form.Tree().GetFirstNode()),
                                                     QItemSelectionModel::ClearAndSelect);
    const bool scanning = form.windowTitle() == QStringLiteral("Kör");
    MakeFile(Root() / "a/added", 7 * MiB);
    form.Uppdatera->trigger();
    if (scanning) {
        EXPECT_TRUE(form.Refreshing());
        EXPECT_FALSE(form.Papperskorg->isEnabled()); // no removal while folders are open
    }
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Färdigt"));
    EXPECT_EQ(TreeLines(form.Tree()), NewScan());
}

// A folder whose entries cannot be removed stops a permanent removal: the error names
// the first entry left, and the tree shows what is left (the folder scanned again).
TEST_F(DirFormFiles, ADeniedRemovalShowsWhatIsLeft)
{
    MakeFixture(Root());
    MakeFile(Root() / "b/inner/locked/kept", MiB);
    fs::permissions(Root() / "b/inner/locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (access((Root() / "b/inner/locked").c_str(), W_OK) == 0) {
        fs::permissions(Root() / "b/inner/locked", fs::perms::owner_all);
        GTEST_SKIP() << "root's capabilities override the access rights";
    }
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    QSignalSpy done(&form, &TDirForm::RefreshDone);
    Select(form, {"b"});
    AnswerOk();
    form.RaderaPermanent->trigger();
    WaitRemoval(form);
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(answers.Errors.size(), 1);
    EXPECT_TRUE(answers.Errors[0].contains(QString::fromStdString(RootPath() + "b/inner/locked/kept")))
        << answers.Errors[0].toStdString();
    EXPECT_TRUE(fs::exists(Root() / "b/inner/locked/kept"));
    EXPECT_EQ(TreeLines(form.Tree()), NewScan());
    fs::permissions(Root() / "b/inner/locked", fs::perms::owner_all);
}

// "Kopiera sökväg" copies the paths as scanned, one a line in the tree's order, whatever the labels say after
// "Alfabetisera"; a tree read from a file keeps only that command.
TEST_F(DirFormFiles, CopiedPathsAreTheScannedOnesAndATreeFromAFileOnlyCopies)
{
    MakeFile(Root() / "with blank/a b.txt", 1);
    MakeFile(Root() / "c", 1);
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    form.Alfabetisera1->trigger();
    Select(form, {"with blank/a b.txt", "c"});
    form.KopieraSokvag->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              RootPath() + "c\n" + RootPath() + "with blank/a b.txt");
    form.SetReadFromFile(true);
    for (QAction* action : {form.Papperskorg, form.RaderaPermanent, form.Uppdatera, form.OppnaFilhanterare})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(form.KopieraSokvag->isEnabled());
}

// On a real display, keys on a selection of two: Ctrl+C copies both paths; Delete asks
// once with Cancel the default, so Return keeps both; asked again and confirmed, both go.
TEST_F(DirFormFiles, DeleteKeyOnASelectionOfTwo)
{
    KVASTRA_NEEDS_X11();
    MakeFixture(Root());
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    form.activateWindow();
    form.TreeView->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Select(form, {"loose", "a/small"});
    const auto key = [](const char* name) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(name)});
    };
    key("ctrl+c");
    QTest::qWait(300);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), RootPath() + "a/small\n" + RootPath() + "loose");
    bool asked = false;
    WhenModalOpens([&](QWidget* modal) {
        asked = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        key("Return");
        QTest::qWait(200);
    });
    key("Delete");
    QElapsedTimer timer;
    timer.start();
    while (!asked && timer.elapsed() < 10000)
        QTest::qWait(20);
    QTest::qWait(300);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_TRUE(fs::exists(Root() / "loose"));
    EXPECT_TRUE(fs::exists(Root() / "a/small"));

    asked = false;
    WhenModalOpens([&](QWidget* modal) {
        asked = true;
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    key("Delete");
    timer.restart();
    while (Exists(Root() / "loose") && timer.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fs::exists(Root() / "loose"));
    EXPECT_FALSE(fs::exists(Root() / "a/small"));
    EXPECT_EQ(TreeLines(form.Tree()), NewScan());
}

// A tree read from an ncdu export copies the paths the export names (its root is the
// folder the export was made of), with every other file command disabled.
TEST_F(DirFormFiles, ATreeFromAnExportCopiesItsPaths)
{
    MakeFile(Root() / "sub/a b.txt", 1);
    QTemporaryDir scratch;
    const std::string exportFile = scratch.path().toStdString() + "/tree.json";
    const std::string command = "ncdu -q -o '" + exportFile + "' '" + Root().string() + "' 2>/dev/null";
    if (std::system("command -v ncdu > /dev/null 2>&1") != 0 || std::system(command.c_str()) != 0)
        GTEST_SKIP() << "ncdu is not installed";
    TDirForm form;
    form.show();
    form.OpenExport(exportFile);
    ASSERT_TRUE(WaitFinished(form));
    form.Alfabetisera1->trigger();
    TTreeNode* file = Node(form, RootPath() + "sub/a b.txt");
    ASSERT_NE(file, nullptr);
    form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(file),
                                                     QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(form.KopieraSokvag->isEnabled());
    EXPECT_FALSE(form.Papperskorg->isEnabled());
    EXPECT_FALSE(form.Uppdatera->isEnabled());
    form.KopieraSokvag->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), RootPath() + "sub/a b.txt");
}

// Without a file manager serving org.freedesktop.FileManager1, "Öppna i filhanteraren"
// opens the folder through the desktop: a file's own folder, or the folder itself.
TEST_F(DirFormFiles, OpenInFileManagerOpensTheFolder)
{
    MakeFixture(Root());
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kvastra-test-bus");
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    for (const char* chosen : {"a/small", "b"}) {
        Select(form, {chosen});
        form.OppnaFilhanterare->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_EQ(catcher.Urls, (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(RootPath() + "a")),
                                         QUrl::fromLocalFile(QString::fromStdString(RootPath() + "b"))}));
    EXPECT_TRUE(answers.Errors.isEmpty());
}

// On a file system whose top folder has no trash and can get none (.Trash-UID taken by a
// file), the window says so and offers "Radera permanent…"; confirmed, the entry goes for
// good, and nothing lands in the home trash on the other file system.
TEST_F(DirFormFiles, WithoutATrashPermanentRemovalIsOffered)
{
    if (const std::string why = TPrivateMounts::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const TPrivateMounts mounts("cd '" + Root().string() +
                                "' && mkdir m && mount -t tmpfs t m && mkdir m/d && echo x > m/d/f && "
                                "touch m/.Trash-$(id -u)");
    ASSERT_TRUE(mounts.Ready()) << mounts.Error();
    const std::string inside = mounts.Inside(Root().string());
    TDirForm form;
    form.show();
    form.StartScan(inside + "/m/");
    ASSERT_TRUE(WaitFinished(form));
    form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(Node(form, inside + "/m/d")),
                                                     QItemSelectionModel::ClearAndSelect);
    QString offer;
    WhenModalOpens([&](QWidget* first) {
        WhenModalOpens([&](QWidget* second) {
            auto* box = qobject_cast<QMessageBox*>(second);
            offer = box->text();
            EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("Radera permanent…"));
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            box->button(QMessageBox::Ok)->click();
        });
        qobject_cast<QMessageBox*>(first)->button(QMessageBox::Ok)->click();
    });
    form.Papperskorg->trigger();
    EXPECT_TRUE(offer.startsWith(QStringLiteral("Ingen papperskorg kan användas"))) << offer.toStdString();
    EXPECT_FALSE(fs::exists(inside + "/m/d"));
    EXPECT_FALSE(fs::exists(TrashFiles() / "d"));
    EXPECT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join("\n").toStdString();
    TTreeModel fresh;
    ScanAndWait(inside + "/m/", fresh);
    EXPECT_EQ(TreeLines(form.Tree()), TreeLines(fresh));
}


namespace {

// The status line of every folder, after a removal and after "Uppdatera", is the one a
// new scan gives it: its size, shares and the counts below it.
TEST_F(DirFormFiles, FoldersStatusLinesAfterRemovalAndRefreshAreANewScans)
{
    const auto lines = [this](TDirForm& form) {
        std::vector<std::string> texts;
        for (const char* folder : {"", "a", "b", "b/inner"}) {
            TTreeNode* node = Node(form, RootPath() + folder);
            if (!*folder)
                node = form.Tree().GetFirstNode();
            form.TreeView->selectionModel()->setCurrentIndex(form.ItemModel().IndexOf(node),
                                                             QItemSelectionModel::ClearAndSelect);
            texts.push_back(form.StatusLine->text().toStdString());
        }
        return texts;
    };
    const auto newScan = [&] {
        TDirForm fresh;
        EXPECT_TRUE(Scan(fresh));
        return lines(fresh);
    };
    MakeFixture(Root());
    TDirForm form;
    ASSERT_TRUE(Scan(form));
    Select(form, {"b/inner/deep"});
    AnswerOk();
    form.Papperskorg->trigger();
    EXPECT_EQ(lines(form), newScan());

    MakeFile(Root() / "b/inner/more/new", 8 * MiB);
    fs::remove(Root() / "b/top");
    QSignalSpy done(&form, &TDirForm::RefreshDone);
    Select(form, {"b"});
    form.Uppdatera->trigger();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(lines(form), newScan());
}

} // namespace

#include "TDirFormFiles_test.moc"
