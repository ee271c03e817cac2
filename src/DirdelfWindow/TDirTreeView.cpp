#include "DirdelfWindow/TDirTreeView.h"

#include "WindowKit/TSlotGuard.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>
#include <vector>

TDirTreeView::TDirTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    // Every row has the same height: the view need not measure a million labels.
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The size labels are fixed-width texts meant to line the names up: a fixed-pitch font
    // keeps them lined up.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // The rows measured beyond those shown; scrolling measures the rows it brings in.
    header()->setResizeContentsPrecision(100);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FFitTimer.setSingleShot(true);
    FFitTimer.setInterval(50);
    connect(&FFitTimer, &QTimer::timeout, this, Guarded(this, &TDirTreeView::FitColumn));
    // A row at the bound expanded by hand (its button, the keys, an expand() from anywhere)
    // is collapsed again at once: its rows are laid out one level deep meanwhile.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (FExpandingAll)
            return;
        if (LevelOf(index) >= MaxExpandedDepth)
            collapse(index);
    });
}

int TDirTreeView::LevelOf(const QModelIndex& index)
{
    int level = 0;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        ++level;
    return level;
}

void TDirTreeView::FitColumn()
{
    // A direct call makes a pending fit needless.
    FFitTimer.stop();
    if (!model())
        return;
    const int width = std::max({viewport()->width(), sizeHintForColumn(0), ShownRowsWidth()});
    if (header()->sectionSize(0) != width)
        header()->resizeSection(0, width);
}

void TDirTreeView::ExpandAll()
{
    QAbstractItemModel* items = model();
    if (!items)
        return;
    // QTreeView's expandAll lays the whole tree out by a call a level: here every folder is
    // marked expanded with a layout pending, so that expand() only records it, and the one
    // layout at the end goes MaxExpandedDepth levels deep at most.
    scheduleDelayedItemsLayout();
    const QScopedValueRollback expanding(FExpandingAll, true); // its levels are known here
    std::vector<std::pair<QModelIndex, int>> folders{{QModelIndex(), -1}};
    while (!folders.empty()) {
        const auto [folder, level] = folders.back();
        folders.pop_back();
        if (folder.isValid()) {
            if (items->canFetchMore(folder))
                items->fetchMore(folder);
            expand(folder);
        }
        if (level + 1 >= MaxExpandedDepth)
            continue;
        const int rows = items->rowCount(folder);
        for (int row = rows - 1; row >= 0; --row)
            if (const QModelIndex child = items->index(row, 0, folder); items->hasChildren(child))
                folders.emplace_back(child, level + 1);
    }
    // Laid out now, as expandAll does, while the caller's busy cursor is still shown.
    executeDelayedItemsLayout();
}

void TDirTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    int level = LevelOf(index);
    QModelIndex shown = index;
    for (; level > MaxExpandedDepth; --level)
        shown = shown.parent();
    QTreeView::scrollTo(shown, hint);
}

int TDirTreeView::ShownRowsWidth() const
{
    const int bottom = viewport()->height();
    // Negative when scrolled sideways. Scrolled by 40, a top-level row starts at -21; minus -40
    // that gives 19, its indentation, and a label 200 pixels wide brings the row to 219.
    const int columnStart = columnViewportPosition(0);
    int width = 0;
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
        const QRect row = visualRect(index);
        if (row.top() >= bottom)
            break;
        // The row's indentation, then its label.
        width = std::max(width, row.left() - columnStart + sizeHintForIndex(index).width());
    }
    return width;
}

void TDirTreeView::ScheduleFit()
{
    // A running timer is left alone: restarting it at each change would put the fit off for as
    // long as changes come within 50 ms of each other.
    if (!FFitTimer.isActive())
        FFitTimer.start();
}

void TDirTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    ScheduleFit();
}

void TDirTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    ScheduleFit();
}

void TDirTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Sideways scrolling brings in no new rows.
    if (dy != 0)
        ScheduleFit();
}

void TDirTreeView::mousePressEvent(QMouseEvent* event)
{
    // The base class would select the row under the press.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TDirTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TDirTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (FPopupMenu)
        FPopupMenu->exec(event->globalPos());
    event->accept();
}
