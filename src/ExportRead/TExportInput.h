#pragma once
// Where an export is read from: a chunk at a time, front to back, never the whole file.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// An export that cannot be read: "FILE: byte N: what" (N counts from 0 in the export's
// text, after decompression for a gzip file), or "FILE: why" when it cannot be opened.
class TExportError : public std::runtime_error {
public:
    TExportError(const std::string& file, std::string why);

    std::string File; // the export as it was named ("standard input" for "-")
    std::string Why;  // "byte N: what", or why it could not be opened
};

// The text of an export, a chunk at a time.
class TExportInput {
public:
    virtual ~TExportInput() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws TExportError when reading
    // fails (`offset`: the bytes read so far, for the message).
    virtual size_t Read(char* buffer, size_t size, size_t offset) = 0;
    // The export's name in messages.
    virtual const std::string& Name() const = 0;
};

// A file, or standard input for "-"; a gzip-compressed one (found by its magic bytes,
// 1f 8b; members one after another are read as one) is decompressed as it is read.
// Throws TExportError when it cannot be opened.
//
// A pipe or a terminal may keep a read waiting as long as it likes: while no byte comes,
// the wait hook (if set) is called every WaitSlice. It may throw, which ends the read and
// the reading: the scan thread throws when its scan was stopped, so that a window closed on
// a silent pipe is not held up.
class TExportFile final : public TExportInput {
public:
    static constexpr int WaitSliceMs = 100;
    explicit TExportFile(const std::string& path);
    ~TExportFile() override;
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    void SetWaitHook(std::function<void()> hook) { FWaitHook = std::move(hook); }
    size_t Read(char* buffer, size_t size, size_t offset) override;
    const std::string& Name() const override { return FName; }

private:
    size_t ReadRaw(char* buffer, size_t size, size_t offset);
    size_t Inflate(char* buffer, size_t size, size_t offset);

    std::string FName;
    int FFd = -1;
    bool FWaitable = false; // a pipe, a terminal, a socket: reads may wait
    std::function<void()> FWaitHook;
    enum { Unknown, Plain, Gzip } FMode = Unknown;
    std::vector<char> FRaw; // the file's bytes not handed on yet: [FRawAt, FRawEnd)
    size_t FRawAt = 0;
    size_t FRawEnd = 0;
    bool FRawDone = false;
    void* FStream = nullptr;   // zlib's z_stream, for a gzip file
    bool FMemberEnded = false; // the last gzip member read to its end
};

// Bytes in memory (tests, the fuzz target).
class TExportText final : public TExportInput {
public:
    TExportText(std::string name, std::string text)
        : FName(std::move(name))
        , FText(std::move(text))
    {
    }
    size_t Read(char* buffer, size_t size, size_t offset) override;
    const std::string& Name() const override { return FName; }

private:
    std::string FName;
    std::string FText;
    size_t FAt = 0;
};

// The name of an export in messages: "standard input" for "-", else the path as given.
std::string ExportName(const std::string& path);
