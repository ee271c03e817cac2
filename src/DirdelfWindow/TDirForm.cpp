/*
 * Ties one tree model to the window that shows it. A scan thread reports to the tally, which
 * passes changes through the applier into the tree; the sizes and scanned names follow as
 * listeners, and the item model carries the tree to the view. Scans, exports and file lists all
 * start in StartThread and end in ScanFinished. The selection exists both in the tree and in the
 * view, and two methods carry it across under a shared flag that stops echoes.
 */
#include "DirdelfWindow/TDirForm.h"

#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TreeCommands.h"
#include "DirdelfWindow/StatusLine.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TRefreshRun.h"
#include "DirdelfWindow/TRemovalRun.h"
#include "DirdelfWindow/TTreeChangeWatch.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "DirdelfWindow/TTreemapForm.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TScanTally.h"
#include "SpinThread/TSpinThread.h"
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

// Members are built in the order the class declares them, whatever the order here, so FTree must
// be declared before the sizes and the applier, the listeners before the applier, and the applier
// before the tally.
TDirForm::TDirForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FTree(std::make_unique<TTreeModel>())
    , FSizes(std::make_unique<TTreeSizes>(*FTree))
    , FListeners(std::make_unique<TApplierListeners>())
    , FApplier(std::make_unique<TTreeApplier>(*FTree, FListeners.get()))
    , FTally(std::make_unique<TScanTally>(*FApplier))
{
    // The sizes must be listening before a scan makes its first change, or they would miss nodes.
    FListeners->Add(FSizes.get());
    setWindowTitle(QStringLiteral("Kvastra"));
    resize(285, 336);
    // Only the starting window ends the program when closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    TreeView = new TDirTreeView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView);
    StatusLine = new QLabel(this);
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setContentsMargins(4, 2, 4, 2);
    // A long path must not widen the window: the line is cut at its right edge.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(StatusLine);
    // Only made here: StartThread sets it going and ScanFinished stops it.
    FStatusTimer = new QTimer(this);
    FStatusTimer->setInterval(StatusInterval);
    connect(FStatusTimer, &QTimer::timeout, this, Guarded(this, &TDirForm::UpdateStatusLine));
    FItemModel = new TTreeItemModel(*FTree, this);
    TreeView->setModel(FItemModel);

    PopupMenu1 = new QMenu(this);
    // The window is the context of each entry, and its handler runs through Guarded like the other
    // slots here.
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
    N3 = PopupMenu1->addSeparator();
    const auto keyed = [&](const QString& caption, void (TDirForm::*handler)(), const QKeySequence& key) {
        QAction* action = item(caption, handler);
        action->setShortcut(key);
        // The key counts while the focus is in this window or a child widget of it, so several
        // such windows do not contend for one key.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action); // the key works without the menu
        return action;
    };
    Papperskorg = keyed(QStringLiteral("Flytta till papperskorgen"), &TDirForm::PapperskorgClick, Qt::Key_Delete);
    RaderaPermanent = keyed(QStringLiteral("Radera permanent…"), &TDirForm::RaderaPermanentClick,
                            QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    Uppdatera = keyed(QStringLiteral("Uppdatera"), &TDirForm::UppdateraClick, Qt::Key_F5);
    OppnaFilhanterare = item(QStringLiteral("Öppna i filhanteraren"), &TDirForm::OppnaFilhanterareClick);
    KopieraSokvag =
        keyed(QStringLiteral("Kopiera sökväg"), &TDirForm::KopieraSokvagClick, QKeySequence(Qt::CTRL | Qt::Key_C));
    N4 = PopupMenu1->addSeparator();
    JamforExport = item(QStringLiteral("Jämför med export…"), &TDirForm::JamforExportClick);
    FItemModel->SetToolTipOf([this](const TTreeNode* node) { return ChangeTextOf(node); });
    TreeView->SetPopupMenu(PopupMenu1);
    UpdateFileActions();

    connect(FItemModel, &TTreeItemModel::ExpandAllRequested, TreeView,
            Guarded(this, [this] { TreeView->ExpandAll(); }));
    // Painting stays off from this signal to UpdatesResumed, so the two must come in pairs or the
    // view would stay frozen.
    connect(FItemModel, &TTreeItemModel::UpdatesSuspended, TreeView,
            Guarded(this, [this] { TreeView->setUpdatesEnabled(false); }));
    connect(FItemModel, &TTreeItemModel::UpdatesResumed, TreeView,
            Guarded(this, [this] { TreeView->setUpdatesEnabled(true); }));
    connect(FItemModel, &TTreeItemModel::TreeSelectionChanged, this, Guarded(this, &TDirForm::SelectionFromTree));
    // setModel gives the view a new selection model, so these connections must follow it. Slots
    // run in the order they were connected: the tree has the new selection by the time
    // UpdateFileActions runs.
    connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TDirForm::SelectionFromView));
    connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TDirForm::UpdateFileActions));
}

