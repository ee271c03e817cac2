#pragma once
#include "Mp3Fix/RenameLog.h"

#include <string>

// The undo of one logged rename: the file goes back to its old name, in its folder, never over
// another file. It is left alone, and named, when it is not the file that was renamed: missing
// under its new name, or of another size, modification time, device or inode than the log
// holds (changed since, or another file put in its place); and when its old name is taken. A
// logged rename whose two paths are not in one folder is no rename of this program and is
// refused. The tag written with the rename stays as it is.
struct TUndoResult {
    bool Ok = false;
    std::string File; // what a failure concerns; empty when Why names its files itself
    std::string Why;
};

// With dryRun every check is made and nothing is renamed.
TUndoResult UndoRename(const TLoggedRename& rename, bool dryRun);
