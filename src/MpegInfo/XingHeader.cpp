/*
 * Locates and recognizes a Xing header and turns its frame count into playing time and average
 * frame length.
 */
#include "MpegInfo/XingHeader.h"

#include "MpegInfo/ByteOrder.h"
#include "MpegInfo/FrameHeader.h"

#include <cmath>
#include <cstring>

int64_t XingOffset(const TMPEGFileInfo& info)
{
    if (info.Version == 1)
        return info.Mode == 3 ? 21 : 36;
    return info.Mode == 3 ? 13 : 21;
}

bool HasXingMarker(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "Xing", 4) == 0;
}

bool ApplyXingHeader(std::span<const uint8_t, XingHeaderSize> header, int64_t fileLength, TMPEGFileInfo& info)
{
    info.BitRate = -1;
    const uint32_t flags = BigEndianToInt(header.data() + 4);
    const uint32_t frames = (flags & 1u) ? BigEndianToInt(header.data() + 8) : 0;
    // With 1152 samples a frame at 44100 Hz, 1000 frames last 26.12 seconds, stored as 26.
    const long double seconds =
        info.SampleRate > 0
            ? static_cast<long double>(SamplesPerFrame(info.Version, info.Layer)) / info.SampleRate * frames
            : 0.0L;
    info.Duration = static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(seconds)));
    // Guards the division below; BitRate and Duration have been overwritten by now even when the
    // result is false.
    if (frames == 0)
        return false;
    info.FrameLength = static_cast<uint16_t>(fileLength / frames);
    return true;
}
