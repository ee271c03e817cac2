#pragma once
#include "Dirdelf/TNodePool.h"
#include "Dirdelf/TTextArena.h"
#include "Dirdelf/TTreeNode.h"
#include "Dirdelf/TTreeObserver.h"

#include <algorithm>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The tree of one tree window: nodes with UTF-8 labels in depth-first pre-order, where a
// node's position over all nodes, expanded or collapsed, is its absolute index.
//
// Every operation runs on the main thread. Costs: adding, relabelling and deleting a node
// cost its depth (plus, for a delete, its siblings and its subtree); Count is O(1);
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
    // Removes the node and its whole subtree; later absolute indexes move down by the
    // subtree's size. A selected node inside the subtree leaves no selection.
    void Delete(TTreeNode* node);
    // Removes every node.
    void Clear();

    // The number of nodes at all levels.
    int Count() const { return static_cast<int>(FTop->FSubtreeCount) - 1; }
    // The node at an absolute index; throws std::out_of_range("Invalid index") outside
    // 0 .. Count() - 1.
    TTreeNode* GetNodeFromIndex(int index);
    int AbsoluteIndex(const TTreeNode* node) const;
    // The next node in depth-first pre-order, or nullptr after the last.
    TTreeNode* GetNext(const TTreeNode* node) const;
    TTreeNode* GetFirstNode() const { return FTop->FChildCount ? FTop->FChildren[0] : nullptr; }
    TTreeNode* Parent(const TTreeNode* node) const { return node->Parent(); }
    int Level(const TTreeNode* node) const { return node->Level(); }
    int TopLevelCount() const { return static_cast<int>(FTop->FChildCount); }
    TTreeNode* TopLevelNode(int row) const { return FTop->FChildren[row]; }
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
    TTreeNode* NewNode(TTreeNode* parent, std::string_view text);
    void AppendChild(TTreeNode* parent, TTreeNode* child);
    void FreeSubtree(TTreeNode* node);
    TTreeNode* NextAfterSubtree(const TTreeNode* node) const;
    TTreeNode* Previous(const TTreeNode* node) const;
    TTreeNode* Descend(int index) const;
    void Renumber(TTreeNode* parent, uint32_t from);
    TTreeNode* Outer(TTreeNode* node) const { return node == FTop ? nullptr : node; }
    template <class Fn> void Notify(Fn fn) { for (TTreeObserver* o : FObservers) fn(o); }
    template <class Sink> void Write(Sink& sink) const;
    void InvalidateCursor() { FCursorNode = nullptr; }

    TNodePool FPool;
    TTextArena FText;
    TTreeNode* FTop;            // invisible parent of the top-level nodes
    TTreeNode* FSelected = nullptr;
    TTreeNode* FCursorNode = nullptr; // the node GetNodeFromIndex last found
    int FCursorIndex = -1;
    int FUpdateDepth = 0;
    std::vector<TTreeObserver*> FObservers;
};

template <class Less> void TTreeModel::SortChildren(TTreeNode* node, Less less)
{
    TTreeNode* parent = node ? node : FTop;
    if (parent->FChildCount < 2)
        return;
    Notify([&](TTreeObserver* o) { o->ChildrenReordering(Outer(parent), false); });
    std::stable_sort(parent->FChildren, parent->FChildren + parent->FChildCount,
                     [&](const TTreeNode* a, const TTreeNode* b) { return less(a, b); });
    Renumber(parent, 0);
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->ChildrenReordered(Outer(parent), false); });
}
