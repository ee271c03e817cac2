#pragma once
#include "Dirdelf/TNodeSizes.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeObserver.h"
#include "DirdelfWindow/TNodeNumberTable.h"
#include "Treemap/TSizeTree.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTreeModel;
class TTreeNode;

// The exact sizes of a scanned tree's nodes, for its treemap and the status line: one 8-byte figure per node,
// kept by the node's number (TTreeModel::NodeId), so that sorting, "Alfabetisera" and
// deletes cost nothing here. A file's figure is its size in bytes (up to 2^59 - 1, which
// a larger size is counted as) with its kind of file (KindOfEntry: name and mode) in the bits above; a finished
// folder's is the total the scan counted for it, stored as -2 - total (a total near
// INT64_MAX as INT64_MIN) to tell it from a file, and an open folder's is -1.
//
// It is the listener of the tree's applier (TTreeApplier(tree, &sizes)): the node that
// the applier adds for a file gets that file's bytes, one it adds for a folder -1, and a
// folder it finishes its total. A node added otherwise gets 0 bytes.
class TTreeSizes : public TTreeApplier::TListener, public TNodeSizes, private TTreeObserver {
public:
    // `tree` must outlive this object.
    explicit TTreeSizes(TTreeModel& tree);
    ~TTreeSizes() override;

    // The tree as it stands as a size tree: each node's size (a folder's the sum of what
    // it still holds), its kind as the scan found it, no names. Reads the figures and
    // the folders' nodes only, not the files'. `nodes` gets the tree node of each entry,
    // by which NameOf finds its name. In one go; TSnapshotSteps takes the same in steps.
    TSizeTree Snapshot(std::vector<TTreeNode*>& nodes) const;
    class TSnapshotSteps;
    // A node's name: its label without the size text that the scan put in front of it.
    // Its figure as it stands now tells whether it has one: a folder still open has none
    // yet (one that was open at a snapshot may have got it since). A finished node's label
    // has it when it starts with a size text (ReadSizeText) that shows the node's own
    // bytes, as the scan wrote it. Otherwise a command has stripped the label
    // ("Alfabetisera", or a rename): it is the name, trimmed, and nothing is cut off a name
    // that merely starts like a size text of another size. (A stripped name that starts
    // with a size text of its node's own size cannot be told from a label that carries
    // one, and loses that start.)
    std::string NameOf(const TTreeNode* node) const;

    // A node's figure as it stands.
    int64_t Figure(const TTreeNode* node) const;

    // What a node holds as the tree stands, for the status line: a file's bytes; a
    // finished folder's total from the scan less what has been removed from below it
    // since, with the files and folders below it at any depth (the folder itself not
    // counted). Known is false for a folder still open. Kept as folders finish and nodes
    // go, by node number for the finished folders only, so that asking costs a look-up.
    struct TBelow {
        int64_t Bytes = 0;
        uint64_t Files = 0;
        uint64_t Folders = 0;
        bool Folder = false;
        bool Known = true;
    };
    TBelow Below(const TTreeNode* node) const;

    // TNodeSizes: the figures as a command that changes files mends them. A folder given
    // its total anew holds what that total says (nothing removed from it is kept).
    bool IsFolder(const TTreeNode* node) const override { return IsFolderFigure(Figure(node)); }
    int64_t SizeOf(const TTreeNode* node) const override;
    void SetFolderTotal(const TTreeNode* node, int64_t total) override;

private:
    static constexpr int64_t OpenFolder = -1;
    static bool IsFolderFigure(int64_t figure) { return figure < 0; }
    static int64_t FolderFigure(int64_t total) { return total >= INT64_MAX - 1 ? INT64_MIN : -2 - total; }
    static int64_t FolderTotal(int64_t figure) { return figure == INT64_MIN ? INT64_MAX : -2 - figure; }
    static constexpr int KindShift = 59;
    // The kind takes the bits from KindShift up to the sign bit, which tells folders.
    static_assert(FileKindCount <= (1 << (63 - KindShift)));
    static constexpr int64_t MaxFileBytes = (int64_t{1} << KindShift) - 1;
    static int64_t FileFigure(int64_t bytes, TFileKind kind);
    static int64_t FileBytes(int64_t figure) { return figure & MaxFileBytes; }
    static TFileKind FileKindOf(int64_t figure) { return static_cast<TFileKind>(figure >> KindShift); }
    int64_t& FigureRef(const TTreeNode* node);

    // TTreeApplier::TListener: the scan's nodes.
    void FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void FolderAdded(TTreeNode* node) override;
    void FolderFinished(TTreeNode* node, int64_t total) override;
    // TTreeObserver: every node, the scan's too, before the applier reports it; every
    // removal, before the nodes go.
    void NodeAdded(TTreeNode* node) override;
    void NodeRemoving(TTreeNode* node) override;
    void ForgetCounts(const TTreeNode* node);
    void CountAdded(const TTreeNode* folder, uint64_t files, uint64_t folders);

    TTreeModel& FTree;
    // By node number, in blocks as the tree's own storage grows, so that growing moves
    // nothing.
    static constexpr int BlockShift = 16;
    static constexpr uint32_t BlockMask = (uint32_t{1} << BlockShift) - 1;
    std::vector<std::unique_ptr<int64_t[]>> FBlocks;
    // By node number, for finished folders only: the files and folders below each; what
    // commands have removed from below it since the scan counted its total; and the open
    // folders that a command has removed something from below, whose totals from the
    // scan will count too much. 12 bytes a folder in a table of at most twice that.
    struct TCounts {
        uint32_t Files;
        uint32_t Folders;
    };
    TNodeNumberTable<TCounts> FCounts;
    TNodeNumberTable<int64_t> FRemoved;
    TNodeNumberTable<bool> FChangedWhileOpen;
};

// TTreeSizes::Snapshot in steps, for a window that must stay live while it takes one of a
// large tree: each RunUntil walks on until its deadline, and the tree may change in
// between. The snapshot holds at most as many nodes as the tree had when the first step
// ran; what a scan appends to a folder the walk has left behind waits for the next
// snapshot. A folder whose children are reordered while the walk is inside it (as a scan
// sorts each folder it finishes) is walked again from its first child; a delete, or a
// reordering of the whole tree, starts the walk over.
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
    TSizeTree Take(std::vector<TTreeNode*>& nodes);

private:
    void Restart();
    void Visit(TTreeNode* node);
    // Started and not yet whole: the tree's changes concern the walk.
    bool Walking() const { return !FOpen.empty(); }

    void NodeRemoving(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;

    const TTreeSizes& FSizes;
    TSizeTree FResult{false};
    std::vector<TTreeNode*> FNodes;
    struct TOpen {
        const TTreeNode* Folder;
        uint32_t Index; // in the snapshot
        uint32_t Row;   // the next child to walk
    };
    std::vector<TOpen> FOpen;
    size_t FCount = 0; // the most nodes this snapshot takes
    bool FStarted = false;
};
