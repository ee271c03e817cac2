/*
 * Turns done renames into lines of text on disk and reads them back. Going out, AppendRename
 * collects the file's facts through RenameFacts, RenameLogLine escapes the paths and joins the
 * fields, and WriteAll puts the line at the end of the descriptor that Open set up. Coming back,
 * ReadRenameLog checks the header and gives the lines after it to ParseRenameLogLine, which undoes
 * the escaping. Open has to come before an append, since WriteAll fails without a descriptor. The
 * log's methods return a failure as text, empty meaning success, while the parsing helpers return
 * nothing or false for input they refuse.
 */
#include "Mp3Fix/RenameLog.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

// Accepts text only if all of it is one number that fits T: "12a" fails because parsing stops
// before the end, and a value too large fails through the error code.
template <typename T> bool ReadNumber(std::string_view text, T& value)
{
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ReadTime(std::string_view text, int64_t& seconds, int64_t& nanoseconds)
{
    // Exactly nine digits must follow the dot, because they are read as a plain count of
    // nanoseconds: ".5" would otherwise mean 5 ns instead of half a second.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 9)
        return false;
    return ReadNumber(text.substr(0, dot), seconds) && ReadNumber(text.substr(dot + 1), nanoseconds);
}

// The value of one hex digit, or -1. Capitals are accepted too, although EscapeLogField writes
// small letters.
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

std::string EscapeLogField(std::string_view bytes)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string field;
    field.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const TUtf8Char ch = ReadUtf8Char(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // Longer well-formed characters are copied whole before the byte tests, since their bytes
        // are all 0x80 or above and would otherwise be written as \xHH.
        if (ch.WellFormed && ch.Length > 1) {
            field.append(bytes.substr(at, ch.Length));
        } else if (byte == '\\') {
            field += "\\\\";
        } else if (byte == '\t') {
            field += "\\t";
        } else if (byte == '\n') {
            field += "\\n";
        } else if (byte == '\r') {
            field += "\\r";
        } else if (byte < 0x20 || byte >= 0x7F) {
            field += "\\x";
            // The high half comes first: byte 0x1B becomes \x1b.
            field += hex[byte >> 4];
            field += hex[byte & 0xF];
        } else {
            field += static_cast<char>(byte);
        }
        // After a malformed sequence only one byte is passed, so that each bad byte gets its own
        // escape and a good character right behind it is still recognised.
        at += ch.WellFormed ? ch.Length : 1;
    }
    return field;
}

