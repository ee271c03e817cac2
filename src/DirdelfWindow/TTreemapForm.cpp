#include "DirdelfWindow/TTreemapForm.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/TextHelpers.h"
#include "TreemapPaint/TreemapPicture.h"
#include "WindowKit/TSlotGuard.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int RelayoutIntervalMs = 200;
}

TTreemapForm::TTreemapForm(TTreeModel& tree, const TTreeSizes& sizes, const QString& rootFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FTree(tree)
    , FSizes(sizes)
{
    setWindowTitle(QStringLiteral("Trädkarta ") + rootFolder);
    setAttribute(Qt::WA_QuitOnClose, false);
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
    FTree.RemoveObserver(this);
    FPool.waitForDone();
}

void TTreemapForm::NodeRemoving(TTreeNode*)
{
    ++FGeneration;
}

bool TTreemapForm::ShownIsCurrent() const
{
    return FShown.Snapshot && FShown.Snapshot->Generation == FGeneration;
}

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
        QTimer::singleShot(0, this, Guarded(this, &TTreemapForm::SnapshotStep));
        return;
    }
    auto snapshot = std::make_shared<TSnapshot>();
    snapshot->Sizes = FSteps->Take(snapshot->Nodes);
    snapshot->Generation = FGeneration;
    FSteps.reset();
    FSnapshot = std::move(snapshot);
    StartLayout();
    if (FSnapshotAgain) {
        FSnapshotAgain = false;
        Refresh();
    }
}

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
    FPool.start([this, snapshot = FSnapshot, size] {
        TPicture picture{snapshot, SquarifiedLayout(snapshot->Sizes, TreemapArea(size)),
                         QImage(size, QImage::Format_RGB32)};
        picture.Image.fill(QColor(0x30, 0x30, 0x30));
        PaintCushions(picture.Image, snapshot->Sizes, picture.Tiles);
        PaintLegend(picture.Image, snapshot->Sizes);
        // The window waits for this thread before it goes, so `this` is still there.
        QMetaObject::invokeMethod(
            this,
            [this, picture = std::move(picture)]() mutable {
                Guarded(this, [this, &picture] { LayoutDone(std::move(picture)); })();
            },
            Qt::QueuedConnection);
    });
}

void TTreemapForm::LayoutDone(TPicture picture)
{
    FRunning = false;
    // Names come from the tree's labels, so only while the snapshot's nodes all still exist.
    if (picture.Snapshot->Generation == FGeneration) {
        const TSnapshot& s = *picture.Snapshot;
        PaintTileNames(picture.Image, s.Sizes, picture.Tiles,
                       [this, &s](uint32_t i) { return FSizes.NameOf(s.Nodes[i]); });
        FShown = std::move(picture);
        update();
        emit PictureShown();
    }
    if (FAgain || (FSnapshot && FSnapshot != FShown.Snapshot) || FShown.Image.size() != size())
        if (!FResizeTimer.isActive())
            StartLayout();
}

void TTreemapForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FShown.Image.isNull())
        painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    else
        painter.drawImage(rect(), FShown.Image); // stretched until the new layout arrives
}

void TTreemapForm::resizeEvent(QResizeEvent*)
{
    if (!FResizeTimer.isActive())
        FResizeTimer.start();
}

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

QString TTreemapForm::PathOf(const std::vector<uint32_t>& chain) const
{
    const TSnapshot& s = *FShown.Snapshot;
    std::string path;
    for (size_t i = 0; i < chain.size(); ++i) {
        std::string name = FSizes.NameOf(s.Nodes[chain[i]]);
        if (i > 1)
            path += '/';
        path += name;
    }
    return QString::fromStdString(path);
}

void TTreemapForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (TTreeNode* node = NodeAt(event->position().toPoint()))
        emit NodeClicked(node);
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
    const int64_t bytes = FShown.Snapshot->Sizes.Size(chain.back());
    QToolTip::showText(help->globalPos(),
                       PathOf(chain) + QLatin1Char('\n') + QString::fromStdString(Strip(SizeLabel(bytes))) +
                           QStringLiteral(" (%1 byte)").arg(bytes),
                       this);
    return true;
}
