#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "DirdelfWindow/TTreeItemModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTreeView>

namespace {

int CompareText(const TTreeNode* a, const TTreeNode* b, void*)
{
    return std::string(b->Text()).compare(std::string(a->Text()));
}

} // namespace

// Every change of the tree model reaches the item model in a form Qt's checker accepts,
// with the children of some nodes fetched by a view and of others not.
TEST(TreeItemModel, StaysConsistentThroughAddsSortsAndDeletes)
{
    TTreeModel tree;
    TTreeItemModel model(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);

    TTreeNode* root = tree.Add("root");
    std::vector<TTreeNode*> folders;
    for (int i = 0; i < 5; ++i) {
        folders.push_back(tree.AddChild(root, "folder " + std::to_string(i)));
        for (int j = 0; j < 4; ++j)
            tree.AddChild(folders.back(), "file " + std::to_string(j) + ".mp3");
    }
    view.expand(model.index(0, 0));
    view.expand(model.IndexOf(folders[1]));
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 5);

    // Persistent indexes follow their nodes through a sort.
    const QPersistentModelIndex second(model.IndexOf(folders[1]->Child(2)));
    tree.CustomSort(folders[1], CompareText);
    EXPECT_EQ(TTreeItemModel::NodeOf(second), folders[1]->Child(1));
    EXPECT_EQ(second.row(), 1);
    tree.CustomSort(root, CompareText);
    tree.SetText(folders[3], "renamed");
    tree.AddChild(folders[1], "late.mp3");
    tree.AddChild(folders[2], "late.mp3");
    AlfabetiseraTree(tree);
    EXPECT_EQ(second.data().toString(), QStringLiteral("2.mp3"));
    tree.Delete(folders[4]);
    DeleteMp3Nodes(tree);
    EXPECT_FALSE(second.isValid());
    tree.Delete(root);
    EXPECT_EQ(model.rowCount(), 0);
}

// Children reach the view only when it fetches them, so a scan into collapsed folders
// costs the view nothing.
TEST(TreeItemModel, ChildrenAreFetchedOnDemand)
{
    TTreeModel tree;
    TTreeItemModel model(tree);
    TTreeNode* root = tree.Add("root");
    TTreeNode* folder = tree.AddChild(root, "folder");
    tree.AddChild(folder, "file");
    const QModelIndex rootIndex = model.index(0, 0);
    EXPECT_EQ(model.rowCount(rootIndex), 0);
    EXPECT_TRUE(model.hasChildren(rootIndex));
    EXPECT_TRUE(model.canFetchMore(rootIndex));
    const QModelIndex fileIndex = model.IndexOf(folder->Child(0)); // fetches its ancestors
    EXPECT_EQ(model.rowCount(rootIndex), 1);
    EXPECT_EQ(fileIndex.data().toString(), QStringLiteral("file"));
    EXPECT_EQ(model.parent(fileIndex), model.IndexOf(folder));
}
