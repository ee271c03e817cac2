#pragma once
// The Xing header that a variable-bit-rate MP3 file carries in its first frame, where a
// constant-bit-rate file has audio: the marker "Xing", 32-bit flags (most significant byte
// first) and, when flag 1 is set, the number of frames in the file.

#include "MpegInfo/TMPEGFileInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Bytes of the header from its marker on, as the frame search reads them.
constexpr std::size_t XingHeaderSize = 120;

// Offset of the marker from the start of the frame header, behind the side information:
// 36 for MPEG 1 (21 in single-channel mode), 21 for MPEG 2 and 2.5 (13 in single-channel mode).
int64_t XingOffset(const TMPEGFileInfo& info);

// True when `bytes` begin with the marker "Xing".
bool HasXingMarker(std::span<const uint8_t> bytes);

// Applies a header (its marker checked by the caller) to the record of a file of
// `fileLength` bytes: BitRate -1 (variable); Duration the frame count x samples per frame
// / SampleRate, rounded to whole seconds; FrameLength the file length divided by the frame
// count. Without a frame count (flag 1 clear, or a count of 0) Duration becomes 0,
// FrameLength stays, and the result is false: the header gives no playing time.
bool ApplyXingHeader(std::span<const uint8_t, XingHeaderSize> header, int64_t fileLength, TMPEGFileInfo& info);
