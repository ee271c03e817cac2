#pragma once
#include "FileRemoval/RemovalError.h"

#include <ctime>
#include <string>

// The freedesktop.org trash, as desktops share it, without a desktop library.
//
// An entry goes to the trash of its own file system, by one rename(2), never by a copy:
// the home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) when the entry lies on
// the file system of that folder, else the trash at the top folder of its mount:
// $topdir/.Trash/$uid when $topdir/.Trash is a folder, sticky and no link, else
// $topdir/.Trash-$uid (made with mode 0700). The record info/NAME.trashinfo is made first
// with O_EXCL (the name made unique by a number), holding Path= (percent-encoded; absolute
// in the home trash, relative to $topdir in a top-folder trash) and DeletionDate= (local
// time); the entry then goes to files/NAME without replacing anything. A link goes as the
// link itself.

// No trash can be had on the entry's file system (none can be made, or the rename would
// cross file systems): the command offers to delete permanently instead.
class TNoTrashError : public TRemovalError {
public:
    using TRemovalError::TRemovalError;
};

struct TTrashed {
    std::string Trash;    // the trash folder (holding files/ and info/)
    std::string Name;     // the entry's name in files/, its record's in info/ + ".trashinfo"
    std::string InfoPath; // the record's path
};

// Moves `path` (absolute, no trailing "/") to its trash. Throws TNoTrashError when there
// is none, TRemovalError when the move fails otherwise (its record removed again).
TTrashed MoveToTrash(const std::string& path);
// `time` as DeletionDate= writes it: YYYY-MM-DDThh:mm:ss in local time.
std::string TrashInfoDate(std::time_t time);
// A path as Path= writes it: bytes outside the URI's unreserved characters and "/" as %XX.
std::string TrashInfoPath(const std::string& path);
