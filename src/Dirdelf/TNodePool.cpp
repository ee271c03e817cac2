#include "Dirdelf/TNodePool.h"

#include <cstring>

TTreeNode* TNodePool::Allocate()
{
    if (FFree) {
        TTreeNode* node = FFree;
        std::memcpy(&FFree, static_cast<void*>(node), sizeof FFree);
        return node;
    }
    if (FUsedInLast == BlockNodes) {
        FBlocks.emplace_back(new TTreeNode[BlockNodes]);
        FUsedInLast = 0;
    }
    return &FBlocks.back()[FUsedInLast++];
}

void TNodePool::Release(TTreeNode* node)
{
    std::memcpy(static_cast<void*>(node), &FFree, sizeof FFree);
    FFree = node;
}

void TNodePool::Clear()
{
    FBlocks.clear();
    FUsedInLast = BlockNodes;
    FFree = nullptr;
}
