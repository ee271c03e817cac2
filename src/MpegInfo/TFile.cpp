/*
 * Wraps a POSIX descriptor, with -1 in Fd standing for no open file. Open admits only regular
 * files; ReadAt and WriteAt repeat the system call until the count is met, and ReadExactlyAt
 * builds on ReadAt. A one-shot limit shared by the whole process can make a write stop short.
 */
#include "MpegInfo/TFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that the next write may take before it fails (TFailNextWrite); none when empty.
std::optional<std::size_t> NextWriteFailsAfter;

void IgnoreFileSizeSignal()
{
    // A local static is initialised once, so the signal is set on the first call and left alone
    // afterwards.
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

} // namespace

TFailNextWrite::TFailNextWrite(std::size_t bytes)
{
    NextWriteFailsAfter = bytes;
}

TFailNextWrite::~TFailNextWrite()
{
    NextWriteFailsAfter.reset();
}

TFile::~TFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

int TFile::Open(const std::string& path, TMode mode)
{
    if (Fd >= 0)
        Close();
    if (mode == TMode::ReadWrite)
        IgnoreFileSizeSignal();
    const int flags = (mode == TMode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
    int fd;
    do
        fd = ::open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    struct stat st {};
    // Fd is still unset here, so a refused file leaves the object closed; a failing fstat gives -1
    // too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    Fd = fd;
    return 0;
}

int64_t TFile::Length() const
{
    struct stat st {};
    if (Fd < 0 || ::fstat(Fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool TFile::ModificationTime(int64_t& seconds) const
{
    struct stat st {};
    if (Fd < 0 || ::fstat(Fd, &st) != 0)
        return false;
    seconds = st.st_mtim.tv_sec;
    return true;
}

int64_t TFile::ReadAt(int64_t position, void* buffer, std::size_t count) const
{
    if (Fd < 0 || position < 0) {
        errno = Fd < 0 ? EBADF : EINVAL;
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // A short read goes on from where it stopped: after 4 of 10 bytes, the next call asks for 6 at
    // position + 4.
    while (done < count) {
        const ssize_t n =
            ::pread(Fd, out + done, count - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool TFile::ReadExactlyAt(int64_t position, void* buffer, std::size_t count) const
{
    const int64_t n = ReadAt(position, buffer, count);
    if (n < 0)
        return false;
    if (static_cast<std::size_t>(n) < count) {
        errno = EIO; // the file ended before the bytes asked for
        return false;
    }
    return true;
}

bool TFile::WriteAt(int64_t position, const void* buffer, std::size_t count, std::size_t* written)
{
    std::size_t done = 0;
    const auto finish = [&](bool success) {
        if (written != nullptr)
            *written = done;
        return success;
    };
    if (Fd < 0 || position < 0) {
        errno = Fd < 0 ? EBADF : EINVAL;
        return finish(false);
    }
    std::size_t allowed = count;
    if (NextWriteFailsAfter) {
        // The limit is spent by this call even if it covers the whole count, in which case the
        // write can succeed.
        allowed = std::min(count, *NextWriteFailsAfter);
        NextWriteFailsAfter.reset();
    }
    const auto* in = static_cast<const char*>(buffer);
    while (done < allowed) {
        const ssize_t n =
            ::pwrite(Fd, in + done, allowed - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return finish(false);
        }
        done += static_cast<std::size_t>(n);
    }
    // Only a lowered limit leads here: with count 128 and a limit of 50, `written` gets 50 and the
    // caller sees EIO.
    if (done < count) {
        errno = EIO;
        return finish(false);
    }
    return finish(true);
}

bool TFile::Truncate(int64_t length)
{
    if (Fd < 0) {
        errno = EBADF;
        return false;
    }
    return ::ftruncate(Fd, static_cast<off_t>(length)) == 0;
}

bool TFile::Close()
{
    if (Fd < 0)
        return true;
    // Fd is cleared first, so that even after a failed close the destructor cannot close the same
    // number again, which may by then belong to another file.
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0;
}
