#include "Dirdelf/NodePath.h"
#include "Dirdelf/TTreeModel.h"

#include <gtest/gtest.h>

namespace {

TEST(NodePath, JoinsTrimmedLabelsFromTheRoot)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add(" /data/Music/");
    TTreeNode* album = tree.AddChild(root, "Album");
    TTreeNode* song = tree.AddChild(album, " song.mp3\t ");
    EXPECT_EQ(NodePath(song), "/data/Music/Album/song.mp3");
    EXPECT_EQ(NodePath(album), "/data/Music/Album");  // a folder gets no trailing "/"
    EXPECT_EQ(NodePath(root), "/data/Music/");        // the root alone, trimmed
}

TEST(NodePath, SizeLabelsBecomePartOfThePath)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("  123.4  /m/");
    TTreeNode* album = tree.AddChild(root, "   12.0  Album");
    TTreeNode* song = tree.AddChild(album, "    3.5  song.mp3");
    EXPECT_EQ(NodePath(song), "123.4  /m/12.0  Album/3.5  song.mp3");
}

TEST(NodePath, EmptyAncestorGivesOneSlashAndNoBreakSpaceIsKept)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("/r");
    TTreeNode* empty = tree.AddChild(root, "  ");
    TTreeNode* leaf = tree.AddChild(empty, "\u00a0x\u00a0");
    EXPECT_EQ(NodePath(leaf), "/r//\u00a0x\u00a0");
}

} // namespace
