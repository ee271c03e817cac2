#include "SpinThread/SizeOrder.h"

#include "Dirdelf/TTreeModel.h"

int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void*)
{
    static const TTextCollator collator(Qt::CaseInsensitive);
    return -collator.Compare(a->Text(), b->Text());
}

TSizeOrder::TSizeOrder()
    : FCollator(Qt::CaseInsensitive)
{
}

QCollatorSortKey TSizeOrder::Key(std::string_view label) const
{
    return FCollator.SortKey(label);
}

void TSizeOrder::Sort(TTreeModel& tree, TTreeNode* folder, TKeys& keys) const
{
    const uint32_t count = folder->ChildCount();
    if (count < 2)
        return;
    keys.resize(count);
    for (uint32_t row = 0; row < count; ++row)
        if (!keys[row])
            keys[row] = Key(folder->Child(row)->Text());
    // Rows stay as they were until the sort has finished.
    tree.SortChildren(folder, [&](const TTreeNode* a, const TTreeNode* b) {
        return keys[a->Row()]->compare(*keys[b->Row()]) > 0;
    });
}
