#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

// What a scan saw of one entry, to check before a command acts on its path.
struct TScannedEntry {
    bool Folder = false;
    // A file's figure as the scan counted it: st_size of a regular file or a link (0 for
    // other kinds), or with disk usage st_blocks * 512, 0 for another link of an inode
    // counted before.
    int64_t Figure = 0;
    bool DiskUsage = false;
};

// Empty when `path` (not followed if a link) still names an entry of the kind scanned and,
// for a file, of the figure scanned; otherwise what differs, naming the path. `links`, when
// given, gets the entry's link count (0 when it cannot be read).
std::string CheckScannedEntry(const std::string& path, const TScannedEntry& entry, nlink_t* links = nullptr);