TDirForm::~TDirForm()
{
    // An export being read for a comparison posts to this window: stop it and let it end
    // first.
    FCompareStop->store(true);
    FComparePool.reset();
    FComparisonWatch.reset(); // nothing to drop from here on
    // The scan's changes touch the tree and, through the item model, the view: stop it
    // while all of them still exist.
    FScanThread.reset();
    FRefresh.reset();
    FRemoval.reset();
    // The treemap is a child of this window but refers to the tree and the sizes, so it goes
    // before FSizes. Deleting it here also takes it off the list of children, which keeps it from
    // being deleted again below.
    delete Treemap;
    // The reverse of construction: the tally refers to the applier, and the applier to the tree
    // and the listeners.
    FTally.reset();
    FApplier.reset();
    FScannedNames.reset();
    FSizes.reset();
    // The item model, the view and the rename dialogs refer to the tree, which goes with
    // this object's members: let them go first, before QWidget's destructor would.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

void TDirForm::StartScan(const std::string& path, const TScanOptions& options)
{
    // Shown as the progress text's folder until the tally has an open folder to name.
    FRootFolder = path;
    StartThread(std::make_unique<TSpinThread>(path, *FTally, options), path, path, options);
}

void TDirForm::OpenExport(const std::string& file, const TScanOptions& options)
{
    // Set before the thread starts, so that commands on files are already refused while the tree
    // fills.
    SetReadFromFile(true);
    FExportName = ExportName(file);
    FRootFolder = FExportName;
    // The export's own root path is its top node's label.
    StartThread(std::make_unique<TSpinThread>(TSpinThread::ExportReading(file, options), *FTally), FExportName, {},
                options);
}

void TDirForm::OpenList(const std::string& file, TListFormat format, const TScanOptions& options)
{
    SetReadFromFile(true);
    FExportName = ExportName(file);
    FRootFolder = FExportName;
    // Makes ScanFinished speak of a file list instead of an export if the reading fails.
    FFromList = true;
    // The list's common folder is its top node's label.
    StartThread(std::make_unique<TSpinThread>(TSpinThread::ListReading(file, format, options), *FTally), FExportName,
                {}, options);
}

// `what` names the source in an error message; `rootFolder` is the path that scanned names start
// from, empty when the file itself supplies the root.
void TDirForm::StartThread(std::unique_ptr<TSpinThread> thread, const std::string& what, const std::string& rootFolder,
                           const TScanOptions& options)
{
    setWindowTitle(QStringLiteral("Kör"));
    FScanOptions = options;
    // The listeners hold a bare pointer, and the assignment below destroys the old object, so it
    // must be taken off the list first.
    if (FScannedNames)
        FListeners->Remove(FScannedNames.get());
    FScannedNames = std::make_unique<TScannedNames>(*FTree, rootFolder);
    FListeners->Add(FScannedNames.get());
    FScanThread = std::move(thread);
    // `finished` is emitted on the ending thread; the queued connection brings ScanFinished to the
    // window's own event loop. Connected before the start, so that even a very short scan is
    // noticed.
    connect(FScanThread.get(), &QThread::finished, this, Guarded(this, &TDirForm::ScanFinished), Qt::QueuedConnection);
    FScanThread->start();
    UpdateFileActions();
    // Qt reports a thread that could not be created only as a warning: neither running nor
    // finished afterwards. The window keeps "Kör" and its empty tree; the user is told.
    if (!FScanThread->isRunning() && !FScanThread->isFinished())
        throw std::runtime_error("Thread creation error: the system could not start the scan of " + what);
    // Reached only when the thread did start, so a failed start leaves the timer still. The direct
    // update after it spares the user an empty line during the first interval.
    FStatusTimer->start();
    UpdateStatusLine();
}

std::string TDirForm::ScannedPathOf(const TTreeNode* node) const
{
    // Until StartThread has run there are no recorded names, and the path is put together from the
    // labels.
    return FScannedNames ? FScannedNames->PathOf(node) : ScannedPath(*FSizes, node);
}

void TDirForm::UpdateStatusLine()
{
    // Called on every change of the selection: the treemap's outline follows it.
    if (Treemap)
        Treemap->SetSelectedNode(FTree->Selected());
    // The first case that holds wins: progress while scanning, even with a node selected, then the
    // selected node, then the totals of a finished scan. If none holds, the line is emptied.
    std::string text;
    if (Scanning())
        text = ScanProgressText(FTally->OpenFolder().empty() ? FRootFolder : FTally->OpenFolder(), FTally->Entries(),
                                FTally->Bytes());
    else if (const TTreeNode* node = FTree->Selected()) {
        text = StatusLineOf(*FSizes, node, ScannedPathOf(node));
        if (const std::string change = ChangeTextOf(node); !change.empty())
            text += " | " + change;
    } else if (FTally->Finished()) {
        // The tree as it stands: what a command has removed since the scan is gone from
        // the totals too.
        const TTreeNode* top = FTree->GetFirstNode();
        // Sizes not yet known for the top node give way to the tally's own counts.
        const TTreeSizes::TBelow below = top ? FSizes->Below(top) : TTreeSizes::TBelow{};
        text = below.Known ? ScanDoneText(FTally->RootPath(), below.Files, below.Folders, below.Bytes)
                           : ScanDoneText(FTally->RootPath(), FTally->Files(), FTally->Folders(), FTally->Total());
    }
    StatusLine->setText(QString::fromStdString(text));
}

void TDirForm::SetReadFromFile(bool readFromFile)
{
    FReadFromFile = readFromFile;
    UpdateFileActions();
}

void TDirForm::ScanFinished()
{
    setWindowTitle(QStringLiteral("Färdigt"));
    // The timer's last text may be up to one interval old and still show progress, so the line is
    // written once more after it stops.
    FStatusTimer->stop();
    UpdateStatusLine();
    // A scan that ends early ends quietly; an export that could not be read is named, and
    // what was read of it goes.
    if (!FExportName.empty() && FScanThread->Error()) {
        // A partly read export would look like a complete one, so its nodes go before the message
        // appears.
        FTree->Clear();
        QString why;
        try {
            // An exception pointer gives access to its message only by being thrown again.
            std::rethrow_exception(FScanThread->Error());
        } catch (const std::exception& e) {
            why = QString::fromStdString(e.what());
        }
        TDialogs::ShowError(this, (FFromList ? QStringLiteral("Fillistan kunde inte läsas: ")
                                             : QStringLiteral("Exporten kunde inte läsas: ")) +
                                      why);
    }
    // The timer exists only once the treemap has been opened. One last refresh follows, as changes
    // since its latest tick would otherwise not be drawn.
    if (FTreemapTimer)
        FTreemapTimer->stop();
    RefreshTreemap();
    UpdateFileActions();
    NextRefresh(); // an "Uppdatera" asked for during the scan
}

// True means the user has been told and the caller must leave without touching a file; false lets
// the command go on and shows nothing.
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
    // The form is made at the first click and kept; later clicks bring it up to date and to the
    // front.
    if (!Treemap) {
        Treemap = new TTreemapForm(*FTree, *FSizes, QString::fromStdString(FRootFolder), this);
        Treemap->SetPathOf([this](const TTreeNode* node) { return ScannedPathOf(node); });
        connect(Treemap, &TTreemapForm::NodeClicked, this,
                Guarded(this, [this](TTreeNode* node) { SelectFromTreemap(node); }));
        FTreemapTimer = new QTimer(this);
        FTreemapTimer->setInterval(1000);
        connect(FTreemapTimer, &QTimer::timeout, this, Guarded(this, &TDirForm::RefreshTreemap));
        // The periodic refresh serves a tree that is still growing; for a finished one, the
        // refresh at the end of this method is enough.
        if (FScanThread && FScanThread->isRunning())
            FTreemapTimer->start();
    }
    // Handed over at each click: a new form has neither yet, and the comparison may have changed
    // since an older one was last raised.
    Treemap->SetComparison(FComparison);
    Treemap->SetSelectedNode(FTree->Selected());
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
    // The view is not set here: the tree's own notification reaches SelectionFromTree, which makes
    // the node current. Then the view is scrolled to it.
    FTree->SetSelected(node);
    TreeView->scrollTo(FItemModel->IndexOf(node), QAbstractItemView::PositionAtCenter);
}

