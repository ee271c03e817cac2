#include "Dirdelf/NodePath.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

constexpr int64_t MiB = 1048576;

// A scan of /m/ into a tree whose applier tells `names`, with names that labels lose or
// never show as they were listed: blanks, a folder named like a size text, bytes that are
// no UTF-8, a leading blank.
struct TScannedTree {
    TScannedTree()
    {
        SetLocaleSettings(TLocaleSettings{});
        TTreeApplier applier(tree, &names);
        applier.Root("/m/", {});
        applier.Folder("Album Two", {});
        applier.File("a b.mp3", 5 * MiB, {});
        applier.File("c.mp3", MiB, {});
        applier.FinishFolder(6 * MiB, 0);
        applier.Folder("   12.3  x", {});
        applier.File("y", 0, {});
        applier.FinishFolder(0, 0);
        applier.File("\xff\xfe.bin", 2 * MiB, {});
        applier.File(" lead", 0, {});
        applier.FinishFolder(8 * MiB, 0);
    }
    // Every node's path by its label as the scan left it.
    std::map<std::string, const TTreeNode*> Nodes() const
    {
        std::map<std::string, const TTreeNode*> nodes;
        for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
            nodes[names.PathOf(n)] = n;
        return nodes;
    }
    TTreeModel tree;
    TScannedNames names{tree, "/m/"};
};

const std::vector<std::string> ScannedPaths = {
    "/m/",           "/m/Album Two",    "/m/Album Two/a b.mp3", "/m/Album Two/c.mp3",
    "/m/   12.3  x", "/m/   12.3  x/y", "/m/\xff\xfe.bin",      "/m/ lead",
};

std::vector<std::string> PathsInOrder(const TScannedTree& t)
{
    std::vector<std::string> paths;
    for (const TTreeNode* n = t.tree.GetFirstNode(); n; n = t.tree.GetNext(n))
        paths.push_back(t.names.PathOf(n));
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// The commands that change labels leave every node's scanned path as it was.
TEST(ScannedNames, LabelCommandsKeepThePathsTheScanListed)
{
    std::vector<std::string> expected = ScannedPaths;
    std::sort(expected.begin(), expected.end());
    const std::pair<const char*, std::function<void(TTreeModel&)>> commands[] = {
        {"as scanned", [](TTreeModel&) {}},
        {"Alfabetisera", AlfabetiseraTree},
        {"an ID3 note after each label",
         [](TTreeModel& tree) {
             for (TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n)) {
                 const TNodeText text = n->Text();
                 tree.SetText(n, std::string(text) + " (Artist / Title)");
             }
         }},
        {"Alfabetisera twice, then a prefix", [](TTreeModel& tree) {
             AlfabetiseraTree(tree);
             AlfabetiseraTree(tree);
             for (TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
                 tree.PrependText(n, "GB ");
         }}};
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        TScannedTree t;
        command(t.tree);
        EXPECT_EQ(PathsInOrder(t), expected);
        EXPECT_EQ(t.names.NameOf(t.tree.GetFirstNode()), "/m/");
    }
}

// The rename dialog relabels the node it renamed; the path follows the new name, and a
// later label change keeps it.
TEST(ScannedNames, ARenameGivesTheNewName)
{
    TScannedTree t;
    AlfabetiseraTree(t.tree);
    TTreeNode* song = const_cast<TTreeNode*>(t.Nodes().at("/m/Album Two/c.mp3"));
    t.tree.SetSelected(song);
    TTreeNode* relabelled = RelabelRenamedNode(t.tree, NodePath(song), "d e.mp3");
    ASSERT_EQ(relabelled, song);
    t.names.Renamed(song, "d e.mp3");
    EXPECT_EQ(t.names.PathOf(song), "/m/Album Two/d e.mp3");
    t.tree.SetText(song, "d e.mp3 (Artist / Title)");
    EXPECT_EQ(t.names.PathOf(song), "/m/Album Two/d e.mp3");
}

// A deleted node's number goes to a later node, which must not inherit a name kept for
// the old one: single nodes and subtrees, with fewer and with more names kept than nodes
// removed.
TEST(ScannedNames, ARemovedNodesNameIsForgotten)
{
    for (const char* removed : {"/m/Album Two/a b.mp3", "/m/Album Two", "/m/   12.3  x"}) {
        SCOPED_TRACE(removed);
        TScannedTree t;
        AlfabetiseraTree(t.tree); // keeps "a b.mp3", "Album Two", the size-like name, " lead"
        TTreeNode* node = const_cast<TTreeNode*>(t.Nodes().at(removed));
        TTreeNode* parent = node->Parent();
        t.tree.Delete(node);
        // New nodes take the freed numbers.
        std::vector<TTreeNode*> added;
        for (int i = 0; i < 4; ++i) {
            added.push_back(t.tree.AddChild(parent, "    0.0  new" + std::to_string(i)));
            t.names.Listed(added.back(), "new" + std::to_string(i));
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.names.NameOf(added[i]), "new" + std::to_string(i));
        EXPECT_EQ(t.names.PathOf(t.Nodes().at("/m/ lead")), "/m/ lead");
    }
}
