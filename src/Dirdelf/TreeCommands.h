#pragma once
#include <string_view>

class TTreeModel;

// The plain commands of the tree window's popup menu, as operations on the tree model, for
// the window, kvastra-cli and the tests. They work on labels only and never touch files.

// "Alfabetisera": each label is trimmed and cut after its first blank (the size text goes,
// at most 255 characters stay), a leading "GB " is removed, and the whole tree is sorted
// by the locale's case-sensitive order.
void AlfabetiseraTree(TTreeModel& tree);
// "- *.mp3": every node whose trimmed label ends in ".mp3" in any letter case is deleted
// with its subtree.
void DeleteMp3Nodes(TTreeModel& tree);
// "- denna nod": the selected node is deleted with its subtree and nothing stays
// selected; without a selection nothing happens.
void DeleteSelectedNode(TTreeModel& tree);
