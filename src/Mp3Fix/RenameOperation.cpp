#include "Mp3Fix/RenameOperation.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/EInOutError.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/ID3v1Block.h"
#include "MpegInfo/TMPEGAudio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class TFd {
public:
    explicit TFd(int fd = -1)
        : Fd(fd)
    {
    }
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Fd;
};

[[noreturn]] void Fail(const std::string& operation, const std::string& file, int error)
{
    throw EInOutError("Could not " + operation + " '" + file + "': " + std::strerror(error));
}

bool WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads exactly count bytes at position; false on a failure or an early end (errno EIO then).
bool ReadAll(int fd, int64_t position, char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t read = ::pread(fd, data, count, position);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            if (read == 0)
                errno = EIO;
            return false;
        }
        data += read;
        count -= static_cast<std::size_t>(read);
        position += read;
    }
    return true;
}

// The new content of a file is written into a file of its own in the same folder, which
// is renamed over the old one once it is complete and on disk: a kill or a failure at any
// moment leaves the old file or the new one under the name. The copy is made without a
// name (O_TMPFILE) where the file system allows, so that a kill leaves nothing beside the
// file; elsewhere it is a hidden file, removed on failure.
class TReplacement {
public:
    TReplacement(const std::string& path, mode_t mode)
        : FPath(path)
        , FFolder(ExtractFilePath(path).empty() ? "./" : ExtractFilePath(path))
    {
        FFd.Fd = ::open(FFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 07777);
        if (FFd.Fd >= 0)
            return;
        std::string pattern = FFolder + "." + ExtractFileName(path) + ".kvastra-XXXXXX";
        FFd.Fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (FFd.Fd >= 0)
            FName = pattern;
    }
    ~TReplacement()
    {
        if (!FName.empty())
            ::unlink(FName.c_str());
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    int Fd() const { return FFd.Fd; }

    // Gives the copy the old file's mode and, where allowed, its owner, puts it on disk and
    // renames it over the old file; errno is set when it returns false.
    bool Commit(const struct stat& old)
    {
        ::fchmod(FFd.Fd, old.st_mode & 07777);
        if (::fchown(FFd.Fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own group or root's may be given; the user's copy stays theirs.
        }
        if (::fsync(FFd.Fd) != 0)
            return false;
        if (FName.empty()) {
            // A name for the unnamed copy: link it under a hidden name no file has (the link
            // fails on one that exists), then rename that. No file is made to reserve the
            // name, so that a kill leaves nothing of it.
            const std::string stem =
                FFolder + "." + ExtractFileName(FPath) + ".kvastra-" + std::to_string(::getpid()) + "-";
            const std::string self = "/proc/self/fd/" + std::to_string(FFd.Fd);
            for (int attempt = 0; attempt < 100 && FName.empty(); ++attempt) {
                const std::string name = stem + std::to_string(attempt);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    FName = name;
                else if (errno != EEXIST)
                    return false;
            }
            if (FName.empty())
                return false;
        }
        if (::rename(FName.c_str(), FPath.c_str()) != 0)
            return false;
        FName.clear();
        const TFd folder(::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Fd >= 0)
            ::fsync(folder.Fd);
        return true;
    }

private:
    std::string FPath;
    std::string FFolder;
    std::string FName; // the hidden copy's name, while it has one
    TFd FFd;
};

// The end of the ID3v2 tag at the start of `fd`'s file, or -1 when it has none.
int64_t Id3v2End(int fd)
{
    unsigned char header[10];
    if (!ReadAll(fd, 0, reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "ID3", 3) != 0)
        return -1;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (header[i] & 0x7F);
    return 10 + size + (header[3] == 4 && (header[5] & 0x10) ? 10 : 0);
}

// True when `to` holds from `toStart` on exactly the bytes [fromStart, fromEnd) of `from`.
bool SameBytes(int from, int64_t fromStart, int64_t fromEnd, int to, int64_t toStart)
{
    struct stat st {};
    if (::fstat(to, &st) != 0 || st.st_size - toStart != fromEnd - fromStart)
        return false;
    std::vector<char> a(1 << 16), b(1 << 16);
    for (int64_t at = 0; at < fromEnd - fromStart;) {
        const auto count = static_cast<std::size_t>(std::min<int64_t>(a.size(), fromEnd - fromStart - at));
        if (!ReadAll(from, fromStart + at, a.data(), count) || !ReadAll(to, toStart + at, b.data(), count) ||
            std::memcmp(a.data(), b.data(), count) != 0)
            return false;
        at += static_cast<int64_t>(count);
    }
    return true;
}

enum class TCopyOutcome { Replaced, TagLibRefused };

// Writes the file anew through a copy: its ID3v2 tag with the new artist and title frames
// (everything else in it kept), the audio and any APE tag as they are, then the record's
// ID3v1 tag. TagLibRefused when TagLib could not save the tag, or the audio of its copy is
// not the old audio byte for byte: the copy is dropped and the file left as it is.
TCopyOutcome RewriteThroughCopy(const TMPEGAudio& audio, const std::string& path, const TFileTags& tags,
                                const std::string& artist, const std::string& title, int32_t& openResult)
{
    const TFd old(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (old.Fd < 0 || ::fstat(old.Fd, &st) != 0) {
        openResult = errno;
        return TCopyOutcome::Replaced;
    }
    if (!S_ISREG(st.st_mode)) {
        openResult = -1;
        return TCopyOutcome::Replaced;
    }
    TReplacement copy(path, st.st_mode);
    if (copy.Fd() < 0) {
        openResult = errno;
        return TCopyOutcome::Replaced;
    }
    openResult = 0;

    const int64_t length = st.st_size;
    const int64_t tagEnd = tags.Id3v2Size;
    int64_t audioEnd = length;
    char marker[3];
    if (length > static_cast<int64_t>(ID3v1::BlockSize)) {
        if (!ReadAll(old.Fd, length - static_cast<int64_t>(ID3v1::BlockSize), marker, sizeof marker))
            Fail("read the ID3v1 tag of", path, errno);
        if (std::memcmp(marker, "TAG", 3) == 0)
            audioEnd = length - static_cast<int64_t>(ID3v1::BlockSize);
    }
    if (tagEnd <= 0 || tagEnd > audioEnd)
        return TCopyOutcome::TagLibRefused;

    std::string tag(static_cast<std::size_t>(tagEnd), '\0');
    if (!ReadAll(old.Fd, 0, tag.data(), tag.size()))
        Fail("read the ID3v2 tag of", path, errno);
    tag = ReadableId3v2Tag(std::move(tag));
    if (!WriteAll(copy.Fd(), tag.data(), tag.size()))
        Fail("write the new copy of", path, errno);
    std::vector<char> buffer(1 << 20);
    for (int64_t at = tagEnd; at < audioEnd;) {
        const auto count = static_cast<std::size_t>(std::min<int64_t>(buffer.size(), audioEnd - at));
        if (!ReadAll(old.Fd, at, buffer.data(), count))
            Fail("read", path, errno);
        if (!WriteAll(copy.Fd(), buffer.data(), count))
            Fail("write the new copy of", path, errno);
        at += static_cast<int64_t>(count);
    }

    if (!SetId3v2ArtistTitle(copy.Fd(), artist, title))
        return TCopyOutcome::TagLibRefused;
    const int64_t newTagEnd = Id3v2End(copy.Fd());
    if (newTagEnd < 0 || !SameBytes(old.Fd, tagEnd, audioEnd, copy.Fd(), newTagEnd))
        return TCopyOutcome::TagLibRefused;

    const TTagBlock block = BuildTagBlock(audio.Info());
    struct stat now {};
    if (::fstat(copy.Fd(), &now) != 0 || ::lseek(copy.Fd(), now.st_size, SEEK_SET) < 0 ||
        !WriteAll(copy.Fd(), reinterpret_cast<const char*>(block.data()), block.size()))
        Fail("write the ID3v1 tag to the new copy of", path, errno);
    if (!copy.Commit(st))
        Fail("replace", path, errno);
    return TCopyOutcome::Replaced;
}

} // namespace

TApplyResult ApplyNewName(TMPEGAudio& audio, const std::string& fullPath, const std::string& artist,
                          const std::string& title, const std::string& newName)
{
    TApplyResult result;
    const TFileTags tags = ReadFileTags(audio);
    // Where the ID3v1 tag is new, its other fields come from the tag the file has.
    UseBestValues(audio, tags);
    audio.SetArtist(artist);
    audio.SetTitle(title);
    bool inPlace = tags.Id3v2Version == 0;
    if (!inPlace) {
        // A link is followed, as a write in place follows it: the copy replaces the file it
        // names, beside that file, and the link (renamed below) still names it.
        char* resolved = ::realpath(fullPath.c_str(), nullptr);
        const std::string target = resolved ? resolved : fullPath;
        std::free(resolved);
        int32_t openResult = 0;
        inPlace = RewriteThroughCopy(audio, target, tags, artist, title, openResult) == TCopyOutcome::TagLibRefused;
        if (!inPlace) {
            result.TagResult = openResult;
            audio.ReadData();
        }
    }
    if (inPlace)
        result.TagResult = audio.WriteTag();
    result.Rename = RenameInFolder(fullPath, newName);
    return result;
}

std::string TagWriteFailure(const TApplyResult& result, const std::string& fullPath)
{
    // Only a positive result is an errno that strerror can explain.
    if (result.TagResult <= 0)
        return {};
    return "Could not write the ID3 tag to \"" + fullPath + "\": " + std::strerror(result.TagResult);
}
