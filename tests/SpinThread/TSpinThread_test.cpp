#include "ScanFixture.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeApplier.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using ScanTest = ScanFolderTest;

// Calls `action` once, when a node whose label ends in `suffix` has been added.
class AddTrigger : public TTreeObserver {
public:
    AddTrigger(TTreeModel& tree, std::string suffix, std::function<void(TTreeNode*)> action)
        : FTree(tree)
        , FSuffix(std::move(suffix))
        , FAction(std::move(action))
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

// The changes of a full scan of a folder of `files` files spread over ten folders.
std::vector<TChange> ManyFilesChanges(const fs::path& root, const std::string& rootPath, int files)
{
    for (int i = 0; i < files; ++i)
        MakeFile(root / ("d" + std::to_string(i % 10)) / std::to_string(i), i);
    TRecordingSink all;
    EXPECT_EQ(ScanIntoSink(rootPath, all), "");
    return all.Changes;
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
    AddTrigger trigger(tree, "trigger", [&](TTreeNode* node) { tree.SetText(node->Parent(), "Folder"); });
    ScanAndWait(RootPath(), tree);
    EXPECT_EQ(TreeLines(tree),
              (std::vector<std::string>{"    1.0  " + RootPath(), "\t    1.0  Folder", "\t\t    1.0  trigger"}));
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
        TTreeApplier toFirst(first), toSecond(second);
        TSpinThread a(RootPath(), toFirst), b(other.path().toStdString() + "/", toSecond);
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

// The changes carry exact sizes in bytes and each entry's own facts; a link is a file
// entry with its own size, whatever it points to, and is never followed.
TEST_F(ScanTest, ChangesCarryExactSizesAndLinksAsTheirOwnFacts)
{
    MakeFile(Root() / "edge/onemore", 1073741825);
    MakeFile(Root() / "edge/three", 3);
    std::filesystem::create_directory_symlink("..", Root() / "edge/up");
    std::filesystem::create_symlink("edge/three", Root() / "tothree");
    std::filesystem::create_symlink("nowhere", Root() / "dangling");
    TRecordingSink sink;
    EXPECT_EQ(ScanIntoSink(RootPath(), sink), "");
    std::vector<TChange> changes = sink.Changes;
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes.front(), (TChange{'R', RootPath()}));
    const int64_t edge = 1073741825 + 3 + 2;
    EXPECT_EQ(changes.back(), (TChange{'E', {}, edge + 10 + 7}));
    const auto has = [&](const TChange& c) { return std::find(changes.begin(), changes.end(), c) != changes.end(); };
    EXPECT_TRUE(has({'F', "onemore", 1073741825}));
    EXPECT_TRUE(has({'F', "tothree", 10})) << "a link counts its own size (its target's path)";
    EXPECT_TRUE(has({'F', "dangling", 7}));
    EXPECT_TRUE(has({'F', "up", 2})) << "a link to a folder is a file entry";
    EXPECT_TRUE(has({'E', {}, edge}));
    EXPECT_EQ(changes.size(), 9u); // root, edge { onemore, three, up }, tothree, dangling, and two ends
}

// Totals of sparse files past 2^63 bytes stop at the largest count instead of wrapping.
TEST(ScanTotals, SaturateAtTheLargestCount)
{
    const std::pair<std::pair<int64_t, int64_t>, int64_t> cases[] = {
        {{0, 0}, 0},
        {{1, 2}, 3},
        {{INT64_MAX - 1, 1}, INT64_MAX},
        {{INT64_MAX, 1}, INT64_MAX},
        {{INT64_C(1) << 62, INT64_C(1) << 62}, INT64_MAX},
        {{INT64_MAX, INT64_MAX}, INT64_MAX},
    };
    for (const auto& [operands, sum] : cases)
        EXPECT_EQ(AddSizes(operands.first, operands.second), sum) << operands.first << " + " << operands.second;

    // On a file system that takes files of 2^62 bytes (tmpfs does), as the scan shows them.
    QTemporaryDir dir(QStringLiteral("/dev/shm/kvastra-XXXXXX"));
    if (!dir.isValid())
        GTEST_SKIP() << "no /dev/shm";
    const fs::path root(dir.path().toStdString());
    std::error_code error;
    for (const char* name : {"sub/a", "sub/b", "c"}) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name).close();
        fs::resize_file(root / name, uintmax_t{1} << 62, error);
        if (error)
            GTEST_SKIP() << "the file system takes no file of 2^62 bytes";
    }
    SetLocaleSettings(TLocaleSettings{});
    TTreeModel tree;
    ScanAndWait(dir.path().toStdString() + "/", tree);
    const std::string largest = SizeLabel(INT64_MAX);
    ASSERT_EQ(largest, "8,589,934,592.00 GB ");
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{largest + dir.path().toStdString() + "/",
                                                         "\t" + largest + "sub", "\t\t4,294,967,296.00 GB b",
                                                         "\t\t4,294,967,296.00 GB a", "\t4,294,967,296.00 GB c"}));
}