void TDirForm::SelectionFromView()
{
    // The change comes from SelectionFromTree, so the tree already has this selection.
    if (FSyncingSelection)
        return;
    // Of several selected nodes, the current one is the tree's.
    const QItemSelectionModel* selection = TreeView->selectionModel();
    const QModelIndexList selected = selection->selectedIndexes();
    QModelIndex chosen = selection->currentIndex();
    // The current node need not be selected: with A, B and C selected, a Ctrl-click on C leaves it
    // current but not chosen. The first selected index is taken then, and none at all clears the
    // tree's selection.
    if (!chosen.isValid() || !selection->isSelected(chosen))
        chosen = selected.isEmpty() ? QModelIndex() : selected.constFirst();
    // SetSelected is announced back to this window; with the flag up, SelectionFromTree returns at
    // once instead of reducing a selection of several nodes to one.
    FSyncingSelection = true;
    FTree->SetSelected(chosen.isValid() ? TTreeItemModel::NodeOf(chosen) : nullptr);
    FSyncingSelection = false;
    // SelectionFromTree skipped its own update, so the status line is brought up to date here.
    UpdateStatusLine();
}

void TDirForm::SelectionFromTree()
{
    if (FSyncingSelection)
        return;
    // From here the view's selectionChanged comes back to SelectionFromView, which must not write
    // a half-made state into the tree.
    FSyncingSelection = true;
    if (TTreeNode* node = FTree->Selected()) {
        const QModelIndex index = FItemModel->IndexOf(node);
        // Sets the current index and the selection in one step, dropping other selected nodes, so
        // that both name the tree's node.
        TreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        TreeView->selectionModel()->clearSelection();
        // Clearing the selection leaves the current index in place; an invalid index with NoUpdate
        // drops that too, without touching the selection.
        TreeView->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    FSyncingSelection = false;
    UpdateStatusLine();
}
