#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The log of a batch rename, from which the renames can be undone.
//
// The file starts with the line RenameLogHeader; then each done rename is one line of six
// fields separated by TABs: the old path, the new path, and the file as it was right after
// the rename (size in bytes, modification time as SECONDS.NANOSECONDS, device, inode):
//   /music/a_b.mp3<TAB>/music/a - b.mp3<TAB>4096<TAB>1767225600.000000000<TAB>2049<TAB>131075
// A path is any bytes, so each field is escaped: a backslash, TAB, LF and CR are written as
// \\, \t, \n and \r, every other control byte (below 0x20, and 0x7F) and every byte that is
// not part of well-formed UTF-8 as \xHH; well-formed UTF-8 stays as it is.
inline constexpr std::string_view RenameLogHeader = "# kvastra-cli rename log 1";

struct TLoggedRename {
    std::string OldPath;
    std::string NewPath;
    int64_t Size = 0;
    int64_t MtimeSeconds = 0;
    int64_t MtimeNanoseconds = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;

    bool operator==(const TLoggedRename&) const = default;
};

std::string EscapeLogField(std::string_view bytes);
// The bytes of an escaped field; nothing for a field with a raw TAB or LF, a lone backslash
// or an escape other than those EscapeLogField writes.
std::optional<std::string> UnescapeLogField(std::string_view field);

// The line of one rename, with its LF.
std::string RenameLogLine(const TLoggedRename& rename);
// One line (without its LF) read back; nothing for a line of another form.
std::optional<TLoggedRename> ParseRenameLogLine(std::string_view line);

// The file at `oldPath`, renamed to `newPath`, as the log keeps it: its facts read from
// newPath now. Nothing when newPath cannot be read (errno is left set).
std::optional<TLoggedRename> RenameFacts(const std::string& oldPath, const std::string& newPath);

// `path` made absolute against the working folder, as it is (no "." or ".." taken out, which
// a symbolic link to a folder would make wrong).
std::string AbsolutePath(const std::string& path);

// A log open for appending. Each Append writes its whole line with one write and flushes it to
// the disk before it returns, so that a crash part way through a batch leaves a log of the
// renames done until then. An existing log is added to; an existing file that is no log (its
// first line is not the header), or no regular file, is refused.
class TRenameLog {
public:
    TRenameLog() = default;
    ~TRenameLog();
    TRenameLog(const TRenameLog&) = delete;
    TRenameLog& operator=(const TRenameLog&) = delete;

    // Opens (or creates) the log; the failure, or empty text.
    std::string Open(const std::string& path);
    // Writes one rename; the failure, or empty text.
    std::string Append(const TLoggedRename& rename);
    // Logs the rename just done of oldPath to newPath, both made absolute (AbsolutePath), with
    // the file's facts read now; the failure, naming the rename that is not logged, or empty
    // text.
    std::string AppendRename(const std::string& oldPath, const std::string& newPath);

private:
    std::string WriteAll(std::string_view text);

    std::string FPath;
    int FFd = -1;
};

// The renames of a log file, in the order they were done, and what was wrong with it: the
// file that cannot be read or is no log, or each line of another form (by its number, the
// header being line 1), which is left out.
struct TRenameLogRead {
    std::vector<TLoggedRename> Renames;
    std::vector<std::string> Errors;
    bool Unreadable = false; // the file could not be read or is no log: Renames is empty
};
TRenameLogRead ReadRenameLog(const std::string& path);
