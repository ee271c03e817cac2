/*
 * Reorders children by rewriting a folder's cells and the row kept in each child, while the nodes
 * themselves stay where they are, so pointers to them hold. The whole-tree sort has two phases:
 * Prepare reads the tree and records orders, stopping at a deadline if need be, and Finish writes
 * them between one pair of notifications. The object that holds those orders is registered as an
 * observer of the tree for as long as it lives.
 */
#include "Dirdelf/TTreeModel.h"

#include "Dirdelf/TLabelCollator.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

// Orders of a node's children: a compare, an order given row by row, and the alphabetical
// order of the whole tree, at once or in steps.

void TTreeModel::CustomSort(TTreeNode* node, TCompare compare, void* data)
{
    // `compare` answers in three ways; a zero counts as "not before", so it must be consistent in
    // both directions.
    SortChildren(node, [&](const TTreeNode* a, const TTreeNode* b) { return compare(a, b, data) < 0; });
}

void TTreeModel::ReorderChildren(TTreeNode* node, const std::vector<uint32_t>& rows)
{
    // rows[i] is the present row of the child that is to stand at row i: {2, 0, 1} turns A, B, C
    // into C, A, B.
    TTreeNode* parent = node ? node : FTop;
    const uint32_t count = ChildCountOf(parent);
    if (rows.size() != count)
        throw std::invalid_argument("ReorderChildren: not one row per child");
    if (count < 2)
        return;
    std::vector<TTreeNode*> ordered(count);
    std::vector<bool> seen(count);
    for (uint32_t i = 0; i < count; ++i) {
        // With the size checked above, in range and never twice makes `rows` a permutation. The
        // check ends before the first notification, so a throw leaves the tree and its observers
        // as they were.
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
    FTree.AddObserver(this);
    Restart();
}

TTreeModel::TAlphaSortSteps::~TAlphaSortSteps()
{
    FTree.RemoveObserver(this);
}

void TTreeModel::TAlphaSortSteps::Restart()
{
    // Pending entries are cell references of parents still to be ordered; the walk starts with the
    // invisible top node, so the top-level nodes are sorted too.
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
    // Kept outside the loop so that their memory is used again from folder to folder.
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
            // All labels go in before a view is taken: a later Add may move the buffer that holds
            // the joined ones.
            for (uint32_t i = 0; i < count; ++i)
                labels.Add(FTree.NodeAt(children[i]));
            for (uint32_t i = 0; i < count; ++i)
                entries.push_back({FCollator->Prefix(labels[i]), labels[i], children[i]});
            // Stable, so children that compare equal keep their present order.
            std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
                return FCollator->CompareWith(a.Label, b.Label, 0, a.Prefix, b.Prefix) < 0;
            });
            // Only the start is kept, as the folder's child count gives the length: folders of 3
            // and 2 children start at 0 and 3.
            FFolders.emplace_back(IndexOf(parent), FOrders.size());
            for (const TEntry& e : entries)
                FOrders.push_back(e.Node);
        }
        for (uint32_t i = 0; i < count; ++i)
            if (FTree.ChildCountOf(FTree.NodeAt(children[i])))
                FPending.push_back(children[i]);
        // The clock is read after a folder, so a call with work left does at least one, even past
        // its deadline.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return FPending.empty();
}

void TTreeModel::TAlphaSortSteps::Finish()
{
    // Recorded cells and counts fit only the tree they were read from, so stale ones are gathered
    // anew.
    if (FStale)
        Restart();
    Prepare(std::chrono::steady_clock::time_point::max());
    // This object hears the tree's notifications too; the flag is up while they come from its own
    // change.
    FFinishing = true;
    FTree.Notify([&](TTreeObserver* o) { o->ChildrenReordering(nullptr, true); });
    for (const auto& [folder, start] : FFolders) {
        TTreeNode* parent = FTree.NodeAt(folder);
        uint32_t* cells = FTree.FolderOf(parent)->Children;
        const uint32_t count = FTree.ChildCountOf(parent);
        for (uint32_t i = 0; i < count; ++i) {
            // The cell and the child's own row must change together, or Row() would no longer lead
            // back to this cell.
            cells[i] = FOrders[start + i];
            SetRow(FTree.NodeAt(cells[i]), i);
        }
    }
    FTree.InvalidateCursor();
    FTree.Notify([&](TTreeObserver* o) { o->ChildrenReordered(nullptr, true); });
    FFinishing = false;
    Restart();
}
