#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Storage for the nodes of one tree: 12-byte cells, 65,536 in a block that starts at a
// multiple of 1 MiB. Inside the model a node is its 32-bit cell index; outside it is a
// stable pointer to its cell, and the pointer alone leads back to the index and to the
// owner, through the block's first cell (its header). A million nodes cost 16 blocks and
// nothing per node beyond its cell; released cells are reused.
class TNodePool {
public:
    // Raw storage: the model places its TTreeNode objects in cells.
    struct alignas(4) TCell {
        unsigned char Bytes[12];
    };

    // `owner` is what OwnerOf gives for a cell of this pool.
    explicit TNodePool(const void* owner);
    ~TNodePool();
    TNodePool(const TNodePool&) = delete;
    TNodePool& operator=(const TNodePool&) = delete;

    // A zeroed cell; its index is never 0.
    uint32_t Allocate();
    void Release(uint32_t index);
    TCell* At(uint32_t index) const { return FBlocks[index >> BlockShift] + (index & CellMask); }
    static uint32_t IndexOf(const void* cell)
    {
        const auto address = reinterpret_cast<uintptr_t>(cell);
        return HeaderOf(cell)->Block << BlockShift |
               static_cast<uint32_t>((address & (BlockAlign - 1)) / sizeof(TCell));
    }
    static const void* OwnerOf(const void* cell)
    {
        const void* owner;
        std::memcpy(&owner, HeaderOf(cell)->Owner, sizeof owner);
        return owner;
    }

private:
    static constexpr int BlockShift = 16; // 65,536 cells a block
    static constexpr uint32_t CellMask = (uint32_t{1} << BlockShift) - 1;
    static constexpr uintptr_t BlockBytes = sizeof(TCell) << BlockShift;
    static constexpr uintptr_t BlockAlign = uintptr_t{1} << 20;
    static_assert(BlockBytes <= BlockAlign);
    struct THeader {
        unsigned char Owner[sizeof(void*)];
        uint32_t Block;
    };
    static_assert(sizeof(THeader) == sizeof(TCell));
    static const THeader* HeaderOf(const void* cell)
    {
        return reinterpret_cast<const THeader*>(reinterpret_cast<uintptr_t>(cell) & ~(BlockAlign - 1));
    }

    const void* const FOwner;
    std::vector<TCell*> FBlocks;
    uint32_t FNext = 0; // the next cell never used, 0 when a new block is needed
    uint32_t FFree = 0; // released cells, linked through their first four bytes
};
