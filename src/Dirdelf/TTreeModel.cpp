/*
 * Holds a tree of labelled nodes that refer to each other by pool index, with the label bytes in
 * one arena and a folder record for each node that has had a child. Adding and deleting keep rows,
 * subtree counts and the cursor in step and tell the observers before and after. The subtree
 * counts let Descend and AbsoluteIndex pass over whole subtrees. TAlphaSortSteps works out orders
 * beside the tree and puts them in place in Finish. Write sends the tree in pre-order to a sink
 * that the save methods supply.
 */
#include "Dirdelf/TTreeModel.h"

#include "Dirdelf/TLabelCollator.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <sys/uio.h>

const TTreeModel& TTreeNode::Model() const
{
    return *static_cast<const TTreeModel*>(TNodePool::OwnerOf(this));
}

namespace {

constexpr std::string_view TwoBlanks = "  ";
constexpr size_t SpacedHead = 5; // the bytes between the two pairs of blanks

} // namespace

TNodeText::TNodeText(std::string_view stored, bool spaced)
{
    if (!spaced) {
        FView = stored;
        return;
    }
    // Stored "abcdeXYZ" becomes two blanks, "abcde", two blanks and "XYZ": 8 bytes grow to 12.
    // Spaced admits no label longer than Room, blanks included, which bounds what is written here.
    char* p = FBuffer;
    p = std::copy(TwoBlanks.begin(), TwoBlanks.end(), p);
    p = std::copy_n(stored.begin(), SpacedHead, p);
    p = std::copy(TwoBlanks.begin(), TwoBlanks.end(), p);
    p = std::copy(stored.begin() + SpacedHead, stored.end(), p);
    FView = {FBuffer, static_cast<size_t>(p - FBuffer)};
}

TNodeText::TNodeText(const TNodeText& other)
{
    if (other.InPlace()) {
        FView = other.FView;
        return;
    }
    // The other view points into the other object's own buffer, so the bytes are copied and the
    // view is set to this one.
    std::copy(other.FView.begin(), other.FView.end(), FBuffer);
    FView = {FBuffer, other.FView.size()};
}

std::ostream& operator<<(std::ostream& out, const TNodeText& text)
{
    return out << text.FView;
}

void TNodeTexts::Add(const TTreeNode* node)
{
    const TNodeText text = node->Text();
    if (text.InPlace()) {
        FPieces.push_back({text.View().data(), 0, text.size()});
    } else {
        // FJoined may move as it grows, so a rebuilt label is noted by its offset, with nullptr as
        // the mark.
        FPieces.push_back({nullptr, FJoined.size(), text.size()});
        FJoined += text.View();
    }
}

TNodeText TTreeNode::Text() const
{
    return TNodeText(Model().Stored(this), (FRow & SpacedBit) != 0);
}

TTreeNode* TTreeNode::Parent() const
{
    const TTreeModel& model = Model();
    TTreeNode* parent = model.RawParent(this);
    return parent == model.FTop ? nullptr : parent;
}

uint32_t TTreeNode::ChildCount() const
{
    return Model().ChildCountOf(this);
}

TTreeNode* TTreeNode::Child(uint32_t row) const
{
    return Model().ChildOf(this, row);
}

