#pragma once
#include "Scan/TScanOptions.h"

#include <QWidget>

#include <chrono>
#include <memory>
#include <string>

class QAction;
class QTimer;
class QMenu;
class TAlfabetiseraSteps;
class TBusyCursor;
class TDirTreeView;
class TSpinThread;
class TTreeApplier;
class TTreeItemModel;
class TTreeNode;
class TTreeModel;
class TTreeSizes;
class TTreemapForm;

// The tree window: the tree of one chosen folder, filled by the window's scan thread,
// with the tree commands in a popup menu. Caption "Kvastra" until StartScan, "Kör" while
// the scan runs, "Färdigt" after it. OpenExport fills it from an ncdu export instead, read
// on the same thread: the captions are the same, and the commands that touch files refuse. Closing the window only hides it; its scan goes on.
// Destroying it stops a running scan first, so no step of it touches the window after.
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
    // A tree read from an export file: the commands that touch files ("+ ID3 tag",
    // "Justera MP3-namn") say so and do nothing.
    void SetReadFromFile(bool fromFile) { FReadFromFile = fromFile; }
    bool ReadFromFile() const { return FReadFromFile; }
    TTreeModel& Tree() { return *FTree; }
    TTreeItemModel& ItemModel() { return *FItemModel; }

    // Menu handlers (the commands themselves live in TreeCommands and TTreeModel).
    void XpandClick();
    void SaveTxtClick();
    void Alfabetisera1Click();
    void mp31Click();
    void dennanod1Click();
    void spinID3tagClick();
    void MP3fixClick();
    void TradkartaClick();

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
    // The treemap window, once "Trädkarta" has opened it.
    TTreemapForm* Treemap = nullptr;

    // A finished tree of at least this many nodes gets "Alfabetisera" in slices of at most
    // CommandSlice each, with the window disabled in between, so that the event loop never
    // stalls long; a smaller tree, or one still being scanned, in one go.
    static constexpr int SlicedCommandNodes = 100000;
    static constexpr std::chrono::milliseconds CommandSlice{10};
    bool CommandRunning() const { return FAlfabetisera != nullptr; }

public slots:
    void ScanFinished();

private:
    void SelectionFromView();
    void SelectionFromTree();
    void SelectFromTreemap(TTreeNode* node);
    void RefreshTreemap();
    void AlfabetiseraSlice();
    void EndSlicedCommand();
    void StartThread(std::unique_ptr<TSpinThread> thread, const std::string& what);
    // True (after telling the user) when the tree is read from a file.
    bool RefusedForFileTree();

    std::unique_ptr<TTreeModel> FTree;
    TTreeItemModel* FItemModel = nullptr;
    // The scan's changes go to the tree's applier, which tells the exact sizes of its
    // nodes which node it made or finished for each.
    std::unique_ptr<TTreeSizes> FSizes;
    std::unique_ptr<TTreeApplier> FApplier;
    std::unique_ptr<TSpinThread> FScanThread;
    std::string FRootFolder;
    // While the scan runs, an open treemap is drawn again every second.
    QTimer* FTreemapTimer = nullptr;
    std::unique_ptr<TAlfabetiseraSteps> FAlfabetisera; // a sliced "Alfabetisera" under way
    std::unique_ptr<TBusyCursor> FCommandCursor;       // shown while it runs
    bool FSyncingSelection = false;
    bool FReadFromFile = false;
    std::string FExportName; // the export being read, for its error box
};
