#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Storage for the nodes of one tree and their children records: 16-byte cells, in blocks
// of 1 MiB aligned to their size. Inside the model a node is its 32-bit cell index; outside
// it is a stable pointer to its cell, and the pointer alone leads back to the index and to
// the owner, through the block's first cell (its header). A million nodes cost 16 blocks
// and nothing per node beyond its cell; released cells are reused.
class TNodePool {
public:
    // Raw storage: the model places its TTreeNode and children records in cells.
    struct alignas(16) TCell {
        unsigned char Bytes[16];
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
        const auto* header = reinterpret_cast<const THeader*>(address & ~(BlockBytes - 1));
        return header->Block << BlockShift | static_cast<uint32_t>((address & (BlockBytes - 1)) / sizeof(TCell));
    }
    static const void* OwnerOf(const void* cell)
    {
        return reinterpret_cast<const THeader*>(reinterpret_cast<uintptr_t>(cell) & ~(BlockBytes - 1))->Owner;
    }

private:
    static constexpr int BlockShift = 16; // 65,536 cells a block
    static constexpr uint32_t CellMask = (uint32_t{1} << BlockShift) - 1;
    static constexpr uintptr_t BlockBytes = sizeof(TCell) << BlockShift;
    struct THeader {
        const void* Owner;
        uint32_t Block;
        uint32_t Spare;
    };
    static_assert(sizeof(THeader) == sizeof(TCell));

    const void* const FOwner;
    std::vector<TCell*> FBlocks;
    uint32_t FNext = 0; // the next cell never used, 0 when a new block is needed
    uint32_t FFree = 0; // released cells, linked through their first four bytes
};