// The stream of changes, applied in order, is the tree: replaying a recorded scan through
// the tree applier gives the tree that a scan into the tree gives.
TEST_F(ScanTest, RecordedChangesReplayedGiveTheSameTree)
{
    MakeEdgeCaseFolder(Root());
    TRecordingSink sink;
    EXPECT_EQ(ScanIntoSink(RootPath(), sink), "");
    TTreeModel replayed;
    TTreeApplier applier(replayed);
    Replay(sink.Changes, sink.Changes.size(), applier);
    EXPECT_EQ(TreeLines(replayed), EdgeCaseLines(RootPath()));
}

// A change that fails ends the scan: the tree keeps exactly the changes before it, nothing
// after it reaches the sink, the thread ends, and the scan reports the error.
TEST_F(ScanTest, AChangeThatFailsEndsTheScan)
{
    const std::vector<TChange> all = ManyFilesChanges(Root(), RootPath(), 3000);
    for (const size_t failing : {size_t{0}, size_t{1}, size_t{1500}, all.size() - 1}) {
        class TFailingSink : public TTreeApplier {
        public:
            TFailingSink(TTreeModel& tree, size_t failing)
                : TTreeApplier(tree)
                , Failing(failing)
            {
            }
            void Count()
            {
                if (Calls++ == Failing)
                    throw std::runtime_error("change failed");
            }
            void Root(std::string_view path, const TEntryFacts& facts) override
            {
                Count();
                TTreeApplier::Root(path, facts);
            }
            void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
            {
                Count();
                TTreeApplier::File(name, bytes, facts);
            }
            void Folder(std::string_view name, const TEntryFacts& facts) override
            {
                Count();
                TTreeApplier::Folder(name, facts);
            }
            void FinishFolder(int64_t total, int listError) override
            {
                Count();
                TTreeApplier::FinishFolder(total, listError);
            }
            size_t Failing;
            size_t Calls = 0;
        };
        TTreeModel tree, expected;
        TFailingSink sink(tree, failing);
        EXPECT_EQ(ScanIntoSink(RootPath(), sink), "change failed");
        EXPECT_EQ(sink.Calls, failing + 1);
        TTreeApplier reference(expected);
        Replay(all, failing, reference);
        EXPECT_EQ(TreeLines(tree), TreeLines(expected)) << "failing change " << failing;
    }
}

// A stop request on the main thread: no change after it is applied, the folders still open
// keep their bare names, and the end notification follows.
TEST_F(ScanTest, AStopRequestEndsTheScanAfterTheChangesApplied)
{
    const std::vector<TChange> all = ManyFilesChanges(Root(), RootPath(), 3000);
    TTreeModel tree;
    TTreeApplier applier(tree);
    TSpinThread scan(RootPath(), applier);
    class TStopAt : public TTreeObserver {
    public:
        TStopAt(TTreeModel& tree, TSpinThread& scan)
            : FTree(tree)
            , FScan(scan)
        {
            FTree.AddObserver(this);
        }
        ~TStopAt() override { FTree.RemoveObserver(this); }
        void NodeAdded(TTreeNode*) override
        {
            if (++Added == 700)
                FScan.RequestStop();
        }
        int Added = 0;

    private:
        TTreeModel& FTree;
        TSpinThread& FScan;
    } stopAt(tree, scan);
    bool ended = false;
    QObject::connect(&scan, &QThread::finished, [&] { ended = true; });
    scan.start();
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The 700th node came with the change after the root and some finished folders.
    size_t applied = 0;
    for (int nodes = 0; nodes < 700; ++applied)
        nodes += all[applied].Kind == 'E' ? 0 : 1;
    TTreeModel expected;
    TTreeApplier reference(expected);
    Replay(all, applied, reference);
    EXPECT_EQ(TreeLines(tree), TreeLines(expected));
    EXPECT_EQ(tree.Count(), 700);
    EXPECT_EQ(tree.GetFirstNode()->Text(), RootPath()) << "the root is still open: no size in front";
    ExpectConsistent(tree);
    EXPECT_FALSE(scan.Error()) << "a stop request is no error";
}

// Destroying a scan whose queue is full and unserved (the main thread never came to it):
// nothing hangs, nothing leaks, no change is applied afterwards.
TEST_F(ScanTest, DestroyingAScanWithAFullQueue)
{
    // Long names: about 270 bytes per change, over a mebibyte of changes in all.
    const std::string padding(240, 'x');
    for (int i = 0; i < 5000; ++i)
        MakeFile(Root() / (std::to_string(i) + padding), 0);
    TTreeModel tree;
    {
        TTreeApplier applier(tree);
        TSpinThread scan(RootPath(), applier);
        scan.start();
        QThread::msleep(300); // time to fill the queue; the test holds whether it did or not
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(tree.Count(), 0);
}
