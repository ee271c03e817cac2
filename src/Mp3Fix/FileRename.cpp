/*
 * Renames a file or folder inside its own folder and reports the outcome in a result value.
 * RenameInFolder first settles the cases that need no rename, an impossible name and an unchanged
 * one, and passes the rest to RenameNoReplace, which answers with 0 or an errno. That errno then
 * becomes both the ErrorCode and the readable message.
 */
#include "Mp3Fix/FileRename.h"

#include "MpegInfo/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

namespace {

std::string Failure(const std::string& path, const std::string& newName, const std::string& why)
{
    return "Cannot rename \"" + path + "\" to \"" + newName + "\": " + why;
}

// rename(2) that refuses to replace an existing target. renameat2 with RENAME_NOREPLACE is
// atomic; file systems that lack it get link + unlink, which fails on an existing target too.
// Folders cannot be hard-linked, so for them the fallback checks for the target first.
int RenameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // These three mean that the flag or the call is not supported here. Another error, such as
    // EEXIST, is the real answer, so the fallback is not tried.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    struct stat st {};
    if (lstat(from, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode)) {
        if (lstat(to, &st) == 0)
            return EEXIST;
        return rename(from, to) == 0 ? 0 : errno;
    }
    if (link(from, to) != 0)
        return errno;
    if (unlink(from) != 0) {
        // Saved first because the unlink below may change errno. Removing the new link leaves the
        // file under its old name only.
        const int err = errno;
        unlink(to);
        return err;
    }
    return 0;
}

} // namespace

TRenameResult RenameInFolder(const std::string& path, const std::string& newName)
{
    TRenameResult result;
    result.NewPath = ExtractFilePath(path) + newName;
    if (!IsPlainName(newName)) {
        result.ErrorCode = EINVAL;
        result.Error = Failure(path, newName,
                               "the new name cannot be a file name (empty, \".\", "
                               "\"..\", or holding \"/\")");
        return result;
    }
    if (newName == ExtractFileName(path)) {
        // An unchanged name succeeds only if the file is there; lstat also accepts a dangling
        // link.
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            result.ErrorCode = errno;
            result.Error = Failure(path, newName, std::strerror(errno));
            return result;
        }
        result.Ok = true;
        return result;
    }
    const int err = RenameNoReplace(path.c_str(), result.NewPath.c_str());
    if (err == 0) {
        result.Ok = true;
    } else if (err == EEXIST || err == ENOTEMPTY) {
        result.ErrorCode = EEXIST;
        result.Error = Failure(path, newName, "a file of that name exists already");
    } else {
        result.ErrorCode = err;
        result.Error = Failure(path, newName, std::strerror(err));
    }
    return result;
}
