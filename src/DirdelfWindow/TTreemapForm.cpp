/*
 * Shows a scanned tree as a treemap in its own window, keeping the slow work off the event loop.
 * Refresh walks the tree in short slices into a snapshot. StartLayout hands that to one worker
 * thread for tiles, shading and legend, and LayoutDone adds the names back in the window's thread
 * and makes the picture the shown one. Snapshots and pictures hold plain node pointers, so each
 * removal from the tree raises FGeneration, and a node from a picture is read only while the
 * picture's generation still equals it. Selection, zoom, highlight and comparison are kept apart
 * from the picture and applied to it anew when it or they change.
 */
#include "DirdelfWindow/TTreemapForm.h"

#include "Dirdelf/ExportComparison.h"
#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/StatusLine.h"
#include "MpegInfo/TextHelpers.h"
#include "Treemap/ChangeColours.h"
#include "TreemapPaint/TreemapPicture.h"
#include "WindowKit/TSlotGuard.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <unordered_set>

namespace {
constexpr int RelayoutIntervalMs = 200;
}

TTreemapForm::TTreemapForm(TTreeModel& tree, const TTreeSizes& sizes, const QString& rootFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FTree(tree)
    , FSizes(sizes)
    , FRootFolder(rootFolder)
    , FPathOf([&sizes](const TTreeNode* node) { return ScannedPath(sizes, node); })
{
    setWindowTitle(QStringLiteral("Trädkarta ") + rootFolder);
    setFocusPolicy(Qt::StrongFocus);
    UpButton = new QToolButton(this);
    UpButton->setText(QStringLiteral("Upp"));
    UpButton->setToolTip(QStringLiteral("Upp en nivå (Backsteg)"));
    // Neither this button nor the check box takes the focus, so keys such as Backspace keep coming
    // to keyPressEvent.
    UpButton->setFocusPolicy(Qt::NoFocus);
    UpButton->hide(); // shown while a folder below the root is
    connect(UpButton, &QToolButton::clicked, this, Guarded(this, [this] { ZoomOut(); }));
    ChangeColouring = new QCheckBox(QStringLiteral("Färga efter ändring"), this);
    ChangeColouring->setFocusPolicy(Qt::NoFocus);
    ChangeColouring->setEnabled(false);
    // The box lies on top of the picture, so it fills its own background to stay readable.
    ChangeColouring->setAutoFillBackground(true);
    ChangeColouring->move(4, 4);
    ChangeColouring->resize(ChangeColouring->sizeHint());
    connect(ChangeColouring, &QCheckBox::toggled, this, Guarded(this, [this] {
                MakeDimmed();
                update();
            }));
    setAttribute(Qt::WA_QuitOnClose, false);
    // paintEvent covers the whole widget in both of its branches, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(800, 500);
    FResizeTimer.setSingleShot(true);
    FResizeTimer.setInterval(RelayoutIntervalMs);
    connect(&FResizeTimer, &QTimer::timeout, this, Guarded(this, &TTreemapForm::StartLayout));
    FPool.setMaxThreadCount(1);
    FTree.AddObserver(this);
}

TTreemapForm::~TTreemapForm()
{
    // After this no removal can call into a half-destroyed window. The wait that follows is needed
    // because the worker uses `this` to post its result; a result already posted is dropped by Qt
    // along with its receiver.
    FTree.RemoveObserver(this);
    FPool.waitForDone();
}

void TTreemapForm::NodeRemoving(TTreeNode* node)
{
    // Raised for any removal, even of a node that has no tile: a snapshot with generation 3 is no
    // longer current once this is 4, and its nodes must then not be read.
    ++FGeneration;
    if (TTreeModel::IsInSubtree(FSelected, node)) {
        FSelected = nullptr;
        FOutlined = -1;
        update();
    }
    // The folder shown goes: the whole tree is shown again, from the next picture on.
    if (TTreeModel::IsInSubtree(FZoom, node)) {
        // Cleared before ZoomChanged, which reads FZoom for the title and for the layout it
        // starts.
        FZoom = nullptr;
        ZoomChanged();
    }
}

// Used from the next title or tooltip on; a title already set is not written again. It is called
// without a check, so it must not be empty.
void TTreemapForm::SetPathOf(std::function<std::string(const TTreeNode*)> pathOf)
{
    FPathOf = std::move(pathOf);
}

void TTreemapForm::SetSelectedNode(TTreeNode* node)
{
    // The status line's timer passes the selection ten times a second during a scan: only a
    // new one is looked for among the tiles (a new picture looks for it itself).
    if (node == FSelected)
        return;
    FSelected = node;
    FindOutlined();
    update();
}

// Sets FOutlined, an index into FShown.Tiles, so it has to run again whenever FShown is replaced.
// A file too small to have a tile gets the outline of the nearest folder above it that has one.
void TTreemapForm::FindOutlined()
{
    FOutlined = -1;
    if (!FSelected || !ShownIsCurrent())
        return;
    // The node and its ancestors; the deepest of them that has a tile is outlined.
    std::unordered_set<const TTreeNode*> chain;
    for (const TTreeNode* n = FSelected; n; n = n->Parent())
        chain.insert(n);
    const std::vector<TTreeNode*>& nodes = FShown.Snapshot->Nodes;
    for (size_t i = 0; i < FShown.Tiles.size(); ++i) {
        const TTile& tile = FShown.Tiles[i];
        if (tile.OwnArea || !chain.contains(nodes[tile.Node]))
            continue;
        if (FOutlined < 0 || tile.Depth > FShown.Tiles[static_cast<size_t>(FOutlined)].Depth)
            FOutlined = static_cast<int>(i);
        // No other node of the chain lies deeper than the selected one, so its own tile ends the
        // search.
        if (nodes[tile.Node] == FSelected)
            break;
    }
}

void TTreemapForm::ZoomInto(TTreeNode* folder)
{
    // The root is shown as nullptr, so that a new scan's root needs no zoom of its own.
    if (folder && !folder->Parent())
        folder = nullptr;
    if (folder == FZoom)
        return;
    FZoom = folder;
    ZoomChanged();
}

// FZoom is never the root, so its parent exists here; from a folder right below the root, ZoomInto
// turns that parent into nullptr. False means the whole tree was already shown.
bool TTreemapForm::ZoomOut()
{
    if (!FZoom)
        return false;
    ZoomInto(FZoom->Parent());
    return true;
}

void TTreemapForm::ZoomChanged()
{
    setWindowTitle(QStringLiteral("Trädkarta ") + (FZoom ? QString::fromStdString(FPathOf(FZoom)) : FRootFolder));
    UpButton->setVisible(FZoom != nullptr);
    UpButton->move(width() - UpButton->sizeHint().width() - 4, 4);
    // A resize timer already running will start the layout itself, with the new zoom.
    if (!FResizeTimer.isActive())
        StartLayout();
}

void TTreemapForm::HighlightKind(std::optional<TFileKind> kind)
{
    FHighlight = kind;
    MakeDimmed();
    update();
}

void TTreemapForm::SetComparison(std::shared_ptr<const TExportComparison> comparison)
{
    FComparison = std::move(comparison);
    ChangeColouring->setEnabled(FComparison != nullptr);
    // Unticking a ticked box calls MakeDimmed through its toggled signal. FComparison is already
    // null by then, so no change colours are painted.
    if (!FComparison)
        ChangeColouring->setChecked(false);
    MakeDimmed();
    update();
}

bool TTreemapForm::ColouringByChange() const
{
    return FComparison && ChangeColouring->isChecked();
}

// Works on a copy, so FShown.Image stays as it was laid out and an effect can be taken off again
// without a new layout. With no effect on, or no picture yet, FDimmed is left null. The order
// counts: change colours first, names over them, and the dimming last so that it acts on both.
void TTreemapForm::MakeDimmed()
{
    FDimmed = QImage();
    if ((!FHighlight && !ColouringByChange()) || FShown.Image.isNull())
        return;
    FDimmed = FShown.Image.copy();
    if (ColouringByChange()) {
        // A picture older than a removal may hold nodes that are gone: it keeps its shading.
        const bool current = ShownIsCurrent();
        PaintChanges(FDimmed, FShown.Snapshot->Sizes, FShown.Tiles, [this, current](uint32_t index) {
            TTileChange tile;
            const TNodeChange* change = current ? FComparison->ChangeOf(FShown.Snapshot->Nodes[index]) : nullptr;
            // A node the comparison has no entry for, like every node of an outdated picture,
            // returns the tile as default-constructed.
            if (!change)
                return tile;
            tile.Known = true;
            tile.New = change->State == TNodeChange::TState::New;
            tile.Colour = ChangeColour(change->Old, change->New);
            return tile;
        });
        // The fills cover the names: they are written again over them.
        if (current) {
            const TSnapshot& shot = *FShown.Snapshot;
            PaintTileNames(FDimmed, shot.Sizes, FShown.Tiles,
                           [this, &shot](uint32_t i) { return FSizes.NameOf(shot.Nodes[i]); });
        }
    }
    if (FHighlight)
        DimAllBut(FDimmed, FShown.Snapshot->Sizes, FShown.Tiles, *FHighlight);
}

bool TTreemapForm::ShownIsCurrent() const
{
    return FShown.Snapshot && FShown.Snapshot->Generation == FGeneration;
}

// While a walk is under way a request is only noted, so ten calls during one walk lead to a single
// further walk after it.
void TTreemapForm::Refresh()
{
    if (FSteps) {
        FSnapshotAgain = true;
        return;
    }
    FSteps = std::make_unique<TTreeSizes::TSnapshotSteps>(FSizes);
    SnapshotStep();
}

void TTreemapForm::SnapshotStep()
{
    if (!FSteps->RunUntil(std::chrono::steady_clock::now() + SnapshotSlice)) {
        // A zero timer lets the event loop handle waiting input and scan results before the next
        // slice.
        QTimer::singleShot(0, this, Guarded(this, &TTreemapForm::SnapshotStep));
        return;
    }
    auto snapshot = std::make_shared<TSnapshot>();
    snapshot->Sizes = FSteps->Take(snapshot->Nodes);
    // Stamped at the end, not when the walk began: a removal during the walk makes it start over,
    // and no event is handled between RunUntil returning true and this line, so every node listed
    // exists at this generation.
    snapshot->Generation = FGeneration;
    // Must go before the Refresh below, which would otherwise take the walk as still running and
    // merely set FSnapshotAgain once more.
    FSteps.reset();
    FSnapshot = std::move(snapshot);
    StartLayout();
    if (FSnapshotAgain) {
        FSnapshotAgain = false;
        Refresh();
    }
}

// At most one layout runs at a time; a call during one sets FAgain, which LayoutDone looks at. The
// worker gets its own share in the snapshot and copies of size and zoom, so the window may replace
// its own meanwhile.
void TTreemapForm::StartLayout()
{
    if (!FSnapshot)
        return;
    if (FRunning) {
        FAgain = true;
        return;
    }
    FRunning = true;
    FAgain = false;
    const QSize size = this->size();
    FPool.start([this, snapshot = FSnapshot, size, zoom = static_cast<const TTreeNode*>(FZoom)] {
        // The folder shown is found by its node (only compared, never read: it may have
        // gone since); a snapshot without it shows the root, until the next zoom.
        uint32_t root = 0;
        if (zoom) {
            const auto found = std::find(snapshot->Nodes.begin(), snapshot->Nodes.end(), zoom);
            if (found != snapshot->Nodes.end() && snapshot->Sizes.IsFolder(uint32_t(found - snapshot->Nodes.begin())))
                root = static_cast<uint32_t>(found - snapshot->Nodes.begin());
        }
        TPicture picture;
        picture.Snapshot = snapshot;
        picture.Tiles = SquarifiedLayout(snapshot->Sizes, root, TreemapArea(size));
        picture.Image = QImage(size, QImage::Format_RGB32);
        picture.Zoom = zoom;
        picture.Image.fill(QColor(0x30, 0x30, 0x30));
        PaintCushions(picture.Image, snapshot->Sizes, picture.Tiles);
        picture.Figures = snapshot->Sizes.Count() ? LegendFigures(snapshot->Sizes, root) : TLegendFigures{};
        picture.Legend = LegendItems(size, picture.Figures);
        PaintLegend(picture.Image, picture.Figures);
        // The window waits for this thread before it goes, so `this` is still there.
        QMetaObject::invokeMethod(
            this,
            [this, picture = std::move(picture)]() mutable {
                // The picture is taken by reference because the guarded function is called at
                // once, while the enclosing lambda still owns it.
                Guarded(this, [this, &picture] { LayoutDone(std::move(picture)); })();
            },
            Qt::QueuedConnection);
    });
}

// Runs in the window's thread. A picture whose generation is outdated is dropped and the one shown
// before stays.
void TTreemapForm::LayoutDone(TPicture picture)
{
    FRunning = false;
    // Names come from the tree's labels, so only while the snapshot's nodes all still exist.
    if (picture.Snapshot->Generation == FGeneration) {
        const TSnapshot& s = *picture.Snapshot;
        PaintTileNames(picture.Image, s.Sizes, picture.Tiles,
                       [this, &s](uint32_t i) { return FSizes.NameOf(s.Nodes[i]); });
        FShown = std::move(picture);
        FindOutlined();
        // A kind that has no bytes left is no longer in the legend to click off again.
        if (FHighlight && std::none_of(FShown.Legend.begin(), FShown.Legend.end(),
                                       [this](const TLegendItem& item) { return item.Kind == *FHighlight; }))
            FHighlight.reset();
        MakeDimmed();
        update();
        emit PictureShown();
    }
    if (FAgain || (FSnapshot && FSnapshot != FShown.Snapshot) || FShown.Image.size() != size() || FShown.Zoom != FZoom)
        if (!FResizeTimer.isActive())
            StartLayout();
}

void TTreemapForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FShown.Image.isNull()) {
        painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
        return;
    }
    painter.drawImage(rect(), ShownImage()); // stretched until the new layout arrives
    if (FOutlined < 0)
        return;
    const TRect& r = FShown.Tiles[static_cast<size_t>(FOutlined)].Rect;
    // Tiles are in the picture's pixels: with a picture 800 wide in a window 1000 wide, sx is 1.25
    // and a tile at X 400 is outlined at 500.
    const double sx = double(width()) / FShown.Image.width(), sy = double(height()) / FShown.Image.height();
    const QRectF outline(r.X * sx, r.Y * sy, r.W * sx, r.H * sy);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    // Moving the outline in by half the black pen's width keeps it inside the tile. The thin white
    // line on the same path leaves black on both sides, so it shows on light and dark tiles.
    painter.drawRect(outline.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline.adjusted(1.5, 1.5, -1.5, -1.5));
}

