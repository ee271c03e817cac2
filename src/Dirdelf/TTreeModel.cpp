#include "Dirdelf/TTreeModel.h"

#include "Dirdelf/TLabelCollator.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

TTreeModel::TTreeModel()
{
    FTop = FPool.Allocate();
    *FTop = TTreeNode{};
    FTop->FSubtreeCount = 1;
}

TTreeModel::~TTreeModel()
{
    FreeSubtree(FTop);
}

TTreeNode* TTreeModel::NewNode(TTreeNode* parent, std::string_view text)
{
    TTreeNode* node = FPool.Allocate();
    *node = TTreeNode{};
    node->FParent = parent;
    node->FSubtreeCount = 1;
    const auto length = static_cast<uint32_t>(text.size());
    char* bytes = FText.Allocate(length);
    if (length)
        std::memcpy(bytes, text.data(), length);
    node->FText = bytes;
    node->FTextLength = length;
    node->FTextCapacity = length;
    return node;
}

void TTreeModel::AppendChild(TTreeNode* parent, TTreeNode* child)
{
    const uint32_t count = parent->FChildCount;
    // The capacity is the power of two at or above the count, so it grows exactly when
    // the count is a power of two (or zero).
    if (count == 0 || std::has_single_bit(count)) {
        const size_t capacity = count == 0 ? 1 : size_t{count} * 2;
        void* grown = std::realloc(parent->FChildren, capacity * sizeof(TTreeNode*));
        if (!grown)
            throw std::bad_alloc();
        parent->FChildren = static_cast<TTreeNode**>(grown);
    }
    child->FRow = count;
    parent->FChildren[count] = child;
    parent->FChildCount = count + 1;
    for (TTreeNode* p = parent; p; p = p->FParent)
        ++p->FSubtreeCount;
}

TTreeNode* TTreeModel::Add(std::string_view text)
{
    return AddChild(nullptr, text);
}

TTreeNode* TTreeModel::AddChild(TTreeNode* parent, std::string_view text)
{
    TTreeNode* owner = parent ? parent : FTop;
    Notify([&](TTreeObserver* o) { o->NodeAdding(parent, owner->FChildCount); });
    TTreeNode* node = NewNode(owner, text);
    AppendChild(owner, node);
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->NodeAdded(node); });
    return node;
}

void TTreeModel::SetText(TTreeNode* node, std::string_view text)
{
    const auto length = static_cast<uint32_t>(text.size());
    if (length <= node->FTextCapacity) {
        // The new text may be a part of the old one: move, not copy.
        if (length)
            std::memmove(const_cast<char*>(node->FText), text.data(), length);
    } else {
        char* bytes = FText.Allocate(length);
        std::memcpy(bytes, text.data(), length);
        node->FText = bytes;
        node->FTextCapacity = length;
    }
    node->FTextLength = length;
    Notify([&](TTreeObserver* o) { o->TextChanged(node); });
}

TTreeNode* TTreeModel::NextAfterSubtree(const TTreeNode* node) const
{
    for (const TTreeNode* n = node; n != FTop; n = n->FParent) {
        const TTreeNode* parent = n->FParent;
        if (n->FRow + 1 < parent->FChildCount)
            return parent->FChildren[n->FRow + 1];
    }
    return nullptr;
}

TTreeNode* TTreeModel::GetNext(const TTreeNode* node) const
{
    if (node->FChildCount)
        return node->FChildren[0];
    return NextAfterSubtree(node);
}

TTreeNode* TTreeModel::Previous(const TTreeNode* node) const
{
    TTreeNode* parent = node->FParent;
    if (node->FRow == 0)
        return parent == FTop ? nullptr : parent;
    TTreeNode* n = parent->FChildren[node->FRow - 1];
    while (n->FChildCount)
        n = n->FChildren[n->FChildCount - 1];
    return n;
}

void TTreeModel::Renumber(TTreeNode* parent, uint32_t from)
{
    for (uint32_t i = from; i < parent->FChildCount; ++i)
        parent->FChildren[i]->FRow = i;
}

bool TTreeModel::IsInSubtree(const TTreeNode* node, const TTreeNode* ancestor)
{
    for (const TTreeNode* n = node; n; n = n->FParent)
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
    if (atCursor)
        follower = NextAfterSubtree(node);
    if (FSelected && IsInSubtree(FSelected, node))
        FSelected = nullptr;

    TTreeNode* parent = node->FParent;
    const uint32_t row = node->FRow;
    std::memmove(parent->FChildren + row, parent->FChildren + row + 1,
                 (parent->FChildCount - row - 1) * sizeof(TTreeNode*));
    --parent->FChildCount;
    Renumber(parent, row);
    const uint32_t removed = node->FSubtreeCount;
    for (TTreeNode* p = parent; p; p = p->FParent)
        p->FSubtreeCount -= removed;
    FreeSubtree(node);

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
    if (node->FChildCount == 0 && node != FTop) {
        std::free(node->FChildren);
        FPool.Release(node);
        return;
    }
    std::vector<TTreeNode*> pending{node};
    while (!pending.empty()) {
        TTreeNode* n = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), n->FChildren, n->FChildren + n->FChildCount);
        std::free(n->FChildren);
        n->FChildren = nullptr;
        n->FChildCount = 0;
        if (n != FTop)
            FPool.Release(n);
    }
}

void TTreeModel::Clear()
{
    while (FTop->FChildCount)
        Delete(FTop->FChildren[FTop->FChildCount - 1]);
    FText.Clear();
}

