#pragma once
#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TLabelCollator.h"
#include "Dirdelf/TNodePool.h"
#include "Dirdelf/TTextArena.h"
#include "Dirdelf/TTreeNode.h"
#include "Dirdelf/TTreeObserver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iosfwd>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// The tree of one tree window: nodes with UTF-8 labels in depth-first pre-order, where a
// node's position over all nodes, expanded or collapsed, is its absolute index.
//
// Every operation runs on the main thread. Costs: adding a node below the folder the last
// one went to, below that folder's child or below one of its ancestors (as a scan adds
// them) costs O(1) amortised, elsewhere its depth; relabelling and deleting a node cost its
// depth (plus, for a delete, its siblings and its subtree); Count is O(1);
// GetNodeFromIndex is O(1) when it asks for the index after (or before, or at) the one it
// was last asked for, so a walk by index costs no more than a walk with GetNext; other
// indexes cost a descent from the top. Sorting and saving cost a walk over the tree.
class TTreeModel {
public:
    TTreeModel();
    ~TTreeModel();
    TTreeModel(const TTreeModel&) = delete;
    TTreeModel& operator=(const TTreeModel&) = delete;

    // A top-level node after the existing ones.
    TTreeNode* Add(std::string_view text);
    // A node placed as the parent's last child; a null parent adds a top-level node.
    TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
    void SetText(TTreeNode* node, std::string_view text);
    // AddChild for a label that will get a prefix of at most PrefixRoom bytes (a scanned
    // folder's size text: its width while the number fits its field, 9 bytes up to
    // 999.9 MB and from 1.00 to 999.99 GB with one-byte separators): PrependText then
    // needs no new storage for it. A longer prefix moves the label.
    static constexpr size_t PrefixRoom = SizeTextWidth;
    TTreeNode* AddChildWithPrefixRoom(TTreeNode* parent, std::string_view text);
    // SetText with `prefix` followed by the present label.
    void PrependText(TTreeNode* node, std::string_view prefix);
    // Removes the node and its whole subtree; later absolute indexes move down by the
    // subtree's size. A selected node inside the subtree leaves no selection.
    void Delete(TTreeNode* node);
    // Removes every node.
    void Clear();

    // The number of nodes at all levels.
    int Count() const { return static_cast<int>(FCount); }
    // The node at an absolute index; throws std::out_of_range("Invalid index") outside
    // 0 .. Count() - 1.
    TTreeNode* GetNodeFromIndex(int index);
    int AbsoluteIndex(const TTreeNode* node) const;
    // The next node in depth-first pre-order, or nullptr after the last.
    TTreeNode* GetNext(const TTreeNode* node) const;
    TTreeNode* GetFirstNode() const { return ChildCountOf(FTop) ? ChildOf(FTop, 0) : nullptr; }
    TTreeNode* Parent(const TTreeNode* node) const { return node->Parent(); }
    int Level(const TTreeNode* node) const { return node->Level(); }
    int TopLevelCount() const { return static_cast<int>(ChildCountOf(FTop)); }
    TTreeNode* TopLevelNode(int row) const { return ChildOf(FTop, static_cast<uint32_t>(row)); }
    // A number for a node, unique among the model's nodes while it lives and small (the
    // nodes' storage is dense): a table indexed by it needs no change when nodes move. A
    // deleted node's number is given to a later node.
    static uint32_t NodeId(const TTreeNode* node) { return IndexOf(node); }
    // True when `node` is `ancestor` or lies below it.
    static bool IsInSubtree(const TTreeNode* node, const TTreeNode* ancestor);

    TTreeNode* Selected() const { return FSelected; }
    void SetSelected(TTreeNode* node);

    // Asks the views to expand every node at every level.
    void FullExpand();

    // Orders one node's children (not deeper levels): a negative compare puts a before b.
    using TCompare = int (*)(const TTreeNode* a, const TTreeNode* b, void* data);
    void CustomSort(TTreeNode* node, TCompare compare, void* data = nullptr);
    // Orders one node's children (nullptr: the top level) by a strict weak order.
    template <class Less> void SortChildren(TTreeNode* node, Less less);
    // Puts one node's children (nullptr: the top level) in the order given: `rows[i]` is
    // the present row of the child that goes to row i; `rows` holds every row once.
    void ReorderChildren(TTreeNode* node, const std::vector<uint32_t>& rows);
    // Orders the top-level nodes and the children of every node, ascending by the locale's
    // case-sensitive comparison of the labels.
    void AlphaSort();
    // AlphaSort in steps, for a window that must stay live on a large tree: Prepare works
    // out the new orders a few folders at a time while the tree stays as it is, Finish puts
    // them all in place at once (one notification, a walk over the tree). A change of the
    // tree in between makes Finish work them out again.
    class TAlphaSortSteps;

