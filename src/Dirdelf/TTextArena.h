#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The label bytes of one tree, each label a length (1 byte below 128) and its bytes, named
// by a 32-bit reference: the block (256 KiB each, a label longer than 64 KiB gets one of
// its own) and the place in it. No per-label allocation; the bytes of replaced or deleted
// labels stay until the arena is cleared.
class TTextArena {
public:
    TTextArena() = default;
    ~TTextArena();
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    // `roomInFront` bytes stay free before the label, for Prepend.
    uint32_t Add(std::string_view text, size_t roomInFront = 0);
    std::string_view At(uint32_t ref) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(FBlocks[ref >> BlockShift] + (ref & PlaceMask));
        size_t length = 0;
        for (int shift = 0;; shift += 7) {
            length |= size_t{*p & 0x7Fu} << shift;
            if (!(*p++ & 0x80))
                break;
        }
        return {reinterpret_cast<const char*>(p), length};
    }
    // Puts `text` in place of the label at `ref` when it is not longer (it may be a part
    // of that label); false, and nothing changed, when it is.
    bool Replace(uint32_t ref, std::string_view text);
    // Puts `prefix` in front of the label at `ref`, in the `room` free bytes before it (and
    // moves `ref` back); false, and nothing changed, when they do not hold it.
    bool Prepend(uint32_t& ref, std::string_view prefix, size_t room);
    void Clear();

private:
    static constexpr int BlockShift = 18;
    static constexpr size_t BlockSize = size_t{1} << BlockShift;
    static constexpr uint32_t PlaceMask = BlockSize - 1;
    static constexpr size_t MaxBlocks = size_t{1} << (32 - BlockShift);
    char* NewBlock(size_t size);

    std::vector<char*> FBlocks;
    char* FCurrent = nullptr; // the block new labels go to
    uint32_t FCurrentRef = 0; // its reference
    size_t FLeft = 0;         // bytes left in it
};
