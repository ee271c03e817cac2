/*
 * Answers path, file-time and volume-label questions with POSIX calls and plain text work.
 * AbsoluteFolder builds on ExpandFileName, which asks the system only for the working folder; the
 * name and suffix helpers just cut or compare text. PackDosDateTime and UnpackDosDateTime are a
 * pair around one 32-bit layout. Failures come back as ordinary values: false, empty text, -1 or
 * 0.
 */
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

#include "MpegInfo/DateTimeFormat.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExpandFileName(const std::string& path)
{
    std::string full;
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        // A path longer than the buffer fails with ERANGE, so the buffer doubles (4096, 8192, ...)
        // until it fits. On another error, such as a deleted working folder, the root takes its
        // place.
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) {
                cwd.assign(2, '\0');
                cwd[0] = '/';
                break;
            }
            cwd.resize(cwd.size() * 2);
        }
        full = cwd.data();
        full += '/';
    }
    full += path;

    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= because after a final slash start equals the size; that last round yields an
    // empty part, which is dropped.
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove: "/../a" becomes "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += '/' + part;
    // Splitting lost the final slash, so the caller's own text decides: in /home, "mp3/" gives
    // "/home/mp3/" and "mp3" gives "/home/mp3".
    const bool trailingSlash = !path.empty() && path.back() == '/';
    if (result.empty() || trailingSlash)
        result += '/';
    return result;
}

std::string AbsoluteFolder(const std::string& folder)
{
    std::string path = ExpandFileName(folder.empty() ? "." : folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool EndsWithMp3(std::string_view name)
{
    if (name.size() < 4)
        return false;
    return UpperCaseAscii(name.substr(name.size() - 4)) == ".MP3";
}

std::string ExtractFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int32_t PackDosDateTime(int64_t seconds)
{
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        return -1;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return -1;
    // 2024-03-15 10:30:45 packs as 44, 3, 15, 10, 30, 22 and so unpacks to 44 seconds. A leap
    // second 60 is held at 59, as 30 would read back as second 60. From 2044 the year sets bit 31
    // and the result is negative, so test for -1 and not for a value below 0.
    const uint32_t packed =
        (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(local.tm_mon + 1) << 21) |
        (static_cast<uint32_t>(local.tm_mday) << 16) | (static_cast<uint32_t>(local.tm_hour) << 11) |
        (static_cast<uint32_t>(local.tm_min) << 5) | static_cast<uint32_t>((local.tm_sec > 59 ? 59 : local.tm_sec) / 2);
    return static_cast<int32_t>(packed);
}

TDateTime UnpackDosDateTime(int32_t packed)
{
    // Unsigned, so that the year of a negative packing shifts down without sign bits.
    const auto bits = static_cast<uint32_t>(packed);
    TDateTime value = 0;
    if (packed == 0 ||
        !TryEncodeDateTime(static_cast<int>(1980 + (bits >> 25)), static_cast<int>((bits >> 21) & 15u),
                           static_cast<int>((bits >> 16) & 31u), static_cast<int>((bits >> 11) & 31u),
                           static_cast<int>((bits >> 5) & 63u), static_cast<int>((bits & 31u) * 2), 0, value))
        return 0;
    return value;
}

namespace {

// udev writes characters unsafe in a file name as \xNN in its by-label links.
std::string DecodeUdevName(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const std::string hex = name.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // strtol must have used both characters: "A\x20B" becomes "A B", while "\x2g" is
            // copied as it stands.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

} // namespace

std::string ReadVolumeLabel(const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    const std::string folder = "/dev/disk/by-label/";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return {};
    std::string label;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat device {};
        // stat follows the link to its block device; that device's own number (st_rdev) must equal
        // the number of the file system holding the file (st_dev).
        if (::stat((folder + name).c_str(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == file.st_dev) {
            label = DecodeUdevName(name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}
