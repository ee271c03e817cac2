#pragma once
#include <cstdint>
#include <vector>

class TScanRecording;
class TScannedNames;
class TNodeSizes;
class TTreeApplier;
class TTreeModel;
class TTreeNode;

// Changes of a scanned tree after files changed on disk, leaving every folder's total,
// label and order as a new scan would give them: "<size label><name>" (SizeLabel, the
// name as scanned: TScannedNames; the top-level node's name is the root folder) and the
// size order (TSizeOrder).

// The nodes of `nodes` that lie in no other of them, each once, in tree order.
std::vector<TTreeNode*> OutermostNodes(const TTreeModel& tree, std::vector<TTreeNode*> nodes);
// Adds `delta` to the totals of `folder` and of each of its ancestors (saturating at 0 and
// INT64_MAX), relabels them and puts each one's children in the size order.
void MendTotals(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeNode* folder, int64_t delta);
// `node` is gone from disk: it leaves the tree, its figure leaves its ancestors' totals.
void RemoveScannedNode(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeNode* node);
// Puts a new whole scan of `old`'s folder in place of `old`: `scan` is handed to `applier`
// (made on `tree`, with the tree's listeners), grafted under old's parent with old's name
// (a top-level node: as a new root), then `old` goes and the ancestors are mended by the
// difference of the totals. The new node, or nullptr when the scan is not whole (the tree
// then stays as it was).
TTreeNode* ReplaceScannedSubtree(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeApplier& applier,
                                 TTreeNode* old, const TScanRecording& scan);
