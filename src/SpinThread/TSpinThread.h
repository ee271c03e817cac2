#pragma once
#include "Dirdelf/TTextCollator.h"
#include "Dirdelf/TTreeObserver.h"
#include "SpinThread/THandOff.h"

#include <QThread>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class TTreeModel;
class TTreeNode;

// Negated case-insensitive locale comparison of the two labels: the greater label first.
// The compare of TTreeModel::CustomSort that orders a finished folder's children.
int CompareSizeLabels(const TTreeNode* a, const TTreeNode* b, void* data);

// The scan of one folder tree into a tree model. The thread lists folders depth first and
// adds up sizes; every change to the tree runs on the main thread through a THandOff
// while this thread waits (see THandOff.h: the hand-off BLOCKS).
//
// Steps, in the order a scan asks for them (ncdu-style: every opened folder is followed by
// its FinishFolder):
//   AddRootNode                    the root, labelled with the path, becomes the open folder
//   AddPendingNode(file)           "<size label><name>" as the last child of the open folder
//   AddPendingNode(folder)         "<name>" as the last child; it becomes the open folder
//     ... its entries ...
//   FinishFolder(total)            the open folder gets "<size label>" in front of its
//                                  current label, its children are ordered with
//                                  CompareSizeLabels, and its parent is the open folder again
//
// The open folders live on the main thread, so commands may delete them during a scan:
// a deleted open folder (or one inside a deleted subtree) is forgotten, and whatever the
// scan still finds below it is dropped, so a removed subtree never comes back. Sizes keep
// counting: the parent's total is the size on disk. Relabelling an open folder is fine;
// FinishFolder puts the size in front of whatever label the node then has.
//
// Life: construct on the main thread, connect finished() (the end notification, delivered
// on the main thread), start(). Stop() (also run by the destructor) asks the walk to end,
// cancels a waiting step and waits for the thread: after it no step runs any more.
class TSpinThread : public QThread, private TTreeObserver {
    Q_OBJECT
public:
    // `path` must end in "/"; `tree` must outlive this object.
    TSpinThread(std::string path, TTreeModel& tree, QObject* parent = nullptr);
    ~TSpinThread() override;

    void Stop();

protected:
    void run() override; // Execute

private:
    // The folder `folderName` in the open folder `parentFd` (AT_FDCWD and the whole path for the
    // root): opening it relative to its parent spares the kernel a lookup of the whole path.
    int64_t ScanFolder(int parentFd, const char* folderName);
    template <void (*Step)(TSpinThread*)> void RunStep();
public: // steps, for the hand-off's trampoline; main thread only
    static void AddRootNode(TSpinThread* self);
    static void AddPendingNode(TSpinThread* self);
    static void FinishFolder(TSpinThread* self);

private:
    bool IsAncestor(dev_t device, ino_t inode) const;

    // TTreeObserver, main thread.
    void NodeRemoving(TTreeNode* node) override;

    const std::string FPath;
    TTreeModel& FTreeView;
    THandOff FHandOff;
    // Hand-over fields: written by the scan thread before a step, read by the step.
    std::string FPendingText;
    bool FPendingIsFolder = false;
    // Main thread: the open folders from the root down; nullptr for a deleted one.
    std::vector<TTreeNode*> FOpenFolders;
    TTextCollator FCollator{Qt::CaseInsensitive};
    // Scan thread: device and inode of the folders on the current walk.
    std::vector<std::pair<dev_t, ino_t>> FAncestors;
};
