#pragma once

// How a scan counts. The defaults give the tree window's figures: apparent sizes, links
// counted as often as they are met, folders adding nothing, dot-folders left out.
struct TScanOptions {
    // Folders on another file system than the chosen folder's are not entered (-x).
    bool OneFileSystem = false;
    // Disk usage as du reports it: allocated bytes (st_blocks * 512), each (device, inode)
    // counted once per scan (the first entry met carries it), every folder walked, and
    // each folder's own blocks counted in its total.
    bool DiskUsage = false;
    // Folders whose names begin with "." are walked too (always so with DiskUsage).
    bool DotFolders = false;
};
