// The treemap window beside its tree window: opened from the popup menu, a click on a tile
// selects its node in the tree, deletes are drawn again, the caption names the root.
#include "FolderChain.h"
#include "Mp3Fixture.h"
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "MpegInfo/LocaleSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TreemapFormTest : public TWindowTest {};

// Runs the event loop until the treemap shows a picture of the tree as it stands.
bool WaitPicture(TTreemapForm& treemap)
{
    QElapsedTimer timer;
    timer.start();
    while ((treemap.LayoutPending() || treemap.Tiles().empty()) && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return !treemap.LayoutPending();
}

// The centre of the tile of the node whose label ends in `labelEnd`, or (-1, -1).
QPoint TileCentre(const TTreemapForm& treemap, std::string_view labelEnd)
{
    for (const TTile& tile : treemap.Tiles()) {
        const QPoint centre(int(tile.Rect.X + tile.Rect.W / 2), int(tile.Rect.Y + tile.Rect.H / 2));
        const TTreeNode* node = treemap.NodeAt(centre);
        if (!tile.OwnArea && node && node->Text().ends_with(labelEnd))
            return centre;
    }
    return {-1, -1};
}

TEST_F(TreemapFormTest, MenuItemOpensOneTreemapAndAClickSelectsTheNode)
{
    MakeFile(Root() / "Album/a.mp3", 5242880);
    MakeFile(Root() / "Album/b.mp3", 3145728);
    MakeFile(Root() / "film.mkv", 4508877);
    MakeFile(Root() / "notes.txt", 0);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));

    // The specified items keep their places; the treemap comes last, after a separator.
    const QList<QAction*> actions = form.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_TRUE(actions[8]->isSeparator());
    EXPECT_EQ(actions[9], form.Tradkarta);
    EXPECT_EQ(form.Tradkarta->text(), QStringLiteral("Trädkarta"));

    form.Tradkarta->trigger();
    ASSERT_NE(form.Treemap, nullptr);
    TTreemapForm& treemap = *form.Treemap;
    EXPECT_EQ(treemap.windowTitle(), QStringLiteral("Trädkarta ") + QString::fromStdString(RootPath()));
    EXPECT_TRUE(treemap.isVisible());
    ASSERT_TRUE(WaitPicture(treemap));
    form.Tradkarta->trigger(); // raises the same window
    EXPECT_EQ(form.findChildren<TTreemapForm*>().size(), 1);
    ASSERT_TRUE(WaitPicture(treemap));

    // Three files with bytes, the root and the folder: five tiles with nodes; notes.txt has none.
    int nodeTiles = 0;
    for (const TTile& tile : treemap.Tiles())
        nodeTiles += tile.OwnArea ? 0 : 1;
    EXPECT_EQ(nodeTiles, 5);

    const QPoint b = TileCentre(treemap, "b.mp3");
    ASSERT_NE(b, QPoint(-1, -1));
    QTest::mouseClick(&treemap, Qt::LeftButton, {}, b);
    ASSERT_NE(form.Tree().Selected(), nullptr);
    EXPECT_TRUE(form.Tree().Selected()->Text().ends_with("b.mp3"));
    const QModelIndex current = form.TreeView->selectionModel()->currentIndex();
    EXPECT_EQ(TTreeItemModel::NodeOf(current), form.Tree().Selected());
    EXPECT_TRUE(form.TreeView->isExpanded(current.parent())); // scrolled into view

    // "- denna nod" draws the treemap again without the node.
    form.dennanod1->trigger();
    ASSERT_TRUE(WaitPicture(treemap));
    EXPECT_EQ(TileCentre(treemap, "b.mp3"), QPoint(-1, -1));
    EXPECT_NE(TileCentre(treemap, "a.mp3"), QPoint(-1, -1));
}

