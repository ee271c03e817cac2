#include "DirdelfWindow/TDirForm.h"

#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "ExportRead/TExportInput.h"
#include "SpinThread/TSpinThread.h"
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

TDirForm::TDirForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FTree(std::make_unique<TTreeModel>())
    , FSizes(std::make_unique<TTreeSizes>(*FTree))
    , FApplier(std::make_unique<TTreeApplier>(*FTree, FSizes.get()))
{
    setWindowTitle(QStringLiteral("Kvastra"));
    resize(285, 336);
    // Only the starting window ends the program when closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    TreeView = new TDirTreeView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView);
    FItemModel = new TTreeItemModel(*FTree, this);
    TreeView->setModel(FItemModel);

    PopupMenu1 = new QMenu(this);
    const auto item = [this](const QString& caption, void (TDirForm::*handler)()) {
        return PopupMenu1->addAction(caption, this, Guarded(this, handler));
    };
    Xpand = item(QStringLiteral("Expandera ALLT"), &TDirForm::XpandClick);
    SaveTxt = item(QStringLiteral("Spara som TEXT"), &TDirForm::SaveTxtClick);
    Alfabetisera1 = item(QStringLiteral("Alfabetisera"), &TDirForm::Alfabetisera1Click);
    mp31 = item(QStringLiteral("- *.mp3"), &TDirForm::mp31Click);
    dennanod1 = item(QStringLiteral("- denna nod"), &TDirForm::dennanod1Click);
    N1 = PopupMenu1->addSeparator();
    spinID3tag = item(QStringLiteral("+ ID3 tag"), &TDirForm::spinID3tagClick);
    MP3fix = item(QStringLiteral("Justera MP3-namn"), &TDirForm::MP3fixClick);
    N2 = PopupMenu1->addSeparator();
    Tradkarta = item(QStringLiteral("Trädkarta"), &TDirForm::TradkartaClick);
    TreeView->SetPopupMenu(PopupMenu1);

    connect(FItemModel, &TTreeItemModel::ExpandAllRequested, TreeView,
            Guarded(this, [this] { TreeView->ExpandAll(); }));
    connect(FItemModel, &TTreeItemModel::UpdatesSuspended, TreeView,
            Guarded(this, [this] { TreeView->setUpdatesEnabled(false); }));
    connect(FItemModel, &TTreeItemModel::UpdatesResumed, TreeView,
            Guarded(this, [this] { TreeView->setUpdatesEnabled(true); }));
    connect(FItemModel, &TTreeItemModel::TreeSelectionChanged, this, Guarded(this, &TDirForm::SelectionFromTree));
    connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TDirForm::SelectionFromView));
}

TDirForm::~TDirForm()
{
    // The scan's changes touch the tree and, through the item model, the view: stop it
    // while all of them still exist.
    FScanThread.reset();
    delete Treemap;
    FApplier.reset();
    FSizes.reset();
    // The item model, the view and the rename dialogs refer to the tree, which goes with
    // this object's members: let them go first, before QWidget's destructor would.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

void TDirForm::StartScan(const std::string& path, const TScanOptions& options)
{
    FRootFolder = path;
    StartThread(std::make_unique<TSpinThread>(path, *FApplier, options), path);
}

void TDirForm::OpenExport(const std::string& file, const TScanOptions& options)
{
    SetReadFromFile(true);
    FExportName = ExportName(file);
    FRootFolder = FExportName;
    StartThread(std::make_unique<TSpinThread>(TSpinThread::ExportReading(file, options), *FApplier), FExportName);
}

void TDirForm::StartThread(std::unique_ptr<TSpinThread> thread, const std::string& what)
{
    setWindowTitle(QStringLiteral("Kör"));
    FScanThread = std::move(thread);
    connect(FScanThread.get(), &QThread::finished, this, Guarded(this, &TDirForm::ScanFinished), Qt::QueuedConnection);
    FScanThread->start();
    // Qt reports a thread that could not be created only as a warning: neither running nor
    // finished afterwards. The window keeps "Kör" and its empty tree; the user is told.
    if (!FScanThread->isRunning() && !FScanThread->isFinished())
        throw std::runtime_error("Thread creation error: the system could not start the scan of " + what);
}

void TDirForm::ScanFinished()
{
    setWindowTitle(QStringLiteral("Färdigt"));
    // A scan that ends early ends quietly; an export that could not be read is named, and
    // what was read of it goes.
    if (!FExportName.empty() && FScanThread->Error()) {
        FTree->Clear();
        QString why;
        try {
            std::rethrow_exception(FScanThread->Error());
        } catch (const std::exception& e) {
            why = QString::fromStdString(e.what());
        }
        TDialogs::ShowError(this, QStringLiteral("Exporten kunde inte läsas: ") + why);
    }
    if (FTreemapTimer)
        FTreemapTimer->stop();
    RefreshTreemap();
}

bool TDirForm::RefusedForFileTree()
{
    if (!FReadFromFile)
        return false;
    TDialogs::ShowError(this, QStringLiteral("Trädet är läst från en exportfil, inte från disken: "
                                             "kommandon som rör filerna görs inte."));
    return true;
}

void TDirForm::TradkartaClick()
{
    if (!Treemap) {
        Treemap = new TTreemapForm(*FTree, *FSizes, QString::fromStdString(FRootFolder), this);
        connect(Treemap, &TTreemapForm::NodeClicked, this,
                Guarded(this, [this](TTreeNode* node) { SelectFromTreemap(node); }));
        FTreemapTimer = new QTimer(this);
        FTreemapTimer->setInterval(1000);
        connect(FTreemapTimer, &QTimer::timeout, this, Guarded(this, &TDirForm::RefreshTreemap));
        if (FScanThread && FScanThread->isRunning())
            FTreemapTimer->start();
    }
    Treemap->show();
    Treemap->raise();
    Treemap->activateWindow();
    Treemap->Refresh();
}

void TDirForm::RefreshTreemap()
{
    if (Treemap)
        Treemap->Refresh();
}

void TDirForm::SelectFromTreemap(TTreeNode* node)
{
    FTree->SetSelected(node);
    TreeView->scrollTo(FItemModel->IndexOf(node), QAbstractItemView::PositionAtCenter);
}

void TDirForm::SelectionFromView()
{
    if (FSyncingSelection)
        return;
    const QModelIndexList selected = TreeView->selectionModel()->selectedIndexes();
    FSyncingSelection = true;
    FTree->SetSelected(selected.isEmpty() ? nullptr : TTreeItemModel::NodeOf(selected.constFirst()));
    FSyncingSelection = false;
}

void TDirForm::SelectionFromTree()
{
    if (FSyncingSelection)
        return;
    FSyncingSelection = true;
    if (TTreeNode* node = FTree->Selected()) {
        const QModelIndex index = FItemModel->IndexOf(node);
        TreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        TreeView->selectionModel()->clearSelection();
        TreeView->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    FSyncingSelection = false;
}