uint32_t TTreeNode::SubtreeCount() const
{
    const TTreeModel::TFolder* folder = Model().FolderOf(this);
    return folder ? folder->Subtree : 1;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

TTreeModel::TTreeModel()
{
    FTop = new (FPool.At(FPool.Allocate())) TTreeNode();
    FTop->FText = FText.Add({});
    // Count() reads the top's folder without a test, so it must exist from the start. Its Subtree
    // begins at 1 for the top itself, which Count() takes off again.
    NewFolder(FTop);
}

TTreeModel::~TTreeModel()
{
    FreeSubtree(FTop);
}

bool TTreeModel::Spaced(std::string_view text)
{
    // Bytes 0, 1, 7 and 8 have to be blanks; the five between are not examined. The longest such
    // label has Room bytes because TNodeText rebuilds it in a buffer.
    return text.size() >= 2 * TwoBlanks.size() + SpacedHead && text.size() <= TNodeText::Room &&
           text.starts_with(TwoBlanks) && text.substr(TwoBlanks.size() + SpacedHead).starts_with(TwoBlanks);
}

std::string_view TTreeModel::Squeeze(std::string_view text, char* buffer)
{
    char* p = std::copy_n(text.begin() + TwoBlanks.size(), SpacedHead, buffer);
    p = std::copy(text.begin() + 2 * TwoBlanks.size() + SpacedHead, text.end(), p);
    return {buffer, static_cast<size_t>(p - buffer)};
}

TTreeNode* TTreeModel::NewNode(TTreeNode* parent, std::string_view text, size_t prefixRoom)
{
    char buffer[TNodeText::Room];
    // A label with room for a prefix is stored whole: PrependText puts bytes directly in front of
    // it, and the head of a squeezed label would then be looked for in the wrong place.
    const bool spaced = !prefixRoom && Spaced(text);
    const uint32_t textRef = FText.Add(spaced ? Squeeze(text, buffer) : text, prefixRoom);
    TTreeNode* node = new (FPool.At(FPool.Allocate())) TTreeNode();
    node->FParent = IndexOf(parent);
    node->FText = textRef;
    if (prefixRoom)
        node->FRow |= TTreeNode::PrefixRoomBit;
    if (spaced)
        node->FRow |= TTreeNode::SpacedBit;
    return node;
}

void TTreeModel::AppendChild(TTreeNode* parent, TTreeNode* child)
{
    TFolder* folder = FolderOf(parent);
    if (!folder)
        folder = &NewFolder(parent);
    const uint32_t count = folder->Count;
    // Doubling keeps reallocations few: a fifth child that finds 4 of 4 cells used makes the list
    // 8 long.
    if (count == Capacity(*folder))
        Resize(*folder, count == 0 ? 1 : count * 2);
    SetRow(child, count);
    folder->Children[count] = IndexOf(child);
    folder->Count = count + 1;
    // The child is a new leaf, so each ancestor up to and including FTop gains exactly one node.
    for (TTreeNode* p = parent; p; p = RawParent(p))
        ++FolderOf(p)->Subtree;
}

TTreeModel::TFolder& TTreeModel::NewFolder(TTreeNode* node)
{
    uint32_t index;
    if (!FFreeFolders.empty()) {
        index = FFreeFolders.back();
        FFreeFolders.pop_back();
    } else {
        index = static_cast<uint32_t>(FFolders.size());
        FFolders.emplace_back();
    }
    // The label's reference moves into the record before FText is reused for the record's index:
    // with FText 40 and record 3, Text becomes 40 and FText 3. FolderBit tells TextRef and
    // FolderOf which of the two FText holds, and it stays set even when the last child goes.
    FFolders[index] = {nullptr, 0, 1, node->FText};
    node->FText = index;
    node->FRow |= TTreeNode::FolderBit;
    return FFolders[index];
}

TTreeNode* TTreeModel::Add(std::string_view text)
{
    return AddChild(nullptr, text);
}

TTreeNode* TTreeModel::AddChild(TTreeNode* parent, std::string_view text)
{
    return Insert(parent, text, 0);
}

TTreeNode* TTreeModel::AddChildWithPrefixRoom(TTreeNode* parent, std::string_view text)
{
    return Insert(parent, text, PrefixRoom);
}

TTreeNode* TTreeModel::Insert(TTreeNode* parent, std::string_view text, size_t prefixRoom)
{
    TTreeNode* owner = parent ? parent : FTop;
    // Observers hear the row the node will take, which is the present child count, while the tree
    // is still unchanged.
    Notify([&](TTreeObserver* o) { o->NodeAdding(parent, ChildCountOf(owner)); });
    TTreeNode* node = NewNode(owner, text, prefixRoom);
    AppendChild(owner, node);
    // Nodes after the new one move up by one index, so the cursor's node and index may no longer
    // match.
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->NodeAdded(node); });
    return node;
}

void TTreeModel::SetText(TTreeNode* node, std::string_view text)
{
    // `text` may be a view of this very label: Squeeze copies it first.
    char buffer[TNodeText::Room];
    const bool spaced = Spaced(text);
    const std::string_view stored = spaced ? Squeeze(text, buffer) : text;
    if (uint32_t& ref = TextRef(node); !FText.Replace(ref, stored)) {
        ref = FText.Add(stored);
        node->FRow &= ~TTreeNode::PrefixRoomBit;
    }
    node->FRow = spaced ? (node->FRow | TTreeNode::SpacedBit) : (node->FRow & ~TTreeNode::SpacedBit);
    Notify([&](TTreeObserver* o) { o->TextChanged(node); });
}

