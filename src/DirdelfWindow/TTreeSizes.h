#pragma once
#include "Dirdelf/TTreeObserver.h"
#include "SpinThread/TScanSink.h"
#include "Treemap/TSizeTree.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class TTreeModel;
class TTreeNode;

// The exact sizes of a scanned tree's nodes, for its treemap: one 8-byte figure per node,
// in the tree's depth-first pre-order (by absolute index), kept in step with the tree
// through its notifications (additions, deletions, reorderings). A file's figure is its
// size in bytes (up to 2^59 - 1, which a larger size is counted as) with its kind of file
// in the bits above; a finished folder's is the total the scan counted for it, stored as
// -2 - total (a total near INT64_MAX as INT64_MIN) to tell it from a file, and an open
// folder's is -1.
//
// It stands in front of the tree's applier as the scan's sink, passing every change on:
// the node that the applier adds for a File gets that file's bytes, and the folder it
// relabels on FinishFolder gets the total. The figures are a gap buffer: deleting node
// after node (as "- *.mp3" does, front to back) or adding where a command has moved the
// open folder costs a move of the figures between two places, not a move of all of them.
class TTreeSizes : public TScanSink, private TTreeObserver {
public:
    // `tree` and `next` must outlive this object.
    TTreeSizes(TTreeModel& tree, TScanSink& next);
    ~TTreeSizes() override;

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

    // The tree as it stands as a size tree: each node's size (a folder's the sum of what
    // it still holds), its kind by the ending of its name, no names. Reads the figures and
    // the folders' nodes only, not the files'. `nodes` gets the tree node of each entry,
    // `figures` the figure of its size text (see NameOf). In one go; TSnapshotSteps takes
    // the same in steps.
    TSizeTree Snapshot(std::vector<TTreeNode*>& nodes, std::vector<int64_t>& figures) const;
    class TSnapshotSteps;
    // A node's name: its label without the size text that the scan put in front of it
    // (the label as it stands once a command has stripped it). `figure`: the node's figure
    // from a snapshot; a folder that was still open then is looked up again, as it may
    // have got its size text since.
    std::string NameOf(const TTreeNode* node, int64_t figure) const;

    // The figure at an absolute index (for tests).
    int64_t Figure(int index) const { return FFigures[Physical(static_cast<size_t>(index))]; }
    size_t Size() const { return FFigures.size() - FGapLength; }

private:
    static constexpr int64_t OpenFolder = -1;
    static bool IsFolderFigure(int64_t figure) { return figure < 0; }
    static int64_t FolderFigure(int64_t total) { return total >= INT64_MAX - 1 ? INT64_MIN : -2 - total; }
    static int64_t FolderTotal(int64_t figure) { return figure == INT64_MIN ? INT64_MAX : -2 - figure; }
    static constexpr int KindShift = 59;
    static constexpr int64_t MaxFileBytes = (int64_t{1} << KindShift) - 1;
    static int64_t FileFigure(int64_t bytes, TFileKind kind);
    static int64_t FileBytes(int64_t figure) { return figure & MaxFileBytes; }
    static TFileKind FileKindOf(int64_t figure) { return static_cast<TFileKind>(figure >> KindShift); }
    // A node's absolute index: cheap for the nodes at the end of the tree, where a scan adds.
    int StartOf(const TTreeNode* node) const;
    size_t Physical(size_t index) const { return index < FGapStart ? index : index + FGapLength; }
    void MoveGapTo(size_t index);
    void Insert(size_t index, int64_t figure);
    void Erase(size_t index, size_t count);

    void NodeAdded(TTreeNode* node) override;
    void NodeRemoving(TTreeNode* node) override;
    void TextChanged(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;
    void ChildrenReordered(TTreeNode* parent, bool recursive) override;

    TTreeModel& FTree;
    TScanSink& FNext;
    std::vector<int64_t> FFigures;
    size_t FGapStart = 0, FGapLength = 0;
    // The figure for the node that the change being passed on adds or relabels.
    int64_t FPending = 0;
    bool FPassing = false;
    bool FFinishing = false;
    // A reordering in progress: the figures of the reordered subtrees, keyed by node.
    struct TBlock {
        const TTreeNode* Node;
        size_t Offset, Count;
    };
    std::vector<TBlock> FBlocks;
    std::vector<int64_t> FSaved;
    size_t FReorderStart = 0;
};

// TTreeSizes::Snapshot in steps, for a window that must stay live while it takes one of a
// large tree: each RunUntil walks on until its deadline, and the tree may change in
// between. The snapshot holds the nodes the tree had when the first step ran (less those
// deleted since); what a scan appends after that is left for the next snapshot. A change
// among the nodes already walked makes the walk go back: a folder whose children are
// reordered (as a scan does when it finishes one) is walked again from its first child;
// a node added or deleted before the walk's place, or a reordering of the whole tree,
// starts it over.
class TTreeSizes::TSnapshotSteps : private TTreeObserver {
public:
    // `sizes` (and its tree) must outlive this object.
    explicit TSnapshotSteps(const TTreeSizes& sizes);
    ~TSnapshotSteps() override;
    TSnapshotSteps(const TSnapshotSteps&) = delete;
    TSnapshotSteps& operator=(const TSnapshotSteps&) = delete;

    // True once the snapshot is whole; false when the deadline came first. Take it before
    // the tree changes again.
    bool RunUntil(std::chrono::steady_clock::time_point deadline);
    // The whole snapshot, as Snapshot gives it; after RunUntil has returned true, once.
    TSizeTree Take(std::vector<TTreeNode*>& nodes, std::vector<int64_t>& figures);

private:
    void Restart();
    void Visit(TTreeNode* node);
    size_t Walked() const { return FNodes.size(); }
    // Started and not yet whole: the tree's changes concern the walk.
    bool Walking() const { return !FOpen.empty(); }

    void NodeAdded(TTreeNode* node) override;
    void NodeRemoving(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;

    const TTreeSizes& FSizes;
    TSizeTree FResult{false};
    std::vector<TTreeNode*> FNodes;
    std::vector<int64_t> FFigures;
    struct TOpen {
        const TTreeNode* Folder;
        uint32_t Row; // the next child to walk
    };
    std::vector<TOpen> FOpen;
    size_t FCount = 0; // the nodes this snapshot takes
    bool FStarted = false;
};
