// The tree window's file commands: each asks, then hands its work to Dirdelf's file
// commands (FileCommands.h, ScannedTreeEdits.h).
#include "Dirdelf/FileCommands.h"
#include "Dirdelf/ScannedTreeEdits.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "DirdelfWindow/TDirForm.h"
#include "DirdelfWindow/TDirTreeView.h"
#include "DirdelfWindow/TRefreshRun.h"
#include "DirdelfWindow/TRemovalRun.h"
#include "DirdelfWindow/TTreeItemModel.h"
#include "DirdelfWindow/TTreeSizes.h"
#include "FileRemoval/ScannedEntry.h"
#include "Scan/TScanRecording.h"
#include "SpinThread/TSpinThread.h"
#include "WindowKit/TBusyCursor.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <deque>

namespace {

// Paths are byte strings as the file system gives them, so they go through Qt's file name decoding
// and not through QString::fromStdString, which takes the bytes for UTF-8 whatever the locale
// says.
QString PathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The confirmation of a removal; Cancel is its default button. `dontAsk` gets the check
// box that turns it off for the rest of the session.
bool ConfirmRemoval(QWidget* parent, const std::string& question, bool& dontAsk)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kvastra"), QString::fromStdString(question),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    // Escape, or closing the box, counts as Cancel too: only a click on OK lets a removal go on.
    box.setEscapeButton(QMessageBox::Cancel);
    auto* check = new QCheckBox(QStringLiteral("Fråga inte igen under den här sessionen"), &box);
    box.setCheckBox(check);
    const bool yes = box.exec() == QMessageBox::Ok;
    // The check box counts only together with OK. Ticking it and then cancelling leaves the
    // question on for the next removal.
    dontAsk = yes && check->isChecked();
    return yes;
}

} // namespace

