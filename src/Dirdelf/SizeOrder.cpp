#include "Dirdelf/SizeOrder.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTextCollator.h"
#include "Dirdelf/TTreeModel.h"

#include <algorithm>

namespace {

// A size text as one integer: from the top its width in characters (8 bits), whether it
// stands alone for the collation (1 bit), its length in bytes (7 bits), then its value:
// the gigabyte form (1 bit) and the digits it shows, read as one number (47 bits). Within
// one width the value orders as the collation does.
constexpr int WidthShift = 56, AloneShift = 55, BytesShift = 48, GigabyteShift = 47;
constexpr uint64_t ValueMask = (uint64_t{1} << BytesShift) - 1;

uint64_t Width(uint64_t key)
{
    return key >> WidthShift;
}
bool Alone(uint64_t key)
{
    return (key >> AloneShift) & 1;
}
size_t Bytes(uint64_t key)
{
    return (key >> BytesShift) & 0x7F;
}
uint64_t Value(uint64_t key)
{
    return key & ValueMask;
}

struct TEntry {
    uint64_t Key;                   // 0: no size text known
    TLabelCollator::TPrefix Prefix; // of the name, or of the whole label without a key
    std::string_view Label;
    uint32_t Row;
};

} // namespace

int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void*)
{
    static const TTextCollator collator(Qt::CaseInsensitive);
    const TNodeText textA = a->Text(), textB = b->Text();
    return -collator.Compare(textA, textB);
}

void TSizeOrder::SetKey(TKeys& keys, uint32_t row, std::string_view sizeText) const
{
    // A text that does not read whole as a size text gets no key: its folder is then
    // ordered by whole labels.
    const TSizeText text = ReadSizeText(sizeText);
    uint64_t key = 0;
    if (text.Length != 0 && text.Length == sizeText.size()) {
        const uint64_t number = std::min<uint64_t>(text.Units, (uint64_t{1} << GigabyteShift) - 1);
        const auto width = static_cast<uint64_t>(std::min(text.Width, 255));
        const bool alone = sizeText.size() <= 0x7F && FCollator.StandsAlone(sizeText);
        key = width << WidthShift | uint64_t{alone} << AloneShift |
              uint64_t{alone ? sizeText.size() : 0} << BytesShift | uint64_t{text.Gigabytes} << GigabyteShift | number;
    }
    if (keys.FKeys.size() <= row)
        keys.FKeys.resize(row + 1, 0);
    keys.FKeys[row] = key;
}

void TSizeOrder::Sort(TTreeModel& tree, TTreeNode* folder, const TKeys& keys) const
{
    const uint32_t count = folder->ChildCount();
    if (count < 2)
        return;
    TNodeTexts texts;
    for (uint32_t row = 0; row < count; ++row)
        texts.Add(folder->Child(row));
    std::vector<std::string_view> labels(count);
    for (uint32_t row = 0; row < count; ++row)
        labels[row] = texts[row];
    const std::vector<uint32_t> rows = OrderRows(labels, keys);
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i] != i) {
            tree.ReorderChildren(folder, rows);
            return;
        }
}

std::vector<uint32_t> TSizeOrder::Order(const std::vector<std::string_view>& labels) const
{
    TKeys keys;
    for (uint32_t row = 0; row < labels.size(); ++row)
        SetKey(keys, row, labels[row].substr(0, SizeTextLength(labels[row])));
    return OrderRows(labels, keys);
}

std::vector<uint32_t> TSizeOrder::OrderRows(const std::vector<std::string_view>& labels, const TKeys& keys) const
{
    const auto count = static_cast<uint32_t>(labels.size());
    bool allKeys = keys.FKeys.size() >= count;
    std::vector<TEntry> entries(count);
    for (uint32_t row = 0; row < count; ++row) {
        TEntry& e = entries[row];
        e.Row = row;
        e.Label = labels[row];
        e.Key = allKeys ? keys.FKeys[row] : 0;
        allKeys = allKeys && e.Key != 0;
    }
    for (TEntry& e : entries) {
        if (!allKeys)
            e.Key = 0;
        if (e.Key == 0)
            e.Prefix = FCollator.Prefix(e.Label);
        else if (Alone(e.Key))
            e.Prefix = FCollator.Prefix(e.Label.substr(std::min(Bytes(e.Key), e.Label.size())));
    }
    // The collation of the two labels, told by the size texts and the names' first
    // characters where they can tell it.
    const auto order = [&](const TEntry& a, const TEntry& b) {
        if (a.Key == 0)
            return FCollator.CompareWith(a.Label, b.Label, 0, a.Prefix, b.Prefix);
        if (Width(a.Key) != Width(b.Key))
            return FCollator.Compare(a.Label, b.Label);
        if (Value(a.Key) != Value(b.Key))
            return Value(a.Key) < Value(b.Key) ? -1 : 1;
        // The same size text: the names decide.
        if (Alone(a.Key))
            return FCollator.CompareWith(a.Label, b.Label, Bytes(a.Key), a.Prefix, b.Prefix);
        return FCollator.Compare(a.Label, b.Label);
    };
    // Greater label first; equal labels keep their order. Children that come in order
    // already (a new scan ordered ahead) cost one pass.
    const auto before = [&](const TEntry& a, const TEntry& b) { return order(a, b) > 0; };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    std::vector<uint32_t> rows(count);
    for (uint32_t i = 0; i < count; ++i)
        rows[i] = entries[i].Row;
    return rows;
}

void TSizeOrder::SortByLabels(TTreeModel& tree, TTreeNode* folder) const
{
    TKeys keys;
    const uint32_t count = folder->ChildCount();
    for (uint32_t row = 0; row < count; ++row) {
        const TNodeText text = folder->Child(row)->Text();
        SetKey(keys, row, std::string_view(text).substr(0, SizeTextLength(text)));
    }
    Sort(tree, folder, keys);
}
