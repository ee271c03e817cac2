#include "TreeLines.h"

#include "Dirdelf/TTreeModel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// root { a { a1 a2 } b { b1 { b11 } } c }
struct SmallTree {
    TTreeModel tree;
    TTreeNode* root = tree.Add("root");
    TTreeNode* a = tree.AddChild(root, "a");
    TTreeNode* a1 = tree.AddChild(a, "a1");
    TTreeNode* a2 = tree.AddChild(a, "a2");
    TTreeNode* b = tree.AddChild(root, "b");
    TTreeNode* b1 = tree.AddChild(b, "b1");
    TTreeNode* b11 = tree.AddChild(b1, "b11");
    TTreeNode* c = tree.AddChild(root, "c");
};

class CountingObserver : public TTreeObserver {
public:
    int Begun = 0, Ended = 0, Removing = 0;
    void UpdateBegun() override { ++Begun; }
    void UpdateEnded() override { ++Ended; }
    void NodeRemoving(TTreeNode*) override { ++Removing; }
};

} // namespace

TEST(TreeModel, AbsoluteIndexIsPreOrderOverAllNodes)
{
    SmallTree t;
    // Nothing is ever expanded in the model: collapsed branches count like any other.
    const std::vector<std::string> expected{"root", "a", "a1", "a2", "b", "b1", "b11", "c"};
    ASSERT_EQ(t.tree.Count(), 8);
    EXPECT_EQ(TreeLabels(t.tree), expected);
    // Forwards, backwards and out of order: each index names the same node.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t.tree.GetNodeFromIndex(i)->Text(), expected[i]) << i;
    for (int i = 7; i >= 0; --i)
        EXPECT_EQ(t.tree.GetNodeFromIndex(i)->Text(), expected[i]) << i;
    for (int i : {6, 1, 7, 0, 3, 5, 2, 4})
        EXPECT_EQ(t.tree.GetNodeFromIndex(i)->Text(), expected[i]) << i;
    EXPECT_EQ(t.tree.AbsoluteIndex(t.b11), 6);
    EXPECT_EQ(t.tree.AbsoluteIndex(t.c), 7);

    EXPECT_EQ(t.tree.Parent(t.b11), t.b1);
    EXPECT_EQ(t.tree.Parent(t.root), nullptr);
    EXPECT_EQ(t.tree.Level(t.root), 0);
    EXPECT_EQ(t.tree.Level(t.b11), 3);
    EXPECT_EQ(t.tree.GetNext(t.c), nullptr);
}

