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
    EXPECT_EQ(NodePath(album), "/data/Music/Album"); // a folder gets no trailing "/"
    EXPECT_EQ(NodePath(root), "/data/Music/");       // the root alone, trimmed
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

// A rename dialog renamed /m/old.mp3 to new.mp3; the node selected at that moment is
// relabelled only when it still names the old file.
TEST(RelabelRenamedNode, OnlyASelectedNodeThatStillNamesTheOldFile)
{
    struct {
        const char* selected; // label of the selected node; nullptr: none
        bool relabelled;
    } const cases[] = {
        {nullptr, false},         {"other.mp3", false}, {"  12,0  old.mp3", false}, // a size label in front
        {"OLD.MP3", false},                                                         // the comparison is case-sensitive
        {" \told.mp3\n ", true},  // codes 0..32 around the name are trimmed
        {"old.mp3\u00A0", false}, // a no-break space is part of the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "(none)");
        TTreeModel tree;
        TTreeNode* root = tree.Add("/m/");
        TTreeNode* own = tree.AddChild(root, "old.mp3");
        TTreeNode* selected = c.selected ? tree.AddChild(root, c.selected) : nullptr;
        tree.SetSelected(selected);
        TTreeNode* relabelled = RelabelRenamedNode(tree, "/m/old.mp3", "new.mp3");
        EXPECT_EQ(relabelled, c.relabelled ? selected : nullptr);
        if (selected) {
            EXPECT_EQ(selected->Text(), c.relabelled ? "new.mp3" : c.selected);
        }
        EXPECT_EQ(own->Text(), "old.mp3"); // not selected: never relabelled
    }
}

} // namespace
