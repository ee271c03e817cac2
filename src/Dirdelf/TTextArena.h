#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// Bump allocator for the label bytes of one tree. Labels are many and short; a block
// allocator keeps them free of per-allocation overhead. Nothing is freed one by one:
// the bytes of replaced or deleted labels stay until the arena is cleared.
class TTextArena {
public:
    char* Allocate(size_t size);
    void Clear();
    size_t BytesReserved() const { return FReserved; }

private:
    static constexpr size_t BlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FNext = nullptr;
    size_t FLeft = 0;
    size_t FReserved = 0;
};