std::optional<std::string> UnescapeLogField(std::string_view field)
{
    std::string bytes;
    bytes.reserve(field.size());
    for (std::size_t at = 0; at < field.size(); ++at) {
        const char ch = field[at];
        if (ch == '\t' || ch == '\n')
            return std::nullopt;
        if (ch != '\\') {
            bytes += ch;
            continue;
        }
        // Steps onto the letter after the backslash; a backslash at the very end has none.
        if (++at == field.size())
            return std::nullopt;
        switch (field[at]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'x': {
            // Here at is on the "x", so both digits, at + 1 and at + 2, must lie inside the field.
            if (at + 2 >= field.size())
                return std::nullopt;
            const int high = HexDigit(field[at + 1]);
            const int low = HexDigit(field[at + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step then leaves the last one behind.
            at += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

std::string RenameLogLine(const TLoggedRename& rename)
{
    char nanoseconds[16];
    // Padded with zeros to the nine digits that ReadTime demands: 7 ns is written as 000000007.
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09lld", static_cast<long long>(rename.MtimeNanoseconds));
    return EscapeLogField(rename.OldPath) + '\t' + EscapeLogField(rename.NewPath) + '\t' + std::to_string(rename.Size) +
           '\t' + std::to_string(rename.MtimeSeconds) + '.' + nanoseconds + '\t' + std::to_string(rename.Device) +
           '\t' + std::to_string(rename.Inode) + '\n';
}

std::optional<TLoggedRename> ParseRenameLogLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    // Splits at each TAB and keeps empty fields, so five TABs give six fields. The escaping leaves
    // no raw TAB inside a path, which is why a plain search is enough.
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 6)
        return std::nullopt;
    TLoggedRename rename;
    std::optional<std::string> oldPath = UnescapeLogField(fields[0]);
    std::optional<std::string> newPath = UnescapeLogField(fields[1]);
    // The two paths are tested before they are dereferenced, and the numbers are read straight
    // into rename, which is dropped if one of them fails.
    if (!oldPath || !newPath || oldPath->empty() || newPath->empty() || !ReadNumber(fields[2], rename.Size) ||
        !ReadTime(fields[3], rename.MtimeSeconds, rename.MtimeNanoseconds) || !ReadNumber(fields[4], rename.Device) ||
        !ReadNumber(fields[5], rename.Inode))
        return std::nullopt;
    rename.OldPath = std::move(*oldPath);
    rename.NewPath = std::move(*newPath);
    return rename;
}

std::optional<TLoggedRename> RenameFacts(const std::string& oldPath, const std::string& newPath)
{
    struct stat st {};
    // lstat, so that for a symbolic link the facts are those of the link itself, which is what a
    // rename moves.
    if (::lstat(newPath.c_str(), &st) != 0)
        return std::nullopt;
    TLoggedRename rename;
    rename.OldPath = oldPath;
    rename.NewPath = newPath;
    rename.Size = st.st_size;
    rename.MtimeSeconds = st.st_mtim.tv_sec;
    rename.MtimeNanoseconds = st.st_mtim.tv_nsec;
    rename.Device = st.st_dev;
    rename.Inode = st.st_ino;
    return rename;
}

std::string AbsolutePath(const std::string& path)
{
    if (path.starts_with('/'))
        return path;
    std::string cwd(4096, '\0');
    // ERANGE means the buffer is too small, so it is doubled and tried again; after another error
    // ExpandFileName is used instead.
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE)
            return ExpandFileName(path);
        cwd.resize(cwd.size() * 2);
    }
    // Cuts the buffer at the terminating NUL, which would otherwise leave its unused zero bytes
    // inside the path.
    cwd.resize(std::strlen(cwd.c_str()));
    // Only the root folder ends in "/" already; there "a.mp3" becomes "/a.mp3", not "//a.mp3".
    return cwd + (cwd.ends_with('/') ? "" : "/") + path;
}

TRenameLog::~TRenameLog()
{
    if (FFd >= 0)
        ::close(FFd);
}

std::string TRenameLog::Open(const std::string& path)
{
    FPath = path;
    // O_NONBLOCK: a FIFO given as the log must not hang the open; it is refused below.
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (FFd < 0)
        return Reason(errno);
    struct stat st {};
    if (::fstat(FFd, &st) != 0)
        return Reason(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    ::fcntl(FFd, F_SETFL, O_APPEND);
    if (st.st_size > 0) {
        // One byte more than the header, for its LF, so that a longer first line that merely
        // begins like the header does not match.
        std::string first(RenameLogHeader.size() + 1, '\0');
        const ssize_t got = ::pread(FFd, first.data(), first.size(), 0);
        if (got < 0)
            return Reason(errno);
        // Only the bytes actually read are compared, so a file shorter than the header line is
        // refused too.
        if (first.substr(0, static_cast<std::size_t>(got)) != std::string(RenameLogHeader) + '\n')
            return "not a rename log (its first line is not \"" + std::string(RenameLogHeader) +
                   "\"); give a new file or an earlier log";
        return {};
    }
    // An empty file, whether just created or there before, becomes a log by getting its header.
    if (std::string failure = WriteAll(std::string(RenameLogHeader) + '\n'); !failure.empty())
        return failure;
    // The log's name in its folder, on the disk before the first rename.
    const std::string folder = ExtractFilePath(path).empty() ? "." : ExtractFilePath(path);
    // Flushing the folder is an extra step: if it cannot be opened, the log is still usable and
    // Open succeeds.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::string TRenameLog::Append(const TLoggedRename& rename)
{
    return WriteAll(RenameLogLine(rename));
}

std::string TRenameLog::WriteAll(std::string_view text)
{
    if (FFd < 0)
        return "the log is not open";
    // One write for the line, so that a crash leaves it whole or not at all. A short write (a
    // full disk, the file size limit) is continued; when the rest fails, the part written is
    // cut off again, so that the log never ends in half a line.
    const off_t start = ::lseek(FFd, 0, SEEK_END);
    while (!text.empty()) {
        const ssize_t wrote = ::write(FFd, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            // Kept before ftruncate, which may overwrite errno, so that the message names the
            // failed write.
            const int error = errno;
            if (start >= 0 && ::ftruncate(FFd, start) != 0) {
                // The half line stays; the reader names it as no logged rename.
            }
            return Reason(error);
        }
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // A line counts as logged only once it is flushed; a failure here is reported although the
    // text has been written.
    if (::fdatasync(FFd) != 0)
        return Reason(errno);
    return {};
}

std::string TRenameLog::AppendRename(const std::string& oldPath, const std::string& newPath)
{
    const std::string notLogged = "the rename of " + oldPath + " to " + newPath + " is not logged";
    // Must run after the rename, because the facts are read from the file under its new path.
    const std::optional<TLoggedRename> facts = RenameFacts(AbsolutePath(oldPath), AbsolutePath(newPath));
    if (!facts)
        return Reason(errno) + " reading " + newPath + " after its rename; " + notLogged;
    if (std::string failure = Append(*facts); !failure.empty())
        return failure + "; " + notLogged;
    return {};
}

TRenameLogRead ReadRenameLog(const std::string& path)
{
    TRenameLogRead read;
    struct stat st {};
    // Checked before the stream is opened, as opening a FIFO for reading would wait for a writer.
    // If stat itself fails, the open below reports why.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        read.Unreadable = true;
        read.Errors.push_back("not a regular file");
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        read.Unreadable = true;
        read.Errors.push_back(Reason(errno));
        return read;
    }
    std::string line;
    if (!std::getline(in, line) || line != RenameLogHeader) {
        read.Unreadable = true;
        read.Errors.push_back("not a rename log (its first line is not \"" + std::string(RenameLogHeader) + "\")");
        return read;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        // A last line without its LF was cut short (a crash while it was written).
        std::optional<TLoggedRename> rename = in.eof() ? std::nullopt : ParseRenameLogLine(line);
        if (rename)
            read.Renames.push_back(std::move(*rename));
        else
            read.Errors.push_back("line " + std::to_string(number) + " is no logged rename; left out");
    }
    // Tells a read error from the normal end of the file; the renames read until then are kept.
    if (in.bad())
        read.Errors.push_back(Reason(errno));
    return read;
}
