#pragma once
#include <cstdint>
#include <string_view>

class TTreeModel;

// One node of a TTreeModel: a UTF-8 label, a parent and an ordered list of children.
// Nodes are created, changed and destroyed only through their model; this class gives
// read access. A node pointer stays valid until the node is deleted from its model.
// Kept small on purpose (48 bytes): a scanned tree can hold millions of nodes.
class TTreeNode {
public:
    // The label exactly as last set. The view is invalidated by the next change of this
    // node's label.
    std::string_view Text() const { return {FText, FTextLength}; }
    // The parent node, or nullptr for a top-level node.
    TTreeNode* Parent() const { return FParent && FParent->FParent ? FParent : nullptr; }
    uint32_t ChildCount() const { return FChildCount; }
    TTreeNode* Child(uint32_t row) const { return FChildren[row]; }
    bool HasChildren() const { return FChildCount != 0; }
    // Position among the parent's children (or among the top-level nodes).
    uint32_t Row() const { return FRow; }
    // The number of nodes in this node's subtree, the node itself included.
    uint32_t SubtreeCount() const { return FSubtreeCount; }
    // The number of ancestors: 0 for a top-level node.
    int Level() const;

    // Spare flag bits for the model's users (a view adapter, a scan); the model itself
    // only clears them when a node is created.
    enum : uint8_t { FlagFetched = 1, FlagScanOpen = 2 };
    bool HasFlag(uint8_t flag) const { return (FFlags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { FFlags = on ? (FFlags | flag) : (FFlags & ~flag); }

private:
    friend class TTreeModel;
    TTreeNode* FParent;       // the model's invisible top node for top-level nodes
    TTreeNode** FChildren;    // malloc'd; capacity is the power of two >= FChildCount
    const char* FText;        // label bytes in the model's text arena (not NUL-terminated)
    uint32_t FTextLength;
    uint32_t FTextCapacity;   // bytes reserved at FText; a shorter label is stored in place
    uint32_t FChildCount;
    uint32_t FSubtreeCount;   // nodes in this subtree, this one included
    uint32_t FRow;            // index in FParent->FChildren
    uint8_t FFlags;
};
