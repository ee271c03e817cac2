#pragma once
#include "MpegInfo/TFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Sequential reading of a file through a large buffer, with a logical position that can
// be moved anywhere. The byte stream (Ensure/Data/Available/Advance) refills the buffer
// as it goes; ReadExactly serves a small read from the buffer when it covers the bytes and
// otherwise reads them directly, so a look ahead and back does not throw the buffer away.
class TBufferedReader {
public:
    explicit TBufferedReader(const TFile& file, std::size_t chunkSize = 64 * 1024);

    int64_t Position() const { return Pos; }
    void Seek(int64_t position) { Pos = position; }

    // Makes at least one byte at Position() available; false at the end of the file or
    // on a read failure (errno set; 0 at the end).
    bool Ensure();
    // The buffered bytes from Position() on (valid after a successful Ensure).
    const uint8_t* Data() const { return Buffer.data() + (Pos - BufferStart); }
    std::size_t Available() const;
    void Advance(std::size_t count) { Pos += static_cast<int64_t>(count); }

    // Reads exactly `count` bytes at Position() and moves past them; false when the file
    // cannot deliver them all.
    bool ReadExactly(void* out, std::size_t count);

private:
    const TFile& File;
    std::vector<uint8_t> Buffer;
    int64_t BufferStart = 0;
    std::size_t BufferLength = 0;
    int64_t Pos = 0;
};
