#pragma once
#include "Dirdelf/TTreeObserver.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTree.h"
#include "TreemapPaint/TreemapPicture.h"

#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QToolButton;
class TExportComparison;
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
//
// It follows the tree window: the selected node (SetSelectedNode) is outlined, or where it
// has no tile of its own, its nearest ancestor that has one. A double click on a tile
// shows only that tile's folder (a file's: the folder it is in), and Backspace or the
// "Upp" button goes up one level; the caption then names the folder shown, "Trädkarta
// <path>". A click on a kind in the legend darkens every tile but that kind's, and a
// click on it again shows them all. With the tree window's comparison with an export
// loaded, "Färga efter ändring" colours the tiles by their change since, and hovering
// shows the change too.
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

    // The path of a node, for the caption and the hover text (by default ScannedPath).
    void SetPathOf(std::function<std::string(const TTreeNode*)> pathOf);

    // The node to outline (nullptr: none), and the index in Tiles() of its tile (or of its
    // nearest ancestor's), -1 when none is shown.
    void SetSelectedNode(TTreeNode* node);
    int OutlinedTile() const { return FOutlined; }

    // The folder shown (nullptr: the root). ZoomInto a folder of the tree; ZoomOut goes to
    // the parent of the folder shown, false when the root is shown already.
    void ZoomInto(TTreeNode* folder);
    bool ZoomOut();
    TTreeNode* ZoomFolder() const { return FZoom; }
    QToolButton* UpButton = nullptr;

    // The kind whose tiles alone are shown bright, if any; the legend of the picture shown.
    void HighlightKind(std::optional<TFileKind> kind);
    std::optional<TFileKind> HighlightedKind() const { return FHighlight; }
    const std::vector<TLegendItem>& Legend() const { return FShown.Legend; }
    // The picture as the window shows it (coloured by change, dimmed for a highlighted kind).
    const QImage& ShownImage() const { return FHighlight || ColouringByChange() ? FDimmed : FShown.Image; }

    // The tree window's comparison with an export (nullptr: none). "Färga efter ändring"
    // is enabled while one is set; checked, the tiles show their changes (ChangeColour).
    void SetComparison(std::shared_ptr<const TExportComparison> comparison);
    QCheckBox* ChangeColouring = nullptr;
    bool ColouringByChange() const;

signals:
    void NodeClicked(TTreeNode* node);
    void PictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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
        const TTreeNode* Zoom = nullptr; // the folder it was asked to show (nullptr: the root)
        TLegendFigures Figures;
        std::vector<TLegendItem> Legend;
    };
    void SnapshotStep();
    void StartLayout();
    void LayoutDone(TPicture picture);
    bool ShownIsCurrent() const;
    void FindOutlined();
    void MakeDimmed();
    void ZoomChanged();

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
    QString FRootFolder;
    std::function<std::string(const TTreeNode*)> FPathOf;
    TTreeNode* FSelected = nullptr;
    int FOutlined = -1;
    TTreeNode* FZoom = nullptr;
    std::optional<TFileKind> FHighlight;
    std::shared_ptr<const TExportComparison> FComparison;
    QImage FDimmed;
    QThreadPool FPool; // last: its destructor waits for a layout still running
};
