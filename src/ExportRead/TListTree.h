#pragma once
// The folder tree of a file list made by another engine (a cluster file system's own
// scanner), built in memory as the list is read, in whatever order its lines come, and
// then replayed depth first as the changes of a scan (TScanSink.h).
//
// The tree is a trie of names: one compact node per entry (its name in a shared arena,
// links to its parent, first child and next sibling, its sizes and kind) and an
// open-addressed table of node numbers to find a folder's child by name. Nothing else is
// kept per entry but the inode and link count of a file with several links. A device,
// FIFO or socket is kept as "another kind" (passed on as a FIFO), permissions not at all.
//
// Paths:
// - absolute ("/a/b") or relative ("a/b"), never both in one list; "//" and "." are
//   dropped, ".." is refused (a list names each entry once, by its own path);
// - a path ending in "/" names a folder; so does every path that has entries below it;
// - the same path twice: the later line wins (its figures replace the earlier ones), so a
//   list appended to by a second run reads as the second run; a path listed as a file and
//   as a folder, or a file with entries below it, is refused;
// - the tree's root is the common folder of all paths: from the top ("/" or the relative
//   paths' start) down while a folder has no line of its own and holds one folder alone.
//   Its path is absolute with a final "/" ("/gpfs/fs1/proj/"), or relative ("proj/", "./").
//
// The replay gives the changes a scan of the same tree with the same options gives
// (TScanOptions): a file's figure is its apparent size, or with DiskUsage its allocated
// bytes, an inode with more than one link counted once; a folder's total is the sum of
// its entries' figures (AddSizes), with DiskUsage plus its own allocated bytes; folders
// whose names begin with "." are left out unless DotFolders or DiskUsage. A folder's
// entries come in the byte order of their names, so that a list gives one sequence of
// changes whatever the order of its lines.

#include "Scan/TScanOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TScanSink;

// What a list's line says of one entry.
struct TListEntry {
    bool Folder = false;
    int64_t Bytes = 0;     // apparent size
    int64_t DiskBytes = 0; // allocated bytes
    uint64_t Inode = 0;    // 0: not given
    uint64_t Links = 0;    // 0: not given
    uint32_t Mode = 0;     // st_mode; 0: a regular file or a folder, as `Folder` says
};

// A path the tree cannot take; the readers add the list's name and line.
class TListPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TListTree {
public:
    TListTree();
    ~TListTree();
    TListTree(const TListTree&) = delete;
    TListTree& operator=(const TListTree&) = delete;

    // Enters the entry `path` names (TListPathError when it cannot be entered).
    void Add(std::string_view path, const TListEntry& entry);
    // Whether any path was entered.
    bool Empty() const { return FCount == 1 && !FTopListed; }

    // The changes of a scan of the tree, into `sink`. `step` (if set) is called every few
    // thousand changes (the scan thread posts the changes waiting then). The table that finds
    // a child by name is let go of first, so that the sink's own tree has its room: no path
    // can be added after.
    void Replay(TScanSink& sink, const TScanOptions& options = {}, const std::function<void()>& step = {});

    struct TNode;

private:
    static constexpr size_t NodesPerChunk = 1 << 12;
    static constexpr size_t NameChunkBytes = 1 << 16; // a name of 65535 bytes fits

    TNode& Node(uint32_t at);
    const TNode& Node(uint32_t at) const;
    std::string_view NameOf(const TNode& node) const;
    uint32_t Child(uint32_t parent, std::string_view name, bool make, bool& made);
    void Grow();
    std::string RootPath(uint32_t root) const;

    std::vector<std::unique_ptr<TNode[]>> FNodes;
    size_t FCount = 0;
    std::vector<std::unique_ptr<char[]>> FNames;
    size_t FNameUsed = NameChunkBytes;                                  // in the last chunk
    std::vector<uint32_t> FTable;                                       // node numbers, 0 for an empty slot
    std::unordered_map<uint32_t, std::pair<uint64_t, uint64_t>> FLinks; // inode and links of a file of several links
    size_t FTableUsed = 0;
    enum { NoPaths, Absolute, Relative } FKind = NoPaths;
    bool FTopListed = false;
};
