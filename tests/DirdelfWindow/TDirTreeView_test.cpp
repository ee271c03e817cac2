// The tree's one column follows the labels shown: a label is never cut, however it came
// into view, and the view scrolls sideways to its end.
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <vector>

namespace {

class DirTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        View.setModel(&Model);
        View.resize(400, 300);
    }

    // `count` rows at the top level, "row N", with `longLabel` at row `longRow`.
    void AddRows(int count, int longRow)
    {
        for (int i = 0; i < count; ++i)
            Tree.Add(i == longRow ? LongLabel : "row " + std::to_string(i));
    }

    // Shows the view and lets its layout settle; the fit pending then runs at once, so that
    // only what the test does afterwards can ask for another.
    void Show()
    {
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
        QTest::qWait(100);
        View.FitColumn();
    }

    // The label of the top-level row fits in the column that the view gives it.
    bool ShownWhole(int row) const
    {
        const QModelIndex index = Model.index(row, 0);
        const QFontMetrics metrics(View.font());
        return View.visualRect(index).width() >= metrics.horizontalAdvance(index.data().toString());
    }

    // The column is fitted from a timer: waits for it to show the row whole.
    bool WaitShownWhole(int row) const
    {
        return QTest::qWaitFor([&] { return ShownWhole(row); }, 2000);
    }

    const std::string LongLabel = "    0.0  " + std::string(150, 'x') + ".mp3";
    TTreeModel Tree;
    TTreeItemModel Model{Tree};
    TDirTreeView View;
};

} // namespace

// QTreeView measures the rows shown and a hundred around them; scrolled to the end of more
// than a hundred rows, its measure leaves out the last row.
TEST_F(DirTreeViewTest, LastOfManyRowsShownWholeAtTheBottom)
{
    for (const int count : {101, 250}) {
        Tree.Clear();
        AddRows(count, count - 1);
        Show();
        View.scrollToBottom();
        EXPECT_TRUE(WaitShownWhole(count - 1)) << count << " rows";
        EXPECT_TRUE(QTest::qWaitFor([&] { return View.horizontalScrollBar()->maximum() > 0; }, 2000))
            << "no sideways scroll: " << count << " rows";
        View.scrollToTop();
    }
}

// A label that grows in place (a folder gets its total) is refitted.
TEST_F(DirTreeViewTest, LabelThatGrowsIsRefitted)
{
    AddRows(20, -1);
    Show();
    ASSERT_EQ(View.horizontalScrollBar()->maximum(), 0);
    Tree.SetText(Tree.GetNodeFromIndex(5), LongLabel);
    EXPECT_TRUE(WaitShownWhole(5));
}

// A long label far below the rows shown is not measured until scrolling brings it into
// view; then it is.
TEST_F(DirTreeViewTest, LongLabelScrolledIntoViewIsRefitted)
{
    AddRows(500, 400);
    Show();
    ASSERT_FALSE(ShownWhole(400)) << "measured before it was shown: the test shows nothing";
    View.scrollTo(Model.index(400, 0));
    EXPECT_TRUE(WaitShownWhole(400));
}

// "Expandera ALLT" expands every folder the view has not fetched yet, down to the bound:
// below it a folder chain stays collapsed, and showing its deepest node shows its ancestor
// at the bound, so that the view, which lays expanded rows out by a call a level, lays itself
// out again without running off the stack.
TEST_F(DirTreeViewTest, ExpandAllAndScrollToStopAtTheBound)
{
    TTreeNode* root = Tree.Add("root");
    TTreeNode* album = Tree.AddChild(root, "album");
    Tree.AddChild(album, "a.mp3");
    Tree.AddChild(Tree.AddChild(album, "disc 2"), "b.mp3");
    Tree.AddChild(root, "notes.txt");
    Tree.AddChild(Tree.Add("second"), "c.mp3");
    constexpr int Bound = TDirTreeView::MaxExpandedDepth;
    std::vector<TTreeNode*> chain{root}; // chain[k]: the chain's node of level k
    for (int level = 1; level <= Bound + 3; ++level)
        chain.push_back(Tree.AddChild(chain.back(), "d"));
    Show();

    View.ExpandAll();
    View.doItemsLayout();
    int rows = 0;
    for (QModelIndex index = Model.index(0, 0); index.isValid(); index = View.indexBelow(index))
        ++rows;
    EXPECT_EQ(rows, 8 + Bound) << "every row down to the bound's level";
    EXPECT_TRUE(View.isExpanded(Model.IndexOf(chain[Bound - 1])));
    EXPECT_FALSE(View.isExpanded(Model.IndexOf(chain[Bound])));

    View.collapseAll();
    View.scrollTo(Model.IndexOf(chain.back()));
    View.doItemsLayout();
    EXPECT_TRUE(View.isExpanded(Model.IndexOf(chain[Bound - 1])));
    EXPECT_FALSE(View.isExpanded(Model.IndexOf(chain[Bound])));
    EXPECT_FALSE(View.isExpanded(Model.IndexOf(album)));
}

// A row at the bound's level stays collapsed whatever asks for it: the right arrow, "*"
// (which expands the current row's subtree) or a click on its button.
TEST_F(DirTreeViewTest, ARowAtTheBoundIsNotExpandedByHand)
{
    constexpr int Bound = TDirTreeView::MaxExpandedDepth;
    std::vector<TTreeNode*> chain{Tree.Add("root")};
    for (int level = 1; level <= Bound + 3; ++level)
        chain.push_back(Tree.AddChild(chain.back(), "d"));
    Show();
    View.ExpandAll();
    View.doItemsLayout();
    const QModelIndex atBound = Model.IndexOf(chain[Bound]);
    ASSERT_TRUE(View.isExpanded(Model.IndexOf(chain[Bound - 1])));
    View.setCurrentIndex(atBound);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Plus, Qt::Key_Asterisk}) {
        QTest::keyClick(&View, key);
        View.doItemsLayout();
        EXPECT_FALSE(View.isExpanded(atBound)) << key;
    }
    View.expand(atBound);
    View.doItemsLayout();
    EXPECT_FALSE(View.isExpanded(atBound));
    EXPECT_TRUE(View.isExpanded(Model.IndexOf(chain[Bound - 1])));
}
