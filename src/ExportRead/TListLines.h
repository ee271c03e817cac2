#pragma once
// A file list read a line at a time, front to back, never the whole file; its errors name
// the list and the line: "FILE: line N: what".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TExportInput;

class TListLines {
public:
    // A line longer than this is refused: no list writes one, and a file that is no list
    // must not make the reading keep all of it.
    static constexpr size_t MaxLineBytes = 16 << 20;

    explicit TListLines(TExportInput& input);

    // The next line, without its "\n" or "\r\n"; false at the end. The view is valid until
    // the next call.
    bool Next(std::string_view& line);
    // The number of the line last returned, from 1.
    size_t Number() const { return FNumber; }
    // Throws TExportError "LIST: line N: what".
    [[noreturn]] void Fail(size_t line, const std::string& what) const;
    [[noreturn]] void Fail(const std::string& what) const { Fail(FNumber, what); }

private:
    TExportInput& FInput;
    std::vector<char> FBuffer;
    size_t FStart = 0; // the bytes not handed on yet: [FStart, FEnd)
    size_t FEnd = 0;
    size_t FRead = 0; // bytes read from the input
    bool FDone = false;
    size_t FNumber = 0;
};

// A count written in decimal digits alone ("0", "4096"), up to INT64_MAX; false for anything else.
bool ParseCount(std::string_view text, int64_t& value);
// `count` * `unit`, false when the product passes INT64_MAX.
bool ScaleCount(int64_t count, int64_t unit, int64_t& value);
// "'text'" for a message, cut after 40 bytes.
std::string QuotedField(std::string_view text);
// The st_mode of a permission text as ls writes it ("drwxr-xr-x", "-rw-r--r--",
// "lrwxrwxrwx", with s, S, t, T): its kind from the first letter (d a folder, l a link,
// any other a regular file) and its permission bits; false when it is no such text.
bool ModeOfPermissions(std::string_view text, uint32_t& mode);
