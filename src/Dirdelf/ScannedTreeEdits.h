#pragma once
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeObserver.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TScanRecording;
class TScannedNames;
class TNodeSizes;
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
// Puts a new whole scan of `old`'s folder in place of `old`, in steps, for a window that
// stays live: the scan's changes go to an applier of its own (telling `listener`, the
// tree's listeners), which grafts the new folder under old's parent with old's name (for a
// top-level node: a new root), a slice of changes per RunUntil; once all are in, `old`
// goes and the ancestors are mended by the difference of the totals. The tree may change
// in between: a deleted `old` drops the new folder at the end; a deleted new folder (or
// parent) leaves `old` as it is. A scan that is not whole changes nothing.
class TSubtreeReplacement : private TTreeApplier::TListener, private TTreeObserver {
public:
    // `orderedAhead`: the scan went through OrderScanAhead.
    TSubtreeReplacement(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                        TTreeApplier::TListener* listener, TTreeNode* old, const TScanRecording& scan,
                        bool orderedAhead = false);
    ~TSubtreeReplacement() override;
    TSubtreeReplacement(const TSubtreeReplacement&) = delete;
    TSubtreeReplacement& operator=(const TSubtreeReplacement&) = delete;

    // True once the replacement is complete (or given up).
    bool RunUntil(std::chrono::steady_clock::time_point deadline);
    // The new node, once complete; nullptr when the tree kept its old one.
    TTreeNode* Fresh() const { return FFresh; }

private:
    void Finish();
    void FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void FolderAdded(TTreeNode* node) override;
    void FolderFinished(TTreeNode* node, int64_t total) override;
    void NodeRemoving(TTreeNode* node) override;

    TTreeModel& FTree;
    const TScannedNames& FNames;
    TNodeSizes& FSizes;
    TTreeApplier::TListener* const FListener;
    TTreeNode* FOld;             // nullptr once deleted
    TTreeNode* FFresh = nullptr; // nullptr until made, or once deleted
    const TScanRecording& FScan;
    std::unique_ptr<TTreeApplier> FApplier;
    size_t FNext = 0;
    bool FFreshSeen = false;
    bool FDone = false;
};

// Orders the children of every folder of a whole new scan as the applier will order them
// (TSizeOrder, on labels as it writes them), so that putting the scan in the tree sorts
// nothing: on a thread of its own, ahead of TSubtreeReplacement.
void OrderScanAhead(TScanRecording& scan);

// The same in one go; the new node, or nullptr.
TTreeNode* ReplaceScannedSubtree(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                                 TTreeApplier::TListener* listener, TTreeNode* old, const TScanRecording& scan);
