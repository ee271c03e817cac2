#include "DirdelfWindow/TDirTreeView.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

TDirTreeView::TDirTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Every row has the same height: the view need not measure a million labels.
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The size labels are fixed-width texts meant to line the names up: a fixed-pitch font
    // keeps them lined up.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TDirTreeView::mousePressEvent(QMouseEvent* event)
{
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
