#include "TreeLines.h"

#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <functional>

// "- *.mp3" and "- denna nod" may delete entries of a folder the scan is still filling:
// entries found afterwards still land in it, and when it finishes it is in size order, with
// the total the scan counted (the size on disk).
TEST(TreeApplier, DeletingEntriesOfTheOpenFolderKeepsItsSizeOrder)
{
    SetLocaleSettings(TLocaleSettings{});
    constexpr int64_t MiB = 1048576;
    struct TCase {
        const char* Command;
        std::function<void(TTreeModel&)> Run;
        std::vector<std::string> Album;
    };
    const TCase cases[] = {
        {"- *.mp3",
         DeleteMp3Nodes,
         {"\t\t    4.0  zeta", "\t\t    2.0  notes.txt", "\t\t    1.0  cover.jpg", "\t\t    0.0  tiny"}},
        {"- denna nod",
         [](TTreeModel& tree) {
             tree.SetSelected(tree.GetNodeFromIndex(2)); // a.mp3, the album's first entry
             DeleteSelectedNode(tree);
         },
         {"\t\t    4.0  zeta", "\t\t    3.0  b.mp3", "\t\t    2.0  notes.txt", "\t\t    1.0  cover.jpg",
          "\t\t    0.0  tiny"}},
    };
    for (const TCase& c : cases) {
        TTreeModel tree;
        TTreeApplier applier(tree);
        applier.Root("/music/", {});
        applier.Folder("Album", {});
        applier.File("a.mp3", 5 * MiB, {});
        applier.File("cover.jpg", MiB, {});
        applier.File("b.mp3", 3 * MiB, {});
        c.Run(tree);
        applier.File("notes.txt", 2 * MiB, {});
        applier.File("tiny", 0, {});
        applier.File("zeta", 4 * MiB, {});
        applier.FinishFolder(15 * MiB, 0);
        applier.File("loose.mp3", MiB, {});
        applier.FinishFolder(16 * MiB, 0);

        std::vector<std::string> expected{"   16.0  /music/", "\t   15.0  Album"};
        expected.insert(expected.end(), c.Album.begin(), c.Album.end());
        expected.push_back("\t    1.0  loose.mp3"); // found after the command
        EXPECT_EQ(TreeLines(tree), expected) << c.Command;
    }
}

// The listener hears of each node the applier makes or finishes, right after it is made or
// finished (a finished folder with its size text and its children in order), and of
// nothing that the applier drops below a folder a command deleted.
TEST(TreeApplier, ListenerHearsEachNodeAsTheScanLeavesIt)
{
    SetLocaleSettings(TLocaleSettings{});
    constexpr int64_t MiB = 1048576;
    struct TCall {
        std::string What; // the call, the node's label and figure; a finished folder's children
        TTreeNode* Node;
    };
    struct TRecorder : TTreeApplier::TListener {
        void FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts&) override
        {
            const std::string what = "file " + std::string(node->Text()) + " | " + std::string(name);
            Calls.push_back({what + " " + std::to_string(bytes), node});
        }
        void FolderAdded(TTreeNode* node) override { Calls.push_back({"folder " + std::string(node->Text()), node}); }
        void FolderFinished(TTreeNode* node, int64_t total) override
        {
            std::string what = "finished " + std::string(node->Text()) + " " + std::to_string(total) + " [";
            for (uint32_t row = 0; row < node->ChildCount(); ++row)
                what += (row ? "," : "") + std::string(node->Child(row)->Text());
            Calls.push_back({what + "]", node});
        }
        std::vector<TCall> Calls;
    } recorder;

    TTreeModel tree;
    TTreeApplier applier(tree, &recorder);
    applier.Root("/r/", {});
    applier.File("a.txt", MiB, {});
    applier.Folder("Album", {});
    applier.File("x.mp3", 4 * MiB, {});
    applier.Folder("Disc", {});
    applier.File("y.mp3", 2 * MiB, {});
    applier.FinishFolder(2 * MiB, 0);
    applier.Folder("Extra", {});
    applier.File("e1", MiB, {});
    tree.Delete(tree.GetNodeFromIndex(6)); // "Extra", open, by a command
    applier.File("e2", MiB, {});
    applier.Folder("Deep", {});
    applier.File("e3", MiB, {});
    applier.FinishFolder(MiB, 0);
    applier.FinishFolder(3 * MiB, 0);
    applier.File("z", 3 * MiB, {});
    applier.FinishFolder(12 * MiB, 0);
    applier.FinishFolder(13 * MiB, 0);

    std::vector<std::string> calls;
    for (const TCall& call : recorder.Calls)
        calls.push_back(call.What);
    const std::vector<std::string> expected{
        "folder /r/",
        "file     1.0  a.txt | a.txt 1048576",
        "folder Album",
        "file     4.0  x.mp3 | x.mp3 4194304",
        "folder Disc",
        "file     2.0  y.mp3 | y.mp3 2097152",
        "finished     2.0  Disc 2097152 [    2.0  y.mp3]",
        "folder Extra",
        "file     1.0  e1 | e1 1048576",
        "file     3.0  z | z 3145728",
        "finished    12.0  Album 12582912 [    4.0  x.mp3,    3.0  z,    2.0  Disc]",
        "finished    13.0  /r/ 13631488 [   12.0  Album,    1.0  a.txt]",
    };
    ASSERT_EQ(calls, expected);
    // The nodes are the tree's: a finished folder is the node added for it, and the nodes
    // that remain are, in the tree's order, root, Album, x.mp3, z, Disc, y.mp3, a.txt.
    const auto& c = recorder.Calls;
    EXPECT_EQ(c[6].Node, c[4].Node);
    EXPECT_EQ(c[10].Node, c[2].Node);
    EXPECT_EQ(c[11].Node, c[0].Node);
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
        nodes.push_back(n);
    const std::vector<TTreeNode*> reported{c[0].Node, c[2].Node, c[3].Node, c[9].Node, c[4].Node, c[5].Node, c[1].Node};
    EXPECT_EQ(nodes, reported);
}
