#pragma once
#include "Dirdelf/TTreeNode.h"

#include <memory>
#include <vector>

// Storage for the nodes of one tree: blocks of nodes and a free list of released ones,
// so that a million nodes cost a few thousand allocations and no per-node overhead.
class TNodePool {
public:
    TTreeNode* Allocate();
    void Release(TTreeNode* node);
    void Clear();

private:
    static constexpr size_t BlockNodes = 4096;
    std::vector<std::unique_ptr<TTreeNode[]>> FBlocks;
    size_t FUsedInLast = BlockNodes;
    TTreeNode* FFree = nullptr; // released nodes, linked through their first word
};