TEST_F(TreemapFormTest, ResizingLaysOutAgainForTheNewSize)
{
    for (int i = 0; i < 50; ++i)
        MakeFile(Root() / ("d" + std::to_string(i % 5)) / ("f" + std::to_string(i) + ".txt"), 1000 * (i + 1));
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    form.Tradkarta->trigger(); // while the scan runs
    ASSERT_TRUE(WaitFinished(form));
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(WaitPicture(treemap));
    treemap.resize(420, 300);
    ASSERT_TRUE(WaitPicture(treemap));
    ASSERT_FALSE(treemap.Tiles().empty());
    EXPECT_NEAR(treemap.Tiles().front().Rect.W, treemap.width(), 0.5);
    int files = 0;
    for (const TTile& tile : treemap.Tiles())
        files += !tile.OwnArea && tile.Depth == 2 ? 1 : 0;
    EXPECT_EQ(files, 50);
}

// A chain of folders deeper than a thread's stack would take one call a level for: the
// window lays it out and shades it on its pool thread like any other tree, and the tile of
// the file at the bottom names its node. A click on it selects that node, and the tree view,
// which lays its expanded rows out by a call a level, expands the folders above it only
// down to its bound, there and for "Expandera ALLT" alike, so that it lays itself out again.
TEST_F(TreemapFormTest, AChainOfThirtyThousandFoldersIsDrawn)
{
#ifdef __SANITIZE_ADDRESS__
    constexpr int Depth = 20000; // as deep as a call a level could go there, and slower to scan
#else
    constexpr int Depth = 30000;
#endif
    const TFolderChainRemover remove(Root(), "bottom.mkv");
    MakeFolderChain(Root(), Depth, "bottom.mkv", 1000000);
    MakeFile(Root() / "beside.txt", 1000000);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form, 120000));
    form.Tradkarta->trigger();
    ASSERT_NE(form.Treemap, nullptr);
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(WaitPicture(treemap));
    const TTile* deepest = &treemap.Tiles().front();
    for (const TTile& tile : treemap.Tiles())
        if (tile.Depth > deepest->Depth)
            deepest = &tile;
    ASSERT_EQ(deepest->Depth, uint32_t(Depth) + 1); // the file below the deepest folder
    ASSERT_FALSE(deepest->OwnArea);
    const QPoint bottom(int(deepest->Rect.X + deepest->Rect.W / 2), int(deepest->Rect.Y + deepest->Rect.H / 2));
    EXPECT_EQ(treemap.TilesAt(bottom).size(), size_t(Depth) + 2); // the root, the folders, the file
    const TTreeNode* node = treemap.NodeAt(bottom);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Text().ends_with("bottom.mkv"));

    QTest::mouseClick(&treemap, Qt::LeftButton, {}, bottom);
    EXPECT_EQ(form.Tree().Selected(), node);
    const QModelIndex current = form.TreeView->selectionModel()->currentIndex();
    EXPECT_EQ(TTreeItemModel::NodeOf(current), node);
    // The folders above the file, by level (the root's row is level 0, the file's Depth + 1).
    std::vector<QModelIndex> levels(size_t(Depth) + 2);
    levels.back() = current;
    for (size_t level = levels.size() - 1; level > 0; --level)
        levels[level - 1] = levels[level].parent();
    ASSERT_FALSE(levels.front().parent().isValid());
    const auto expandedTo = [&] {
        size_t level = 0;
        while (level < levels.size() && form.TreeView->isExpanded(levels[level]))
            ++level;
        return level;
    };
    constexpr size_t Bound = TDirTreeView::MaxExpandedDepth;
    EXPECT_EQ(expandedTo(), Bound);
    form.TreeView->doItemsLayout();
    EXPECT_EQ(form.TreeView->indexBelow(levels[Bound - 1]), levels[Bound]) << "the row at the bound is shown";

    form.TreeView->collapseAll();
    form.Xpand->trigger();
    form.TreeView->doItemsLayout();
    EXPECT_EQ(expandedTo(), Bound);
    QCoreApplication::processEvents();
}

} // namespace
