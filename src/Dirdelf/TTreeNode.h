#pragma once
#include <cstdint>
#include <string_view>

class TTreeModel;

// One node of a TTreeModel: a UTF-8 label, a parent and an ordered list of children.
// Nodes are created, changed and destroyed only through their model; this class gives
// read access. A node pointer stays valid until the node is deleted from its model.
//
// A node is one 12-byte cell of its model's TNodePool holding 32-bit references: to its
// parent and to its label in the model's TTextArena, or, once it has had children, to its
// children record, which holds the label's reference. A scanned tree of a million nodes
// costs about 47 bytes a node, labels included.
class TTreeNode {
public:
    // A node is known by its place in its model's storage: it is never copied.
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    // The label exactly as last set. The view is invalidated by the next change of this
    // node's label.
    std::string_view Text() const;
    // The parent node, or nullptr for a top-level node.
    TTreeNode* Parent() const;
    uint32_t ChildCount() const;
    TTreeNode* Child(uint32_t row) const;
    bool HasChildren() const { return ChildCount() != 0; }
    // Position among the parent's children (or among the top-level nodes).
    uint32_t Row() const { return FRow & RowMask; }
    // The number of nodes in this node's subtree, the node itself included.
    uint32_t SubtreeCount() const;
    // The number of ancestors: 0 for a top-level node.
    int Level() const;

    // Spare flag bits for the model's users (a view adapter, a scan); the model itself
    // only clears them when a node is created.
    enum : uint8_t { FlagFetched = 1, FlagScanOpen = 2 };
    bool HasFlag(uint8_t flag) const { return ((FRow >> FlagShift) & flag) != 0; }
    void SetFlag(uint8_t flag, bool on)
    {
        const uint32_t bit = uint32_t{flag} << FlagShift;
        FRow = on ? (FRow | bit) : (FRow & ~bit);
    }

private:
    friend class TTreeModel;
    TTreeNode() = default;
    static constexpr int FlagShift = 30;
    static constexpr uint32_t PrefixRoomBit = uint32_t{1} << 29; // see TTreeModel::PrependText
    static constexpr uint32_t FolderBit = uint32_t{1} << 28;     // FText names a TFolder
    static constexpr uint32_t RowMask = FolderBit - 1;
    const TTreeModel& Model() const;

    uint32_t FParent; // cell of the parent (the model's invisible top node for top-level nodes)
    uint32_t FRow;    // index among the parent's children; the flags in the top four bits
    uint32_t FText;   // the label in the model's text arena, or with FolderBit the TFolder
};
static_assert(sizeof(TTreeNode) == 12);
