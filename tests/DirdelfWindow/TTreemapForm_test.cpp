// The treemap window beside its tree window: opened from the popup menu, a click on a tile
// selects its node in the tree, deletes are drawn again, the caption names the root or the
// folder zoomed into, the selected node is outlined, programs have a kind of their own and
// a click on a kind in the legend highlights its tiles.
#include "FolderChain.h"
#include "Mp3Fixture.h"
#include "ScanFixture.h"
#include "WindowFixture.h"

#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "MpegInfo/LocaleSettings.h"
#include "RealDisplay.h"
#include "Treemap/TreemapColours.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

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

// A point of the tile of the node whose label ends in `labelEnd` near its lower left
// corner, where no name is written on it, or (-1, -1).
QPoint TilePoint(const TTreemapForm& treemap, std::string_view labelEnd)
{
    for (const TTile& tile : treemap.Tiles()) {
        const QPoint centre(int(tile.Rect.X + tile.Rect.W / 2), int(tile.Rect.Y + tile.Rect.H / 2));
        const QPoint corner(int(tile.Rect.X + 3), int(tile.Rect.Y + tile.Rect.H - 4));
        const TTreeNode* node = treemap.NodeAt(centre);
        if (!tile.OwnArea && node && node == treemap.NodeAt(corner) && node->Text().ends_with(labelEnd))
            return corner;
    }
    return {-1, -1};
}

// The node whose label ends in `labelEnd`, depth first.
TTreeNode* FindNode(const TTreeModel& tree, std::string_view labelEnd)
{
    std::vector<TTreeNode*> stack{tree.GetFirstNode()};
    while (!stack.empty()) {
        TTreeNode* node = stack.back();
        stack.pop_back();
        if (node->Text().ends_with(labelEnd))
            return node;
        for (uint32_t row = 0; row < node->ChildCount(); ++row)
            stack.push_back(node->Child(row));
    }
    return nullptr;
}

// The node of the outlined tile (a file's), or nullptr.
const TTreeNode* OutlinedNode(const TTreemapForm& treemap)
{
    if (treemap.OutlinedTile() < 0)
        return nullptr;
    const TRect& r = treemap.Tiles()[size_t(treemap.OutlinedTile())].Rect;
    return treemap.NodeAt(QPoint(int(r.X + r.W / 2), int(r.Y + r.H / 2)));
}