void TTreemapForm::resizeEvent(QResizeEvent*)
{
    UpButton->move(width() - UpButton->sizeHint().width() - 4, 4);
    // A running timer is not restarted, so during a long drag new layouts keep coming, about one
    // per interval, instead of waiting for the drag to end.
    if (!FResizeTimer.isActive())
        FResizeTimer.start();
}

// Gives the snapshot indices of the nodes under the point, outermost first. Empty when the picture
// is outdated or stretched, so callers may read the nodes of what they get. It relies on a
// folder's tile coming before those of its contents.
std::vector<uint32_t> TTreemapForm::TilesAt(QPoint point) const
{
    std::vector<uint32_t> chain;
    if (!ShownIsCurrent() || FShown.Image.size() != size())
        return chain;
    const double x = point.x() + 0.5, y = point.y() + 0.5;
    for (const TTile& tile : FShown.Tiles) {
        if (tile.Depth > chain.size())
            continue; // inside a folder the point is not in
        if (!tile.Rect.Contains(x, y))
            continue;
        // With the root and folder A found, the chain has 2 entries and a tile of depth 2 inside A
        // becomes the third. A tile of depth 1 that holds the point would first cut the chain back
        // to the root. An OwnArea tile cuts it too but adds no node.
        chain.resize(tile.Depth);
        if (!tile.OwnArea)
            chain.push_back(tile.Node);
    }
    return chain;
}

