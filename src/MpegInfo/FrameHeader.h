#pragma once
#include "MpegInfo/TMPEGFileInfo.h"

#include <cstdint>

// MPEG audio frame header (ISO/IEC 11172-3, 13818-3 and the MPEG 2.5 extension).
// Word layout, first file byte most significant:
//   31..21 sync (all 1)   20..19 version   18..17 layer   16 protection bit
//   15..12 bit-rate index 11..10 sample-rate index   9 padding   8 private
//   7..6 channel mode     5..4 mode extension   3 copyright   2 original   1..0 emphasis

// Sampling frequency in Hz by [Version][index]. Row 0 (no version) and index 3
// (reserved) hold 0, so every 2-bit index of every version code is in range.
extern const uint16_t SampleRateTable[4][4];
// Bit rate in kbit/s by [Version][Layer][index]. Rows for version 0 or layer 0, index 0
// (free format) and index 15 (forbidden) hold 0.
extern const uint16_t BitRateTable[4][4][16];

// Decodes `word` into the header fields of `info` (Version, Layer, SampleRate, BitRate,
// Mode, the four flags, FrameLength and, when the bit rate is known, Duration from
// FileLength) and returns IsValid(info). A word without the eleven sync bits clears the
// header fields (Duration excepted) and returns false. Allocates nothing. The test of
// the sync bits is inline because the frame search runs it at every byte of a file and
// almost every word fails it.
bool DecodeHeader(uint32_t word, TMPEGFileInfo& info);

// The part of DecodeHeader after the sync bits have been found set.
bool DecodeSyncedHeader(uint32_t word, TMPEGFileInfo& info);

// Clears the header fields of the record; Duration and the file values are kept.
inline void ClearHeaderFields(TMPEGFileInfo& info)
{
    info.Version = 0;
    info.Layer = 0;
    info.Mode = 0;
    info.SampleRate = 0;
    info.BitRate = 0;
    info.FrameLength = 0;
    info.Copyright = false;
    info.Original = false;
    info.ErrorProt = false;
    info.Padding = false;
}

inline bool DecodeHeader(uint32_t word, TMPEGFileInfo& info)
{
    if ((word & 0xFFE00000u) == 0xFFE00000u)
        return DecodeSyncedHeader(word, info);
    ClearHeaderFields(info);
    return false;
}

// Frame length in bytes: layer I (12000 x bitRate / sampleRate + padding) x 4; layer II
// 144000 x bitRate / sampleRate + padding; layer III 144000 (MPEG 1) or 72000 (MPEG 2 and
// 2.5) x bitRate / sampleRate + padding; layer 0 uses the 144000 form. The divisions
// truncate toward zero; a sample rate below 1 gives 0.
int32_t CalcFrameLength(uint8_t version, uint8_t layer, int32_t sampleRate, int32_t bitRate, bool padding);

// True when the record holds a usable frame analysis: FileLength > 5, a version, a layer,
// a file date, a sample rate, and a bit rate that is -1 (variable) or above 0.
bool IsValid(const TMPEGFileInfo& info);

// Samples in one frame: 384 for layer I, 1152 for layer II and MPEG 1 layer III, 576 for
// MPEG 2 and 2.5 layer III; 0 when the layer is unknown.
int SamplesPerFrame(uint8_t version, uint8_t layer);
