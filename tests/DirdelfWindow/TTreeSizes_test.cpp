// The exact sizes beside a scanned tree stay in step with it through the scan's sorting,
// deletes (also of a folder still being filled), "Alfabetisera" and "- *.mp3".
#include "DirdelfWindow/TTreeSizes.h"

#include "SizeTextCases.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/TextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace {

class TreeSizesTest : public ::testing::Test {
protected:
    void SetUp() override { SetLocaleSettings(TLocaleSettings{}); }

    // Every node's figure names its own size: a file's bytes (its kind in the bits
    // above), a finished folder's total
    // (as -2 - total), and the name under the size text is the one the scan gave.
    void ExpectInStep()
    {
        int index = 0;
        for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n), ++index) {
            const int64_t figure = sizes.Figure(n);
            const int64_t bytes = figure >= 0 ? figure & ((int64_t{1} << 59) - 1) : figure; // without the kind
            const std::string name = sizes.NameOf(n);
            ASSERT_EQ(figures.count(name), 1u) << "index " << index << " label '" << n->Text() << "'";
            EXPECT_EQ(bytes, figures.at(name)) << name;
        }
    }
    // A little scan, in the scan's order of changes: files get 1000 * their number of
    // bytes, so that no two share a size label.
    void File(const std::string& name, int64_t bytes)
    {
        figures[name] = bytes;
        applier.File(name, bytes, {});
    }
    void Finish(const std::string& name, int64_t total)
    {
        figures[name] = -2 - total;
        applier.FinishFolder(total, 0);
    }

    // A folder of `files` files, scanned and finished, named NAME-0, NAME-1, ...
    int64_t ScanFolder(const std::string& name, int files)
    {
        applier.Folder(name, {});
        int64_t sum = 0;
        for (int file = 0; file < files; ++file) {
            const int64_t bytes = 1000 * (file % 977 + 1);
            File(name + "-" + std::to_string(file), bytes);
            sum += bytes;
        }
        Finish(name, sum);
        return sum;
    }

    // Runs a snapshot's steps to the end, each as short as RunUntil allows, and checks it
    // against one taken now in one go: the same nodes in the same order (as many as the
    // steps took), the same file sizes, the same folder bounds and names.
    void ExpectAsOneTakenNow(TTreeSizes::TSnapshotSteps& steps)
    {
        while (!steps.RunUntil(std::chrono::steady_clock::time_point::min())) {
        }
        std::vector<TTreeNode*> nodes, wholeNodes;
        const TSizeTree stepped = steps.Take(nodes);
        const TSizeTree whole = sizes.Snapshot(wholeNodes);
        ASSERT_EQ(stepped.Count(), nodes.size());
        ASSERT_LE(nodes.size(), wholeNodes.size());
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            ASSERT_EQ(nodes[i], wholeNodes[i]) << "node " << i;
            ASSERT_EQ(stepped.IsFolder(i), whole.IsFolder(i)) << "node " << i;
            if (stepped.IsFolder(i))
                EXPECT_EQ(stepped.End(i), std::min<uint32_t>(whole.End(i), stepped.Count())) << "node " << i;
            else
                EXPECT_EQ(stepped.Size(i), whole.Size(i)) << "node " << i;
            EXPECT_EQ(sizes.NameOf(nodes[i]), sizes.NameOf(wholeNodes[i]));
        }
    }

    TTreeModel tree;
    TTreeSizes sizes{tree};
    TTreeApplier applier{tree, &sizes};
    std::map<std::string, int64_t> figures;
};

