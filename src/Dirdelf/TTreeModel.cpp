/*
 * Keeps a tree of labelled nodes in pooled cells that name one another by 32-bit index, with each
 * parent's children held as an array of such indexes under an invisible top node. An insertion
 * stores the label and cell, appends the cell to its parent's list and counts it there. What the
 * ancestors are owed is settled later, so code that reads or subtracts subtree counts must call
 * RaiseCounts first. Lookups by index share one remembered position, which a change of structure
 * has to drop or re-aim. Observers hear of an insertion or deletion both before and after it.
 */
#include "Dirdelf/TTreeModel.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// The node store: cells, children lists, subtree counts, the absolute index, deletes, the
// selection and the observers. Labels: TNodeText.cpp; orders: TTreeModelSort.cpp; the
// text: TTreeModelSave.cpp.

const TTreeModel& TTreeNode::Model() const
{
    // The pool was constructed with the model as its owner, so a node can find its model without
    // storing a pointer to it.
    return *static_cast<const TTreeModel*>(TNodePool::OwnerOf(this));
}

TTreeNode* TTreeNode::Parent() const
{
    // Hides FTop from callers: a top-level node reports no parent. Code inside the model uses
    // RawParent when it has to reach FTop.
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
    const TTreeModel& model = Model();
    // The stored count may lack nodes still owed from further down. A node without a folder record
    // has never had children and counts as 1.
    model.RaiseCounts();
    const TTreeModel::TFolder* folder = model.FolderOf(this);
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
    // FTop gets its record at once, so FolderOf(FTop) is never null, even in an empty tree.
    NewFolder(FTop);
}

TTreeModel::~TTreeModel()
{
    // The children lists are malloc'd and TFolder has no destructor, so they are freed here by
    // hand. Observers are not told.
    FreeSubtree(FTop);
}

TTreeNode* TTreeModel::NewNode(TTreeNode* parent, std::string_view text, size_t prefixRoom)
{
    char buffer[TNodeText::Room];
    // A label that reserves room for a prefix is stored as given, since its final text is not
    // known yet.
    const bool spaced = !prefixRoom && Spaced(text);
    // The text is stored before a cell is taken: if storing it throws, no cell is left allocated
    // without a node.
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
    // Capacities run 1, 2, 4, 8, so the fifth child grows a list of 4 to 8. A list fitted to 3 by
    // SetChildOrder goes to 6. Growing comes before the writes, so a failed allocation leaves list
    // and counts as they were.
    if (count == Capacity(*folder))
        Resize(*folder, count == 0 ? 1 : count * 2);
    SetRow(child, count);
    folder->Children[count] = IndexOf(child);
    folder->Count = count + 1;
    ++FCount;
    CountChild(parent);
}

void TTreeModel::CountChild(TTreeNode* parent)
{
    // Up the path to the parent or its parent, or past the path's top when the parent is
    // elsewhere.
    const TTreeNode* grandparent = RawParent(parent);
    while (!FUnraised.empty() && FUnraised.back().Node != parent && FUnraised.back().Node != grandparent)
        RaiseLast();
    // The loop left the path empty or ending at the parent or grandparent, so pushing the parent
    // keeps each entry the child of the one before it.
    if (FUnraised.empty() || FUnraised.back().Node != parent)
        FUnraised.push_back({parent, 0});
    ++FolderOf(parent)->Subtree;
    ++FUnraised.back().Count;
}

void TTreeModel::RaiseLast() const
{
    const TUnraised last = FUnraised.back();
    FUnraised.pop_back();
    if (last.Count == 0)
        return;
    TTreeNode* parent = RawParent(last.Node);
    if (!parent)
        return; // the invisible top: nothing above it
    // With entries B owing 1 and its child C owing 2, raising C adds 2 to B's Subtree and makes B
    // owe 3. Raising B then passes all 3 on to its own parent.
    FolderOf(parent)->Subtree += last.Count;
    if (!FUnraised.empty()) {
        FUnraised.back().Count += last.Count; // the path's entries are parent and child
        return;
    }
    // No entry is left to carry the count further, so the remaining ancestors get it now.
    for (TTreeNode* p = RawParent(parent); p; p = RawParent(p))
        FolderOf(p)->Subtree += last.Count;
}

void TTreeModel::RaiseCounts() const
{
    while (!FUnraised.empty())
        RaiseLast();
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
    // FText changes its meaning here: the label reference moves into the record before the
    // record's index replaces it in the node. From then on labels must be reached through TextRef.
    // Subtree starts at 1 for the node itself.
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
    // Observers get the parent as the caller gave it, null for the top level, and the row the node
    // is about to take.
    Notify([&](TTreeObserver* o) { o->NodeAdding(parent, ChildCountOf(owner)); });
    TTreeNode* node = NewNode(owner, text, prefixRoom);
    AppendChild(owner, node);
    // The new node shifts the index of everything after it in pre-order, which may include the
    // remembered node.
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->NodeAdded(node); });
    return node;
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
    // One extra word holds the capacity. A null block makes realloc act as malloc, and on failure
    // the old block stays valid, so the throw leaves the folder unchanged.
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
    if (Capacity(folder) > folder.Count)
        Resize(folder, folder.Count);
    // Read after the fitting, because realloc may have moved the list. `children` must hold
    // exactly the present children, as Count is not adjusted.
    uint32_t* cells = folder.Children;
    for (uint32_t i = 0; i < children.size(); ++i) {
        cells[i] = IndexOf(children[i]);
        SetRow(children[i], i);
    }
}

