/*
 * Orders a folder's children by label, greatest first, either by comparing two labels directly or
 * through binary sort keys that compare as plain bytes. SetKey appends a label's key to the
 * folder's block and notes where it lies. Sort makes the missing keys, orders row numbers by key
 * and passes them to the tree. The text and key buffers are reused from call to call, so one
 * object cannot serve two threads at once.
 */
#include "SpinThread/SizeOrder.h"

#include "Dirdelf/TTextCollator.h"
#include "Dirdelf/TTreeModel.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void*)
{
    static const TTextCollator collator(Qt::CaseInsensitive);
    return -collator.Compare(a->Text(), b->Text());
}

TSizeOrder::TSizeOrder()
{
    // The settings that TTextCollator's QCollator gives ICU: its locale, normalization on,
    // case ignored (secondary strength), no numeric ordering, punctuation not ignorable.
    QByteArray name = TTextCollator::CollationLocale().bcp47Name().toLatin1();
    // ICU locale names use underscores: "de-DE" becomes "de_DE".
    name.replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    FCollator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("cannot open the collation of locale " + name.toStdString());
    // ICU functions do nothing once `status` holds a failure, so one check after the four calls
    // covers them all.
    ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(FCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        // The destructor does not run when the constructor throws, so the collator is closed here.
        ucol_close(FCollator);
        throw std::runtime_error("cannot set up the collation of locale " + name.toStdString());
    }
}

TSizeOrder::~TSizeOrder()
{
    ucol_close(FCollator);
}

void TSizeOrder::SetKey(TKeys& keys, uint32_t row, std::string_view label)
{
    // UTF-8 to UTF-16 as QString::fromUtf8 does it (invalid bytes alike), into a buffer
    // that is kept.
    FText.resize(static_cast<qsizetype>(label.size()));
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so the label's size is room
    // enough; `end` gives the length really used.
    QChar* end = FDecoder.appendToBuffer(FText.data(), QByteArrayView(label.data(), static_cast<qsizetype>(label.size())));
    const auto length = static_cast<int32_t>(end - FText.constData());
    const auto* text = reinterpret_cast<const UChar*>(FText.constData());
    if (FKey.size() < 64 + label.size() * 4)
        FKey.resize(64 + label.size() * 4);
    auto* key = reinterpret_cast<uint8_t*>(FKey.data());
    int32_t size = ucol_getSortKey(FCollator, text, length, key, static_cast<int32_t>(FKey.size()));
    // When the buffer is too small ICU still returns the size it needs, so a second call is sure
    // to fit. The size counts the key's closing zero byte, so a finished key never has length 0,
    // which marks a missing one.
    if (size > static_cast<int32_t>(FKey.size())) {
        FKey.resize(static_cast<size_t>(size));
        key = reinterpret_cast<uint8_t*>(FKey.data());
        size = ucol_getSortKey(FCollator, text, length, key, size);
    }
    if (keys.FRefs.size() <= row)
        keys.FRefs.resize(row + 1, {0, 0});
    // A second key for the same row is appended too; the old bytes stay unused until Clear.
    keys.FRefs[row] = {static_cast<uint32_t>(keys.FBytes.size()), static_cast<uint32_t>(size)};
    keys.FBytes.append(FKey.data(), static_cast<size_t>(size));
}

void TSizeOrder::Sort(TTreeModel& tree, TTreeNode* folder, TKeys& keys)
{
    const uint32_t count = folder->ChildCount();
    if (count < 2)
        return;
    for (uint32_t row = 0; row < count; ++row)
        if (!keys.Has(row))
            SetKey(keys, row, folder->Child(row)->Text());
    // Taken only after the missing keys are made, because SetKey can reallocate the block.
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys.FBytes.data());
    const auto& refs = keys.FRefs;

    // The prefix that all keys share decides nothing; the next 8 bytes decide most.
    size_t common = refs[0].Length;
    // Comparing with row 0 alone is enough: what every key shares with it, all keys share with
    // each other.
    for (uint32_t row = 1; row < count && common > 0; ++row) {
        const size_t n = std::min<size_t>(common, refs[row].Length);
        const uint8_t* a = bytes + refs[0].Offset;
        const uint8_t* b = bytes + refs[row].Offset;
        size_t i = 0;
        while (i < n && a[i] == b[i])
            ++i;
        common = i;
    }
    struct TEntry {
        uint64_t Next8; // big-endian, zero-padded: compares as the bytes do
        uint32_t Row;
    };
    std::vector<TEntry> entries(count);
    for (uint32_t row = 0; row < count; ++row) {
        const TKeys::TRef ref = refs[row];
        uint64_t next = 0;
        // A key with only the bytes 2A 01 left after the prefix gives 0x2A01000000000000.
        for (size_t i = 0; i < 8; ++i)
            next = (next << 8) | (common + i < ref.Length ? bytes[ref.Offset + common + i] : 0);
        entries[row] = {next, row};
    }
    // Greater key first; equal keys keep their order.
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Next8 != b.Next8)
            return a.Next8 > b.Next8;
        const TKeys::TRef ra = refs[a.Row], rb = refs[b.Row];
        // Capped at the shorter key so memcmp stays inside both: with a common prefix of 10 and
        // lengths 14 and 30, skip is 14, no bytes are compared and the longer key goes first.
        const size_t skip = std::min<size_t>(common + 8, std::min(ra.Length, rb.Length));
        const int c = std::memcmp(bytes + ra.Offset + skip, bytes + rb.Offset + skip,
                                  std::min(ra.Length, rb.Length) - skip);
        return c != 0 ? c > 0 : ra.Length > rb.Length;
    });
    std::vector<uint32_t> rows(count);
    for (uint32_t i = 0; i < count; ++i)
        rows[i] = entries[i].Row;
    // rows[i] is the old row that takes place i. `keys` is not rearranged and still follows the
    // old rows.
    tree.ReorderChildren(folder, rows);
}
