#include "ExportRead/TExportInput.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

TExportFile::TExportFile(const std::string& path)
    : FName(ExportName(path))
{
    // zlib closes the descriptor it is given: standard input is read through a copy.
    const int fd = path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw TExportError(FName, std::string("cannot be opened: ") + std::strerror(errno));
    // zlib looks at the first bytes: the gzip magic (1f 8b) decompresses, anything else is
    // passed through as it is.
    gzFile gz = gzdopen(fd, "rb");
    if (!gz) {
        close(fd);
        throw TExportError(FName, "cannot be opened: out of memory");
    }
    // zlib keeps this much of the file, and twice as much decompressed.
    gzbuffer(gz, 64 * 1024);
    FGz = gz;
}

TExportFile::~TExportFile()
{
    gzclose_r(static_cast<gzFile>(FGz));
}

size_t TExportFile::Read(char* buffer, size_t size, size_t offset)
{
    const int n = gzread(static_cast<gzFile>(FGz), buffer, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
    int code = 0;
    const char* message = gzerror(static_cast<gzFile>(FGz), &code);
    if (n > 0 || (n == 0 && code == Z_OK))
        return static_cast<size_t>(n);
    // A gzip stream cut short reads to its end and says so only here (Z_BUF_ERROR).
    if (code == Z_BUF_ERROR)
        throw TExportError(FName, "byte " + std::to_string(offset) + ": the compressed data ends early");
    const std::string why = code == Z_ERRNO ? std::string(std::strerror(errno)) : std::string(message);
    throw TExportError(FName, "byte " + std::to_string(offset) + ": cannot be read: " + why);
}

size_t TExportText::Read(char* buffer, size_t size, size_t /*offset*/)
{
    const size_t n = std::min(size, FText.size() - FAt);
    std::memcpy(buffer, FText.data() + FAt, n);
    FAt += n;
    return n;
}