TEST(TreeModel, IndexOutsideTheTreeIsInvalid)
{
    SmallTree t;
    TTreeModel empty;
    for (auto [tree, index] : {std::pair{&t.tree, -1}, {&t.tree, 8}, {&empty, 0}}) {
        try {
            tree->GetNodeFromIndex(index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Invalid index");
        }
    }
}

TEST(TreeModel, DeleteRenumbersLaterIndexes)
{
    SmallTree t;
    t.tree.SetSelected(t.b11);
    ASSERT_EQ(t.tree.GetNodeFromIndex(4), t.b);
    t.tree.Delete(t.b); // b, b1, b11
    EXPECT_EQ(t.tree.Count(), 5);
    EXPECT_EQ(t.tree.GetNodeFromIndex(4), t.c);
    EXPECT_EQ(t.tree.AbsoluteIndex(t.c), 4);
    EXPECT_EQ(t.tree.Selected(), nullptr) << "the selection was inside the deleted subtree";
    EXPECT_EQ(TreeLabels(t.tree), (std::vector<std::string>{"root", "a", "a1", "a2", "c"}));
    EXPECT_EQ(t.c->Row(), 1u);

    t.tree.SetSelected(t.a1);
    t.tree.Delete(t.a2);
    EXPECT_EQ(t.tree.Selected(), t.a1);
    t.tree.Delete(t.root);
    EXPECT_EQ(t.tree.Count(), 0);
    EXPECT_EQ(t.tree.GetFirstNode(), nullptr);
}

// A walk by index that deletes as it goes, against the same deletions made on a list.
TEST(TreeModel, DeletingWalkByIndexMatchesAReference)
{
    TTreeModel tree;
    std::mt19937 random(7);
    std::vector<TTreeNode*> nodes{tree.Add("n0")};
    for (int i = 1; i < 3000; ++i) {
        TTreeNode* parent = nodes[random() % nodes.size()];
        nodes.push_back(tree.AddChild(parent, "n" + std::to_string(i)));
    }
    // Reference: pre-order labels with their subtree sizes.
    std::vector<std::pair<std::string, int>> reference;
    for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
        reference.emplace_back(n->Text(), static_cast<int>(n->SubtreeCount()));

    for (int i = 0; i < tree.Count();) {
        TTreeNode* node = tree.GetNodeFromIndex(i);
        ASSERT_EQ(node->Text(), reference[i].first);
        if (std::stoi(std::string(node->Text()).substr(1)) % 5 == 0) {
            tree.Delete(node);
            reference.erase(reference.begin() + i, reference.begin() + i + reference[i].second);
        } else {
            ++i;
        }
    }
    EXPECT_EQ(tree.Count(), static_cast<int>(reference.size()));
}

// Subtree counts, indexes and Count against a walk, through adds that move down, up, to a
// sibling and elsewhere in the tree (a scan's order and jumps across it), with counts read
// and nodes deleted in between, also nodes on the path of the latest adds.
TEST(TreeModel, SubtreeCountsFollowAddsInAnyOrder)
{
    const auto checkCounts = [](TTreeModel& tree, const std::string& step) {
        int index = 0;
        for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n), ++index) {
            uint32_t walked = 1;
            for (const TTreeNode* m = tree.GetNext(n); m && TTreeModel::IsInSubtree(m, n); m = tree.GetNext(m))
                ++walked;
            ASSERT_EQ(n->SubtreeCount(), walked) << step << ": " << n->Text();
            ASSERT_EQ(tree.AbsoluteIndex(n), index) << step << ": " << n->Text();
        }
        ASSERT_EQ(tree.Count(), index) << step;
    };
    struct TCase {
        const char* Name;
        int Seed;
        int Jump; // one add in Jump goes to a random node, the others follow a scan
    };
    for (const TCase& c :
         {TCase{"a scan's order", 1, 0}, TCase{"jumps now and then", 2, 7}, TCase{"jumps mostly", 3, 1}}) {
        SCOPED_TRACE(c.Name);
        TTreeModel tree;
        std::mt19937 random(static_cast<unsigned>(c.Seed));
        std::vector<TTreeNode*> nodes{tree.Add("n0")};
        std::vector<TTreeNode*> open{nodes[0]}; // the scan's open folders, outermost first
        for (int i = 1; i < 600; ++i) {
            TTreeNode* parent;
            if (c.Jump && random() % c.Jump == 0) {
                parent = nodes[random() % nodes.size()];
            } else {
                const unsigned move = random() % 8;
                if (move == 0 && open.size() > 1)
                    open.resize(1 + random() % (open.size() - 1)); // up one or more levels
                parent = open.back();
            }
            TTreeNode* node = tree.AddChild(parent, "n" + std::to_string(i));
            nodes.push_back(node);
            if (random() % 3 == 0)
                open.push_back(node); // down into the new folder
            if (i % 97 == 0)
                checkCounts(tree, "after add " + std::to_string(i));
            if (i % 61 == 0 && open.size() > 2) {
                // A folder on the path goes, with the folders below it.
                TTreeNode* gone = open[open.size() / 2];
                std::erase_if(nodes, [&](const TTreeNode* n) { return TTreeModel::IsInSubtree(n, gone); });
                open.resize(open.size() / 2);
                tree.Delete(gone);
            }
        }
        checkCounts(tree, "at the end");
    }
    // A chain, then a top-level node, then adds at the chain's bottom again.
    TTreeModel tree;
    TTreeNode* bottom = tree.Add("chain");
    for (int i = 0; i < 50; ++i)
        bottom = tree.AddChild(bottom, "d");
    tree.Add("beside");
    tree.AddChild(bottom, "file");
    checkCounts(tree, "chain");
    EXPECT_EQ(tree.GetFirstNode()->SubtreeCount(), 52u);
}

TEST(TreeModel, CustomSortOrdersOneLevelOnly)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("root");
    TTreeNode* x = tree.AddChild(root, "x");
    tree.AddChild(x, "2");
    tree.AddChild(x, "1");
    tree.AddChild(root, "z");
    tree.AddChild(root, "y");
    auto descending = [](const TTreeNode* a, const TTreeNode* b, void*) {
        return -std::string(a->Text()).compare(std::string(b->Text()));
    };
    tree.CustomSort(root, descending);
    EXPECT_EQ(TreeLabels(tree), (std::vector<std::string>{"root", "z", "y", "x", "2", "1"}));
    EXPECT_EQ(tree.GetNodeFromIndex(3), x);
}

