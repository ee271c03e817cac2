#pragma once
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeObserver.h"

#include <functional>
#include <utility>

// Calls `changed` whenever a node is added to the tree or removed from it (the tree
// window's comparison with an export drops itself then: its sizes no longer say what the
// tree holds, and a new node may take a gone one's number). Relabelling and sorting are
// no change here.
class TTreeChangeWatch : private TTreeObserver {
public:
    TTreeChangeWatch(TTreeModel& tree, std::function<void()> changed)
        : FTree(tree)
        , FChanged(std::move(changed))
    {
        FTree.AddObserver(this);
    }
    ~TTreeChangeWatch() override { FTree.RemoveObserver(this); }
    TTreeChangeWatch(const TTreeChangeWatch&) = delete;
    TTreeChangeWatch& operator=(const TTreeChangeWatch&) = delete;

private:
    void NodeAdded(TTreeNode*) override { FChanged(); }
    void NodeRemoving(TTreeNode*) override { FChanged(); }

    TTreeModel& FTree;
    std::function<void()> FChanged;
};
