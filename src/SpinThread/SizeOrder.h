#pragma once
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTreeModel;
class TTreeNode;
struct UCollator;

// The order of a finished folder's children: the greater label first, by the locale's
// case-insensitive comparison. Since labels start with the right-aligned size, larger
// entries come first among labels of one width; equal sizes go by name, Z before A.

// The order's definition, as a compare for TTreeModel::CustomSort: the negated
// case-insensitive locale comparison of the two labels (TTextCollator).
int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void* data);

// The same order through ICU sort keys, made with the collator settings of TTextCollator:
// one collation per label instead of one per comparison. A scan makes each child's key
// when the child's label is final and keeps the keys of a folder in one block of bytes;
// sorting compares 8 bytes past the keys' common prefix first, so that a folder of a
// hundred thousand children sorts in a few milliseconds. Main thread only.
class TSizeOrder {
public:
    // The keys of one folder's children, by row.
    class TKeys {
    public:
        bool Has(uint32_t row) const { return row < FRefs.size() && FRefs[row].Length != 0; }
        void Clear()
        {
            FBytes.clear();
            FRefs.clear();
        }

    private:
        friend class TSizeOrder;
        struct TRef {
            uint32_t Offset;
            uint32_t Length; // 0: no key yet
        };
        std::string FBytes;
        std::vector<TRef> FRefs;
    };

    TSizeOrder();
    ~TSizeOrder();
    TSizeOrder(const TSizeOrder&) = delete;
    TSizeOrder& operator=(const TSizeOrder&) = delete;

    // The key of `label` for the child at `row`; rows between get none yet.
    void SetKey(TKeys& keys, uint32_t row, std::string_view label);
    // Orders the children of `folder` (not deeper) as CustomSort with CompareSizeLabels
    // would, stably; a child without a key gets one from its label.
    void Sort(TTreeModel& tree, TTreeNode* folder, TKeys& keys);

private:
    UCollator* FCollator = nullptr;
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString FText;
    std::string FKey;
};