std::vector<TTreeNode*> TDirForm::SelectedNodes() const
{
    std::vector<TTreeNode*> nodes;
    // The selection model gives an index per selected cell, so a row selected across several
    // columns comes more than once; keeping column 0 gives each node once.
    for (const QModelIndex& index : TreeView->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            nodes.push_back(TTreeItemModel::NodeOf(index));
    return nodes;
}

// False before the window's scan has been started as well as after it has finished, since the
// thread object may outlive its run.
bool TDirForm::Scanning() const
{
    return FScanThread && !FScanThread->isFinished();
}

// True from the moment RefreshOrdered makes the replacement until RefreshSlice drops it. Meanwhile
// the tree holds a partly replaced subtree, which is why "Alfabetisera" then runs in one go.
bool TDirForm::Grafting() const
{
    return FRefresh && FRefresh->Replacement;
}

bool TDirForm::Refreshing() const
{
    return FRefresh && FRefresh->Busy();
}

void TDirForm::UpdateFileActions()
{
    // Without the menu's actions there is nothing to set yet.
    if (!Papperskorg)
        return;
    const bool any = TreeView && TreeView->selectionModel() && TreeView->selectionModel()->hasSelection();
    const bool onDisk = any && FScannedNames && !FReadFromFile;
    // While the window's scan runs, folders are still open and their totals unknown;
    // "Uppdatera" waits for the scan's end.
    Papperskorg->setEnabled(onDisk && !Scanning());
    RaderaPermanent->setEnabled(onDisk && !Scanning());
    Uppdatera->setEnabled(onDisk);
    OppnaFilhanterare->setEnabled(onDisk);
    // Copying a path needs only the scanned names and no file on disk, so it also works for a tree
    // read from an export.
    KopieraSokvag->setEnabled(any && FScannedNames);
    // A comparison needs the whole tree: once the window's scan has finished.
    JamforExport->setEnabled(FScannedNames && !Scanning() && !FComparisonReading && FTree->GetFirstNode());
}

void TDirForm::PapperskorgClick()
{
    RemoveSelected(false);
}

void TDirForm::RaderaPermanentClick()
{
    RemoveSelected(true);
}

// FRemoval is set for a move to the trash as well as for a permanent removal, until RemovalEnded
// takes it. A new scan of a folder does not count as a command here; RefreshSlice gives way to
// commands instead.
bool TDirForm::CommandRunning() const
{
    return FAlfabetisera != nullptr || FRemoval != nullptr;
}

// Asks if the question is still on, checks the selected entries into steps, then removes the files
// first and the nodes after them in RemovalEnded. The trash runs this straight through; a
// permanent removal returns here while its thread works.
void TDirForm::RemoveSelected(bool permanent)
{
    // The action's enabled state carries the rules of UpdateFileActions, so a direct call of the
    // handler obeys them as well.
    if (!Papperskorg->isEnabled() || CommandRunning())
        return;
    if (SelectedNodes().empty())
        return;
    const TRemovalKind kind = permanent ? TRemovalKind::Permanent : TRemovalKind::Trash;
    if (!FSkipRemovalQuestion) {
        // What it frees is worked out for the question alone (a walk over the files).
        const TRemovalPlan plan = PlanRemoval(*FTree, *FScannedNames, *FSizes, SelectedNodes(), FScanOptions.DiskUsage);
        bool dontAsk = false;
        if (!ConfirmRemoval(this, RemovalQuestion(plan, kind), dontAsk))
            return;
        // Reached only after OK, so a cancelled question never turns the later ones off.
        FSkipRemovalQuestion = dontAsk;
    }
    // The dialog ran the event loop: the nodes may have changed meanwhile.
    std::vector<TRemovalStep> steps =
        CheckRemoval(*FScannedNames, *FSizes, OutermostNodes(*FTree, SelectedNodes()), FScanOptions.DiskUsage);
    // From here CommandRunning() is true, so no second removal or sliced "Alfabetisera" can start
    // before RemovalEnded.
    FRemoval = std::make_unique<TRemovalRun>(*FTree, std::move(steps), kind);
    if (kind == TRemovalKind::Trash) {
        // A move to the trash is a rename per entry: at once.
        RemoveFiles(FRemoval->Steps, kind);
        RemovalEnded();
        return;
    }
    // Emptying a large folder takes a while: on a thread of its own, the window waiting
    // (nothing may change the tree meanwhile but the removal's own nodes).
    setEnabled(false);
    // The thread gets a plain pointer to the run and touches only its steps and kind, not the
    // tree. FRemoval keeps the run alive until RemovalEnded, which waits for the thread before the
    // run is destroyed.
    TRemovalRun* run = FRemoval.get();
    run->Thread.reset(QThread::create([run] { RemoveFiles(run->Steps, run->Kind); }));
    connect(run->Thread.get(), &QThread::finished, this, Guarded(this, &TDirForm::RemovalEnded), Qt::QueuedConnection);
    run->Thread->start();
}

void TDirForm::RemovalEnded()
{
    // The run is moved to a local, so CommandRunning() is false from here on, also while the
    // dialogs below are open, and the run lives to the end of this method.
    const std::unique_ptr<TRemovalRun> run = std::move(FRemoval);
    // The finished signal comes slightly before the thread has really ended, and a QThread may not
    // be destroyed while running. A move to the trash has no thread.
    if (run->Thread)
        run->Thread->wait();
    setEnabled(true);
    TRemovalOutcome outcome = RemoveNodes(*FTree, *FScannedNames, *FSizes, run->Steps, run->Kind);
    std::string message = outcome.Message();
    // Entries that no trash can take are offered for permanent removal instead. This question is
    // asked even when the session's removal question is turned off, because the user chose the
    // trash and not a permanent removal.
    if (!outcome.NoTrash.empty()) {
        TRemovalPlan rest = PlanRemoval(*FTree, *FScannedNames, *FSizes, outcome.NoTrash, FScanOptions.DiskUsage);
        const QString question = QStringLiteral("Ingen papperskorg kan användas på filsystemet där \"%1\" ligger.\n\n")
                                     .arg(PathText(rest.FirstPath)) +
                                 QString::fromStdString(RemovalQuestion(rest, TRemovalKind::Permanent));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kvastra"), question,
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Radera permanent…"));
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() == QMessageBox::Ok) {
            // The dialog ran the event loop: the nodes may have gone meanwhile.
            rest = PlanRemoval(*FTree, *FScannedNames, *FSizes, outcome.NoTrash, FScanOptions.DiskUsage);
            TBusyCursor busy;
            const TRemovalOutcome more = RemoveScannedEntries(*FTree, *FScannedNames, *FSizes, rest.Nodes,
                                                              TRemovalKind::Permanent, FScanOptions.DiskUsage);
            if (const std::string text = more.Message(); !text.empty())
                message += (message.empty() ? "" : "\n") + text;
            outcome.Refresh.insert(outcome.Refresh.end(), more.Refresh.begin(), more.Refresh.end());
        }
    }
    RefreshTreemap();
    UpdateStatusLine();
    // The nodes are already removed and the treemap and status line brought up to date, so the new
    // scans start from the tree as it now stands, and the error box comes last.
    for (TTreeNode* folder : outcome.Refresh)
        StartRefresh(folder);
    if (!message.empty())
        TDialogs::ShowError(this, QFile::decodeName(QByteArray::fromStdString(message)));
}

