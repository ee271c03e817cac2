// The treemap window beside its tree window: opened from the popup menu, a click on a tile
// selects its node in the tree, deletes are drawn again, the caption names the root.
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

    // The specified items keep their places; the treemap follows them, after a separator.
    const QList<QAction*> actions = form.PopupMenu1->actions();
    ASSERT_GE(actions.size(), 10);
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

// A chain of `depth` nested folders named "d" below `root`, made relative to each other
// (the whole path is far longer than PATH_MAX), with a file of `bytes` at the bottom.
void MakeChain(const fs::path& root, int depth, off_t bytes)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.mkv", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(file, bytes), 0);
    ::close(file);
    ::close(fd);
}

// Removes a chain of MakeChain from the top: each level's child moves up in its place,
// which costs a few calls per level (rm -rf takes most of a minute on 20,000 levels).
void RemoveChain(const fs::path& root)
{
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    while (::renameat(fd, "d/d", fd, "next") == 0 && ::unlinkat(fd, "d", AT_REMOVEDIR) == 0 &&
           ::renameat(fd, "next", fd, "d") == 0) {
    }
    ::unlinkat(fd, "d/bottom.mkv", 0);
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::close(fd);
}

// A chain of folders deeper than a thread's stack would take one call a level for: the
// window lays it out and shades it on its pool thread like any other tree, and the tile of
// the file at the bottom names its node.
TEST_F(TreemapFormTest, AChainOfThirtyThousandFoldersIsDrawn)
{
#ifdef __SANITIZE_ADDRESS__
    constexpr int Depth = 20000; // as deep as a call a level could go there, and slower to scan
#else
    constexpr int Depth = 30000;
#endif
    MakeChain(Root(), Depth, 1000000);
    struct TRemove {
        fs::path Root;
        ~TRemove() { RemoveChain(Root); }
    } remove{Root()};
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
    // (Not clicked: the tree view, expanding every folder above the node to show it, would
    // lay itself out by Qt's own recursion, a call a level.)
    const TTreeNode* node = treemap.NodeAt(bottom);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Text().ends_with("bottom.mkv"));
}

} // namespace
