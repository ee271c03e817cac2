#include "Treemap/SizeTreeDiff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

constexpr uint32_t NoNode = UINT32_MAX;

// A child of a folder pair: in both trees (matched), or in one of them only.
struct TItem {
    uint32_t Old = NoNode;
    uint32_t New = NoNode;
    std::string_view Name;
    TSizeChange::TState State = TSizeChange::Changed;
    int64_t OldSize = 0;
    int64_t NewSize = 0;
    uint64_t Magnitude = 0;
};

// A folder being walked: its children still to list, in their order.
struct TFrame {
    std::vector<TItem> Items;
    size_t Next = 0;
    size_t Entry = 0; // the folder's own change in the list
};

uint64_t Magnitude(int64_t oldSize, int64_t newSize)
{
    return newSize >= oldSize ? static_cast<uint64_t>(newSize) - static_cast<uint64_t>(oldSize)
                              : static_cast<uint64_t>(oldSize) - static_cast<uint64_t>(newSize);
}

void Sort(std::vector<TItem>& items)
{
    std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return a.Magnitude != b.Magnitude ? a.Magnitude > b.Magnitude : a.Name < b.Name;
    });
}

TItem Lone(const TSizeTree& tree, uint32_t node, TSizeChange::TState state)
{
    TItem item;
    (state == TSizeChange::Gone ? item.Old : item.New) = node;
    (state == TSizeChange::Gone ? item.OldSize : item.NewSize) = tree.Size(node);
    item.Name = tree.Name(node);
    item.State = state;
    item.Magnitude = Magnitude(item.OldSize, item.NewSize);
    return item;
}

// The children of a folder in one tree only, all in `state`.
std::vector<TItem> LoneChildren(const TSizeTree& tree, uint32_t folder, TSizeChange::TState state)
{
    std::vector<TItem> items;
    for (uint32_t child = TSizeTree::FirstChild(folder); child < tree.End(folder); child = tree.NextSibling(child))
        items.push_back(Lone(tree, child, state));
    Sort(items);
    return items;
}

// The children of a folder in both trees, matched by name.
std::vector<TItem> MatchedChildren(const TSizeTree& before, uint32_t old, const TSizeTree& after, uint32_t now)
{
    std::vector<uint32_t> fresh;                         // the new folder's children, in its order
    std::unordered_map<std::string_view, size_t> byName; // the first of each name
    for (uint32_t child = TSizeTree::FirstChild(now); child < after.End(now); child = after.NextSibling(child)) {
        byName.emplace(after.Name(child), fresh.size());
        fresh.push_back(child);
    }
    std::vector<bool> matched(fresh.size());
    std::vector<TItem> items;
    for (uint32_t child = TSizeTree::FirstChild(old); child < before.End(old); child = before.NextSibling(child)) {
        const auto match = byName.find(before.Name(child));
        if (match == byName.end() || matched[match->second] ||
            after.IsFolder(fresh[match->second]) != before.IsFolder(child)) {
            items.push_back(Lone(before, child, TSizeChange::Gone));
            continue;
        }
        matched[match->second] = true;
        TItem item;
        item.Old = child;
        item.New = fresh[match->second];
        item.Name = after.Name(item.New);
        item.OldSize = before.Size(child);
        item.NewSize = after.Size(item.New);
        item.Magnitude = Magnitude(item.OldSize, item.NewSize);
        // A file of the same size is no change; a folder may hold some.
        if (item.Magnitude != 0 || before.IsFolder(child))
            items.push_back(item);
    }
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!matched[i])
            items.push_back(Lone(after, fresh[i], TSizeChange::Appeared));
    Sort(items);
    return items;
}

} // namespace

int64_t TSizeChange::Delta() const
{
    int64_t delta;
    if (__builtin_sub_overflow(New, Old, &delta))
        return New > Old ? INT64_MAX : INT64_MIN;
    return delta;
}

uint64_t TSizeChange::Magnitude() const
{
    return ::Magnitude(Old, New);
}

std::vector<TSizeChange> DiffSizeTrees(const TSizeTree& before, const TSizeTree& after)
{
    std::vector<TSizeChange> changes;
    if (before.Count() == 0 || after.Count() == 0)
        return changes;
    TSizeChange root;
    root.Name = after.Name(0);
    root.Folder = true;
    root.Old = before.Size(0);
    root.New = after.Size(0);
    changes.push_back(root);
    std::vector<TFrame> stack;
    stack.push_back({MatchedChildren(before, 0, after, 0), 0, 0});
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Items.size()) {
            // A folder of the same size that nothing below it changed is no change.
            const TSizeChange& own = changes[frame.Entry];
            if (frame.Entry > 0 && own.State == TSizeChange::Changed && own.Old == own.New &&
                changes.size() == frame.Entry + 1)
                changes.pop_back();
            stack.pop_back();
            continue;
        }
        const TItem item = frame.Items[frame.Next++];
        const TSizeTree& tree = item.State == TSizeChange::Gone ? before : after;
        const uint32_t node = item.State == TSizeChange::Gone ? item.Old : item.New;
        TSizeChange change;
        change.Name = item.Name;
        change.Depth = static_cast<int>(stack.size());
        change.Folder = tree.IsFolder(node);
        change.State = item.State;
        change.Old = item.OldSize;
        change.New = item.NewSize;
        changes.push_back(std::move(change));
        if (!tree.IsFolder(node))
            continue;
        TFrame next;
        next.Entry = changes.size() - 1;
        next.Items = item.State == TSizeChange::Changed ? MatchedChildren(before, item.Old, after, item.New)
                                                        : LoneChildren(tree, node, item.State);
        stack.push_back(std::move(next)); // `frame` is not used after this
    }
    return changes;
}

void DropSmallChanges(std::vector<TSizeChange>& changes, uint64_t least)
{
    // From the end: a change is kept when it is large enough or something kept lies below
    // it, which the entries after it at a greater depth tell. holds[d]: a change kept at
    // depth d since the last entry at a depth below d.
    std::vector<bool> keep(changes.size());
    std::vector<bool> holds;
    for (size_t i = changes.size(); i-- > 0;) {
        const auto depth = static_cast<size_t>(changes[i].Depth);
        if (holds.size() < depth + 2)
            holds.resize(depth + 2);
        keep[i] = depth == 0 || changes[i].Magnitude() >= least || holds[depth + 1];
        holds[depth + 1] = false;
        if (keep[i])
            holds[depth] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < changes.size(); ++i)
        if (keep[i] && kept++ != i)
            changes[kept - 1] = std::move(changes[i]);
    changes.resize(kept);
}
