#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The texts of the tree window's status line, with the locale's separators
// (LocaleSettings): what the selected node is, how far a scan has got, and what it found.

// The figures of one node that its text shows.
struct TNodeStatus {
    std::string Path;  // the path the node was scanned as
    int64_t Bytes = 0; // its exact size (a folder's: what it holds as the tree stands)
    bool Folder = false;
    // A folder still being read (or left open by a scan that ended early) has no counts.
    bool Open = false;
    bool HasParent = false;
    int64_t ParentBytes = 0;
    int64_t RootBytes = 0;
    uint64_t Files = 0;   // below a folder, at any depth
    uint64_t Folders = 0; // below a folder, at any depth, itself not counted
    // From an lstat of Path when the node was selected: none when it failed.
    bool Stated = false;
    int64_t Modified = 0; // seconds since the epoch (st_mtime)
    uint64_t Links = 0;   // st_nlink
};

// Fills Stated, Modified and Links from an lstat of status.Path (a link is not followed);
// false, and Stated false, when the lstat fails.
bool StatNode(TNodeStatus& status);

// "2,67 GB (2 862 594 227 byte)": the size in the largest binary unit (KB, MB, GB, TB, PB,
// EB: 1024 of the one below) that it reaches once rounded to two decimals, and in bytes; under
// 1024 bytes the bytes alone, "512 byte".
std::string SizeWithBytes(int64_t bytes);
// Its first part alone: "2,67 GB", "512 byte".
std::string SizeInUnits(int64_t bytes);
// `part` of `whole` in percent with one decimal, "41,2 %"; "0,0 %" of nothing.
std::string ShareText(int64_t part, int64_t whole);
// "1 fil", "2 filer"; "1 mapp", "2 mappar"; "1 post", "2 poster", the count grouped in threes.
std::string FilesText(uint64_t count);
std::string FoldersText(uint64_t count);
std::string EntriesText(uint64_t count);

// The selected node's line, its parts separated by " | ": its path; its size; its share of
// its parent (not for the root) and of the whole tree, each where that whole has bytes; for a folder whose scan has ended
// the files and folders below it; for a file with more than one hard link the count of
// links; and its last modification, "ändrad <date> <time>" in the locale's short date and
// long time, when the lstat succeeded. For example
//   /data/film | 2,67 GB (2 862 594 227 byte) | 41,2 % av mappen, 12,0 % av hela trädet |
//   12 filer, 3 mappar | ändrad 2026-12-01 14:03:22
std::string NodeStatusText(const TNodeStatus& status);

// While a scan runs: "Läser <folder> | <entries> | <size>".
std::string ScanProgressText(std::string_view folder, uint64_t entries, int64_t bytes);
// At its end: "Färdigt: <root> | <files>, <folders> | <size>".
std::string ScanDoneText(std::string_view root, uint64_t files, uint64_t folders, int64_t bytes);
