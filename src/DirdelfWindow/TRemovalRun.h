#pragma once
#include "Dirdelf/FileCommands.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeObserver.h"
#include "WindowKit/TBusyCursor.h"

#include <QThread>

#include <memory>
#include <vector>

// "Radera permanent…" under way: the files are removed on a thread of its own while the
// window waits, disabled, with the busy cursor; the nodes go once it is done. A node that
// leaves the tree meanwhile is forgotten (its step's Node nulled).
class TRemovalRun : private TTreeObserver {
public:
    TRemovalRun(TTreeModel& tree, std::vector<TRemovalStep> steps, TRemovalKind kind)
        : Steps(std::move(steps))
        , Kind(kind)
        , FTree(tree)
    {
        FTree.AddObserver(this);
    }
    ~TRemovalRun() override
    {
        // A removal is not stopped half way through an entry: the window waits for it.
        if (Thread)
            Thread->wait();
        FTree.RemoveObserver(this);
    }
    TRemovalRun(const TRemovalRun&) = delete;
    TRemovalRun& operator=(const TRemovalRun&) = delete;

    std::vector<TRemovalStep> Steps;
    const TRemovalKind Kind;
    std::unique_ptr<QThread> Thread;
    TBusyCursor Busy;

private:
    void NodeRemoving(TTreeNode* node) override
    {
        for (TRemovalStep& step : Steps)
            if (step.Node && TTreeModel::IsInSubtree(step.Node, node))
                step.Node = nullptr;
    }
    TTreeModel& FTree;
};