TTreeNode* TTreeModel::Descend(int index) const
{
    auto left = static_cast<uint32_t>(index);
    const TTreeNode* n = FTop;
    for (;;) {
        for (uint32_t i = 0; i < n->FChildCount; ++i) {
            TTreeNode* child = n->FChildren[i];
            if (left < child->FSubtreeCount) {
                if (left == 0)
                    return child;
                --left;
                n = child;
                goto next_level;
            }
            left -= child->FSubtreeCount;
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
    for (const TTreeNode* n = node; n != FTop; n = n->FParent) {
        const TTreeNode* parent = n->FParent;
        for (uint32_t i = 0; i < n->FRow; ++i)
            index += static_cast<int>(parent->FChildren[i]->FSubtreeCount);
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
    const uint32_t count = parent->FChildCount;
    if (rows.size() != count)
        throw std::invalid_argument("ReorderChildren: not one row per child");
    if (count < 2)
        return;
    std::vector<TTreeNode*> ordered(count);
    std::vector<bool> seen(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (rows[i] >= count || seen[rows[i]])
            throw std::invalid_argument("ReorderChildren: not one row per child");
        seen[rows[i]] = true;
        ordered[i] = parent->FChildren[rows[i]];
    }
    Notify([&](TTreeObserver* o) { o->ChildrenReordering(Outer(parent), false); });
    std::copy(ordered.begin(), ordered.end(), parent->FChildren);
    Renumber(parent, 0);
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->ChildrenReordered(Outer(parent), false); });
}

void TTreeModel::AlphaSort()
{
    Notify([&](TTreeObserver* o) { o->ChildrenReordering(nullptr, true); });
    const TLabelCollator collator(Qt::CaseSensitive);
    struct TEntry {
        TLabelCollator::TPrefix Prefix;
        std::string_view Label;
        TTreeNode* Node;
    };
    std::vector<TEntry> entries;
    std::vector<TTreeNode*> pending{FTop};
    while (!pending.empty()) {
        TTreeNode* parent = pending.back();
        pending.pop_back();
        const uint32_t count = parent->FChildCount;
        if (count >= 2) {
            entries.clear();
            for (uint32_t i = 0; i < count; ++i) {
                TTreeNode* child = parent->FChildren[i];
                entries.push_back({collator.Prefix(child->Text()), child->Text(), child});
            }
            std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
                return collator.CompareWith(a.Label, a.Prefix, b.Label, b.Prefix) < 0;
            });
            for (uint32_t i = 0; i < count; ++i)
                parent->FChildren[i] = entries[i].Node;
            Renumber(parent, 0);
        }
        for (uint32_t i = 0; i < count; ++i)
            if (parent->FChildren[i]->FChildCount)
                pending.push_back(parent->FChildren[i]);
    }
    InvalidateCursor();
    Notify([&](TTreeObserver* o) { o->ChildrenReordered(nullptr, true); });
}

template <class Sink> void TTreeModel::Write(Sink& sink) const
{
    std::string buffer;
    buffer.reserve(1 << 20);
    // Pre-order walk that keeps the depth as it goes down and comes back up.
    const TTreeNode* n = GetFirstNode();
    int level = 0;
    while (n) {
        buffer.append(static_cast<size_t>(level), '\t');
        buffer.append(n->Text());
        buffer.append("\r\n");
        if (buffer.size() >= (1 << 20) - 4096) {
            sink(buffer);
            buffer.clear();
        }
        if (n->FChildCount) {
            n = n->FChildren[0];
            ++level;
            continue;
        }
        while (n != FTop && n->FRow + 1 >= n->FParent->FChildCount) {
            n = n->FParent;
            --level;
        }
        n = n == FTop ? nullptr : n->FParent->FChildren[n->FRow + 1];
    }
    if (!buffer.empty())
        sink(buffer);
}

std::string TTreeModel::SaveToString() const
{
    std::string text;
    auto sink = [&](const std::string& chunk) { text += chunk; };
    Write(sink);
    return text;
}

void TTreeModel::SaveToFile(const std::string& fileName) const
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        throw std::runtime_error("Cannot create file " + fileName);
    bool failed = false;
    try {
        SaveToStream(file, fileName);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0)
        failed = true;
    if (failed)
        throw std::runtime_error("Cannot write file " + fileName);
}

void TTreeModel::SaveToStream(std::FILE* stream, const std::string& name) const
{
    bool failed = false;
    auto sink = [&](const std::string& chunk) {
        if (!failed && std::fwrite(chunk.data(), 1, chunk.size(), stream) != chunk.size())
            failed = true;
    };
    Write(sink);
    // A full disk must not pass for a saved tree.
    if (std::fflush(stream) != 0 || failed)
        throw std::runtime_error("Cannot write file " + name);
}

void TTreeModel::BeginUpdate()
{
    if (FUpdateDepth++ == 0)
        Notify([&](TTreeObserver* o) { o->UpdateBegun(); });
}

void TTreeModel::EndUpdate()
{
    if (FUpdateDepth == 0)
        return;
    if (--FUpdateDepth == 0)
        Notify([&](TTreeObserver* o) { o->UpdateEnded(); });
}

void TTreeModel::AddObserver(TTreeObserver* observer)
{
    FObservers.push_back(observer);
}

void TTreeModel::RemoveObserver(TTreeObserver* observer)
{
    std::erase(FObservers, observer);
}