void TTreeModel::PrependText(TTreeNode* node, std::string_view prefix)
{
    // The room in front is used once; a label moved elsewhere has none. A size text of
    // the spaced form goes in without its blanks.
    if (node->FRow & TTreeNode::PrefixRoomBit) {
        const std::string_view name = Stored(node);
        // With a prefix of two blanks, "abcde" and two blanks, and the name "XYZ", just "abcde" is
        // stored in front, and SpacedBit makes the 8 bytes read as 12. The total is held to Room
        // because Text() rebuilds the whole label in a buffer.
        const bool spaced = prefix.size() == 2 * TwoBlanks.size() + SpacedHead && Spaced(prefix) &&
                            prefix.size() + name.size() <= TNodeText::Room;
        const std::string_view put = spaced ? prefix.substr(TwoBlanks.size(), SpacedHead) : prefix;
        if (FText.Prepend(TextRef(node), put, PrefixRoom)) {
            node->FRow &= ~TTreeNode::PrefixRoomBit;
            if (spaced)
                node->FRow |= TTreeNode::SpacedBit;
            Notify([&](TTreeObserver* o) { o->TextChanged(node); });
            return;
        }
    }
    const TNodeText old = node->Text();
    std::string text(prefix);
    text += old.View();
    SetText(node, text);
}

std::vector<TTreeNode*> TTreeModel::ChildList(const TTreeNode* parent) const
{
    const uint32_t count = ChildCountOf(parent);
    std::vector<TTreeNode*> children(count);
    for (uint32_t i = 0; i < count; ++i)
        children[i] = ChildOf(parent, i);
    return children;
}

uint32_t TTreeModel::Capacity(const TFolder& folder)
{
    return folder.Children ? folder.Children[-1] : 0;
}

void TTreeModel::Resize(TFolder& folder, uint32_t capacity)
{
    // The capacity is kept in the word before the list.
    uint32_t* block = folder.Children ? folder.Children - 1 : nullptr;
    if (capacity == 0) {
        std::free(block);
        folder.Children = nullptr;
        return;
    }
    // Four cells take five words, the first for the capacity. A failing realloc leaves the old
    // block alone, and Children is set after the test, so the folder is still whole when bad_alloc
    // is thrown.
    void* resized = std::realloc(block, (size_t{capacity} + 1) * sizeof(uint32_t));
    if (!resized)
        throw std::bad_alloc();
    folder.Children = static_cast<uint32_t*>(resized) + 1;
    folder.Children[-1] = capacity;
}

void TTreeModel::SetChildOrder(TTreeNode* parent, const std::vector<TTreeNode*>& children)
{
    // A list is put in order when it is complete (a scanned folder is ordered once it is
    // finished): its storage is fitted to it then.
    TFolder& folder = *FolderOf(parent);
    // Callers pass the present children in a new order, at least two of them, so the folder
    // exists. With 5 children in 8 cells the list shrinks to 5; a sixth child then makes it 10.
    if (Capacity(folder) > folder.Count)
        Resize(folder, folder.Count);
    uint32_t* cells = folder.Children;
    for (uint32_t i = 0; i < children.size(); ++i) {
        cells[i] = IndexOf(children[i]);
        SetRow(children[i], i);
    }
}

TTreeNode* TTreeModel::NextAfterSubtree(const TTreeNode* node) const
{
    // Climbs until a node has a later sibling: after the last child of A comes A's next sibling.
    // When no ancestor has one, the climb ends at FTop.
    for (const TTreeNode* n = node; n != FTop; n = RawParent(n)) {
        const TTreeNode* parent = RawParent(n);
        if (n->Row() + 1 < ChildCountOf(parent))
            return ChildOf(parent, n->Row() + 1);
    }
    return nullptr;
}

TTreeNode* TTreeModel::GetNext(const TTreeNode* node) const
{
    if (ChildCountOf(node))
        return ChildOf(node, 0);
    return NextAfterSubtree(node);
}

TTreeNode* TTreeModel::Previous(const TTreeNode* node) const
{
    TTreeNode* parent = RawParent(node);
    if (node->Row() == 0)
        return parent == FTop ? nullptr : parent;
    TTreeNode* n = ChildOf(parent, node->Row() - 1);
    // In pre-order the node just before is the last one in the previous sibling's subtree, reached
    // through last children.
    while (const uint32_t count = ChildCountOf(n))
        n = ChildOf(n, count - 1);
    return n;
}

