#include "ScanFixture.h"

#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>

namespace fs = std::filesystem;

namespace {

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetLocaleSettings(TLocaleSettings{});
    }
    fs::path Root() const { return fs::path(dir.path().toStdString()); }
    std::string RootPath() const { return dir.path().toStdString() + "/"; }
    QTemporaryDir dir;
};

// Calls `action` once, when a node whose label ends in `suffix` has been added.
class AddTrigger : public TTreeObserver {
public:
    AddTrigger(TTreeModel& tree, std::string suffix, std::function<void(TTreeNode*)> action)
        : FTree(tree), FSuffix(std::move(suffix)), FAction(std::move(action))
    {
        FTree.AddObserver(this);
    }
    ~AddTrigger() override { FTree.RemoveObserver(this); }
    void NodeAdded(TTreeNode* node) override
    {
        if (!Fired && node->Text().ends_with(FSuffix)) {
            Fired = true;
            FAction(node);
        }
    }
    bool Fired = false;

private:
    TTreeModel& FTree;
    std::string FSuffix;
    std::function<void(TTreeNode*)> FAction;
};

// Subtree counts, rows and parents agree with a walk of the tree.
void ExpectConsistent(TTreeModel& tree)
{
    int count = 0;
    for (TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n)) {
        ASSERT_EQ(tree.GetNodeFromIndex(count), n);
        uint32_t subtree = 1;
        for (uint32_t i = 0; i < n->ChildCount(); ++i) {
            ASSERT_EQ(n->Child(i)->Row(), i);
            ASSERT_EQ(n->Child(i)->Parent(), n);
            subtree += n->Child(i)->SubtreeCount();
        }
        ASSERT_EQ(n->SubtreeCount(), subtree);
        ++count;
    }
    EXPECT_EQ(count, tree.Count());
}

} // namespace

TEST_F(ScanTest, LabelsTotalsAndOrders)
{
    MakeEdgeCaseFolder(Root());
    TTreeModel tree;
    ScanAndWait(RootPath(), tree);
    EXPECT_EQ(TreeLines(tree), EdgeCaseLines(RootPath()));
}

TEST_F(ScanTest, UnreadableFolderCountsAsEmpty)
{
    MakeFile(Root() / "locked/inside", 5242880);
    fs::permissions(Root() / "locked", fs::perms::none);
    // A process with CAP_DAC_READ_SEARCH (root, as a rule) lists it all the same; the test
    // command runs this test again with the capabilities dropped.
    if (DIR* listing = ::opendir((Root() / "locked").c_str())) {
        ::closedir(listing);
        fs::permissions(Root() / "locked", fs::perms::owner_all);
        GTEST_SKIP() << "this process may list a folder without permissions";
    }
    TTreeModel tree;
    ScanAndWait(RootPath(), tree);
    fs::permissions(Root() / "locked", fs::perms::owner_all);
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{"    0.0  " + RootPath(), "\t    0.0  locked"}));
}

// A folder deleted while the scan fills it never comes back, nor does anything below it;
// its size still counts in its parent, which holds the size on disk.
TEST_F(ScanTest, DeletingTheFolderBeingFilled)
{
    MakeFile(Root() / "gone/trigger", 1048576);
    MakeFile(Root() / "gone/later1", 1048576);
    MakeFile(Root() / "gone/later2", 1048576);
    MakeFile(Root() / "gone/sub/deeper", 1048576);
    MakeFile(Root() / "keep", 1048576);
    TTreeModel tree;
    AddTrigger trigger(tree, "trigger", [&](TTreeNode* node) { tree.Delete(node->Parent()); });
    ScanAndWait(RootPath(), tree);
    ASSERT_TRUE(trigger.Fired);
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{"    5.0  " + RootPath(), "\t    1.0  keep"}));
    ExpectConsistent(tree);
}

TEST_F(ScanTest, DeletingTheRootDuringTheScanLeavesAnEmptyTree)
{
    MakeFile(Root() / "a/trigger", 1);
    MakeFile(Root() / "b/c", 1);
    TTreeModel tree;
    AddTrigger trigger(tree, "trigger", [&](TTreeNode*) { tree.Delete(tree.GetFirstNode()); });
    ScanAndWait(RootPath(), tree);
    ASSERT_TRUE(trigger.Fired);
    EXPECT_EQ(tree.Count(), 0);
}

TEST_F(ScanTest, RelabelledOpenFolderGetsItsSizeInFront)
{
    MakeFile(Root() / "My Folder/trigger", 1048576);
    TTreeModel tree;
    AddTrigger trigger(tree, "trigger",
                       [&](TTreeNode* node) { tree.SetText(node->Parent(), "Folder"); });
    ScanAndWait(RootPath(), tree);
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{"    1.0  " + RootPath(), "\t    1.0  Folder",
                                                         "\t\t    1.0  trigger"}));
}

TEST_F(ScanTest, TwoScansFillTheirOwnTrees)
{
    QTemporaryDir other;
    for (int i = 0; i < 300; ++i) {
        MakeFile(Root() / ("f" + std::to_string(i % 7)) / ("a" + std::to_string(i)), 10);
        MakeFile(fs::path(other.path().toStdString()) / ("b" + std::to_string(i)), 20);
    }
    TTreeModel first, second;
    {
        TSpinThread a(RootPath(), first), b(other.path().toStdString() + "/", second);
        a.start();
        b.start();
        while (!a.isFinished() || !b.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(first.Count(), 1 + 7 + 300);
    EXPECT_EQ(second.Count(), 1 + 300);
    for (const std::string& line : TreeLines(second))
        EXPECT_EQ(line.find("  a"), std::string::npos) << line;
    ExpectConsistent(first);
}

// The program may end in the middle of a scan: stopping releases a scan that waits for a
// step the main thread will never serve, and no step runs afterwards.
TEST_F(ScanTest, StoppingAScanThatWaitsForTheMainThread)
{
    // Far more entries than the main thread serves in one time slice of steps, so that the
    // scan is still running when it is stopped.
    constexpr int files = 5000;
    for (int i = 0; i < files; ++i)
        MakeFile(Root() / ("d" + std::to_string(i % 10)) / std::to_string(i), 1);
    TTreeModel tree;
    {
        TSpinThread scan(RootPath(), tree);
        scan.start();
        // Serve a few steps, then leave the scan waiting.
        QElapsedTimer timer;
        timer.start();
        while (tree.Count() < 20 && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        QThread::msleep(20);
    } // ~TSpinThread stops it
    const int count = tree.Count();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(tree.Count(), count);
    EXPECT_LT(count, 1 + 10 + files);
    ExpectConsistent(tree);
}
