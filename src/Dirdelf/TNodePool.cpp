/*
 * Hands out cells from aligned blocks mapped from the system. Allocate takes the cell released
 * last, then the next unused one, and maps a block when neither exists; blocks are unmapped only
 * by the destructor.
 */
#include "Dirdelf/TNodePool.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// `bytes` starting at a multiple of `align`: map more, keep the aligned part.
void* MapAligned(uintptr_t bytes, uintptr_t align)
{
    const uintptr_t mapped = bytes + align;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    // Rounding up skips less than `align` bytes, so `bytes` still fit in the mapping.
    const uintptr_t aligned = (start + align - 1) & ~(align - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const uintptr_t tail = start + mapped - (aligned + bytes); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

TNodePool::TNodePool(const void* owner)
    : FOwner(owner)
{
}

TNodePool::~TNodePool()
{
    for (TCell* block : FBlocks)
        munmap(block, BlockBytes);
}

uint32_t TNodePool::Allocate()
{
    if (FFree) {
        const uint32_t index = FFree;
        TCell* cell = At(index);
        std::memcpy(&FFree, cell->Bytes, sizeof FFree);
        // The free-list link is wiped, since callers are promised a zeroed cell.
        std::memset(cell->Bytes, 0, sizeof cell->Bytes);
        return index;
    }
    if (FNext == 0) {
        if (FBlocks.size() > CellMask)
            throw std::bad_alloc();
        // Room is reserved before mapping, so push_back cannot throw and leave the block without
        // an owner.
        FBlocks.reserve(FBlocks.size() + 1);
        auto* block = static_cast<TCell*>(MapAligned(BlockBytes, BlockAlign));
        const auto number = static_cast<uint32_t>(FBlocks.size());
        auto* header = new (block) THeader{};
        std::memcpy(header->Owner, &FOwner, sizeof FOwner);
        header->Block = number;
        FBlocks.push_back(block);
        // Cell 0 holds the header, so block 0 starts at index 1 and block 2 at 131,073.
        FNext = number << BlockShift | 1;
    }
    const uint32_t index = FNext++;
    // Past cell 65,535 the low 16 bits become zero: the block is full.
    if ((FNext & CellMask) == 0)
        FNext = 0;
    return index; // a fresh mapping is zeroed
}

void TNodePool::Release(uint32_t index)
{
    std::memcpy(At(index)->Bytes, &FFree, sizeof FFree);
    FFree = index;
}
