// Every reader of the size text's form agrees with SizeLabel, which writes it: the reader
// of SizeLabel.h, the tree's store (labels kept without the four blanks, the room kept for
// a folder's size text), the cheap size order and "Alfabetisera".
#include "Dirdelf/SizeLabel.h"

#include "Dirdelf/SizeOrder.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "MpegInfo/TextHelpers.h"
#include "SizeTextCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace SizeTextCases;

namespace {

// The form the tree keeps without its blanks: the margin, a number's field of one byte a
// character, the margin.
bool SpacedForm(std::string_view sizeText)
{
    return sizeText.size() == 2 * SizeTextMargin.size() + SizeTextNumberWidth && sizeText.starts_with(SizeTextMargin) &&
           sizeText.ends_with(SizeTextMargin);
}

// Whether the label is viewed in the tree's storage rather than put together again.
bool KeptAsItIs(const TTreeNode* node)
{
    const TNodeText text = node->Text();
    return text.InPlace();
}

} // namespace

// The labels of a scan's files and folders: what the reader finds in them, how the tree
// keeps them (and the room it keeps for a folder's size text) and what "Alfabetisera"
// leaves of them.
TEST(SizeText, EveryReaderFindsTheSizeTextThatSizeLabelWrote)
{
    for (const TSeparators& separators : Locales) {
        TLocaleScope locale(separators);
        TTreeModel tree;
        TTreeNode* root = tree.Add("/r/");
        std::map<const TTreeNode*, std::string> afterAlfabetisera;
        for (const int64_t bytes : Sizes) {
            const std::string sizeText = SizeLabel(bytes);
            for (const std::string& name : Names) {
                const std::string label = sizeText + name;
                SCOPED_TRACE(label);
                const TSizeText read = ReadSizeText(label);
                EXPECT_EQ(read.Length, sizeText.size());
                EXPECT_EQ(SizeTextLength(label), sizeText.size());
                EXPECT_EQ(LabelName(label), name);
                EXPECT_EQ(read.Width, CharCount(sizeText));
                EXPECT_TRUE(read.Shows(bytes));
                if (CharCount(sizeText) == SizeTextWidth && std::string_view(separators.Decimal).size() == 1) {
                    EXPECT_EQ(sizeText.size(), TTreeModel::PrefixRoom);
                }

                // A file's label as the scan adds it, and a folder's, which gets its size
                // text in front of its name when it finishes.
                TTreeNode* file = tree.AddChild(root, label);
                TTreeNode* folder = tree.AddChildWithPrefixRoom(root, name);
                tree.PrependText(folder, sizeText);
                for (const TTreeNode* node : {file, folder}) {
                    EXPECT_EQ(node->Text(), label);
                    EXPECT_EQ(KeptAsItIs(node), !SpacedForm(sizeText));
                    // "Alfabetisera" cuts at the first blank and drops a leading "GB ":
                    // the size text goes, a mebibyte text's second margin blank stays.
                    afterAlfabetisera[node] = bytes > SizeTextMebibyteLimit ? name : " " + name;
                }
            }
        }
        AlfabetiseraTree(tree);
        for (const auto& [node, expected] : afterAlfabetisera)
            EXPECT_EQ(node->Text(), expected);
    }
}

// The order made from the size texts that SizeOrder reads is the collation's, on a
// shuffled folder of every size and name.
TEST(SizeText, SizeOrderReadsEverySizeTextAndAgreesWithTheCollation)
{
    for (const TSeparators& separators : Locales) {
        TLocaleScope locale(separators);
        std::vector<std::pair<std::string, std::string>> children;
        for (const int64_t bytes : Sizes)
            for (const std::string& name : Names)
                children.emplace_back(SizeLabel(bytes), name);
        std::shuffle(children.begin(), children.end(), std::mt19937(7));
        TTreeModel byCollation, bySizeOrder;
        TTreeNode* a = byCollation.Add("root");
        TTreeNode* b = bySizeOrder.Add("root");
        const TSizeOrder order;
        TSizeOrder::TKeys keys;
        for (uint32_t row = 0; row < children.size(); ++row) {
            const auto& [sizeText, name] = children[row];
            byCollation.AddChild(a, sizeText + name);
            bySizeOrder.AddChild(b, sizeText + name);
            order.SetKey(keys, row, sizeText);
            EXPECT_TRUE(keys.Has(row)) << sizeText;
        }
        byCollation.CustomSort(a, CompareSizeLabels);
        order.Sort(bySizeOrder, b, keys);
        for (uint32_t row = 0; row < children.size(); ++row)
            ASSERT_EQ(b->Child(row)->Text(), std::string(a->Child(row)->Text()))
                << separators.Decimal << " row " << row;
    }
}

// Texts that only look like a size text are none: the blanks must right-align the number
// in its field, the whole part must be grouped as the number format groups it, and the
// decimals must end as one of the two forms ends. A negative count, which no scan gives,
// reads too.
TEST(SizeText, OnlyTheFormThatSizeLabelWritesReads)
{
    TLocaleScope locale(Locales[0]);
    // clang-format off
    const char* const none[] = {
        "", "x", "\t  12.3  x",
        "  12.3  x", "     0.0  x", "  1.50 GB x", "1.50 GB x", // blanks that do not right-align it
        "   12.3 x", "    0.0 x", "    0.0", " 1.50 GBx",        // a form's end cut short
        "   12.34  x", "   12.3 GB x", " 1.5 GB x", " 1.500 GB x", // the other form's decimals
        "  1000.0  x", "  1,00.0  x", "  01,000.0  x", "   01.0  x", "  0,000.0  x", // grouping
        "    0,0  x", "   12.  x", "   .5  x",                     // no decimal separator or digit
    };
    // clang-format on
    for (const char* label : none)
        EXPECT_EQ(SizeTextLength(label), 0u) << '"' << label << '"';
    for (const int64_t bytes : {int64_t{-1}, int64_t{-52429}, int64_t{-1} << 40, INT64_MIN}) {
        const std::string sizeText = SizeLabel(bytes);
        EXPECT_EQ(SizeTextLength(sizeText + "x"), sizeText.size()) << sizeText;
        EXPECT_TRUE(ReadSizeText(sizeText).Shows(bytes)) << sizeText;
    }
}

// A size text shows one count's rounding, in its own form: what tells NameOf whether a
// label still carries the text the scan wrote.
TEST(SizeText, ShowsTheCountsThatRoundToItsNumber)
{
    TLocaleScope locale(Locales[0]);
    const struct {
        const char* text;
        int64_t bytes;
        bool shows;
    } cases[] = {
        {"    0.0  ", 0, true},
        {"    0.0  ", 52428, true},
        {"    0.0  ", 52429, false}, // the half rounds up
        {"    0.1  ", 52429, true},
        {"    0.1  ", 52428, false},
        {"   12.3  ", 0, false},
        {"  1,024.0  ", int64_t{1} << 30, true},
        {" 1.00 GB ", int64_t{1} << 30, false}, // 1024 MiB is shown in mebibytes
        {" 1.00 GB ", (int64_t{1} << 30) + 1, true},
        {"  1,024.0  ", (int64_t{1} << 30) + 1, false},
        {"   -0.1  ", -52429, true},
        {"    0.1  ", -52429, false},
        {"    0.0  ", -52428, true}, // no minus for a count that rounds to zero
        {"8,589,934,592.00 GB ", INT64_MAX, true},
        {"8,589,934,591.99 GB ", INT64_MAX, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSizeText(c.text).Shows(c.bytes), c.shows) << '"' << c.text << "\" " << c.bytes;
}
