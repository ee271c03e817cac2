/*
 * Reads a file one chunk at a time: Ensure loads a chunk only when the position lies outside the
 * loaded one, and Available decides that for Ensure and ReadExactly alike.
 */
#include "MpegInfo/TBufferedReader.h"

#include <cerrno>
#include <cstring>

TBufferedReader::TBufferedReader(const TFile& file, std::size_t chunkSize)
    : File(file)
    , Buffer(chunkSize)
{
}

std::size_t TBufferedReader::Available() const
{
    if (Pos < BufferStart || Pos >= BufferStart + static_cast<int64_t>(BufferLength))
        return 0;
    return BufferLength - static_cast<std::size_t>(Pos - BufferStart);
}

bool TBufferedReader::Ensure()
{
    if (Available() > 0)
        return true;
    const int64_t n = File.ReadAt(Pos, Buffer.data(), Buffer.size());
    if (n <= 0) {
        // A failed read may have overwritten part of Buffer, so the old chunk must not count any
        // more.
        BufferLength = 0;
        if (n == 0)
            errno = 0;
        return false;
    }
    BufferStart = Pos;
    BufferLength = static_cast<std::size_t>(n);
    return true;
}

bool TBufferedReader::ReadExactly(void* out, std::size_t count)
{
    if (Available() >= count) {
        std::memcpy(out, Data(), count);
    } else if (!File.ReadExactlyAt(Pos, out, count)) {
        return false;
    }
    Pos += static_cast<int64_t>(count);
    return true;
}
