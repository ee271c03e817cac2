/*
 * Puts a logged rename back after a chain of checks, each of which returns early with its reason
 * in Why. The checks go from the log entry itself, to the file under its new name, to whether the
 * old name is free, and the disk is changed only by the last step.
 */
#include "Mp3Fix/RenameUndo.h"

#include "Mp3Fix/FileRename.h"
#include "MpegInfo/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

TUndoResult UndoRename(const TLoggedRename& rename, bool dryRun)
{
    TUndoResult result;
    result.File = rename.NewPath;
    if (ExtractFilePath(rename.OldPath) != ExtractFilePath(rename.NewPath) ||
        !IsPlainName(ExtractFileName(rename.OldPath))) {
        result.Why = "the logged old name " + rename.OldPath + " is not in the same folder; left as it is";
        return result;
    }
    struct stat st {};
    if (::lstat(rename.NewPath.c_str(), &st) != 0) {
        result.Why = errno == ENOENT ? std::string("missing; nothing renamed back to ") + rename.OldPath
                                     : std::string(std::strerror(errno)) + "; left as it is";
        return result;
    }
    // Both paths come from the log entry itself, so a difference can only lie in the facts read
    // from the disk now. Having no facts at all is refused too.
    const std::optional<TLoggedRename> now = RenameFacts(rename.OldPath, rename.NewPath);
    if (!now || *now != rename) {
        result.Why = "changed since it was renamed (its size, modification time or inode differ from the log); left "
                     "as it is";
        return result;
    }
    // lstat does not follow links, so even a dangling symbolic link counts as occupying the old
    // name.
    if (::lstat(rename.OldPath.c_str(), &st) == 0) {
        result.Why = "the old name " + rename.OldPath + " is taken; left as it is";
        return result;
    }
    if (dryRun) {
        result.Ok = true;
        return result;
    }
    const TRenameResult back = RenameInFolder(rename.NewPath, ExtractFileName(rename.OldPath));
    result.Ok = back.Ok;
    if (!back.Ok) {
        result.File.clear();
        result.Why = back.Error;
    }
    return result;
}
