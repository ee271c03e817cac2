#include "SpinThread/SizeOrder.h"

#include "Dirdelf/TTreeModel.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ChildLabels(const TTreeNode* node)
{
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < node->ChildCount(); ++i)
        labels.emplace_back(node->Child(i)->Text());
    return labels;
}

} // namespace

// The sort keys that order a finished folder give the order of CustomSort with
// CompareSizeLabels, the order's definition, on labels that differ in case, accents,
// digits, width and separators.
TEST(SizeOrder, SortKeysOrderAsCompareSizeLabels)
{
    const std::vector<std::string> labels = {
        "    0.0  a.txt", "    0.0  B.txt", "    0.0  b.txt", "    0.0  A.TXT", "    0.0  é.txt",
        "    0.0  e.txt", "    0.0  E.txt", "    0.0  ä", "    0.0  z", "    0.0  Ö", "    0.0  o",
        "    5.0  small", "  200.0  mid", "  999.9  x", "  1,000.0  wide", "  1,024.0  exact",
        " 1.00 GB onemore", " 2.00 GB big", "12.50 GB huge", "1,234.56 GB wider", "    9.9  9",
        "    9.9  10", "    9.9  ９", "    9.9  ａ", "    9.9  A", "    9.9  -dash", "    9.9  _under",
        "    9.9   blank", "    9.9  ", "    1.0  Zeta", "    1.0  zeta", "    1.0  ångström",
        "    1.0  ab", "    1.0  abc", "    1.0  a\xff\xfe", "    1.0  a\xc3", "    1.0  file 000010.dat",
        "    1.0  file 000009.dat", "    1.0  file 000100.dat", "    1.0  Å", "    1.0  Ä", "    1.0  Ø",
    };
    TTreeModel byCompare, byKeys;
    TTreeNode* a = byCompare.Add("root");
    TTreeNode* b = byKeys.Add("root");
    for (const std::string& label : labels) {
        byCompare.AddChild(a, label);
        byKeys.AddChild(b, label);
    }
    byCompare.CustomSort(a, CompareSizeLabels);
    TSizeOrder order;
    TSizeOrder::TKeys keys;
    // Some keys made beforehand, as a scan makes them, the others by Sort.
    for (uint32_t row = 0; row < labels.size(); row += 2)
        order.SetKey(keys, row, labels[row]);
    order.Sort(byKeys, b, keys);
    EXPECT_EQ(ChildLabels(b), ChildLabels(a));
    // The order's main rules hold for the reference itself.
    const std::vector<std::string> sorted = ChildLabels(a);
    const auto at = [&](const std::string& label) { return std::find(sorted.begin(), sorted.end(), label) - sorted.begin(); };
    EXPECT_LT(at("12.50 GB huge"), at(" 2.00 GB big"));
    EXPECT_LT(at(" 2.00 GB big"), at("  200.0  mid"));
    EXPECT_LT(at("  200.0  mid"), at("    5.0  small"));
    EXPECT_LT(at("  999.9  x"), at("  1,000.0  wide"));
    EXPECT_LT(at("    0.0  b.txt"), at("    0.0  a.txt"));
}
