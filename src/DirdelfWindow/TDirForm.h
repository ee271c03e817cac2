#pragma once
#include "ExportRead/FileListReader.h"
#include "Scan/TScanOptions.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QThreadPool;
class TExportComparison;
class TSizeTree;
class QLabel;
class QTimer;
class QMenu;
class TAlfabetiseraSteps;
class TApplierListeners;
class TBusyCursor;
class TDirTreeView;
class TScanTally;
class TSpinThread;
class TRefreshRun;
class TRemovalRun;
class TScannedNames;
class TTreeApplier;
class TTreeItemModel;
class TTreeNode;
class TTreeModel;
class TTreeSizes;
class TTreemapForm;
class TTreeChangeWatch;

// The tree window: the tree of one chosen folder, filled by the window's scan thread,
// with the tree commands in a popup menu. Caption "Kvastra" until StartScan, "Kör" while
// the scan runs, "Färdigt" after it. OpenExport fills it from an ncdu export instead, read
// on the same thread: the captions are the same, and the commands that touch files refuse. Closing the window only hides it; its scan goes on.
// Destroying it stops a running scan first, so no step of it touches the window after.
// Below the tree, a status line: while the scan runs, the entries and bytes so far and the
// folder being read (at most ten times a second); at its end the folder and its totals;
// then what the selected node is (StatusLineOf).
class TDirForm : public QWidget {
    Q_OBJECT
public:
    explicit TDirForm(QWidget* parent = nullptr);
    ~TDirForm() override;

    // Starts the window's one scan of `path` (absolute, ending in "/").
    void StartScan(const std::string& path, const TScanOptions& options = {});
    // Starts the window's one reading of the ncdu export `file` ("-": standard input), its
    // sizes counted by `options` as a scan's. An export that cannot be read (missing,
    // damaged, cut short) is named in an error box when the reading ends, and the tree read
    // so far is removed: no part of a tree passes for the whole.
    void OpenExport(const std::string& file, const TScanOptions& options = {});
    // The same for a file list of another engine in `format` (ExportRead/FileListReader.h):
    // a list with a malformed line is named in an error box, and no tree is shown.
    void OpenList(const std::string& file, TListFormat format, const TScanOptions& options = {});
    TTreeModel& Tree() { return *FTree; }
    TTreeItemModel& ItemModel() { return *FItemModel; }
    // The name and path each node was scanned as; null until StartScan.
    const TScannedNames* ScannedNames() const { return FScannedNames.get(); }
    // A tree read from an export file, not scanned here: the commands that touch files
    // ("+ ID3 tag", "Justera MP3-namn") say so and do nothing, and the file commands but
    // for copying paths are disabled.
    void SetReadFromFile(bool readFromFile);
    bool ReadFromFile() const { return FReadFromFile; }

    // Menu handlers (the commands themselves live in TreeCommands and TTreeModel).
    void XpandClick();
    void SaveTxtClick();
    void Alfabetisera1Click();
    void mp31Click();
    void dennanod1Click();
    void spinID3tagClick();
    void MP3fixClick();
    void TradkartaClick();
    // The file commands, on every selected node (SelectedNodes).
    void PapperskorgClick();
    void RaderaPermanentClick();
    void UppdateraClick();
    void OppnaFilhanterareClick();
    void KopieraSokvagClick();
    // "Jämför med export…": the tree compared with an ncdu export of the same folder,
    // read on a thread of the window's own; an export that cannot be read is named in an
    // error box and the comparison shown before stays.
    void JamforExportClick();
    // The comparison loaded (nullptr: none), and whether one is being read.
    const TExportComparison* Comparison() const { return FComparison.get(); }
    bool ComparisonReading() const { return FComparisonReading; }
    // The change text of `node` since the export (empty without a comparison, or for a node
    // added since): the status line's last part and the node's tooltip.
    std::string ChangeTextOf(const TTreeNode* node) const;
    // The nodes selected in the view (several with Ctrl and Shift), in the order selected;
    // the tree's own selection (TTreeModel::Selected) is the current one of them.
    std::vector<TTreeNode*> SelectedNodes() const;
    // Whether a removal asks first (until its check box turns the question off).
    void SetRemovalQuestion(bool ask) { FSkipRemovalQuestion = !ask; }
    // A new scan of a folder ("Uppdatera") is running or waiting.
    bool Refreshing() const;

