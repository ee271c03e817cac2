#include "CliOutput.h"

#include "CliFailure.h"

#include "MpegInfo/FileSystem.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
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

// The one named temporary file that a signal must not leave behind, kept where a signal
// handler may read it. Empty while there is none.
char PendingTemporary[PATH_MAX + 1];
volatile std::sig_atomic_t HasPendingTemporary = 0;

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then dies of the signal with its default action, so that the
// exit status is what the shell expects of it. Only async-signal-safe calls.
extern "C" void RemoveTemporaryAndDie(int signal)
{
    if (HasPendingTemporary)
        ::unlink(PendingTemporary);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Installed once, before the first temporary file is named, for the signals a user or a session sends to stop a program; a signal the
// program was started ignoring (a background job's SIGINT, nohup's SIGHUP) stays ignored.
void InstallCleanupHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : CleanupSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndDie;
        ::sigemptyset(&action.sa_mask);
        for (int other : CleanupSignals)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

// Holds SIGINT, SIGTERM and SIGHUP back while it lives: a file made in that time is known
// to the handler before it can run.
class TSignalsHeld {
public:
    TSignalsHeld()
    {
        sigset_t block;
        ::sigemptyset(&block);
        for (int signal : CleanupSignals)
            ::sigaddset(&block, signal);
        ::sigprocmask(SIG_BLOCK, &block, &FOld);
    }
    ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &FOld, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t FOld;
};

// Keeps `path` for the handler; call it with the signals held.
void SetPendingTemporary(const std::string& path)
{
    HasPendingTemporary = 0;
    if (!path.empty() && path.size() <= PATH_MAX) {
        std::memcpy(PendingTemporary, path.c_str(), path.size() + 1);
        HasPendingTemporary = 1;
    }
}

// Whether creating a file in `folder` failed with `error` because the user may not write
// the folder (its permissions, an immutable folder, a read-only file system), as the
// folder's own access check confirms; any other failure (no room for an inode, a name
// too long, a quota) is no reason to write the file in place.
bool FolderNotWritable(int error, const std::string& folder)
{
    const auto denial = [](int e) { return e == EACCES || e == EPERM || e == EROFS; };
    return denial(error) && ::access(folder.c_str(), W_OK) != 0 && denial(errno);
}

// A hidden name beside `path` that is not taken yet: ".NAME.XXXXXX".
std::string HiddenName(const std::string& path, unsigned attempt)
{
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^ std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ExtractFilePath(path) + "." + ExtractFileName(path) + ".";
    for (int i = 0; i < 6; ++i)
        name += letters[(random() + attempt) % (sizeof letters - 1)];
    return name;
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
    if (!FTemporary.empty()) {
        const TSignalsHeld held;
        ::unlink(FTemporary.c_str());
        SetPendingTemporary("");
    }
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
    FTarget = path;
    // A file without a name, which vanishes by itself however the program ends, and gets one
    // only at Commit. Naming it goes through /proc/self/fd; without /proc, or where the file
    // system has no such files, a named temporary file is made, which a signal removes.
    const std::string folder = ExtractFilePath(path).empty() ? "." : ExtractFilePath(path);
    if (::access("/proc/self/fd", X_OK) == 0)
        FFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (FFd >= 0) {
        FOwnsFd = true;
        FUnnamed = true;
    } else {
        InstallCleanupHandlers();
        std::string temporary = ExtractFilePath(path) + "." + ExtractFileName(path) + ".XXXXXX";
        {
            const TSignalsHeld held;
            FFd = ::mkostemp(temporary.data(), O_CLOEXEC);
            if (FFd >= 0)
                SetPendingTemporary(temporary);
        }
        if (FFd < 0) {
            const int error = errno;
            if (exists && FolderNotWritable(error, folder)) {
                OpenExistingInPlace(path);
                return;
            }
            Fail(error, "cannot create a file in its folder");
        }
        FOwnsFd = true;
        FTemporary = temporary;
    }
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

// A writable file in a folder the user may not write: nothing can be made beside it, so it
// is truncated and written where it is, as the shell's ">" does; the old-or-new promise
// does not hold for it. It keeps its mode and owner, being the same file.
void TCliOutput::OpenExistingInPlace(const std::string& path)
{
    FTarget.clear();
    FFd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (FFd < 0)
        Fail(errno);
    FOwnsFd = true;
    FTruncated = true;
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
    if ((!FTarget.empty() || FTruncated) && ::fsync(FFd) != 0)
        Fail(errno);
    if (FUnnamed)
        NameUnnamed();
    const int closed = ::close(FFd);
    FOwnsFd = false;
    if (closed != 0)
        Fail(errno);
    if (FTemporary.empty())
        return;
    const TSignalsHeld held;
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
        Fail(errno, "cannot put the new file in place");
    FTemporary.clear();
    SetPendingTemporary("");
}

void TCliOutput::NameUnnamed()
{
    // A link cannot replace a file: the file gets a hidden name first, which the rename then
    // puts over FILE in one step, as with a named temporary file. A signal in between removes
    // the hidden name.
    InstallCleanupHandlers();
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    for (unsigned attempt = 0;; ++attempt) {
        const std::string hidden = HiddenName(FTarget, attempt);
        int error = 0;
        {
            const TSignalsHeld held;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
                SetPendingTemporary(hidden);
            else
                error = errno;
        }
        if (error == 0) {
            FTemporary = hidden;
            FUnnamed = false;
            return;
        }
        if (error != EEXIST || attempt >= 100)
            Fail(error, "cannot put the new file in place");
    }
}