void TDirForm::UppdateraClick()
{
    if (!Uppdatera->isEnabled())
        return;
    std::vector<TTreeNode*> folders;
    for (TTreeNode* node : OutermostNodes(*FTree, SelectedNodes())) {
        // A file is refreshed through its parent folder. The top node has no parent and stands for
        // itself, whatever its sizes say it is.
        TTreeNode* folder = FSizes->IsFolder(node) || !node->Parent() ? node : node->Parent();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    // Replacing files by their parents can put one folder inside another, so the outermost are
    // picked again. With /a/x.txt and /a/b selected, neither lies in the other, but the folders
    // become /a and /a/b, and scanning /a covers both.
    for (TTreeNode* folder : OutermostNodes(*FTree, folders))
        StartRefresh(folder);
}

void TDirForm::StartRefresh(TTreeNode* folder)
{
    if (!FRefresh)
        FRefresh = std::make_unique<TRefreshRun>(*FTree);
    // Only the waiting folders are compared. The folder being scanned has already left the queue,
    // so asking for it again queues another scan after the present one.
    if (std::find(FRefresh->Waiting.begin(), FRefresh->Waiting.end(), folder) == FRefresh->Waiting.end())
        FRefresh->Waiting.push_back(folder);
    NextRefresh();
}

// Starts the next waiting folder, one at a time. A refresh passes through three stages, each with
// its own member: Thread scans, Orderer sorts the recording ahead, Replacement puts it in the
// tree. While one of them is set, or the window's own scan runs, this does nothing; the end of a
// refresh calls it again.
void TDirForm::NextRefresh()
{
    if (!FRefresh || FRefresh->Thread || FRefresh->Orderer || FRefresh->Replacement || Scanning())
        return;
    while (!FRefresh->Waiting.empty()) {
        TTreeNode* folder = FRefresh->Waiting.front();
        FRefresh->Waiting.pop_front();
        std::string path = FScannedNames->PathOf(folder);
        if (path.back() != '/')
            path += '/';
        // The scan wants a final slash, the check does not: "/home/a/" has 8 characters and is
        // checked as its first 7, "/home/a", while "/" stays "/". A text that comes back is shown,
        // and the loop goes on to the next folder.
        if (const std::string changed = CheckScannedEntry(path.substr(0, path.size() > 1 ? path.size() - 1 : 1),
                                                          TScannedEntry{true, 0, FScanOptions.DiskUsage});
            !changed.empty()) {
            TDialogs::ShowError(this, PathText(changed));
            continue;
        }
        FRefresh->Target = folder;
        FRefresh->Recording = std::make_unique<TScanRecording>();
        // The scan writes to a recording and not to the tree, so the old subtree stays in place
        // until the new one is known to be whole.
        FRefresh->Thread = std::make_unique<TSpinThread>(path, *FRefresh->Recording, FScanOptions);
        connect(FRefresh->Thread.get(), &QThread::finished, this, Guarded(this, &TDirForm::RefreshEnded),
                Qt::QueuedConnection);
        FRefresh->Thread->start();
        return;
    }
}

void TDirForm::RefreshEnded()
{
    std::unique_ptr<TSpinThread> thread = std::move(FRefresh->Thread);
    // The target may have become null during the scan; then its result has no place in the tree
    // and is dropped below.
    TTreeNode* target = FRefresh->Target;
    FRefresh->Target = nullptr;
    std::string error;
    try {
        if (thread->Error())
            std::rethrow_exception(thread->Error());
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The thread was given the recording by reference, so it goes before the recording is passed
    // on or dropped.
    thread.reset();
    if (!error.empty())
        TDialogs::ShowError(this, PathText(error));
    // A failed or incomplete scan changes nothing in the tree: the old subtree stays, and the next
    // waiting folder gets its turn.
    if (target && error.empty() && FRefresh->Recording->Whole()) {
        FRefresh->Target = target; // watched while the folders are ordered
        // The orderer works on the recording through a plain pointer, so FRefresh must keep the
        // recording until RefreshOrdered.
        TScanRecording* recording = FRefresh->Recording.get();
        FRefresh->Orderer.reset(QThread::create([recording] { OrderScanAhead(*recording); }));
        connect(FRefresh->Orderer.get(), &QThread::finished, this, Guarded(this, &TDirForm::RefreshOrdered),
                Qt::QueuedConnection);
        FRefresh->Orderer->start();
        return;
    }
    FRefresh->Recording.reset();
    NextRefresh();
    emit RefreshDone();
}

void TDirForm::RefreshOrdered()
{
    FRefresh->Orderer.reset();
    TTreeNode* target = FRefresh->Target;
    FRefresh->Target = nullptr;
    // The target went while the folders were being ordered: the recording is dropped, but
    // RefreshDone is still sent.
    if (!target) {
        FRefresh->Recording.reset();
        NextRefresh();
        emit RefreshDone();
        return;
    }
    FRefresh->Replacement = std::make_unique<TSubtreeReplacement>(*FTree, *FScannedNames, *FSizes, FListeners.get(),
                                                                  target, *FRefresh->Recording, true);
    RefreshSlice();
}

void TDirForm::RefreshSlice()
{
    // The new subtree goes in a slice at a time, the window live in between; never
    // between the slices of "Alfabetisera", which must have the tree to itself.
    bool done = false;
    // While a sliced "Alfabetisera" or a removal runs, `done` stays false and this turn does
    // nothing but ask for another one.
    if (!CommandRunning()) {
        try {
            done = FRefresh->Replacement->RunUntil(std::chrono::steady_clock::now() + CommandSlice);
        } catch (...) {
            // With the replacement left set, Grafting() would stay true and NextRefresh would
            // refuse every later folder. It goes before the recording it was built on.
            FRefresh->Replacement.reset();
            FRefresh->Recording.reset();
            throw;
        }
    }
    if (!done) {
        QTimer::singleShot(0, this, Guarded(this, &TDirForm::RefreshSlice));
        return;
    }
    FRefresh->Replacement.reset();
    FRefresh->Recording.reset();
    RefreshTreemap();
    UpdateStatusLine();
    NextRefresh();
    // Sent after NextRefresh, so the scan of another waiting folder may already be running when a
    // receiver hears of this one.
    emit RefreshDone();
}

void TDirForm::OppnaFilhanterareClick()
{
    if (!OppnaFilhanterare->isEnabled())
        return;
    // Only the current node is opened, even when several are selected.
    TTreeNode* node = FTree->Selected();
    if (!node)
        return;
    const bool folder = FSizes->IsFolder(node) || !node->Parent();
    const std::string path = FScannedNames->PathOf(node);
    const QUrl url = QUrl::fromLocalFile(PathText(path));
    // The desktop's file manager shows the file selected in its folder, where one serves
    // the call; otherwise the folder opens as the desktop opens folders (xdg-open).
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        const QStringList activatable = bus.interface()->activatableServiceNames().value();
        // A file manager that is not running still serves if the bus can start it on demand.
        if (bus.interface()->isServiceRegistered(service).value() || activatable.contains(service)) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                               service, folder ? "ShowFolders" : "ShowItems");
            call << QStringList{url.toString()} << QString();
            // Anything but a proper reply, such as an error or no answer within 5 seconds, falls
            // through to opening the folder below. The window waits for the answer.
            if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage)
                return;
        }
    }
    // For a file its folder is opened, since opening the file's own URL would start the program
    // for that file. The parent exists here, because a node without one counts as a folder.
    const QUrl folderUrl = folder ? url : QUrl::fromLocalFile(PathText(FScannedNames->PathOf(node->Parent())));
    if (!QDesktopServices::openUrl(folderUrl))
        TDialogs::ShowError(this,
                            QStringLiteral("Kan inte öppna mappen %1 i filhanteraren.").arg(folderUrl.toLocalFile()));
}

void TDirForm::KopieraSokvagClick()
{
    if (!KopieraSokvag->isEnabled())
        return;
    QStringList paths;
    // A node inside another selected one is left out: the path of the outer one covers it. The
    // paths go to the clipboard one per line.
    for (TTreeNode* node : OutermostNodes(*FTree, SelectedNodes()))
        paths << PathText(FScannedNames->PathOf(node));
    if (!paths.isEmpty())
        QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}
