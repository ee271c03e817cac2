#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A regular file opened for reading or for reading and writing, closed when the object
// goes. Reads and writes are positioned (pread/pwrite), so there is no shared file
// pointer. Failing operations return false and leave errno set.
class TFile {
public:
    enum class TMode { Read, ReadWrite };

    TFile() = default;
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Opens `path`. Opening for writing sets the process to ignore SIGXFSZ, so that a write
    // beyond the file size limit (RLIMIT_FSIZE) fails with EFBIG instead of killing the
    // process half-way through. Returns 0, the errno of a failed open, or -1 when the name turns out
    // not to be a regular file (a FIFO, socket, device or folder): such a file is never
    // read, and the non-blocking open keeps a FIFO from stalling the program.
    int Open(const std::string& path, TMode mode);
    bool IsOpen() const { return Fd >= 0; }

    // Current length in bytes, or -1.
    int64_t Length() const;
    // Modification time in seconds since the epoch; false when it cannot be read.
    bool ModificationTime(int64_t& seconds) const;
    // Reads up to `count` bytes at `position`; returns how many were read (fewer at the
    // end of the file), or -1 on failure.
    int64_t ReadAt(int64_t position, void* buffer, std::size_t count) const;
    // Reads exactly `count` bytes; false on failure or when the file ends first.
    bool ReadExactlyAt(int64_t position, void* buffer, std::size_t count) const;
    // Writes all `count` bytes at `position`; false on failure, with the number of bytes
    // written before it in `written` (when given), so that a caller can undo them.
    bool WriteAt(int64_t position, const void* buffer, std::size_t count, std::size_t* written = nullptr);
    bool Truncate(int64_t length);
    // Closes the file; false (errno set) when the system reports a failure.
    bool Close();

private:
    int Fd = -1;
};

// A seam for tests: while an object lives, the next WriteAt of any TFile writes only the
// first `bytes` bytes and then fails with EIO, as a full disk or a failing device would.
// Later writes go through.
class TFailNextWrite {
public:
    explicit TFailNextWrite(std::size_t bytes);
    ~TFailNextWrite();
    TFailNextWrite(const TFailNextWrite&) = delete;
    TFailNextWrite& operator=(const TFailNextWrite&) = delete;
};