TEST_F(TreeSizesTest, ScanSortingAndCommandsKeepEveryNodesFigure)
{
    figures["/r/"] = -1;
    applier.Root("/r/", {});
    File("small.txt", 1000);
    applier.Folder("Album", {});
    File("a.mp3", 5000000);
    File("b.jpg", 9000000);
    File("c.mp3", 3000000);
    Finish("Album", 17000000);
    applier.Folder("Empty", {});
    Finish("Empty", 0);
    File("big.mkv", 40000000);
    ExpectInStep(); // the root is open: its figure is still -1

    Finish("/r/", 57001000);
    ExpectInStep();

    // The snapshot sums what the tree holds and keeps the kinds.
    std::vector<TTreeNode*> nodes;
    const TSizeTree snapshot = sizes.Snapshot(nodes);
    ASSERT_EQ(snapshot.Count(), 8u);
    EXPECT_EQ(snapshot.Size(0), 57001000);
    EXPECT_EQ(nodes[0], tree.GetFirstNode());
    EXPECT_EQ(sizes.NameOf(nodes[1]), "big.mkv");
    EXPECT_EQ(snapshot.Kind(1), TFileKind::Video);

    DeleteMp3Nodes(tree);
    figures.erase("a.mp3");
    figures.erase("c.mp3");
    ExpectInStep();
    EXPECT_EQ(sizes.Snapshot(nodes).Size(0), 57001000 - 8000000);

    AlfabetiseraTree(tree); // labels lose their size texts; names stay findable
    ExpectInStep();
    tree.SetSelected(tree.GetNodeFromIndex(1));
    DeleteSelectedNode(tree);
    ExpectInStep();
}

TEST_F(TreeSizesTest, FolderDeletedWhileTheScanFillsIt)
{
    figures["/r/"] = -1;
    applier.Root("/r/", {});
    File("first", 100000);
    applier.Folder("Going", {});
    File("lost", 7000);
    tree.Delete(tree.GetNodeFromIndex(2)); // the open folder, by a command
    figures.erase("Going");
    figures.erase("lost");
    File("dropped", 5000); // the applier drops what comes below the deleted folder
    figures.erase("dropped");
    Finish("Going", 12000); // its FinishFolder relabels nothing
    figures.erase("Going");
    File("after", 300000);
    ExpectInStep();
    Finish("/r/", 412000);
    ExpectInStep();
}

TEST_F(TreeSizesTest, ManyDeletesFrontToBackAndAlphabetisingMidScan)
{
    figures["/r/"] = -1;
    applier.Root("/r/", {});
    int64_t total = 0;
    for (int folder = 0; folder < 30; ++folder) {
        const std::string f = "F" + std::to_string(folder);
        applier.Folder(f, {});
        int64_t sum = 0;
        for (int file = 0; file < 40; ++file) {
            const int64_t bytes = 1000 * (folder * 40 + file + 1);
            File(f + "-" + std::to_string(file) + (file % 3 ? ".txt" : ".mp3"), bytes);
            sum += bytes;
        }
        Finish(f, sum);
        total += sum;
        if (folder == 10) { // a command sorts the whole tree while the scan still adds
            AlfabetiseraTree(tree);
            ExpectInStep();
        }
    }
    Finish("/r/", total);
    ExpectInStep();
    DeleteMp3Nodes(tree);
    for (auto it = figures.begin(); it != figures.end();)
        it = it->first.ends_with(".mp3") ? figures.erase(it) : std::next(it);
    ExpectInStep();
}

// A snapshot in steps while the scan goes on: the scan's additions come after the walk,
// and a folder that finishes (and is sorted) while the walk is inside it is walked again.
TEST_F(TreeSizesTest, SnapshotInStepsFollowsAScanThatGoesOn)
{
    using std::chrono::steady_clock;
    applier.Root("/r/", {});
    int64_t total = ScanFolder("Done", 6000);
    applier.Folder("Open", {});
    int64_t open = 0;
    for (int file = 0; file < 12000; ++file) {
        File("Open-" + std::to_string(file), 1000 * (file % 613 + 1));
        open += 1000 * (file % 613 + 1);
    }
    TTreeSizes::TSnapshotSteps steps(sizes);
    for (int step = 0; step < 3; ++step) // into "Open"
        ASSERT_FALSE(steps.RunUntil(steady_clock::time_point::min()));
    File("Open-late", 1000);
    Finish("Open", open + 1000);
    total += open + 1000;
    ASSERT_FALSE(steps.RunUntil(steady_clock::time_point::min()));
    total += ScanFolder("After", 3000);
    ExpectAsOneTakenNow(steps);

    TTreeSizes::TSnapshotSteps rootSorted(sizes);
    ASSERT_FALSE(rootSorted.RunUntil(steady_clock::time_point::min()));
    Finish("/r/", total);
    ExpectAsOneTakenNow(rootSorted);
}

