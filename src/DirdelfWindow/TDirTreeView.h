#pragma once
#include <QTreeView>

class QMenu;

// The tree of a tree window: labels read-only, 19 pixels of indent per level, buttons and
// lines shown, and a right click that opens the popup menu without selecting.
class TDirTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TDirTreeView(QWidget* parent = nullptr);
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* FPopupMenu = nullptr;
};