void TTreeModel::Renumber(TTreeNode* parent, uint32_t from)
{
    const uint32_t count = ChildCountOf(parent);
    for (uint32_t i = from; i < count; ++i)
        SetRow(ChildOf(parent, i), i);
}

bool TTreeModel::IsInSubtree(const TTreeNode* node, const TTreeNode* ancestor)
{
    for (const TTreeNode* n = node; n; n = n->Parent())
        if (n == ancestor)
            return true;
    return false;
}

void TTreeModel::Delete(TTreeNode* node)
{
    Notify([&](TTreeObserver* o) { o->NodeRemoving(node); });
    // Keep a walk by index cheap across the delete: the deleted node's index now names
    // the node that followed its subtree.
    TTreeNode* follower = nullptr;
    const bool atCursor = node == FCursorNode;
    // The follower is found through the node's row and parents, so this has to happen before the
    // node is unlinked.
    if (atCursor)
        follower = NextAfterSubtree(node);
    // The selection is dropped without SelectionChanged, which SetSelected alone sends.
    if (FSelected && IsInSubtree(FSelected, node))
        FSelected = nullptr;

    TTreeNode* parent = RawParent(node);
    TFolder* folder = FolderOf(parent);
    const uint32_t row = node->Row();
    // Deleting row 1 of 4 moves the 2 indexes behind it down by one; the ranges can overlap, hence
    // memmove.
    std::memmove(folder->Children + row, folder->Children + row + 1, (folder->Count - row - 1) * sizeof(uint32_t));
    --folder->Count;
    Renumber(parent, row);
    const uint32_t removed = node->SubtreeCount();
    for (TTreeNode* p = parent; p; p = RawParent(p))
        FolderOf(p)->Subtree -= removed;
    FreeSubtree(node);

    // FCursorIndex stays as it is: with the cursor at 5 on a subtree of 3 nodes, the follower had
    // index 8 and now has 5. Otherwise the cursor might name a freed node or a shifted index, so
    // it is dropped.
    if (atCursor && follower) {
        FCursorNode = follower;
    } else {
        InvalidateCursor();
    }
    TTreeNode* outerParent = Outer(parent);
    Notify([&](TTreeObserver* o) { o->NodeRemoved(outerParent, row); });
}

void TTreeModel::FreeSubtree(TTreeNode* node)
{
    if (!FolderOf(node)) {
        FPool.Release(IndexOf(node));
        return;
    }
    // The walk keeps its own stack, so a deep tree does not use up the call stack. Label bytes are
    // not given back here; Clear empties the arena.
    std::vector<uint32_t> pending{IndexOf(node)};
    while (!pending.empty()) {
        const uint32_t index = pending.back();
        pending.pop_back();
        TTreeNode* n = NodeAt(index);
        if (TFolder* folder = FolderOf(n)) {
            // Children are queued before Resize frees the list they are read from, and the
            // record's index is taken before the node is released.
            pending.insert(pending.end(), folder->Children, folder->Children + folder->Count);
            Resize(*folder, 0);
            FFreeFolders.push_back(n->FText);
        }
        FPool.Release(index);
    }
}

void TTreeModel::Clear()
{
    // Taking the last child each time leaves no siblings to move or renumber.
    while (const uint32_t count = ChildCountOf(FTop))
        Delete(ChildOf(FTop, count - 1));
    FText.Clear();
    // Clearing the arena also dropped the label of FTop, so it needs a new reference.
    TextRef(FTop) = FText.Add({});
}

TTreeNode* TTreeModel::Descend(int index) const
{
    auto left = static_cast<uint32_t>(index);
    const TTreeNode* n = FTop;
    for (;;) {
        const uint32_t count = ChildCountOf(n);
        // `left` counts the nodes still to pass. If the first node A holds a1 and a2, index 2 is
        // below A's 3 nodes: one is taken off for A itself, one for a1, and a2 is met with `left`
        // at 0.
        for (uint32_t i = 0; i < count; ++i) {
            TTreeNode* child = ChildOf(n, i);
            const uint32_t subtree = child->SubtreeCount();
            if (left < subtree) {
                if (left == 0)
                    return child;
                --left;
                n = child;
                goto next_level;
            }
            left -= subtree;
        }
        return nullptr; // not reached for an index below Count()
    next_level:;
    }
}

