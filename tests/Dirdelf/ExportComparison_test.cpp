/*
 * Compares a size tree, standing for an export, with a tree scanned later under another root path.
 * The applier fills the scanned tree and tells two listeners on the way: one gives a node's path,
 * the other keeps its size. The comparison is built once the scan is complete, from both trees,
 * the names and a size lookup. The tests then ask it for the change of single nodes.
 */
#include "Dirdelf/ExportComparison.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr int64_t MiB = 1048576;

// The sizes the scan gave each node, beside the names.
struct TSizeRecorder : TTreeApplier::TListener {
    void FileAdded(TTreeNode* node, std::string_view, int64_t bytes, const TEntryFacts&) override
    {
        Sizes[node] = {bytes, false};
    }
    // The -1 holds the place until FolderFinished brings the total; the second value tells folders
    // from files.
    void FolderAdded(TTreeNode* node) override { Sizes[node] = {-1, true}; }
    void FolderFinished(TTreeNode* node, int64_t total) override { Sizes[node] = {total, true}; }
    std::map<const TTreeNode*, TExportComparison::TNodeSize> Sizes;
};

// The export of a folder, and the folder scanned later: a file grown by 1,23 MB, one grown
// a little, one shrunk, one the same, one gone and one new; in a folder, one gone and a new
// folder; "kind", a file in the export and a folder now; and a folder emptied since.
struct ComparedTree : ::testing::Test {
    ComparedTree()
    {
        // Fixes the number format, so that the expected "+1.23 MB" does not hang on the machine's
        // locale.
        SetLocaleSettings(TLocaleSettings{});
        // The roots' paths differ on purpose: the entries must match by their place below the
        // root.
        before.OpenFolder("/old/name/");
        before.AddFile("big.iso", MiB);
        before.AddFile("grown.txt", 100);
        before.AddFile("shrunk.txt", 100);
        before.AddFile("same.txt", 50);
        before.AddFile("gone.txt", 30);
        before.OpenFolder("sub");
        before.AddFile("a", 10);
        before.AddFile("gone2", 5);
        before.CloseFolder();
        before.AddFile("kind", 7);
        before.OpenFolder("emptied");
        before.AddFile("old", 4);
        before.CloseFolder();
        before.CloseFolder();

        // Both listeners are in place before the first call, so that the root is recorded too.
        TApplierListeners listeners;
        listeners.Add(&names);
        listeners.Add(&sizes);
        TTreeApplier applier(tree, &listeners);
        applier.Root("/m/", {});
        // 1289748 / 1048576 is 1.23, the growth in the expected text.
        applier.File("big.iso", MiB + 1289748, {});
        applier.File("grown.txt", 150, {});
        applier.File("shrunk.txt", 40, {});
        applier.File("same.txt", 50, {});
        applier.File("new.txt", 20, {});
        applier.Folder("sub", {});
        applier.File("a", 10, {});
        applier.Folder("new", {});
        applier.File("x", 3, {});
        applier.FinishFolder(3, 0);
        // The total is 10 for "a" and 3 for "new"; the export had 10 + 5, hence -2.
        applier.FinishFolder(13, 0);
        applier.Folder("kind", {});
        applier.File("k", 1, {});
        applier.FinishFolder(1, 0);
        applier.Folder("emptied", {});
        applier.FinishFolder(0, 0);
        // The 274 is 150 + 40 + 50 + 20 + 13 + 1, the entries besides big.iso. The export had 306
        // there, so the root grew by 1289716 bytes, still 1.23 MB.
        applier.FinishFolder(MiB + 1289748 + 274, 0);
    }
    TSizeTree before;
    TTreeModel tree;
    // Built from tree, so it must be declared after it.
    TScannedNames names{tree, "/m/"};
    TSizeRecorder sizes;
};

TEST_F(ComparedTree, EachNodeHasItsChangeSinceTheExport)
{
    // A node without a recorded size makes at() throw, which fails the test instead of comparing a
    // made-up size.
    const TExportComparison comparison(before, tree, names,
                                       [this](const TTreeNode* node) { return sizes.Sizes.at(node); });
    // Missing entries count only at their own folder: gone2 shows at sub and old at emptied,
    // neither at the root.
    const std::map<std::string, std::string> expected = {
        {"/m/", "+1.23 MB sedan exporten, 2 poster borta"}, // gone.txt, and kind the file
        {"/m/big.iso", "+1.23 MB sedan exporten"},
        {"/m/grown.txt", "+50 byte sedan exporten"},
        {"/m/shrunk.txt", "-60 byte sedan exporten"},
        {"/m/same.txt", "oförändrad"},
        {"/m/new.txt", "ny sedan exporten"},
        {"/m/sub", "-2 byte sedan exporten, 1 post borta"},
        {"/m/sub/a", "oförändrad"},
        {"/m/sub/new", "ny sedan exporten"},
        {"/m/sub/new/x", "ny sedan exporten"}, // below a new folder
        {"/m/kind", "ny sedan exporten"},      // a folder now: no match for the file
        {"/m/kind/k", "ny sedan exporten"},
        {"/m/emptied", "-4 byte sedan exporten, 1 post borta"},
    };
    std::map<std::string, std::string> texts;
    for (const TTreeNode* node = tree.GetFirstNode(); node; node = tree.GetNext(node)) {
        const TNodeChange* change = comparison.ChangeOf(node);
        ASSERT_NE(change, nullptr) << names.PathOf(node);
        texts[names.PathOf(node)] = NodeChangeText(*change);
    }
    EXPECT_EQ(texts, expected);

    // Child 0 is big.iso, the first entry added. Its exact sizes are checked here because the text
    // rounds them.
    const TNodeChange* big = comparison.ChangeOf(tree.GetFirstNode()->Child(0));
    EXPECT_EQ(big->State, TNodeChange::TState::Grown);
    EXPECT_EQ(big->Old, MiB);
    EXPECT_EQ(big->New, MiB + 1289748);
}

TEST_F(ComparedTree, NodesAddedAfterTheComparisonHaveNone)
{
    const TExportComparison comparison(before, tree, names,
                                       [this](const TTreeNode* node) { return sizes.Sizes.at(node); });
    // Added past the applier, so neither listener hears of it, and the finished comparison must
    // answer null rather than call it new.
    TTreeNode* added = tree.AddChild(tree.GetFirstNode(), "later");
    EXPECT_EQ(comparison.ChangeOf(added), nullptr);
}

} // namespace
