#include "CliOutput.h"

#include "CliFailure.h"

#include "MpegInfo/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Buffers writes to a file descriptor. The first failed write is kept with its errno; from
// then on every write fails, so the stream turns bad and stays so.
class TCliOutput::TBuffer final : public std::streambuf {
public:
    explicit TBuffer(int fd)
        : FFd(fd)
        , FSpace(64 * 1024)
    {
        setp(FSpace.data(), FSpace.data() + FSpace.size());
    }

    int Error() const { return FError; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!WriteBuffered())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n < epptr() - pptr())
            return std::streambuf::xsputn(s, n);
        // Large pieces go straight out, past the buffer.
        if (!WriteBuffered() || !WriteAll(s, static_cast<std::size_t>(n)))
            return 0;
        return n;
    }

    int sync() override { return WriteBuffered() ? 0 : -1; }

private:
    bool WriteBuffered()
    {
        const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
        setp(FSpace.data(), FSpace.data() + FSpace.size());
        return WriteAll(FSpace.data(), count);
    }

    // Writes every byte, going on after a short write until the system says why it stops.
    bool WriteAll(const char* data, std::size_t count)
    {
        if (FError != 0)
            return false;
        while (count > 0) {
            const ssize_t written = ::write(FFd, data, std::min<std::size_t>(count, SSIZE_MAX));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                FError = written < 0 ? errno : EIO;
                return false;
            }
            data += written;
            count -= static_cast<std::size_t>(written);
        }
        return true;
    }

    int FFd;
    std::vector<char> FSpace;
    int FError = 0;
};

namespace {

// The mode a newly created file gets: 0666 less the umask.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

TCliOutput::TCliOutput(const std::optional<std::string>& file)
    : FName(file.value_or("standard output"))
{
    if (!file)
        FFd = STDOUT_FILENO;
    else if (struct stat st{}; ::stat(file->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        OpenInPlace(*file);
    else if (char* resolved = ::realpath(file->c_str(), nullptr); resolved != nullptr) {
        const std::string target = resolved; // an existing file, reached through any links
        std::free(resolved);
        OpenBeside(target);
    } else if (struct stat link{}; ::lstat(file->c_str(), &link) == 0)
        OpenInPlace(*file); // a link that leads nowhere yet: writing through it makes its target
    else
        OpenBeside(*file);
    FBuffer = std::make_unique<TBuffer>(FFd);
    FStream = std::make_unique<std::ostream>(FBuffer.get());
}

TCliOutput::~TCliOutput()
{
    if (FOwnsFd)
        ::close(FFd);
    if (!FTemporary.empty())
        ::unlink(FTemporary.c_str());
}

void TCliOutput::OpenInPlace(const std::string& path)
{
    FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0)
        Fail(errno);
    FOwnsFd = true;
}

void TCliOutput::OpenBeside(const std::string& path)
{
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // A file the user may not write stays so, although its folder would let a rename replace it.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        Fail(errno);
    std::string temporary = ExtractFilePath(path) + "." + ExtractFileName(path) + ".XXXXXX";
    FFd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (FFd < 0)
        Fail(errno, "cannot create a file in its folder");
    FOwnsFd = true;
    FTemporary = temporary;
    FTarget = path;
    // The new file takes the place of the old one, with its mode and, where allowed, its owner.
    if (exists) {
        if (::fchown(FFd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the file stays the writer's own.
        }
        ::fchmod(FFd, old.st_mode & 07777);
    } else {
        ::fchmod(FFd, NewFileMode());
    }
}

bool TCliOutput::IsTerminal() const
{
    return ::isatty(FFd) == 1;
}

void TCliOutput::Fail(int error, const std::string& doing)
{
    throw TCliFailure(FName, doing.empty() ? SystemReason(error) : doing + ": " + SystemReason(error));
}

void TCliOutput::Commit()
{
    FStream->flush();
    if (FBuffer->Error() != 0)
        Fail(FBuffer->Error());
    if (!*FStream)
        Fail(EIO);
    if (!FOwnsFd)
        return;
    // A delayed write that fails (a full disk, a lost network file system) shows at fsync or
    // close, not before.
    if (!FTemporary.empty() && ::fsync(FFd) != 0)
        Fail(errno);
    const int closed = ::close(FFd);
    FOwnsFd = false;
    if (closed != 0)
        Fail(errno);
    if (FTemporary.empty())
        return;
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
        Fail(errno, "cannot put the new file in place");
    FTemporary.clear();
}
