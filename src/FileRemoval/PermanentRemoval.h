#pragma once
#include "FileRemoval/RemovalError.h"

#include <string>

// Removes `path` for good: a file or a link (the link itself, never its target) is
// unlinked; a folder is emptied depth first and removed. Links are never followed, and a
// folder on another file system than `path` (a mount point below it) is not entered: it
// stops the removal. Every folder is opened relative to its parent with O_NOFOLLOW and
// checked by device and inode; the removal holds two descriptors at most, whatever the
// depth (it goes back up through "..", checked the same way).
//
// Throws TRemovalError naming the first entry that could not be removed; what was removed
// before it stays removed.
void RemovePermanently(const std::string& path);
