#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// A value for some of a tree's node numbers (TTreeModel::NodeId), in one open-addressed
// table: a slot holds the number and the value, with no allocation per entry (a node
// number is any uint32_t but the two the table keeps for itself, which a tree of fewer
// than 2^32 - 2 nodes never gives). It holds at most 7 entries in 10 slots and doubles
// when full; a removed entry leaves a marker that a later insert reuses, and growing drops
// the markers.
template <class T> class TNodeNumberTable {
public:
    // The value of `number`, or nullptr.
    T* Find(uint32_t number)
    {
        const size_t slot = SlotOf(number);
        return slot == NoSlot ? nullptr : &FSlots[slot].Value;
    }
    const T* Find(uint32_t number) const { return const_cast<TNodeNumberTable*>(this)->Find(number); }
    // The value of `number`, made as T{} when it had none.
    T& operator[](uint32_t number)
    {
        if (const size_t slot = SlotOf(number); slot != NoSlot)
            return FSlots[slot].Value;
        if ((FUsed + 1) * 10 > FCapacity * 7)
            Grow();
        size_t slot = Home(number);
        while (FSlots[slot].Number != Empty && FSlots[slot].Number != Removed)
            slot = (slot + 1) & (FCapacity - 1);
        if (FSlots[slot].Number == Empty)
            ++FUsed;
        FSlots[slot] = {number, T{}};
        ++FSize;
        return FSlots[slot].Value;
    }
    // Whether `number` had a value, which is gone now.
    bool Erase(uint32_t number)
    {
        const size_t slot = SlotOf(number);
        if (slot == NoSlot)
            return false;
        FSlots[slot].Number = Removed;
        --FSize;
        return true;
    }
    size_t Size() const { return FSize; }

private:
    static constexpr uint32_t Empty = UINT32_MAX, Removed = UINT32_MAX - 1;
    static constexpr size_t NoSlot = SIZE_MAX;
    struct TSlot {
        uint32_t Number = Empty;
        T Value{};
    };
    size_t Home(uint32_t number) const
    {
        // Fibonacci hashing: node numbers come in runs, which this spreads.
        return static_cast<size_t>((uint64_t{number} * 0x9E3779B97F4A7C15ull) >> 32) & (FCapacity - 1);
    }
    size_t SlotOf(uint32_t number) const
    {
        if (FCapacity == 0)
            return NoSlot;
        for (size_t slot = Home(number);; slot = (slot + 1) & (FCapacity - 1)) {
            if (FSlots[slot].Number == number)
                return slot;
            if (FSlots[slot].Number == Empty)
                return NoSlot;
        }
    }
    void Grow()
    {
        // Doubles when at least half the previous in use hold entries; otherwise only the
        // removal markers are dropped.
        const size_t old = FCapacity;
        std::unique_ptr<TSlot[]> previous = std::move(FSlots);
        FCapacity = old == 0 ? 16 : (FSize * 2 >= FUsed ? old * 2 : old);
        FSlots = std::make_unique<TSlot[]>(FCapacity);
        FUsed = FSize;
        for (size_t i = 0; i < old; ++i)
            if (previous[i].Number != Empty && previous[i].Number != Removed) {
                size_t slot = Home(previous[i].Number);
                while (FSlots[slot].Number != Empty)
                    slot = (slot + 1) & (FCapacity - 1);
                FSlots[slot] = std::move(previous[i]);
            }
    }

    std::unique_ptr<TSlot[]> FSlots;
    size_t FCapacity = 0; // a power of two
    size_t FSize = 0;     // entries
    size_t FUsed = 0;     // slots not empty: entries and removal markers
};
