/*
 * Deletes a file or a whole folder tree without recursion. Run repeats EmptyFiles, which unlinks
 * entries until it meets a folder; Down then opens that folder, and Up returns to the parent and
 * removes the emptied one. FFd and the stack FLevels change together, so between these steps the
 * last level describes the open folder. A failure throws with a path built from the stack, and the
 * destructor closes the descriptor.
 */
#include "FileRemoval/PermanentRemoval.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// O_NOFOLLOW with O_DIRECTORY makes the open fail if a link or a file has taken the folder's place
// since it was looked at.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct TLevel {
    std::string Name; // in its parent; the path itself for the top level
    dev_t Device;
    ino_t Inode;
};

class TRemoval {
public:
    explicit TRemoval(const std::string& path)
        : FPath(path)
    {
    }
    ~TRemoval()
    {
        if (FFd >= 0)
            close(FFd);
    }
    void Run();

private:
    std::string PathOf(std::string_view name = {}) const
    {
        std::string path = FPath;
        // Level 0 holds the whole path, so joining starts at 1: the levels /t and a with the name
        // x give /t/a/x.
        for (size_t i = 1; i < FLevels.size(); ++i)
            path += "/" + FLevels[i].Name;
        if (!name.empty())
            (path += "/") += name;
        return path;
    }
    [[noreturn]] void Fail(const char* what, std::string_view name, int error) const
    {
        throw TRemovalError(RemovalMessage(what, PathOf(name), error));
    }
    // The next folder to go down into, or empty once the open folder holds no folders
    // (its other entries are removed on the way).
    bool EmptyFiles(std::string& folder);
    void Down(const std::string& name);
    void Up();

    const std::string FPath;
    std::vector<TLevel> FLevels; // from the path down to the open folder
    int FFd = -1;                // the open folder's
};

bool TRemoval::EmptyFiles(std::string& folder)
{
    // closedir closes the descriptor it was given, so the listing gets a copy and FFd stays open.
    const int fd = dup(FFd);
    if (fd < 0)
        Fail("Kan inte läsa mappen", {}, errno);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        Fail("Kan inte läsa mappen", {}, error);
    }
    // The copy shares its read position with FFd, which an earlier pass over this folder may have
    // moved.
    rewinddir(dir);
    bool found = false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        // A copy: the entry goes with the listing, which is closed before an error names it.
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            const int error = errno;
            closedir(dir);
            Fail("Kan inte läsa", name, error);
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != FLevels.front().Device) {
                closedir(dir);
                Fail("Går inte in i ett annat filsystem:", name, EXDEV);
            }
            // Entries later in the listing are left for the new pass that follows once Up has
            // removed this folder.
            folder = name;
            found = true;
            break;
        }
        if (unlinkat(FFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            const int error = errno;
            closedir(dir);
            Fail("Kan inte radera", name, error);
        }
    }
    const int readError = errno;
    closedir(dir);
    if (!found && readError)
        Fail("Kan inte läsa mappen", {}, readError);
    return found;
}

void TRemoval::Down(const std::string& name)
{
    const int fd = openat(FFd, name.c_str(), FolderFlags);
    if (fd < 0)
        Fail("Kan inte öppna mappen", name, errno);
    struct stat st;
    // The name may lead to another folder than the one EmptyFiles looked at, so the opened one is
    // tested again.
    if (fstat(fd, &st) != 0 || st.st_dev != FLevels.front().Device) {
        close(fd);
        Fail("Mappen har bytts ut:", name, EXDEV);
    }
    close(FFd);
    FFd = fd;
    FLevels.push_back({name, st.st_dev, st.st_ino});
}

void TRemoval::Up()
{
    const int fd = openat(FFd, "..", FolderFlags);
    if (fd < 0)
        Fail("Kan inte gå tillbaka från mappen", {}, errno);
    // Needs at least two levels, which Run ensures by leaving its loop at one.
    const TLevel& parent = FLevels[FLevels.size() - 2];
    struct stat st;
    // If the open folder was moved, ".." leads to its new parent, and removing by name there could
    // hit an unrelated folder.
    if (fstat(fd, &st) != 0 || st.st_dev != parent.Device || st.st_ino != parent.Inode) {
        close(fd);
        Fail("Mappen har flyttats under borttagningen:", {}, ESTALE);
    }
    close(FFd);
    FFd = fd;
    const std::string name = FLevels.back().Name;
    FLevels.pop_back();
    if (unlinkat(FFd, name.c_str(), AT_REMOVEDIR) != 0)
        Fail("Kan inte radera mappen", name, errno);
}

void TRemoval::Run()
{
    struct stat st;
    if (lstat(FPath.c_str(), &st) != 0)
        throw TRemovalError(RemovalMessage("Kan inte läsa", FPath, errno));
    if (!S_ISDIR(st.st_mode)) {
        if (unlink(FPath.c_str()) != 0)
            throw TRemovalError(RemovalMessage("Kan inte radera", FPath, errno));
        return;
    }
    FFd = open(FPath.c_str(), FolderFlags);
    if (FFd < 0)
        throw TRemovalError(RemovalMessage("Kan inte öppna mappen", FPath, errno));
    struct stat opened;
    if (fstat(FFd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        throw TRemovalError(RemovalMessage("Mappen har bytts ut:", FPath, ESTALE));
    FLevels.push_back({FPath, st.st_dev, st.st_ino});
    // For /t holding a/y: EmptyFiles returns a, Down enters it, the next pass unlinks y and finds
    // no folder, and Up removes a. One more pass over /t finds nothing, and the single level left
    // ends the loop.
    for (;;) {
        std::string folder;
        if (EmptyFiles(folder)) {
            Down(folder);
            continue;
        }
        if (FLevels.size() == 1)
            break;
        Up();
    }
    close(FFd);
    FFd = -1;
    if (rmdir(FPath.c_str()) != 0)
        throw TRemovalError(RemovalMessage("Kan inte radera mappen", FPath, errno));
}

} // namespace

void RemovePermanently(const std::string& path)
{
    TRemoval(path).Run();
}
