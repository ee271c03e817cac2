#pragma once
#include <cstdint>

// The 32-bit number that four bytes store with the most significant byte first, as the
// frame header words and the Xing header's flags and frame count are stored: first byte
// x 2^24 + second x 2^16 + third x 2^8 + fourth.
inline uint32_t BigEndianToInt(const uint8_t bytes[4])
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}
