#pragma once
#include <QTimer>
#include <QTreeView>

class QMenu;

// The tree of a tree window: labels read-only, 19 pixels of indent per level, buttons and
// lines shown, and a right click that opens the popup menu without selecting. Its one
// column is as wide as the widest label among the rows shown and those around them, and
// at least as wide as the view: long labels are shown whole, and the view scrolls sideways.
class TDirTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TDirTreeView(QWidget* parent = nullptr);
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // Sets the column's width now rather than at the next turn of the event loop.
    void FitColumn();

protected:
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ScheduleFit();
    // The widest of the rows shown, indentation included. QTreeView's own measure
    // (sizeHintForColumn) takes the rows shown and those around them, up to the header's
    // precision, but scrolled to the end it leaves out the last row of a tree that has more
    // rows than that, so the rows shown are measured here as well.
    int ShownRowsWidth() const;

    QMenu* FPopupMenu = nullptr;
    // Fits the column at most once per interval: a scan changes rows far faster than that.
    QTimer FFitTimer;
};
