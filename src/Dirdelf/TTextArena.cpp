#include "Dirdelf/TTextArena.h"

char* TTextArena::Allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    if (size > FLeft) {
        // A label longer than a quarter block gets a block of its own, so that a long
        // label never wastes the rest of the current block.
        if (size > BlockSize / 4) {
            FBlocks.emplace_back(new char[size]);
            FReserved += size;
            return FBlocks.back().get();
        }
        FBlocks.emplace_back(new char[BlockSize]);
        FReserved += BlockSize;
        FNext = FBlocks.back().get();
        FLeft = BlockSize;
    }
    char* result = FNext;
    FNext += size;
    FLeft -= size;
    return result;
}

void TTextArena::Clear()
{
    FBlocks.clear();
    FNext = nullptr;
    FLeft = 0;
    FReserved = 0;
}