TTreeNode* TTreeModel::GetNodeFromIndex(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("Invalid index");
    TTreeNode* found = nullptr;
    // FCursorIndex means something only while FCursorNode is set, so each shortcut tests the node
    // first. The range check above ensures that a step either way finds a node.
    if (FCursorNode && index == FCursorIndex)
        found = FCursorNode;
    else if (FCursorNode && index == FCursorIndex + 1)
        found = GetNext(FCursorNode);
    else if (FCursorNode && index == FCursorIndex - 1)
        found = Previous(FCursorNode);
    else
        found = Descend(index);
    FCursorNode = found;
    FCursorIndex = index;
    return found;
}

int TTreeModel::AbsoluteIndex(const TTreeNode* node) const
{
    if (node == FCursorNode)
        return FCursorIndex;
    int index = 0;
    // On each level the subtrees of earlier siblings count, and the parent adds one unless it is
    // FTop, which has no index. For a2, second child of the first node A, 1 for a1 and 1 for A
    // give 2.
    for (const TTreeNode* n = node; n != FTop; n = RawParent(n)) {
        const TTreeNode* parent = RawParent(n);
        for (uint32_t i = 0; i < n->Row(); ++i)
            index += static_cast<int>(ChildOf(parent, i)->SubtreeCount());
        if (parent != FTop)
            ++index;
    }
    return index;
}

void TTreeModel::SetSelected(TTreeNode* node)
{
    if (node == FSelected)
        return;
    FSelected = node;
    Notify([&](TTreeObserver* o) { o->SelectionChanged(); });
}

void TTreeModel::FullExpand()
{
    Notify([&](TTreeObserver* o) { o->FullExpandRequested(); });
}

void TTreeModel::CustomSort(TTreeNode* node, TCompare compare, void* data)
{
    SortChildren(node, [&](const TTreeNode* a, const TTreeNode* b) { return compare(a, b, data) < 0; });
}

void TTreeModel::ReorderChildren(TTreeNode* node, const std::vector<uint32_t>& rows)
{
    TTreeNode* parent = node ? node : FTop;
    const uint32_t count = ChildCountOf(parent);
    if (rows.size() != count)
        throw std::invalid_argument("ReorderChildren: not one row per child");
    if (count < 2)
        return;
    std::vector<TTreeNode*> ordered(count);
    std::vector<bool> seen(count);
    for (uint32_t i = 0; i < count; ++i) {
        // With 3 children, {2, 0, 1} puts the third child first, while {0, 0, 1} is refused for
        // its repeated row. This is checked before observers are told or a cell is written, so a
        // refusal leaves the tree as it was.
        if (rows[i] >= count || seen[rows[i]])
            throw std::invalid_argument("ReorderChildren: not one row per child");
        seen[rows[i]] = true;
        ordered[i] = ChildOf(parent, rows[i]);
    }
    Notify([&](TTreeObserver* o) { o->ChildrenReordering(Outer(parent), false); });
    SetChildOrder(parent, ordered);
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->ChildrenReordered(Outer(parent), false); });
}

void TTreeModel::AlphaSort()
{
    TAlphaSortSteps steps(*this);
    steps.Finish();
}

TTreeModel::TAlphaSortSteps::TAlphaSortSteps(TTreeModel& tree)
    : FTree(tree)
    , FCollator(std::make_unique<TLabelCollator>(Qt::CaseSensitive))
{
    // As an observer this object learns of changes that make its orders stale. The tree has to
    // outlive it, since the destructor unregisters.
    FTree.AddObserver(this);
    Restart();
}

TTreeModel::TAlphaSortSteps::~TAlphaSortSteps()
{
    FTree.RemoveObserver(this);
}

void TTreeModel::TAlphaSortSteps::Restart()
{
    FPending.assign(1, IndexOf(FTree.FTop));
    FFolders.clear();
    FOrders.clear();
    FStale = false;
}

