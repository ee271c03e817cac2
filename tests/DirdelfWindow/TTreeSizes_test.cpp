// The exact sizes beside a scanned tree stay in step with it through the scan's sorting,
// deletes (also of a folder still being filled), "Alfabetisera" and "- *.mp3".
#include "DirdelfWindow/TTreeSizes.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/LocaleSettings.h"
#include "SpinThread/TTreeApplier.h"

#include <gtest/gtest.h>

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
        ASSERT_EQ(sizes.Size(), static_cast<size_t>(tree.Count()));
        int index = 0;
        for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n), ++index) {
            const int64_t figure = sizes.Figure(index);
            const int64_t bytes = figure >= 0 ? figure & ((int64_t{1} << 59) - 1) : figure; // without the kind
            const std::string name = TTreeSizes::NameOf(n, figure);
            ASSERT_EQ(figures.count(name), 1u) << "index " << index << " label '" << n->Text() << "'";
            EXPECT_EQ(bytes, figures.at(name)) << name;
        }
    }
    // A little scan, in the scan's order of changes: files get 1000 * their number of
    // bytes, so that no two share a size label.
    void File(const std::string& name, int64_t bytes)
    {
        figures[name] = bytes;
        sizes.File(name, bytes, {});
    }
    void Finish(const std::string& name, int64_t total)
    {
        figures[name] = -2 - total;
        sizes.FinishFolder(total, 0);
    }

    TTreeModel tree;
    TTreeApplier applier{tree};
    TTreeSizes sizes{tree, applier};
    std::map<std::string, int64_t> figures;
};

TEST_F(TreeSizesTest, ScanSortingAndCommandsKeepEveryNodesFigure)
{
    figures["/r/"] = -1;
    sizes.Root("/r/", {});
    File("small.txt", 1000);
    sizes.Folder("Album", {});
    File("a.mp3", 5000000);
    File("b.jpg", 9000000);
    File("c.mp3", 3000000);
    Finish("Album", 17000000);
    sizes.Folder("Empty", {});
    Finish("Empty", 0);
    File("big.mkv", 40000000);
    ExpectInStep(); // the root is open: its figure is still -1

    Finish("/r/", 57001000);
    ExpectInStep();

    // The snapshot sums what the tree holds and keeps the kinds.
    std::vector<TTreeNode*> nodes;
    std::vector<int64_t> snapshotFigures;
    const TSizeTree snapshot = sizes.Snapshot(nodes, snapshotFigures);
    ASSERT_EQ(snapshot.Count(), 8u);
    EXPECT_EQ(snapshot.Size(0), 57001000);
    EXPECT_EQ(nodes[0], tree.GetFirstNode());
    EXPECT_EQ(TTreeSizes::NameOf(nodes[1], snapshotFigures[1]), "big.mkv");
    EXPECT_EQ(snapshot.Kind(1), TFileKind::Video);

    DeleteMp3Nodes(tree);
    figures.erase("a.mp3");
    figures.erase("c.mp3");
    ExpectInStep();
    EXPECT_EQ(sizes.Snapshot(nodes, snapshotFigures).Size(0), 57001000 - 8000000);

    AlfabetiseraTree(tree); // labels lose their size texts; names stay findable
    ExpectInStep();
    tree.SetSelected(tree.GetNodeFromIndex(1));
    DeleteSelectedNode(tree);
    ExpectInStep();
}

TEST_F(TreeSizesTest, FolderDeletedWhileTheScanFillsIt)
{
    figures["/r/"] = -1;
    sizes.Root("/r/", {});
    File("first", 100000);
    sizes.Folder("Going", {});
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
    sizes.Root("/r/", {});
    int64_t total = 0;
    for (int folder = 0; folder < 30; ++folder) {
        const std::string f = "F" + std::to_string(folder);
        sizes.Folder(f, {});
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

} // namespace