// Commands between two steps of a snapshot of a finished tree (the first step ends inside
// the second folder).
TEST_F(TreeSizesTest, SnapshotInStepsAfterCommandsBetweenSteps)
{
    const std::pair<const char*, std::function<void(TTreeModel&)>> cases[] = {
        {"a walked node deleted", [](TTreeModel& t) { t.Delete(t.GetNodeFromIndex(5)); }},
        {"a walked folder deleted", [](TTreeModel& t) { t.Delete(t.GetNodeFromIndex(1)); }},
        {"nodes not walked yet deleted", [](TTreeModel& t) { t.Delete(t.GetNodeFromIndex(t.Count() - 4000)); }},
        {"the files of the folder being walked sorted by name",
         [](TTreeModel& t) {
             t.SortChildren(t.TopLevelNode(0)->Child(1), [](const TTreeNode* a, const TTreeNode* b) {
                 return std::string(a->Text()) < std::string(b->Text());
             });
         }},
        {"the last folder deleted", [](TTreeModel& t) { t.Delete(t.TopLevelNode(0)->Child(2)); }},
        {"- *.mp3", [](TTreeModel& t) { DeleteMp3Nodes(t); }},
        {"Alfabetisera", [](TTreeModel& t) { AlfabetiseraTree(t); }},
    };
    applier.Root("/r/", {});
    int64_t total = 0;
    for (const char* folder : {"A", "B", "C"})
        total += ScanFolder(folder, 3000);
    File("top.mp3", 5000);
    Finish("/r/", total + 5000);
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        TTreeSizes::TSnapshotSteps steps(sizes);
        ASSERT_FALSE(steps.RunUntil(std::chrono::steady_clock::time_point::min()));
        change(tree);
        ExpectAsOneTakenNow(steps);
    }
}

// NameOf finds the name behind the size text that the scan wrote, for every size and
// locale of the size text's cases, files and folders alike; a folder still open is its
// label. Once "Alfabetisera" has stripped the labels, only the node's own size text is
// ever cut off (SizeLabel's text stands for it here): a name that starts like another
// size's text stays whole, trimmed.
TEST(TreeSizesNames, NameBehindEverySizeTextAndNothingCutOffAStrippedName)
{
    using namespace SizeTextCases;
    for (const TSeparators& separators : Locales) {
        TLocaleScope locale(separators);
        TTreeModel tree;
        TTreeSizes sizes{tree};
        TTreeApplier applier{tree, &sizes};
        struct TNamed {
            const TTreeNode* Node;
            std::string Name;
            int64_t Bytes;
        };
        std::vector<TNamed> named;
        applier.Root("/r/", {});
        const TTreeNode* root = tree.GetFirstNode();
        const auto last = [&] { return root->Child(root->ChildCount() - 1); };
        for (const int64_t size : Sizes) {
            for (const std::string& name : Names) {
                const int64_t fileBytes = std::min(size, (int64_t{1} << 59) - 1); // the most a file's figure holds
                applier.File(name, fileBytes, {});
                named.push_back({last(), name, fileBytes});
                applier.Folder(name, {});
                EXPECT_EQ(sizes.NameOf(last()), TrimControls(name));
                applier.FinishFolder(size, 0);
                named.push_back({last(), name, size});
            }
        }
        applier.FinishFolder(0, 0);
        named.push_back({root, "/r/", 0});
        for (const TNamed& n : named)
            EXPECT_EQ(sizes.NameOf(n.Node), n.Name) << n.Bytes;

        AlfabetiseraTree(tree);
        for (const TNamed& n : named) {
            const TNodeText text = n.Node->Text();
            const std::string stripped(text), sizeText = SizeLabel(n.Bytes);
            EXPECT_EQ(sizes.NameOf(n.Node), stripped.starts_with(sizeText) ? stripped.substr(sizeText.size())
                                                                           : std::string(TrimControls(stripped)))
                << '"' << stripped << "\" " << n.Bytes;
        }
    }
}

} // namespace
