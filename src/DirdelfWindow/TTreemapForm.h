#pragma once
#include "Dirdelf/TTreeObserver.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTree.h"

#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

class TTreeModel;
class TTreeNode;

// The treemap window of one tree window: the tree as it stands, laid out and shaded as
// kvastra-cli's PNG is, from the exact sizes of the scan. Caption "Trädkarta <root>".
//
// Refresh takes a snapshot of the tree (its sizes and kinds) on the main thread, in slices
// of at most SnapshotSlice with the event loop running in between; laying it out and
// shading it happen on a thread of the window's own, at most once per 200 ms while the
// window is resized, and the main thread then only writes the names on the tiles. A
// click on a tile reports its node (NodeClicked); hovering shows the tile's path and size.
// Once a node is removed from the tree, the picture shown answers no clicks until the
// next Refresh has been drawn.
class TTreemapForm : public QWidget, private TTreeObserver {
    Q_OBJECT
public:
    TTreemapForm(TTreeModel& tree, const TTreeSizes& sizes, const QString& rootFolder, QWidget* parent = nullptr);
    ~TTreemapForm() override;

    // A Refresh while a snapshot is being taken takes another one once that is done.
    void Refresh();
    static constexpr std::chrono::milliseconds SnapshotSlice{10};
    // The tile chain (root first) under a point of the window, as snapshot indexes; empty
    // outside the tiles or while the picture is stale.
    std::vector<uint32_t> TilesAt(QPoint point) const;
    TTreeNode* NodeAt(QPoint point) const;
    // The tiles of the picture shown, in window coordinates (for tests).
    const std::vector<TTile>& Tiles() const { return FShown.Tiles; }
    bool LayoutPending() const { return FSteps || FRunning || FResizeTimer.isActive(); }

signals:
    void NodeClicked(TTreeNode* node);
    void PictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What one layout works on: the tree's sizes and, by snapshot index, its nodes.
    struct TSnapshot {
        TSizeTree Sizes;
        std::vector<TTreeNode*> Nodes;
        uint64_t Generation;
    };
    struct TPicture {
        std::shared_ptr<const TSnapshot> Snapshot;
        std::vector<TTile> Tiles;
        QImage Image;
    };
    void SnapshotStep();
    void StartLayout();
    void LayoutDone(TPicture picture);
    bool ShownIsCurrent() const;
    QString PathOf(const std::vector<uint32_t>& chain) const;

    void NodeRemoving(TTreeNode* node) override;

    TTreeModel& FTree;
    const TTreeSizes& FSizes;
    std::unique_ptr<TTreeSizes::TSnapshotSteps> FSteps; // a snapshot being taken
    bool FSnapshotAgain = false;
    std::shared_ptr<const TSnapshot> FSnapshot;
    TPicture FShown;
    uint64_t FGeneration = 0; // counts removals from the tree
    bool FRunning = false;
    bool FAgain = false;
    QTimer FResizeTimer;
    QThreadPool FPool; // last: its destructor waits for a layout still running
};
