#pragma once
#include <charconv>
#include <string_view>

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
    // The threads that list folders: 0 for one per core the process may run on, 1 for a
    // spinning disk, where seeks of several threads at once cost more than they save.
    unsigned Threads = 0;
    // The walk on several threads acts from the start as when its listings wait on the disk
    // (its spare workers take folders too), whatever the cache holds: for the tests of that
    // path.
    bool SparesAlways = false;
};

// A folder the scan leaves out with what it holds: its name begins with "." and neither
// DotFolders nor DiskUsage asks for it. An export or a file list read as a scan is left
// out the same way.
inline bool LeftOutFolder(std::string_view name, const TScanOptions& options)
{
    return !name.empty() && name.front() == '.' && !options.DotFolders && !options.DiskUsage;
}

// The most threads a scan may be asked for.
constexpr unsigned MaxScanThreads = 256;

// The value of a "--threads N" option: a whole number from 1 to MaxScanThreads, in digits
// only; false for anything else.
inline bool ReadScanThreads(std::string_view text, unsigned& threads)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign, blank or empty text for an unsigned number.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxScanThreads)
        return false;
    threads = value;
    return true;
}