    // Writes the tree as text: per node in pre-order, one TAB per ancestor, the label and
    // CR LF. Throws std::runtime_error("Cannot create file NAME") when the file cannot be
    // created (nothing written) and "Cannot write file NAME" when writing fails.
    void SaveToFile(const std::string& fileName) const;
    // The same text to an open stream; a failure to write is the stream's state to check.
    void SaveToStream(std::ostream& stream) const;
    // The same text, for tests and tools.
    std::string SaveToString() const;

    // Nestable; observers hear of the outermost pair only.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateDepth > 0; }

    void AddObserver(TTreeObserver* observer);
    void RemoveObserver(TTreeObserver* observer);

private:
    friend class TTreeNode;
    // SaveToFile's writing: the pieces straight from the arena to the file's descriptor.
    void WriteToFile(std::FILE* stream, const std::string& name) const;
    // The children of a node that has had any, and the reference of its label.
    struct TFolder {
        uint32_t* Children; // cell indexes, malloc'd after a word that holds their capacity
        uint32_t Count;
        uint32_t Subtree; // nodes in the subtree, the node itself included (see FUnraised)
        uint32_t Text;    // the node's label in FText
    };

    TTreeNode* NodeAt(uint32_t index) const { return std::launder(reinterpret_cast<TTreeNode*>(FPool.At(index))); }
    static uint32_t IndexOf(const TTreeNode* node) { return TNodePool::IndexOf(node); }
    TFolder* FolderOf(const TTreeNode* node) const
    {
        return (node->FRow & TTreeNode::FolderBit) ? &FFolders[node->FText] : nullptr;
    }
    uint32_t& TextRef(TTreeNode* node) const
    {
        return (node->FRow & TTreeNode::FolderBit) ? FFolders[node->FText].Text : node->FText;
    }
    uint32_t TextRef(const TTreeNode* node) const { return TextRef(const_cast<TTreeNode*>(node)); }
    TFolder& NewFolder(TTreeNode* node);
    uint32_t ChildCountOf(const TTreeNode* node) const
    {
        const TFolder* folder = FolderOf(node);
        return folder ? folder->Count : 0;
    }
    TTreeNode* ChildOf(const TTreeNode* node, uint32_t row) const { return NodeAt(FolderOf(node)->Children[row]); }
    // The parent, FTop for a top-level node, nullptr for FTop.
    TTreeNode* RawParent(const TTreeNode* node) const { return node->FParent ? NodeAt(node->FParent) : nullptr; }
    static void SetRow(TTreeNode* node, uint32_t row) { node->FRow = (node->FRow & ~TTreeNode::RowMask) | row; }
    static uint32_t Capacity(const TFolder& folder);
    static void Resize(TFolder& folder, uint32_t capacity);
    std::vector<TTreeNode*> ChildList(const TTreeNode* parent) const;
    void SetChildOrder(TTreeNode* parent, const std::vector<TTreeNode*>& children);