TTreeNode* TTreemapForm::NodeAt(QPoint point) const
{
    const std::vector<uint32_t> chain = TilesAt(point);
    return chain.empty() ? nullptr : FShown.Snapshot->Nodes[chain.back()];
}

void TTreemapForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // The legend is tried before the tiles. It needs no tree nodes, so it can be clicked on an
    // outdated picture too, but its rectangles fit only an unstretched one.
    if (FShown.Image.size() == size())
        for (const TLegendItem& item : FShown.Legend)
            if (item.Rect.contains(point)) {
                // Clicking the kind already highlighted takes the highlight off.
                HighlightKind(FHighlight == item.Kind ? std::nullopt : std::optional(item.Kind));
                return;
            }
    if (TTreeNode* node = NodeAt(point))
        emit NodeClicked(node);
}

void TTreemapForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The deepest folder under the point: a file's own folder.
    const std::vector<uint32_t> chain = TilesAt(event->position().toPoint());
    // Searched from the deepest entry outwards. A file lying directly in the folder shown leads to
    // that same folder, and ZoomInto then does nothing.
    for (auto i = chain.rbegin(); i != chain.rend(); ++i)
        if (FShown.Snapshot->Sizes.IsFolder(*i)) {
            ZoomInto(FShown.Snapshot->Nodes[*i]);
            return;
        }
}

void TTreemapForm::keyPressEvent(QKeyEvent* event)
{
    // Backspace is taken even when the whole tree is shown and there is nothing to leave.
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        ZoomOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TTreemapForm::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::vector<uint32_t> chain = TilesAt(help->pos());
    if (chain.empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The size is the snapshot's, so it agrees with the tile drawn even if the scan has added to
    // the folder since. The path is read from the live node, which TilesAt has made sure still
    // exists.
    const int64_t bytes = FShown.Snapshot->Sizes.Size(chain.back());
    const TTreeNode* node = FShown.Snapshot->Nodes[chain.back()];
    QString tip = QString::fromStdString(FPathOf(node)) + QLatin1Char('\n') +
                  QString::fromStdString(Strip(SizeLabel(bytes))) + QStringLiteral(" (%1 byte)").arg(bytes);
    // With a comparison loaded, the tile's change since the export too.
    if (const TNodeChange* change = FComparison ? FComparison->ChangeOf(node) : nullptr)
        tip += QLatin1Char('\n') + QString::fromStdString(NodeChangeText(*change));
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}
