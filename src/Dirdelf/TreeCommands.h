#pragma once
#include "Dirdelf/TTreeModel.h"

#include <chrono>
#include <optional>
#include <string_view>

// The plain commands of the tree window's popup menu, as operations on the tree model, for
// the window, kvastra-cli and the tests. They work on labels only and never touch files.

// "Alfabetisera": each label is trimmed and cut after its first blank (the size text goes,
// at most 255 characters stay), a leading "GB " is removed, and the whole tree is sorted
// by the locale's case-sensitive order.
void AlfabetiseraTree(TTreeModel& tree);
// The same command in steps, for a window that stays live on a large tree: each RunUntil
// works until its deadline (looking at the clock every few hundred nodes) and says whether
// the command is complete. The labels are cut first, node by node; the tree is then sorted
// at once (TTreeModel::TAlphaSortSteps). Nothing else may change the tree in between.
class TAlfabetiseraSteps {
public:
    explicit TAlfabetiseraSteps(TTreeModel& tree);
    bool RunUntil(std::chrono::steady_clock::time_point deadline);

private:
    TTreeModel& FTree;
    const int FCount;                                 // the node count when the command started
    int FNext = 0;                                    // the next index whose label is cut
    std::optional<TTreeModel::TAlphaSortSteps> FSort; // once the labels are cut
};
// "- *.mp3": every node whose trimmed label ends in ".mp3" in any letter case is deleted
// with its subtree.
void DeleteMp3Nodes(TTreeModel& tree);
// "- denna nod": the selected node is deleted with its subtree and nothing stays
// selected; without a selection nothing happens.
void DeleteSelectedNode(TTreeModel& tree);
