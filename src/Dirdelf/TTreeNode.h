#pragma once
#include "Dirdelf/SizeLabel.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class TTreeModel;
class TTreeNode;

// A node's label as TTreeNode::Text gives it. Most labels are viewed where the model keeps
// them. A label that starts with a size text of up to 999.9 MB ("  123,4  " followed by the
// name) is kept without the four blanks of that text, and this object puts it together
// again in a buffer of its own: a view lives as long as the object, so views are taken of
// a named TNodeText only (the conversions of a temporary do not compile).
class TNodeText {
public:
    // The longest label kept without its blanks.
    static constexpr size_t Room = 272;
    // The form kept without blanks: two blanks, SpacedHead bytes, two blanks, the rest. It
    // is a mebibyte size text whose number fills its field, when the separators take one
    // byte each: the margins around the number's field (SizeLabel.h).
    static constexpr std::string_view TwoBlanks = SizeTextMargin;
    static constexpr size_t SpacedHead = SizeTextNumberWidth;

    // A copy views its own buffer. (Being no trivial copy, it is also never copied
    // behind the caller's back, as a result passed in registers may be.)
    TNodeText(const TNodeText& other);
    TNodeText& operator=(const TNodeText&) = delete;

    std::string_view View() const& { return FView; }
    std::string_view View() const&& = delete;
    operator std::string_view() const& { return FView; }
    operator std::string_view() const&& = delete;
    size_t size() const { return FView.size(); }
    bool empty() const { return FView.empty(); }
    bool starts_with(std::string_view s) const { return FView.starts_with(s); }
    bool ends_with(std::string_view s) const { return FView.ends_with(s); }
    // True when the view is of the model's own storage: valid, like the node's label
    // itself, until the label changes, and not only while this object lives.
    bool InPlace() const { return FView.data() != FBuffer; }
    friend bool operator==(const TNodeText& a, std::string_view b) { return a.FView == b; }
    friend std::ostream& operator<<(std::ostream& out, const TNodeText& text);

private:
    friend class TTreeNode;
    // `stored` as the model keeps it; `spaced`: without the four blanks.
    TNodeText(std::string_view stored, bool spaced);
    std::string_view FView;
    char FBuffer[Room];
};

// Views of many nodes' labels at once, as a sort needs them: labels kept in place are
// viewed there, labels put together again are copied here. Add every node first, then
// take the views; they last while this object does and the labels do not change.
class TNodeTexts {
public:
    void Clear()
    {
        FPieces.clear();
        FJoined.clear();
    }
    void Add(const TTreeNode* node);
    std::string_view operator[](size_t i) const
    {
        const TPiece& piece = FPieces[i];
        return {piece.InPlace ? piece.InPlace : FJoined.data() + piece.Offset, piece.Size};
    }

private:
    struct TPiece {
        const char* InPlace; // null: at Offset in FJoined
        size_t Offset;
        size_t Size;
    };
    std::vector<TPiece> FPieces;
    std::string FJoined;
};

// One node of a TTreeModel: a UTF-8 label, a parent and an ordered list of children.
// Nodes are created, changed and destroyed only through their model; this class gives
// read access. A node pointer stays valid until the node is deleted from its model.
//
// A node is one 12-byte cell of its model's TNodePool holding 32-bit references: to its
// parent and to its label in the model's TTextArena, or, once it has had children, to its
// children record, which holds the label's reference. A scanned tree of a million nodes
// costs about 43 bytes a node, labels included (TNodeText: a label's size text without its
// blanks).
class TTreeNode {
public:
    // A node is known by its place in its model's storage: it is never copied.
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    // The label exactly as last set. A view of it (TNodeText::InPlace aside) lasts as long
    // as the returned object, and no longer than the next change of this node's label.
    TNodeText Text() const;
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
    static constexpr uint32_t SpacedBit = uint32_t{1} << 27;     // see TTreeModel::Squeeze
    static constexpr uint32_t RowMask = SpacedBit - 1;
    const TTreeModel& Model() const;

    uint32_t FParent; // cell of the parent (the model's invisible top node for top-level nodes)
    uint32_t FRow;    // index among the parent's children; the flags in the top four bits
    uint32_t FText;   // the label in the model's text arena, or with FolderBit the TFolder
};
static_assert(sizeof(TTreeNode) == 12);
