#pragma once
#include <QTimer>
#include <QTreeView>

class QMenu;

// The tree of a tree window: labels read-only, 19 pixels of indent per level, buttons and
// lines shown, and a right click that opens the popup menu without selecting. Its one
// column is as wide as the widest label among the rows shown and those around them, and
// at least as wide as the view: long labels are shown whole, and the view scrolls sideways.
//
// QTreeView lays its expanded rows out by one call a level, about 300 bytes of the main
// thread's stack each, whenever it lays itself out again: a chain of expanded folders tens of
// thousands deep would overflow the stack. No row deeper than MaxExpandedDepth levels is
// expanded, then: showing a row below that shows its ancestor at that depth instead,
// "Expandera ALLT" stops there, and a row there expanded by hand is collapsed again.
class TDirTreeView : public QTreeView {
    Q_OBJECT
public:
    // The rows of levels 0 .. MaxExpandedDepth - 1 (0: a top-level row) may be expanded,
    // so rows down to level MaxExpandedDepth may be shown: about 1.3 MB of stack.
    static constexpr int MaxExpandedDepth = 4096;

    explicit TDirTreeView(QWidget* parent = nullptr);
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // Sets the column's width now rather than at the next turn of the event loop.
    void FitColumn();

    // Expands every folder of levels below MaxExpandedDepth, fetching its rows.
    void ExpandAll();
    // Shows `index`, expanding the folders above it; a row deeper than MaxExpandedDepth is
    // shown by its ancestor at that level, which stays collapsed. (Qt scrolls the current
    // row into view through this call too.)
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // 0 for a top-level row.
    static int LevelOf(const QModelIndex& index);
    void ScheduleFit();
    // The widest of the rows shown, indentation included. QTreeView's own measure
    // (sizeHintForColumn) takes the rows shown and those around them, up to the header's
    // precision, but scrolled to the end it leaves out the last row of a tree that has more
    // rows than that, so the rows shown are measured here as well.
    int ShownRowsWidth() const;

    QMenu* FPopupMenu = nullptr;
    bool FExpandingAll = false;
    // Fits the column at most once per interval: a scan changes rows far faster than that.
    QTimer FFitTimer;
};
