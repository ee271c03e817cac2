#include "Dirdelf/SizeOrder.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::string> ChildLabels(const TTreeNode* node)
{
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < node->ChildCount(); ++i)
        labels.emplace_back(node->Child(i)->Text());
    return labels;
}

// A folder of children labelled size text + name, in `byDefinition` sorted with
// CustomSort and CompareSizeLabels, in `fast` with TSizeOrder and the size texts
// recorded for the rows that `recorded` lets through.
template <class Recorded>
void ExpectSameOrder(const std::vector<std::pair<std::string, std::string>>& children, Recorded recorded)
{
    TTreeModel byDefinition, fast;
    TTreeNode* a = byDefinition.Add("root");
    TTreeNode* b = fast.Add("root");
    const TSizeOrder order;
    TSizeOrder::TKeys keys;
    for (uint32_t row = 0; row < children.size(); ++row) {
        const auto& [sizeText, name] = children[row];
        byDefinition.AddChild(a, sizeText + name);
        fast.AddChild(b, sizeText + name);
        if (recorded(row))
            order.SetKey(keys, row, sizeText);
    }
    byDefinition.CustomSort(a, CompareSizeLabels);
    order.Sort(fast, b, keys);
    EXPECT_EQ(ChildLabels(b), ChildLabels(a));
}

} // namespace

// The order made from size texts and name prefixes is the order's definition, on labels
// that differ in case, accents, digits, width and separators, names that are not UTF-8,
// many equal size texts, and sizes around every change of the label's form or width.
TEST(SizeOrder, SizeTextsAndNamesOrderAsCompareSizeLabels)
{
    // clang-format off
    const std::vector<std::string> names = {
        "a.txt", "B.txt", "b.txt", "A.TXT", "é.txt", "e\xcc\x81.txt", "e.txt", "E.txt", "ä", "z", "Ö", "o",
        "small", "mid", "x", "wide", "9", "10", "９", "ａ", "-dash", "_under", " blank", "", "Zeta",
        "zeta", "ångström", "ab", "abc", "a\xff\xfe", "a\xc3", "file 000010.dat", "file 000009.dat",
        "Å", "Ä", "Ø", "\xcc\x81" "accent", "\t", "\x01x", "GB y", "abcdefghijkl", "abcdefghijkm",
    };
    const std::vector<int64_t> sizes = {
        0, 10, 52428, 52429, 1 << 20, 12897485, 104805171, 104805172, 1048471552, 1048576000,
        1073741824, 1073741825, 1610612736, int64_t{99} << 30, int64_t{150} << 30, int64_t{1100} << 30,
    };
    // clang-format on
    std::mt19937 random(5);
    std::vector<std::pair<std::string, std::string>> children;
    for (int i = 0; i < 600; ++i)
        children.emplace_back(SizeLabel(sizes[random() % sizes.size()]), names[random() % names.size()]);
    ExpectSameOrder(children, [](uint32_t) { return true; });
    // Without a size text for every child (a command changed the folder), whole labels.
    ExpectSameOrder(children, [](uint32_t row) { return row % 3 != 0; });
}

// The order's main rules, on the definition itself.
TEST(SizeOrder, LargerFirstWithinAWidthAndNamesDescending)
{
    const std::vector<std::string> labels = {"    5.0  small", "  200.0  mid",  "  999.9  x",     "  1,000.0  wide",
                                             " 2.00 GB big",   "12.50 GB huge", "    0.0  a.txt", "    0.0  b.txt"};
    TTreeModel tree;
    TTreeNode* root = tree.Add("root");
    for (const std::string& label : labels)
        tree.AddChild(root, label);
    tree.CustomSort(root, CompareSizeLabels);
    const std::vector<std::string> sorted = ChildLabels(root);
    const auto at = [&](const std::string& label) {
        return std::find(sorted.begin(), sorted.end(), label) - sorted.begin();
    };
    EXPECT_LT(at("12.50 GB huge"), at(" 2.00 GB big"));
    EXPECT_LT(at(" 2.00 GB big"), at("  200.0  mid"));
    EXPECT_LT(at("  200.0  mid"), at("    5.0  small"));
    EXPECT_LT(at("  999.9  x"), at("  1,000.0  wide"));
    EXPECT_LT(at("    0.0  b.txt"), at("    0.0  a.txt"));
}
