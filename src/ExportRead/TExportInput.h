#pragma once
// Where an export is read from: a chunk at a time, front to back, never the whole file.

#include <cstddef>
#include <stdexcept>
#include <string>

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

// A file, or standard input for "-"; a gzip-compressed one (found by its magic bytes)
// is decompressed as it is read. Throws TExportError when it cannot be opened.
class TExportFile final : public TExportInput {
public:
    explicit TExportFile(const std::string& path);
    ~TExportFile() override;
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    size_t Read(char* buffer, size_t size, size_t offset) override;
    const std::string& Name() const override { return FName; }

private:
    std::string FName;
    void* FGz = nullptr; // zlib's gzFile: reads a plain file unchanged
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