TTreeNode* TTreeModel::NextAfterSubtree(const TTreeNode* node) const
{
    // Climbs until the node or an ancestor has a later sibling. It relies on rows and lists being
    // intact, so Delete calls it before unlinking.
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
    // The predecessor in pre-order is the last node of the previous sibling's subtree, found by
    // following last children down.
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
    // Told while the node is still linked, so observers can still look at its place and its
    // subtree.
    Notify([&](TTreeObserver* o) { o->NodeRemoving(node); });
    // Keep a walk by index cheap across the delete: the deleted node's index now names
    // the node that followed its subtree.
    TTreeNode* follower = nullptr;
    const bool atCursor = node == FCursorNode;
    if (atCursor)
        follower = NextAfterSubtree(node);
    if (FSelected && IsInSubtree(FSelected, node))
        FSelected = nullptr;

    // Must precede the unlinking: the owed entries may point at nodes about to be freed, and the
    // subtraction below needs exact counts.
    RaiseCounts();
    TTreeNode* parent = RawParent(node);
    TFolder* folder = FolderOf(parent);
    const uint32_t row = node->Row();
    // Deleting row 1 of 4 moves two entries down. Count drops before Renumber runs, which would
    // otherwise visit the vacated last slot.
    std::memmove(folder->Children + row, folder->Children + row + 1, (folder->Count - row - 1) * sizeof(uint32_t));
    --folder->Count;
    Renumber(parent, row);
    const uint32_t removed = node->SubtreeCount();
    for (TTreeNode* p = parent; p; p = RawParent(p))
        FolderOf(p)->Subtree -= removed;
    FCount -= removed;
    FreeSubtree(node);

    // The remembered index stays as it is: if index 5 goes with a subtree of 3 nodes, the follower
    // that stood at 8 now stands at 5.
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
    // An explicit stack instead of recursion, so a very deep chain of folders cannot exhaust the
    // call stack.
    std::vector<uint32_t> pending{IndexOf(node)};
    while (!pending.empty()) {
        const uint32_t index = pending.back();
        pending.pop_back();
        TTreeNode* n = NodeAt(index);
        if (TFolder* folder = FolderOf(n)) {
            // The child indexes are copied before Resize frees the list, and FText is read as the
            // record's index before the cell is released.
            pending.insert(pending.end(), folder->Children, folder->Children + folder->Count);
            Resize(*folder, 0);
            FFreeFolders.push_back(n->FText);
        }
        FPool.Release(index);
    }
}

void TTreeModel::Clear()
{
    // Going from the last child backwards leaves no siblings to shift or renumber, and each
    // deletion is still reported to observers.
    while (const uint32_t count = ChildCountOf(FTop))
        Delete(ChildOf(FTop, count - 1));
    FText.Clear();
    // Clearing the arena dropped FTop's label as well, so it gets a new reference.
    TextRef(FTop) = FText.Add({});
}

TTreeNode* TTreeModel::Descend(int index) const
{
    auto left = static_cast<uint32_t>(index);
    const TTreeNode* n = FTop;
    for (;;) {
        const uint32_t count = ChildCountOf(n);
        for (uint32_t i = 0; i < count; ++i) {
            TTreeNode* child = ChildOf(n, i);
            const uint32_t subtree = child->SubtreeCount();
            // With top-level A (3 nodes) and B, index 2 falls inside A: one is taken off for A
            // itself, and the remaining 1 skips A's first leaf and lands on its second. Index 3
            // skips A whole and finds B.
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
    // Every successful lookup moves the remembered position, so stepping by one in either
    // direction avoids the descent from the top.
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
    for (const TTreeNode* n = node; n != FTop; n = RawParent(n)) {
        const TTreeNode* parent = RawParent(n);
        // Per level, adds the subtrees of the earlier siblings, plus one for a visible parent. The
        // second leaf of a folder that follows a 4-node top-level subtree gets 1 + 1 + 4 = 6.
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

void TTreeModel::BeginUpdate()
{
    if (FUpdateDepth++ == 0)
        Notify([&](TTreeObserver* o) { o->UpdateBegun(); });
}

void TTreeModel::EndUpdate()
{
    // An unmatched call is ignored, which keeps the unsigned depth from wrapping around.
    if (FUpdateDepth == 0)
        return;
    if (--FUpdateDepth == 0)
        Notify([&](TTreeObserver* o) { o->UpdateEnded(); });
}

void TTreeModel::AddObserver(TTreeObserver* observer)
{
    // The pointer is not owned. Notify iterates over this vector itself, so observers must not be
    // added or removed from within a notification.
    FObservers.push_back(observer);
}

void TTreeModel::RemoveObserver(TTreeObserver* observer)
{
    std::erase(FObservers, observer);
}
