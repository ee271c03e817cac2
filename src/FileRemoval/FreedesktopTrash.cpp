/*
 * Moves one entry to the trash by trying up to three folders in turn: the one in the user's home,
 * then a shared and a personal one at the top of the entry's mount. MoveToTrash picks them by
 * device number, UsableTrash makes or checks their folders, and MoveInto writes the record and
 * renames the entry. An unusable trash, or a rename that would cross file systems, leads on to the
 * next one; any other failure in MoveInto throws at once.
 */
#include "FileRemoval/FreedesktopTrash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives "/" for "/a", for "/" itself and for a name without a slash, so repeated calls always end
// at "/".
std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string HomeTrash()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over in favour of HOME. When that is not absolute either, the
    // empty result makes MoveToTrash skip the home trash.
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.local/share/Trash";
}

// The device of the nearest folder of `path` that exists (itself included).
bool DeviceOfNearest(std::string path, dev_t& device)
{
    // A trash not made yet would lie on the device of its nearest existing ancestor, so devices
    // can be compared before anything is created.
    for (;;) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (path == "/")
            return false;
        path = Parent(path);
    }
}

// The top folder of the mount that holds `folder`: its highest ancestor on the same device.
std::string TopFolder(std::string folder, dev_t device)
{
    while (folder != "/") {
        const std::string up = Parent(folder);
        struct stat st;
        // With a mount at /mnt/usb, the folder /mnt/usb/a climbs to /mnt/usb and stops there, as
        // /mnt has another device.
        if (stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        folder = up;
    }
    return folder;
}

// Makes `folder` (mode 0700) unless it is there; true when it is then a folder of ours
// that is no link.
bool OwnFolder(const std::string& folder, bool makeParents)
{
    if (makeParents && folder != "/") {
        struct stat st;
        // Missing ancestors are made from the top down by recursion; one that is already there is
        // not tested for its owner.
        if (lstat(Parent(folder).c_str(), &st) != 0 && !OwnFolder(Parent(folder), true))
            return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // EEXIST says only that the name is taken, so kind and owner are read here. lstat reports a
    // link as a link, which fails the folder test.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

bool UsableTrash(const std::string& trash, bool makeParents)
{
    return OwnFolder(trash, makeParents) && OwnFolder(trash + "/files", false) && OwnFolder(trash + "/info", false);
}

// Writes the record and moves the entry; false with errno EXDEV when the trash is on
// another file system after all (a bind mount).
bool MoveInto(const std::string& trash, const std::string& path, const std::string& infoPath, TTrashed& result)
{
    const std::string name = BaseName(path);
    std::string record =
        "[Trash Info]\nPath=" + TrashInfoPath(infoPath) + "\nDeletionDate=" + TrashInfoDate(std::time(nullptr)) + "\n";
    for (int number = 1;; ++number) {
        // Creating the record claims the name: if a.txt is taken, a.txt.2 is tried, then a.txt.3.
        const std::string candidate = number == 1 ? name : name + "." + std::to_string(number);
        const std::string info = trash + "/info/" + candidate + ".trashinfo";
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw TRemovalError(RemovalMessage("Kan inte skriva papperskorgens post", info, errno));
        }
        const ssize_t written = write(fd, record.data(), record.size());
        // A short write sets no errno, so it is reported as a full disk.
        const int writeError = written < 0 ? errno : (static_cast<size_t>(written) != record.size() ? ENOSPC : 0);
        if (close(fd) != 0 && writeError == 0) {
            const int error = errno;
            unlink(info.c_str());
            throw TRemovalError(RemovalMessage("Kan inte skriva papperskorgens post", info, error));
        }
        if (writeError) {
            unlink(info.c_str());
            throw TRemovalError(RemovalMessage("Kan inte skriva papperskorgens post", info, writeError));
        }
        const std::string target = trash + "/files/" + candidate;
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            result = {trash, candidate, info};
            return true;
        }
        // errno is saved before unlink can change it. The record goes because no entry was moved
        // to match it.
        const int error = errno;
        unlink(info.c_str());
        if (error == EEXIST)
            continue; // an entry without its record holds the name
        if (error == EXDEV)
            return false;
        throw TRemovalError(RemovalMessage("Kan inte flytta till papperskorgen", path, error));
    }
}

} // namespace

std::string TrashInfoDate(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string TrashInfoPath(const std::string& path)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // A space (0x20) becomes %20, and the two UTF-8 bytes of å become %C3%A5. The byte is
            // unsigned, which keeps both indexes within 0 to 15.
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

TTrashed MoveToTrash(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        throw TRemovalError(RemovalMessage("Kan inte läsa", path, errno));
    TTrashed result;
    // The home trash, when the entry is on its file system.
    const std::string home = HomeTrash();
    dev_t homeDevice;
    if (!home.empty() && DeviceOfNearest(home, homeDevice) && homeDevice == st.st_dev) {
        if (UsableTrash(home, true) && MoveInto(home, path, path, result))
            return result;
    }
    // The trash at the top folder of the entry's mount.
    const std::string top = TopFolder(Parent(path), st.st_dev);
    // For /mnt/usb/a/x with the top /mnt/usb, the substring starts at 9 and gives a/x. When the
    // top is "/", its slash is itself the separator, so it starts at 1.
    const std::string relative = path.substr(top == "/" ? 1 : top.size() + 1);
    const std::string uid = std::to_string(getuid());
    struct stat shared;
    const std::string sharedTrash = (top == "/" ? "" : top) + "/.Trash";
    if (lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const std::string trash = sharedTrash + "/" + uid;
        if (UsableTrash(trash, false) && MoveInto(trash, path, relative, result))
            return result;
    }
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
    struct stat ownSt;
    // The device is compared before MoveInto, so no record is written in a trash that lies on
    // another file system.
    if (UsableTrash(own, false) && lstat(own.c_str(), &ownSt) == 0 && ownSt.st_dev == st.st_dev &&
        MoveInto(own, path, relative, result))
        return result;
    throw TNoTrashError("Ingen papperskorg finns eller kan göras på filsystemet där " + path + " ligger.");
}
