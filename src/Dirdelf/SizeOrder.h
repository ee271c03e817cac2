#pragma once
#include "Dirdelf/TLabelCollator.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TTreeModel;
class TTreeNode;

// The order of a finished folder's children: the greater label first, by the locale's
// case-insensitive comparison. Since labels start with the right-aligned size, larger
// entries come first among labels of one width; equal sizes go by name, Z before A.

// The order's definition, as a compare for TTreeModel::CustomSort: the negated
// case-insensitive locale comparison of the two labels (TTextCollator).
int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void* data);

// The same order, made cheap. Two size texts of one width (SizeLabel's text, the start of
// every scanned label) differ first in a blank against a digit or in two digits, at the
// same place, so the collation orders them by the number they show, the gigabyte form
// above the megabyte form; only labels with equal size texts (or of other widths) need
// the collation, and among equal size texts the first characters of the names mostly
// decide (TLabelCollator's prefixes). A scan records each child's size text when the
// child's label is final; finishing a folder then only sorts. Main thread only.
class TSizeOrder {
public:
    // The size texts of one folder's children, by row.
    class TKeys {
    public:
        bool Has(uint32_t row) const { return row < FKeys.size() && FKeys[row] != 0; }
        void Clear() { FKeys.clear(); }

    private:
        friend class TSizeOrder;
        std::vector<uint64_t> FKeys; // SizeTextKey; 0: none yet
    };

    // Records that the child at `row` is labelled `sizeText` (as SizeLabel wrote it)
    // followed by its name; rows between get none yet. The text is read by its form
    // (ReadSizeText); one that does not read as a size text leaves the row without.
    void SetKey(TKeys& keys, uint32_t row, std::string_view sizeText) const;
    // Orders the children of `folder` (not deeper) as CustomSort with CompareSizeLabels
    // would, stably. Without a size text for every child, it compares whole labels.
    void Sort(TTreeModel& tree, TTreeNode* folder, const TKeys& keys) const;
    // Sort with each child's size text read from its label: after a command changed
    // labels below a finished folder.
    void SortByLabels(TTreeModel& tree, TTreeNode* folder) const;
    // The same order of labels as a folder's children would carry them (each one's size
    // text read from it): the present rows in their new order. Needs no tree, so that a
    // thread of its own (with a TSizeOrder of its own) can order a scan ahead.
    std::vector<uint32_t> Order(const std::vector<std::string_view>& labels) const;

private:
    std::vector<uint32_t> OrderRows(const std::vector<std::string_view>& labels, const TKeys& keys) const;
    TLabelCollator FCollator{Qt::CaseInsensitive};
};
