/*
 * Builds the text of removal errors and compares an entry as it is now with what a scan recorded,
 * so that a caller can leave a changed one alone.
 */
#include "FileRemoval/ScannedEntry.h"

#include "FileRemoval/RemovalError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::string RemovalMessage(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

std::string CheckScannedEntry(const std::string& path, const TScannedEntry& entry, nlink_t* links)
{
    // Set before lstat, so that a failed read leaves 0.
    if (links)
        *links = 0;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return RemovalMessage("Kan inte läsa", path, errno);
    if (links)
        *links = st.st_nlink;
    const bool folder = S_ISDIR(st.st_mode);
    if (folder != entry.Folder)
        return path + (entry.Folder ? " är inte längre en mapp" : " är numera en mapp") +
               ": den har bytts ut sedan genomsökningen och lämnas orörd.";
    // A folder's figure is not compared; still being a folder is enough.
    if (folder)
        return {};
    int64_t figure;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 give 4096.
    if (entry.DiskUsage)
        figure = static_cast<int64_t>(st.st_blocks) * 512;
    else
        figure = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    // With disk usage, a further link of an inode was counted as 0.
    const bool otherLink = entry.DiskUsage && entry.Figure == 0 && st.st_nlink > 1;
    if (figure != entry.Figure && !otherLink)
        return path + " har ändrats sedan genomsökningen (storleken är en annan) och lämnas orörd.";
    return {};
}
