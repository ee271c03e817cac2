/*
 * Hands out an export's text in chunks, from a file, standard input or memory, unpacking gzip data
 * on the way. The constructor opens and checks the descriptor; the first Read looks at the first
 * two bytes to settle FMode, and later reads follow it. Plain text goes straight into the caller's
 * buffer once those first bytes are handed on, while gzip data passes through FRaw and Inflate.
 * Both paths fetch their bytes through ReadRaw, which does the waiting and retrying.
 */
#include "ExportRead/TExportInput.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// The base class is initialised ahead of the members, so the message is put together before `why`
// is moved from.
TExportError::TExportError(const std::string& file, std::string why)
    : std::runtime_error(file + ": " + why)
    , File(file)
    , Why(std::move(why))
{
}

std::string ExportName(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

namespace {

constexpr size_t RawBytes = 64 * 1024;

// `offset` counts the bytes handed out before the current read, so for a gzip file it is a place
// in the decompressed text.
std::string AtByte(size_t offset, const std::string& what)
{
    return "byte " + std::to_string(offset) + ": " + what;
}

} // namespace

TExportFile::TExportFile(const std::string& path)
    : FName(ExportName(path))
    , FRaw(RawBytes)
{
    // Standard input is duplicated so that the destructor closes a descriptor of its own and
    // leaves the process's input open.
    FFd = path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0)
        throw TExportError(FName, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    if (fstat(FFd, &st) != 0) {
        // close may change errno, so the cause is kept first.
        const int error = errno;
        close(FFd);
        throw TExportError(FName, std::string("cannot be opened: ") + std::strerror(error));
    }
    // A folder can be opened for reading and would fail only at the first read, so it is refused
    // here with a clearer message.
    if (S_ISDIR(st.st_mode)) {
        close(FFd);
        throw TExportError(FName, "cannot be opened: it is a folder, not an export");
    }
    FWaitable = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
}

TExportFile::~TExportFile()
{
    if (FStream) {
        inflateEnd(static_cast<z_stream*>(FStream));
        delete static_cast<z_stream*>(FStream);
    }
    close(FFd);
}

// Up to `size` bytes of the file itself; 0 at its end.
size_t TExportFile::ReadRaw(char* buffer, size_t size, size_t offset)
{
    for (;;) {
        if (FWaitable) {
            pollfd ready{FFd, POLLIN, 0};
            // Without a hook the wait has no limit, so a result of 0 (time ran out) comes only
            // when there is a hook to call.
            const int n = poll(&ready, 1, FWaitHook ? WaitSliceMs : -1);
            if (n == 0) {
                FWaitHook();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
        }
        // Other poll results, errors included, fall through: read then gives the data, the end or
        // the errno to report.
        const ssize_t n = read(FFd, buffer, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno == EINTR || errno == EAGAIN)
            continue;
        throw TExportError(FName, AtByte(offset, std::string("cannot be read: ") + std::strerror(errno)));
    }
}

size_t TExportFile::Read(char* buffer, size_t size, size_t offset)
{
    if (FMode == Unknown) {
        // The first two bytes say whether the file is gzip-compressed.
        while (FRawEnd < 2 && !FRawDone) {
            // A pipe may give a single byte at a time, so reads are appended until two are there.
            // A file of one byte or none ends up Plain.
            const size_t n = ReadRaw(FRaw.data() + FRawEnd, FRaw.size() - FRawEnd, 0);
            FRawDone = n == 0;
            FRawEnd += n;
        }
        FMode =
            FRawEnd >= 2 && static_cast<unsigned char>(FRaw[0]) == 0x1f && static_cast<unsigned char>(FRaw[1]) == 0x8b
                ? Gzip
                : Plain;
        if (FMode == Gzip) {
            auto* stream = new z_stream{};
            // 15 + 16: a gzip header and trailer around the deflate data.
            if (inflateInit2(stream, 15 + 16) != Z_OK) {
                delete stream;
                throw TExportError(FName, "cannot be read: out of memory");
            }
            // Stored only once inflateInit2 has succeeded, because the destructor calls inflateEnd
            // on whatever is here.
            FStream = stream;
        }
    }
    if (FMode == Gzip)
        return Inflate(buffer, size, offset);
    // The bytes read to find the mode belong to the text and go out first; after them FRaw is no
    // longer used for a plain file.
    if (FRawAt < FRawEnd) {
        const size_t n = std::min(size, FRawEnd - FRawAt);
        std::memcpy(buffer, FRaw.data() + FRawAt, n);
        FRawAt += n;
        return n;
    }
    return FRawDone ? 0 : ReadRaw(buffer, size, offset);
}

size_t TExportFile::Inflate(char* buffer, size_t size, size_t offset)
{
    auto* stream = static_cast<z_stream*>(FStream);
    stream->next_out = reinterpret_cast<Bytef*>(buffer);
    // zlib counts in uInt, so a larger buffer is filled only in part, which the caller sees from
    // the returned size.
    const auto room = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    stream->avail_out = room;
    // Returning 0 would mean the end, yet a gzip header alone yields no text; hence the loop.
    while (stream->avail_out == room) { // until something comes out
        if (FRawAt == FRawEnd) {
            if (!FRawDone) {
                FRawAt = 0;
                FRawEnd = ReadRaw(FRaw.data(), FRaw.size(), offset);
                FRawDone = FRawEnd == 0;
            }
            if (FRawDone) {
                // Running out of input is a proper end only between members; inside one, the file
                // was cut short.
                if (!FMemberEnded)
                    throw TExportError(FName, AtByte(offset, "the compressed data ends early"));
                return 0;
            }
        }
        if (FMemberEnded) {
            // Another gzip member follows (gzip's files one after another): read on.
            inflateReset(stream);
            FMemberEnded = false;
        }
        stream->next_in = reinterpret_cast<Bytef*>(FRaw.data() + FRawAt);
        stream->avail_in = static_cast<uInt>(FRawEnd - FRawAt);
        // Z_BUF_ERROR only says that no progress was possible with the bytes at hand, so it is not
        // treated as damage and the loop fetches more.
        const int status = inflate(stream, Z_NO_FLUSH);
        // Input not consumed stays for the next call: with FRawEnd 65536 and 100 bytes left over,
        // FRawAt becomes 65436.
        FRawAt = FRawEnd - stream->avail_in;
        if (status == Z_STREAM_END)
            FMemberEnded = true;
        else if (status == Z_MEM_ERROR)
            throw TExportError(FName, AtByte(offset, "cannot be read: out of memory"));
        else if (status != Z_OK && status != Z_BUF_ERROR)
            throw TExportError(FName, AtByte(offset, std::string("the compressed data is damaged: ") +
                                                         (stream->msg ? stream->msg : "invalid data")));
    }
    return room - stream->avail_out;
}

size_t TExportText::Read(char* buffer, size_t size, size_t /*offset*/)
{
    // Once everything is handed out this is 0, the sign of the end.
    const size_t n = std::min(size, FText.size() - FAt);
    std::memcpy(buffer, FText.data() + FAt, n);
    FAt += n;
    return n;
}