TEST(TreeModel, ReorderChildrenPlacesEachRowOnce)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("root");
    TTreeNode* x = tree.AddChild(root, "x");
    tree.AddChild(x, "1");
    tree.AddChild(root, "y");
    tree.AddChild(root, "z");
    tree.ReorderChildren(root, {2, 0, 1});
    EXPECT_EQ(TreeLabels(tree), (std::vector<std::string>{"root", "z", "x", "1", "y"}));
    EXPECT_EQ(x->Row(), 1u);
    EXPECT_EQ(tree.GetNodeFromIndex(4)->Text(), "y");
    for (const std::vector<uint32_t>& bad : {std::vector<uint32_t>{0, 1}, {0, 0, 1}, {0, 1, 3}})
        EXPECT_THROW(tree.ReorderChildren(root, bad), std::invalid_argument);
    EXPECT_EQ(TreeLabels(tree), (std::vector<std::string>{"root", "z", "x", "1", "y"}));
}

TEST(TreeModel, AlphaSortIsRecursiveCaseSensitiveAndLocaleAware)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("top");
    TTreeNode* folder = tree.AddChild(root, "b");
    for (const char* label : {"b", "B", "a", " z", "1", "A"})
        tree.AddChild(folder, label);
    tree.AddChild(root, "a");
    tree.AddChild(root, " Music");
    tree.Add("another top");
    tree.AlphaSort();
    // A blank orders before digits, digits before letters; case decides after the letters.
    EXPECT_EQ(TreeLabels(tree),
              (std::vector<std::string>{"another top", "top", " Music", "a", "b", " z", "1", "a", "A", "b", "B"}));
    EXPECT_EQ(folder->Child(3)->Row(), 3u);
}

TEST(TreeModel, SaveWritesTabsLabelsAndCrLf)
{
    SmallTree t;
    t.tree.SetText(t.a, "    5.0  a b"); // blanks are part of the label
    QTemporaryDir dir;
    const std::string path = dir.filePath("tree.txt").toStdString();
    t.tree.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), "root\r\n\t    5.0  a b\r\n\t\ta1\r\n\t\ta2\r\n\tb\r\n\t\tb1\r\n"
                             "\t\t\tb11\r\n\tc\r\n");

    // An existing file is replaced; an empty tree gives an empty file.
    TTreeModel empty;
    empty.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), "");
}

TEST(TreeModel, SaveFailuresNameTheFile)
{
    SmallTree t;
    QTemporaryDir dir;
    const std::string missing = dir.filePath("no/such/folder.txt").toStdString();
    try {
        t.tree.SaveToFile(missing);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing);
    }
    // A write that fails (a full disk) is an error too, not a shorter file passed as saved.
    try {
        t.tree.SaveToFile("/dev/full");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file /dev/full");
    }
    EXPECT_EQ(t.tree.Count(), 8);
}

TEST(TreeModel, SetTextAcceptsAPartOfTheOldLabelAndGrows)
{
    TTreeModel tree;
    TTreeNode* n = tree.Add("   12.3  song.mp3");
    const TNodeText old = n->Text();
    tree.SetText(n, old.View().substr(9));
    EXPECT_EQ(n->Text(), "song.mp3");
    tree.SetText(n, "song.mp3 (Some Artist / Some Title)");
    EXPECT_EQ(n->Text(), "song.mp3 (Some Artist / Some Title)");
    tree.SetText(n, "");
    EXPECT_EQ(n->Text(), "");
}

