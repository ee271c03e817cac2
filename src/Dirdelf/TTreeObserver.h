#pragma once
#include <cstdint>

class TTreeNode;

// Notifications of a TTreeModel to the parties that mirror or refer to its nodes (the Qt
// item model of the window, a scan that still fills the tree). Every "...ing" call comes
// before the change and its partner after it, with the model consistent at both. A parent
// of nullptr means the top level.
class TTreeObserver {
public:
    virtual ~TTreeObserver() = default;
    virtual void NodeAdding(TTreeNode* /*parent*/, uint32_t /*row*/) {}
    virtual void NodeAdded(TTreeNode* /*node*/) {}
    // `node` and its whole subtree are about to go; no pointer into it may be kept.
    virtual void NodeRemoving(TTreeNode* /*node*/) {}
    virtual void NodeRemoved(TTreeNode* /*parent*/, uint32_t /*row*/) {}
    // A label is about to change (SetText, PrependText), and has changed.
    virtual void TextChanging(TTreeNode* /*node*/) {}
    virtual void TextChanged(TTreeNode* /*node*/) {}
    // The children of one node (CustomSort) or of every node (AlphaSort, parent nullptr
    // and `recursive` true) are reordered; nodes keep their identity.
    virtual void ChildrenReordering(TTreeNode* /*parent*/, bool /*recursive*/) {}
    virtual void ChildrenReordered(TTreeNode* /*parent*/, bool /*recursive*/) {}
    virtual void FullExpandRequested() {}
    // The outermost BeginUpdate and the EndUpdate that closes it.
    virtual void UpdateBegun() {}
    virtual void UpdateEnded() {}
    virtual void SelectionChanged() {}
};