    // The node as the parent's last child (FTop for a null parent), observers told.
    TTreeNode* Insert(TTreeNode* parent, std::string_view text, size_t prefixRoom);
    TTreeNode* NewNode(TTreeNode* parent, std::string_view text, size_t prefixRoom);
    // A label that starts with two blanks, five bytes and two blanks, as a size text of up
    // to 999.9 MB does, is kept without those four blanks and marked with SpacedBit: a
    // scanned tree's labels take four bytes less each. Spaced says whether `text` has that
    // form; Squeeze writes it without the blanks to `buffer` (TNodeText::Room bytes).
    static bool Spaced(std::string_view text);
    static std::string_view Squeeze(std::string_view text, char* buffer);
    // SetText's storing, without the notifications.
    void StoreText(TTreeNode* node, std::string_view text);
    // Where a label's bytes are kept, and whether without the blanks.
    std::string_view Stored(const TTreeNode* node) const { return FText.At(TextRef(node)); }
    void AppendChild(TTreeNode* parent, TTreeNode* child);
    // Counts the node's new child in the subtree counts: its own at once, its ancestors'
    // through FUnraised.
    void CountChild(TTreeNode* parent);
    // Adds every count owed to the ancestors: the subtree counts are exact after it.
    void RaiseCounts() const;
    // Moves the last path entry's owed count to its parent, or to every ancestor when the
    // parent is not on the path; the entry goes.
    void RaiseLast() const;
    void FreeSubtree(TTreeNode* node);
    TTreeNode* NextAfterSubtree(const TTreeNode* node) const;
    TTreeNode* Previous(const TTreeNode* node) const;
    TTreeNode* Descend(int index) const;
    void Renumber(TTreeNode* parent, uint32_t from);
    TTreeNode* Outer(TTreeNode* node) const { return node == FTop ? nullptr : node; }
    template <class Fn> void Notify(Fn fn)
    {
        for (TTreeObserver* o : FObservers)
            fn(o);
    }
    template <class Sink> void Write(Sink& sink) const;
    void InvalidateCursor() { FCursorNode = nullptr; }

    TNodePool FPool{this};
    TTextArena FText;
    mutable std::deque<TFolder> FFolders; // of the nodes that have had children
    std::vector<uint32_t> FFreeFolders;   // records of deleted nodes, to reuse
    TTreeNode* FTop;                      // invisible parent of the top-level nodes
    TTreeNode* FSelected = nullptr;
    uint32_t FCount = 0; // nodes at all levels
    // The subtree counts still owed to ancestors. Raising every ancestor's count for each
    // added node would make a scan cost its tree's depth per node (a chain of 30,000
    // folders, 450 million steps), so a node added is counted in its parent's Subtree only,
    // and its ancestors are owed it: each entry here is a folder on one path downwards (each
    // the previous one's child) with the nodes counted in its Subtree but not yet in its
    // ancestors'. A node's exact count is its Subtree and the owed counts of the entries
    // below it. Adding below the last entry, its child or an ancestor on the path moves
    // along the path; anything that reads a count raises them all first.
    struct TUnraised {
        TTreeNode* Node;
        uint32_t Count;
    };
    mutable std::vector<TUnraised> FUnraised;
    TTreeNode* FCursorNode = nullptr; // the node GetNodeFromIndex last found
    int FCursorIndex = -1;
    int FUpdateDepth = 0;
    std::vector<TTreeObserver*> FObservers;
};

class TTreeModel::TAlphaSortSteps : private TTreeObserver {
public:
    explicit TAlphaSortSteps(TTreeModel& tree);
    ~TAlphaSortSteps() override;
    TAlphaSortSteps(const TAlphaSortSteps&) = delete;
    TAlphaSortSteps& operator=(const TAlphaSortSteps&) = delete;

    // Works until `deadline` (looking at the clock after each folder); true once every
    // order is known.
    bool Prepare(std::chrono::steady_clock::time_point deadline);
    void Finish();

private:
    void Restart();
    void Changed() { FStale = FStale || !FFinishing; }
    void NodeAdding(TTreeNode*, uint32_t) override { Changed(); }
    void NodeRemoving(TTreeNode*) override { Changed(); }
    void TextChanged(TTreeNode*) override { Changed(); }
    void ChildrenReordering(TTreeNode*, bool) override { Changed(); }

    TTreeModel& FTree;
    std::unique_ptr<TLabelCollator> FCollator;
    std::vector<uint32_t> FPending;                    // folders still to order
    std::vector<std::pair<uint32_t, size_t>> FFolders; // folder, where its order starts
    std::vector<uint32_t> FOrders;                     // the children of each, in order
    bool FStale = false;
    bool FFinishing = false;
};

template <class Less> void TTreeModel::SortChildren(TTreeNode* node, Less less)
{
    TTreeNode* parent = node ? node : FTop;
    if (ChildCountOf(parent) < 2)
        return;
    Notify([&](TTreeObserver* o) { o->ChildrenReordering(Outer(parent), false); });
    std::vector<TTreeNode*> children = ChildList(parent);
    std::stable_sort(children.begin(), children.end(),
                     [&](const TTreeNode* a, const TTreeNode* b) { return less(a, b); });
    SetChildOrder(parent, children);
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->ChildrenReordered(Outer(parent), false); });
}
