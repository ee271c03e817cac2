#include "Dirdelf/TTextArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

size_t LengthBytes(size_t length)
{
    size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

// `length` in exactly `bytes` bytes, 7 bits each, low bits first: a length may be written
// in more bytes than it needs, so a shorter label fits where a longer one was.
unsigned char* WriteLength(unsigned char* p, size_t length, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; ++i, length >>= 7)
        *p++ = static_cast<unsigned char>(0x80 | (length & 0x7F));
    *p++ = static_cast<unsigned char>(length);
    return p;
}

} // namespace

TTextArena::~TTextArena()
{
    Clear();
}

char* TTextArena::NewBlock(size_t size)
{
    if (FBlocks.size() >= MaxBlocks)
        throw std::length_error("the tree's labels pass 4 GiB");
    FBlocks.reserve(FBlocks.size() + 1);
    char* block = static_cast<char*>(std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    FBlocks.push_back(block);
    return block;
}

uint32_t TTextArena::Add(std::string_view text, size_t roomInFront)
{
    const size_t lengthBytes = LengthBytes(text.size());
    const size_t size = roomInFront + lengthBytes + text.size();
    char* at;
    uint32_t ref;
    if (size > BlockSize / 4) {
        // A long label gets a block of its own, so that it never wastes the rest of one.
        at = NewBlock(size);
        ref = static_cast<uint32_t>(FBlocks.size() - 1) << BlockShift;
    } else {
        if (size > FLeft) {
            FCurrent = NewBlock(BlockSize);
            FCurrentRef = static_cast<uint32_t>(FBlocks.size() - 1) << BlockShift;
            FLeft = BlockSize;
        }
        at = FCurrent + (BlockSize - FLeft);
        ref = FCurrentRef | static_cast<uint32_t>(BlockSize - FLeft);
        FLeft -= size;
    }
    at += roomInFront;
    ref += static_cast<uint32_t>(roomInFront);
    unsigned char* bytes = WriteLength(reinterpret_cast<unsigned char*>(at), text.size(), lengthBytes);
    if (!text.empty())
        std::memcpy(bytes, text.data(), text.size());
    return ref;
}

bool TTextArena::Replace(uint32_t ref, std::string_view text)
{
    const std::string_view old = At(ref);
    if (text.size() > old.size())
        return false;
    auto* at = reinterpret_cast<unsigned char*>(FBlocks[ref >> BlockShift] + (ref & PlaceMask));
    const size_t lengthBytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(old.data()) - at);
    // The new text may be a part of the old one: move, not copy.
    if (!text.empty())
        std::memmove(at + lengthBytes, text.data(), text.size());
    WriteLength(at, text.size(), lengthBytes);
    return true;
}

bool TTextArena::Prepend(uint32_t& ref, std::string_view prefix, size_t room)
{
    const std::string_view old = At(ref);
    auto* at = reinterpret_cast<unsigned char*>(FBlocks[ref >> BlockShift] + (ref & PlaceMask));
    const size_t oldLengthBytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(old.data()) - at);
    const size_t length = prefix.size() + old.size();
    const size_t lengthBytes = std::max(LengthBytes(length), oldLengthBytes);
    // The old label stays where it is; the prefix and the new length go in front of it.
    const size_t moveBack = prefix.size() + lengthBytes - oldLengthBytes;
    if (moveBack > room)
        return false;
    unsigned char* start = at - moveBack;
    unsigned char* bytes = WriteLength(start, length, lengthBytes);
    if (!prefix.empty())
        std::memcpy(bytes, prefix.data(), prefix.size());
    ref -= static_cast<uint32_t>(moveBack);
    return true;
}

void TTextArena::Clear()
{
    for (char* block : FBlocks)
        std::free(block);
    FBlocks.clear();
    FCurrent = nullptr;
    FCurrentRef = 0;
    FLeft = 0;
}