// Labels that start with two blanks, five bytes and two blanks are kept without those
// blanks: every such label, and every near miss, reads back and saves byte for byte, as
// set, as relabelled and through a copy of its text.
TEST(TreeModel, LabelsKeptWithoutTheirBlanksReadBackExactly)
{
    const std::string longest = "  123,4  " + std::string(TNodeText::Room - 9, 'n');
    // clang-format off
    const std::string labels[] = {"  123,4  song.mp3", "    0,0  ", "    0,0  x", "  1\xc2\xa0" "000,0  a", "  12345",
                                  "  123,4 x", " 123,45  x", "  123,4  " "  123,4  x", longest, longest + "n",
                                  "150,00 GB x", ""};
    // clang-format on
    TTreeModel tree, other;
    TTreeNode* root = tree.Add("root");
    const TTreeNode* overwriter = other.Add("  999,9  " + std::string(200, 'o'));
    std::string saved = "root\r\n";
    for (const std::string& label : labels) {
        TTreeNode* node = tree.AddChild(root, label);
        EXPECT_EQ(node->Text(), label);
        tree.SetText(node, "x");
        tree.SetText(node, label);
        EXPECT_EQ(node->Text(), label);
        std::optional<TNodeText> text(node->Text());
        const TNodeText copy(*text);
        text.emplace(overwriter->Text());
        EXPECT_EQ(copy, label);
        saved += "\t" + label + "\r\n";
    }
    EXPECT_EQ(tree.SaveToString(), saved);
    TNodeTexts texts;
    for (uint32_t i = 0; i < root->ChildCount(); ++i)
        texts.Add(root->Child(i));
    for (uint32_t i = 0; i < root->ChildCount(); ++i)
        EXPECT_EQ(texts[i], labels[i]);
}

// A label that gets a prefix later keeps its room for it: prefixes that fit, one whose
// length field grows a byte (a label passing 127 bytes), one too long for the room, and
// relabelling afterwards; labels of every length class, one longer than an arena block's
// quarter among them.
TEST(TreeModel, PrefixesAndLabelsOfEveryLength)
{
    TTreeModel tree;
    TTreeNode* root = tree.Add("/music/");
    // clang-format off
    const std::string names[] = {"", "a", std::string(120, 'n'), std::string(127, 'm'), std::string(20000, 'k'),
                                 std::string(70000, 'x')};
    // clang-format on
    const std::string prefixes[] = {"    0.0  ",
                                    "  1\xc2\xa0"
                                    "000,0  ",
                                    "1,234.56 GB ", "a prefix longer than the room "};
    for (const std::string& name : names) {
        for (const std::string& prefix : prefixes) {
            TTreeNode* folder = tree.AddChildWithPrefixRoom(root, name);
            TTreeNode* child = tree.AddChild(folder, "child");
            EXPECT_EQ(folder->Text(), name);
            tree.PrependText(folder, prefix);
            EXPECT_EQ(folder->Text(), prefix + name);
            EXPECT_EQ(child->Text(), "child");
            tree.PrependText(folder, "x");
            EXPECT_EQ(folder->Text(), "x" + prefix + name);
            const TNodeText old = folder->Text();
            tree.SetText(folder, old.View().substr(1));
            EXPECT_EQ(folder->Text(), prefix + name);
        }
    }
    EXPECT_EQ(root->ChildCount(), std::size(names) * std::size(prefixes));
    EXPECT_EQ(tree.Count(), 1 + 2 * static_cast<int>(std::size(names) * std::size(prefixes)));
}

// The saved text holds one TAB per ancestor however deep the tree is, and the file and the
// string agree.
TEST(TreeModel, SaveOfADeepTree)
{
    TTreeModel tree;
    TTreeNode* node = tree.Add("level 0");
    std::string expected = "level 0\r\n";
    for (int level = 1; level <= 600; ++level) {
        node = tree.AddChild(node, "level " + std::to_string(level));
        expected += std::string(static_cast<size_t>(level), '\t') + "level " + std::to_string(level) + "\r\n";
    }
    tree.AddChild(tree.GetFirstNode(), "last");
    expected += "\tlast\r\n";
    EXPECT_EQ(tree.SaveToString(), expected);
    QTemporaryDir dir;
    const std::string path = dir.filePath("deep.txt").toStdString();
    tree.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(TreeModel, UpdatesNestAndObserversHearTheOuterPair)
{
    SmallTree t;
    CountingObserver observer;
    t.tree.AddObserver(&observer);
    t.tree.BeginUpdate();
    t.tree.BeginUpdate();
    t.tree.EndUpdate();
    EXPECT_TRUE(t.tree.Updating());
    EXPECT_EQ(observer.Ended, 0);
    t.tree.EndUpdate();
    t.tree.EndUpdate(); // an unmatched end is ignored
    EXPECT_EQ(observer.Begun, 1);
    EXPECT_EQ(observer.Ended, 1);
    t.tree.RemoveObserver(&observer);
}
