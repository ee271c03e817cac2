#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

// A growable array of a trivially copyable type in memory mapped for it alone, grown with
// mremap: growing copies nothing and never holds the old and the new storage at once, and
// the room reserved ahead is not resident until it is written. A large array built one
// element at a time (a scan's size tree) so costs its size, where a vector's copy on
// growth holds up to three times it for a moment.
template <class T> class TMappedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TMappedArray() = default;
    ~TMappedArray() { Release(); }
    TMappedArray(const TMappedArray& other) { *this = other; }
    TMappedArray(TMappedArray&& other) noexcept { Take(other); }
    TMappedArray& operator=(const TMappedArray& other)
    {
        if (this != &other) {
            FSize = 0;
            append(other.FData, other.FSize);
        }
        return *this;
    }
    TMappedArray& operator=(TMappedArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T& operator[](size_t i) { return FData[i]; }
    const T& operator[](size_t i) const { return FData[i]; }
    T& back() { return FData[FSize - 1]; }

    void push_back(const T& value)
    {
        if (FSize == FCapacity)
            Grow(FSize + 1);
        FData[FSize++] = value;
    }
    void append(const T* values, size_t count)
    {
        if (count == 0)
            return;
        if (FSize + count > FCapacity)
            Grow(FSize + count);
        std::memcpy(FData + FSize, values, count * sizeof(T));
        FSize += count;
    }
    // Only to a smaller size.
    void shrink(size_t size) { FSize = std::min(FSize, size); }
    void reserve(size_t capacity)
    {
        if (capacity > FCapacity)
            Grow(capacity);
    }

private:
    void Grow(size_t atLeast)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t bytes = std::max(atLeast, FCapacity * 2) * sizeof(T);
        bytes = (bytes + page - 1) / page * page;
        void* grown = FData ? mremap(FData, FCapacity * sizeof(T), bytes, MREMAP_MAYMOVE)
                            : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        FData = static_cast<T*>(grown);
        FCapacity = bytes / sizeof(T);
    }
    void Release()
    {
        if (FData)
            munmap(FData, FCapacity * sizeof(T));
        FData = nullptr;
        FSize = FCapacity = 0;
    }
    void Take(TMappedArray& other)
    {
        FData = other.FData;
        FSize = other.FSize;
        FCapacity = other.FCapacity;
        other.FData = nullptr;
        other.FSize = other.FCapacity = 0;
    }

    T* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};
