#pragma once
#include "Dirdelf/ScannedTreeEdits.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeObserver.h"
#include "Scan/TScanRecording.h"
#include "SpinThread/TSpinThread.h"

#include <QThread>

#include <deque>
#include <memory>

// "Uppdatera": the folders waiting for a new scan and the one being scanned. A folder
// deleted from the tree meanwhile is forgotten (its scan, if running, is dropped).
class TRefreshRun : private TTreeObserver {
public:
    explicit TRefreshRun(TTreeModel& tree)
        : FTree(tree)
    {
        FTree.AddObserver(this);
    }
    ~TRefreshRun() override
    {
        Thread.reset(); // stops the scan before its recording goes
        if (Orderer)
            Orderer->wait();
        Orderer.reset();
        Replacement.reset();
        FTree.RemoveObserver(this);
    }
    TRefreshRun(const TRefreshRun&) = delete;
    TRefreshRun& operator=(const TRefreshRun&) = delete;

    std::deque<TTreeNode*> Waiting;
    TTreeNode* Target = nullptr; // the folder being scanned; nullptr once deleted
    std::unique_ptr<TScanRecording> Recording;
    std::unique_ptr<TSpinThread> Thread;
    // Once the scan is whole: its folders ordered on a thread of its own, then its
    // changes going into the tree, a slice at a time.
    std::unique_ptr<QThread> Orderer;
    std::unique_ptr<TSubtreeReplacement> Replacement;
    bool Busy() const { return Thread || Orderer || Replacement || !Waiting.empty(); }

private:
    void NodeRemoving(TTreeNode* node) override
    {
        std::erase_if(Waiting, [node](const TTreeNode* w) { return TTreeModel::IsInSubtree(w, node); });
        if (Target && TTreeModel::IsInSubtree(Target, node))
            Target = nullptr;
    }
    TTreeModel& FTree;
};
