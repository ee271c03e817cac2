#pragma once
#include "Dirdelf/TTextCollator.h"

#include <QCollatorSortKey>

#include <optional>
#include <string_view>
#include <vector>

class TTreeModel;
class TTreeNode;

// The order of a finished folder's children: the greater label first, by the locale's
// case-insensitive comparison. Since labels start with the right-aligned size, larger
// entries come first among labels of one width; equal sizes go by name, Z before A.

// The order's definition, as a compare for TTreeModel::CustomSort: the negated
// case-insensitive locale comparison of the two labels.
int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void* data);

// The same order through ICU sort keys: one collation per label instead of one per
// comparison. A scan makes each child's key when the child's label is final.
class TSizeOrder {
public:
    using TKeys = std::vector<std::optional<QCollatorSortKey>>;

    TSizeOrder();
    QCollatorSortKey Key(std::string_view label) const;
    // Orders the children of `folder` (not deeper) as CustomSort with CompareSizeLabels
    // would, stably; `keys[row]` is the key of the child now at `row`, and a missing key is
    // made from the child's label.
    void Sort(TTreeModel& tree, TTreeNode* folder, TKeys& keys) const;

private:
    TTextCollator FCollator;
};