    // Components, in the order of the window's layout.
    TDirTreeView* TreeView = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Xpand = nullptr;
    QAction* SaveTxt = nullptr;
    QAction* Alfabetisera1 = nullptr;
    QAction* mp31 = nullptr;
    QAction* dennanod1 = nullptr;
    QAction* N1 = nullptr;
    QAction* spinID3tag = nullptr;
    QAction* MP3fix = nullptr;
    QAction* N2 = nullptr;
    QAction* Tradkarta = nullptr;
    QAction* N3 = nullptr;
    QAction* Papperskorg = nullptr;
    QAction* RaderaPermanent = nullptr;
    QAction* Uppdatera = nullptr;
    QAction* OppnaFilhanterare = nullptr;
    QAction* KopieraSokvag = nullptr;
    QAction* N4 = nullptr;
    QAction* JamforExport = nullptr;
    // The treemap window, once "Trädkarta" has opened it.
    TTreemapForm* Treemap = nullptr;
    // The status line under the tree.
    QLabel* StatusLine = nullptr;
    static constexpr std::chrono::milliseconds StatusInterval{100};
    // The path `node` was scanned as.
    std::string ScannedPathOf(const TTreeNode* node) const;

    // A finished tree of at least this many nodes gets "Alfabetisera" in slices of at most
    // CommandSlice each, with the window disabled in between, so that the event loop never
    // stalls long; a smaller tree, or one still being scanned, in one go.
    static constexpr int SlicedCommandNodes = 100000;
    static constexpr std::chrono::milliseconds CommandSlice{10};
    // A sliced "Alfabetisera", or a permanent removal, is under way.
    bool CommandRunning() const;

public slots:
    void ScanFinished();

signals:
    // A new scan of a folder was put in the tree (or could not be).
    void RefreshDone();

private:
    void SelectionFromView();
    void SelectionFromTree();
    void SelectFromTreemap(TTreeNode* node);
    void RefreshTreemap();
    void UpdateStatusLine();
    void AlfabetiseraSlice();
    void EndSlicedCommand();
    bool Scanning() const;
    void UpdateFileActions();
    void RemoveSelected(bool permanent);
    void StartRefresh(TTreeNode* folder);
    void NextRefresh();
    void RefreshEnded();
    void RemovalEnded();
    void RefreshOrdered();
    void RefreshSlice();
    bool Grafting() const;
    // `rootFolder`: the scanned folder; empty for an export, whose top node names it.
    void StartThread(std::unique_ptr<TSpinThread> thread, const std::string& what, const std::string& rootFolder,
                     const TScanOptions& options);
    // True (after telling the user) when the tree is read from a file.
    bool RefusedForFileTree();

    std::unique_ptr<TTreeModel> FTree;
    TTreeItemModel* FItemModel = nullptr;
    // The scan's changes go to the tree's applier, which tells the exact sizes of its
    // nodes which node it made or finished for each.
    std::unique_ptr<TTreeSizes> FSizes;
    std::unique_ptr<TApplierListeners> FListeners;
    std::unique_ptr<TTreeApplier> FApplier;
    std::unique_ptr<TScannedNames> FScannedNames; // also one of the applier's listeners
    // The scan's changes pass through its tally on the way to the applier.
    std::unique_ptr<TScanTally> FTally;
    std::unique_ptr<TSpinThread> FScanThread;
    std::string FRootFolder;
    // While the scan runs, an open treemap is drawn again every second.
    QTimer* FTreemapTimer = nullptr;
    QTimer* FStatusTimer = nullptr;                    // the progress line while the scan runs
    std::unique_ptr<TAlfabetiseraSteps> FAlfabetisera; // a sliced "Alfabetisera" under way
    std::unique_ptr<TBusyCursor> FCommandCursor;       // shown while it runs
    bool FSyncingSelection = false;
    bool FReadFromFile = false;
    TScanOptions FScanOptions;
    bool FSkipRemovalQuestion = false;     // turned off for the rest of the session
    std::unique_ptr<TRefreshRun> FRefresh; // "Uppdatera": the folders waiting, the scan running
    std::unique_ptr<TRemovalRun> FRemoval; // "Radera permanent…" under way
    std::string FExportName;               // the export or list being read, for its error box
    bool FFromList = false;                // the file read is a file list, not an export
    void ComparisonRead(std::shared_ptr<TSizeTree> before, const QString& error);
    std::shared_ptr<const TExportComparison> FComparison;
    bool FComparisonReading = false;
    void DropComparison();
    std::unique_ptr<TTreeChangeWatch> FComparisonWatch;
    std::unique_ptr<QThreadPool> FComparePool; // reads the export to compare with
    std::shared_ptr<std::atomic<bool>> FCompareStop = std::make_shared<std::atomic<bool>>(false);
};