bool TTreeModel::TAlphaSortSteps::Prepare(std::chrono::steady_clock::time_point deadline)
{
    struct TEntry {
        TLabelCollator::TPrefix Prefix;
        std::string_view Label;
        uint32_t Node;
    };
    std::vector<TEntry> entries;
    TNodeTexts labels;
    while (!FPending.empty()) {
        const TTreeNode* parent = FTree.NodeAt(FPending.back());
        FPending.pop_back();
        const uint32_t count = FTree.ChildCountOf(parent);
        const uint32_t* children = count ? FTree.FolderOf(parent)->Children : nullptr;
        if (count >= 2) {
            entries.clear();
            labels.Clear();
            for (uint32_t i = 0; i < count; ++i)
                labels.Add(FTree.NodeAt(children[i]));
            // A second loop, because adding labels can move the joined text: views are taken once
            // all labels are in.
            for (uint32_t i = 0; i < count; ++i)
                entries.push_back({FCollator->Prefix(labels[i]), labels[i], children[i]});
            std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
                return FCollator->CompareWith(a.Label, b.Label, 0, a.Prefix, b.Prefix) < 0;
            });
            // FOrders holds the orders end to end and just the start is noted: folders of 2, 3 and
            // 4 children start at 0, 2 and 5. Finish takes the length from the child count.
            FFolders.emplace_back(IndexOf(parent), FOrders.size());
            for (const TEntry& e : entries)
                FOrders.push_back(e.Node);
        }
        for (uint32_t i = 0; i < count; ++i)
            if (FTree.ChildCountOf(FTree.NodeAt(children[i])))
                FPending.push_back(children[i]);
        // The clock is read after the folder, so a call with work pending gets at least one done,
        // and a large folder can run past the deadline.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return FPending.empty();
}

void TTreeModel::TAlphaSortSteps::Finish()
{
    if (FStale)
        Restart();
    Prepare(std::chrono::steady_clock::time_point::max());
    // This object observes the tree too; the flag keeps the notification below from marking the
    // orders stale.
    FFinishing = true;
    FTree.Notify([&](TTreeObserver* o) { o->ChildrenReordering(nullptr, true); });
    for (const auto& [folder, start] : FFolders) {
        TTreeNode* parent = FTree.NodeAt(folder);
        uint32_t* cells = FTree.FolderOf(parent)->Children;
        const uint32_t count = FTree.ChildCountOf(parent);
        for (uint32_t i = 0; i < count; ++i) {
            cells[i] = FOrders[start + i];
            SetRow(FTree.NodeAt(cells[i]), i);
        }
    }
    FTree.InvalidateCursor();
    FTree.Notify([&](TTreeObserver* o) { o->ChildrenReordered(nullptr, true); });
    FFinishing = false;
    Restart();
}

namespace {

// A line end followed by the TABs of the next line, as one piece of the output.
constexpr size_t MaxTabsAPiece = 254;
const std::string LineEndAndTabs = "\r\n" + std::string(MaxTabsAPiece, '\t');

// Pieces of the saved text gathered for one writev call.
class TPieceWriter {
public:
    explicit TPieceWriter(int fd) : FFd(fd) {}
    void operator()(const char* data, size_t size)
    {
        if (size == 0)
            return;
        // Just the address is kept until Flush, so the bytes must stay put meanwhile, as the
        // arena's labels and the constant pieces do during Write. The cast is needed because
        // iov_base is not const; writev only reads.
        FPieces[FCount++] = {const_cast<char*>(data), size};
        if (FCount == std::size(FPieces))
            Flush();
    }
    void Flush()
    {
        iovec* piece = FPieces;
        int left = static_cast<int>(FCount);
        FCount = 0;
        while (left > 0 && !FFailed) {
            const ssize_t written = writev(FFd, piece, left);
            if (written < 0) {
                // An interrupted call is tried again; another error ends the loop, and later
                // flushes drop their pieces unwritten.
                FFailed = errno != EINTR;
                continue;
            }
            // A short write: go on from where it stopped.
            auto done = static_cast<size_t>(written);
            // With pieces of 10 and 20 bytes and 15 written, the first is passed and the second
            // goes on from its byte 5 with 15 left.
            while (left > 0 && done >= piece->iov_len) {
                done -= piece->iov_len;
                ++piece;
                --left;
            }
            if (left > 0) {
                piece->iov_base = static_cast<char*>(piece->iov_base) + done;
                piece->iov_len -= done;
            }
        }
    }
    bool Failed() const { return FFailed; }

private:
    int FFd;
    iovec FPieces[1024];
    size_t FCount = 0;
    bool FFailed = false;
};

} // namespace