// Whether `pixel` is `colour` shaded (each channel the same fraction of the colour's).
bool IsShadeOf(QRgb pixel, TColour colour)
{
    const double f = double(qGreen(pixel)) / colour.G;
    return std::abs(qRed(pixel) - f * colour.R) < 3 && std::abs(qBlue(pixel) - f * colour.B) < 3;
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

TEST_F(TreemapFormTest, TheSelectedNodeIsOutlinedAndADoubleClickZoomsIntoItsFolder)
{
    MakeFile(Root() / "Album/a.mp3", 5242880);
    MakeFile(Root() / "Album/b.mp3", 3145728);
    MakeFile(Root() / "film.mkv", 4508877);
    MakeFile(Root() / "notes.txt", 0);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    form.Tradkarta->trigger();
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(WaitPicture(treemap));
    const QString rootCaption = QStringLiteral("Trädkarta ") + QString::fromStdString(RootPath());
    EXPECT_FALSE(treemap.UpButton->isVisible());

    // The selection in the tree is outlined, in the picture as drawn too.
    TTreeNode* b = FindNode(form.Tree(), "b.mp3");
    form.Tree().SetSelected(b);
    ASSERT_EQ(OutlinedNode(treemap), b);
    const TRect& outlined = treemap.Tiles()[size_t(treemap.OutlinedTile())].Rect;
    const QImage drawn = treemap.grab().toImage();
    bool white = false; // the outline's white line, just inside the tile's left edge
    for (int x = int(outlined.X); x < int(outlined.X) + 4; ++x)
        white = white || drawn.pixel(x, int(outlined.Y + outlined.H / 2)) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    // A node without a tile of its own (0 bytes): its folder's tile, here the root's.
    form.Tree().SetSelected(FindNode(form.Tree(), "notes.txt"));
    EXPECT_EQ(treemap.OutlinedTile(), 0);
    form.Tree().SetSelected(nullptr);
    EXPECT_EQ(treemap.OutlinedTile(), -1);

    // A double click on a file zooms into its folder; the caption names it.
    form.Tree().SetSelected(b);
    TTreeNode* album = FindNode(form.Tree(), "Album");
    QTest::mouseDClick(&treemap, Qt::LeftButton, {}, TileCentre(treemap, "a.mp3"));
    EXPECT_EQ(treemap.ZoomFolder(), album);
    EXPECT_EQ(treemap.windowTitle(), QStringLiteral("Trädkarta ") + QString::fromStdString(RootPath()) + "Album");
    EXPECT_TRUE(treemap.UpButton->isVisible());
    ASSERT_TRUE(WaitPicture(treemap));
    EXPECT_EQ(treemap.TilesAt(QPoint(1, 1)).size(), 2u); // the folder fills the picture: its file at the corner
    EXPECT_EQ(treemap.NodeAt(QPoint(1, 1))->Parent(), album);
    EXPECT_EQ(TileCentre(treemap, "film.mkv"), QPoint(-1, -1));
    EXPECT_NE(TileCentre(treemap, "a.mp3"), QPoint(-1, -1));
    EXPECT_EQ(OutlinedNode(treemap), b);
    // A double click on a file of the folder shown changes nothing.
    QTest::mouseDClick(&treemap, Qt::LeftButton, {}, TileCentre(treemap, "b.mp3"));
    EXPECT_EQ(treemap.ZoomFolder(), album);

    // Backspace goes up one level, and so does the button.
    QTest::keyClick(&treemap, Qt::Key_Backspace);
    EXPECT_EQ(treemap.ZoomFolder(), nullptr);
    EXPECT_EQ(treemap.windowTitle(), rootCaption);
    EXPECT_FALSE(treemap.UpButton->isVisible());
    ASSERT_TRUE(WaitPicture(treemap));
    EXPECT_NE(TileCentre(treemap, "film.mkv"), QPoint(-1, -1));
    EXPECT_FALSE(treemap.ZoomOut()); // at the root already
    treemap.ZoomInto(album);
    treemap.UpButton->click();
    EXPECT_EQ(treemap.ZoomFolder(), nullptr);

    // The folder shown is deleted: the whole tree is shown again.
    treemap.ZoomInto(album);
    ASSERT_TRUE(WaitPicture(treemap));
    form.Tree().SetSelected(album);
    form.dennanod1->trigger();
    EXPECT_EQ(treemap.ZoomFolder(), nullptr);
    EXPECT_EQ(treemap.windowTitle(), rootCaption);
    ASSERT_TRUE(WaitPicture(treemap));
    EXPECT_NE(TileCentre(treemap, "film.mkv"), QPoint(-1, -1));
}

TEST_F(TreemapFormTest, ProgramsHaveTheirKindAndALegendClickHighlightsAKind)
{
    MakeFile(Root() / "bin/tool", 4000000);
    fs::permissions(Root() / "bin/tool", fs::perms::owner_exec, fs::perm_options::add);
    MakeFile(Root() / "lib/libx.so.6", 2000000);
    MakeFile(Root() / "song.mp3", 4000000);
    MakeFile(Root() / "x.so.txt", 1000000);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    form.Tradkarta->trigger();
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(WaitPicture(treemap));

    // The legend in the kinds' order, programs with their share.
    std::vector<TFileKind> kinds;
    for (const TLegendItem& item : treemap.Legend())
        kinds.push_back(item.Kind);
    ASSERT_EQ(kinds, (std::vector{TFileKind::Audio, TFileKind::Document, TFileKind::Program}));
    EXPECT_EQ(treemap.Legend()[2].Text, QStringLiteral("Program 54.5 %"));
    const QImage before = treemap.grab().toImage();
    const QPoint tool = TilePoint(treemap, "tool"), library = TilePoint(treemap, "libx.so.6"),
                 song = TilePoint(treemap, "song.mp3"), text = TilePoint(treemap, "x.so.txt");
    EXPECT_TRUE(IsShadeOf(before.pixel(tool), KindColour(TFileKind::Program)));
    EXPECT_TRUE(IsShadeOf(before.pixel(library), KindColour(TFileKind::Program)));
    EXPECT_TRUE(IsShadeOf(before.pixel(text), KindColour(TFileKind::Document)));

    // A click on "Program" darkens every other tile, and selects nothing.
    form.Tree().SetSelected(nullptr);
    QTest::mouseClick(&treemap, Qt::LeftButton, {}, treemap.Legend()[2].Rect.center());
    EXPECT_EQ(treemap.HighlightedKind(), TFileKind::Program);
    EXPECT_EQ(form.Tree().Selected(), nullptr);
    const QImage highlighted = treemap.grab().toImage();
    EXPECT_EQ(highlighted.pixel(tool), before.pixel(tool));
    EXPECT_EQ(highlighted.pixel(library), before.pixel(library));
    EXPECT_LT(qGray(highlighted.pixel(song)), qGray(before.pixel(song)) / 2);
    EXPECT_LT(qGray(highlighted.pixel(text)), qGray(before.pixel(text)) / 2);
    // Again: all are shown.
    QTest::mouseClick(&treemap, Qt::LeftButton, {}, treemap.Legend()[2].Rect.center());
    EXPECT_EQ(treemap.HighlightedKind(), std::nullopt);
    EXPECT_EQ(treemap.grab().toImage().pixel(song), before.pixel(song));
}

// Real mouse and keys through the X server: a double click zooms, Backspace goes back.
TEST_F(TreemapFormTest, ZoomByRealDoubleClickAndBackspace)
{
    KVASTRA_NEEDS_X11();
    MakeFile(Root() / "Album/a.mp3", 5242880);
    MakeFile(Root() / "Album/b.mp3", 3145728);
    MakeFile(Root() / "film.mkv", 4508877);
    TDirForm form;
    form.show();
    form.StartScan(RootPath());
    ASSERT_TRUE(WaitFinished(form));
    form.Tradkarta->trigger();
    TTreemapForm& treemap = *form.Treemap;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&treemap));
    ASSERT_TRUE(WaitPicture(treemap));
    const QPoint a = treemap.mapToGlobal(TileCentre(treemap, "a.mp3"));
    const auto xdotool = [](const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), args);
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(xdotool(
        {"mousemove", QString::number(a.x()), QString::number(a.y()), "click", "--repeat", "2", "--delay", "60", "1"}));
    QElapsedTimer timer;
    timer.start();
    while (!treemap.ZoomFolder() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(treemap.ZoomFolder(), FindNode(form.Tree(), "Album"));
    EXPECT_EQ(WindowManagerTitle(&treemap),
              QStringLiteral("Trädkarta ") + QString::fromStdString(RootPath()) + "Album");
    ASSERT_TRUE(xdotool({"key", "--window", QString::number(treemap.winId()), "BackSpace"}));
    timer.restart();
    while (treemap.ZoomFolder() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(treemap.ZoomFolder(), nullptr);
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
