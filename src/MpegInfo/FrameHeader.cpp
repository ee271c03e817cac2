/*
 * Turns a 32-bit frame header into record fields by shifting out its bit groups and looking rates
 * up in two tables. DecodeSyncedHeader fills the fields, has CalcFrameLength work out the size and
 * lets IsValid judge the result. FileLength and FileDate must be in the record beforehand, since
 * the playing time and the verdict depend on them.
 */
#include "MpegInfo/FrameHeader.h"

const uint16_t SampleRateTable[4][4] = {
    {0, 0, 0, 0},
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
    {11025, 12000, 8000, 0},
};

namespace {
// MPEG 2 and 2.5 use the same bit rates, and their layers II and III share one row, so these rows
// are macros.
#define MPEG2_LOW                                                                                                      \
    {                                                                                                                  \
        0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0                                                \
    }
#define MPEG2_LAYER1                                                                                                   \
    {                                                                                                                  \
        0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0                                           \
    }
#define NO_ROW                                                                                                         \
    {                                                                                                                  \
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0                                                                 \
    }
} // namespace

const uint16_t BitRateTable[4][4][16] = {
    {NO_ROW, NO_ROW, NO_ROW, NO_ROW},
    {
        NO_ROW,
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    },
    {NO_ROW, MPEG2_LAYER1, MPEG2_LOW, MPEG2_LOW},
    {NO_ROW, MPEG2_LAYER1, MPEG2_LOW, MPEG2_LOW},
};

#undef MPEG2_LOW
#undef MPEG2_LAYER1
#undef NO_ROW

// 0xFFFB9064, for example, gives version 1, layer 3, bit-rate index 9 (128 kbit/s), 44100 Hz, no
// padding, Mode 1 and a frame length of 417. A reserved version leaves the cleared fields at zero,
// which IsValid rejects.
bool DecodeSyncedHeader(uint32_t word, TMPEGFileInfo& info)
{
    ClearHeaderFields(info);

    // Version bits 00 -> 3 (MPEG 2.5), 01 -> 0 (reserved), 10 -> 2, 11 -> 1.
    static constexpr uint8_t versionOf[4] = {3, 0, 2, 1};
    info.Version = versionOf[(word >> 19) & 3u];
    if (info.Version != 0) {
        // Layer bits count backwards: 11 -> 1, 10 -> 2, 01 -> 3; the mask turns the 4 that comes
        // from 00 into 0.
        info.Layer = static_cast<uint8_t>((4 - ((word >> 17) & 3u)) & 3u); // bits 00 -> 0
        info.SampleRate = SampleRateTable[info.Version][(word >> 10) & 3u];
        info.ErrorProt = (word >> 16) & 1u;
        info.Copyright = (word >> 3) & 1u;
        info.Original = (word >> 2) & 1u;
        info.Mode = static_cast<uint8_t>((word >> 6) & 3u);
        info.Padding = (word >> 9) & 1u;
        // Must come before Duration and FrameLength, which both read it. 4,000,000 bytes at 128
        // kbit/s last 250 seconds.
        info.BitRate = BitRateTable[info.Version][info.Layer][(word >> 12) & 15u];
        // Constant-bit-rate playing time over the whole file, in 64-bit arithmetic so
        // that long files cannot overflow; the record keeps the low 16 bits.
        if (info.BitRate == 0)
            info.Duration = 0;
        else
            info.Duration = static_cast<uint16_t>(static_cast<int64_t>(info.FileLength) * 8 /
                                                  (static_cast<int64_t>(info.BitRate) * 1000));
        info.FrameLength = static_cast<uint16_t>(
            CalcFrameLength(info.Version, info.Layer, info.SampleRate, info.BitRate, info.Padding));
    }
    return IsValid(info);
}

int32_t CalcFrameLength(uint8_t version, uint8_t layer, int32_t sampleRate, int32_t bitRate, bool padding)
{
    if (sampleRate < 1)
        return 0;
    const int64_t pad = padding ? 1 : 0;
    const int64_t rate = bitRate;
    if (layer == 1)
        return static_cast<int32_t>((12000 * rate / sampleRate + pad) * 4);
    // Samples per frame / 8 x 1000: 1152 gives 144000 and 576 gives 72000. At 128 kbit/s and 44100
    // Hz the former yields 417 bytes, 418 padded.
    const int64_t factor = (layer == 3 && (version == 2 || version == 3)) ? 72000 : 144000;
    return static_cast<int32_t>(factor * rate / sampleRate + pad);
}

bool IsValid(const TMPEGFileInfo& info)
{
    // A bit rate of 0, from the free-format or forbidden index, fails here.
    return info.FileLength > 5 && info.Version > 0 && info.Layer > 0 && info.FileDate != 0 && info.BitRate >= -1 &&
           info.BitRate != 0 && info.SampleRate > 0;
}

int SamplesPerFrame(uint8_t version, uint8_t layer)
{
    switch (layer) {
    case 1:
        return 384;
    case 2:
        return 1152;
    case 3:
        return version == 1 ? 1152 : 576;
    default:
        return 0;
    }
}