template <class Sink> void TTreeModel::Write(Sink& sink) const
{
    // Pre-order walk that keeps the depth as it goes down and comes back up. Each label
    // goes out from the arena as it is; between two labels, one piece holds the line end
    // and the next line's TABs.
    const TTreeNode* n = GetFirstNode();
    size_t level = 0;
    const auto lineEnd = [&](size_t nextLevel) {
        // For 300 TABs the first piece takes CR LF and 254 of them, the loop the other 46.
        const size_t first = std::min(nextLevel, MaxTabsAPiece);
        sink(LineEndAndTabs.data(), 2 + first);
        for (size_t tabs = first; tabs < nextLevel; tabs += MaxTabsAPiece)
            sink(LineEndAndTabs.data() + 2, std::min(nextLevel - tabs, MaxTabsAPiece));
    };
    while (n) {
        // A spaced label goes out in four pieces, its blanks from here.
        const std::string_view stored = Stored(n);
        if (n->FRow & TTreeNode::SpacedBit) {
            sink(TwoBlanks.data(), TwoBlanks.size());
            sink(stored.data(), SpacedHead);
            sink(TwoBlanks.data(), TwoBlanks.size());
            sink(stored.data() + SpacedHead, stored.size() - SpacedHead);
        } else {
            sink(stored.data(), stored.size());
        }
        if (ChildCountOf(n)) {
            n = ChildOf(n, 0);
            ++level;
        } else {
            // Climbs past nodes that are last in their list. FTop is tested first, since it has no
            // parent to ask.
            while (n != FTop && n->Row() + 1 >= ChildCountOf(RawParent(n))) {
                n = RawParent(n);
                --level;
            }
            n = n == FTop ? nullptr : ChildOf(RawParent(n), n->Row() + 1);
        }
        // After the last node the climb has reached FTop and `level` has wrapped around below
        // zero, so 0 is used and the text ends with a bare CR LF.
        lineEnd(n ? level : 0);
    }
}

std::string TTreeModel::SaveToString() const
{
    std::string text;
    auto sink = [&](const char* data, size_t size) { text.append(data, size); };
    Write(sink);
    return text;
}

void TTreeModel::SaveToFile(const std::string& fileName) const
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        throw std::runtime_error("Cannot create file " + fileName);
    try {
        WriteToFile(file, fileName);
    } catch (...) {
        // What was written so far stays in the file; the first error goes on to the caller.
        std::fclose(file);
        throw;
    }
    // A full disk must not pass for a saved tree.
    if (std::fclose(file) != 0)
        throw std::runtime_error("Cannot write file " + fileName);
}

void TTreeModel::WriteToFile(std::FILE* stream, const std::string& name) const
{
    // What the stream holds goes first; then the pieces go straight to its file.
    bool failed = std::fflush(stream) != 0;
    if (const int fd = fileno(stream); fd >= 0 && !failed) {
        TPieceWriter writer(fd);
        Write(writer);
        writer.Flush();
        failed = writer.Failed();
    } else if (!failed) {
        auto sink = [&](const char* data, size_t size) {
            // After a failure the walk still runs to its end but writes nothing more.
            if (!failed && std::fwrite(data, 1, size, stream) != size)
                failed = true;
        };
        Write(sink);
        failed = std::fflush(stream) != 0 || failed;
    }
    if (failed)
        throw std::runtime_error("Cannot write file " + name);
}

void TTreeModel::SaveToStream(std::ostream& stream) const
{
    auto sink = [&](const char* data, size_t size) { stream.write(data, static_cast<std::streamsize>(size)); };
    Write(sink);
}

void TTreeModel::BeginUpdate()
{
    if (FUpdateDepth++ == 0)
        Notify([&](TTreeObserver* o) { o->UpdateBegun(); });
}

void TTreeModel::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the depth cannot drop below zero.
    if (FUpdateDepth == 0)
        return;
    if (--FUpdateDepth == 0)
        Notify([&](TTreeObserver* o) { o->UpdateEnded(); });
}

void TTreeModel::AddObserver(TTreeObserver* observer)
{
    // Observers are told in the order they were added. Notify iterates over this vector, so none
    // may be added or removed from within a notification.
    FObservers.push_back(observer);
}

void TTreeModel::RemoveObserver(TTreeObserver* observer)
{
    std::erase(FObservers, observer);
}
