#pragma once
#include "Treemap/FileKind.h"
#include "Treemap/TMappedArray.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The sizes of a folder tree, compact, for a treemap: nodes in depth-first pre-order (node
// 0 is the root; a node's subtree is the nodes from it up to End), each with its size, a
// folder flag, its kind of file and, optionally, its name. 13 bytes a node, and with names
// 4 more plus the names' bytes.
//
// Built in pre-order: OpenFolder / AddFile ... CloseFolder, well nested. A folder's size is
// the sum of its children's, or the total given when it closes where that is larger (a
// folder's own blocks, counted under disk usage); CloseAll closes the folders a scan that
// ended early left open.
class TSizeTree {
public:
    // A tree without names keeps none of the names given to it (the treemap window takes
    // its names from the tree window's labels).
    explicit TSizeTree(bool withNames = true)
        : FWithNames(withNames)
    {
    }

    uint32_t Count() const { return static_cast<uint32_t>(FFlags.size()); }
    int64_t Size(uint32_t node) const { return FSizes[node]; }
    uint32_t End(uint32_t node) const { return FEnds[node]; }
    bool IsFolder(uint32_t node) const { return (FFlags[node] & FolderFlag) != 0; }
    TFileKind Kind(uint32_t node) const { return static_cast<TFileKind>(FFlags[node] & KindMask); }
    // Empty in a tree without names.
    std::string_view Name(uint32_t node) const;
    // The first child of a folder, and the sibling after a node (End(parent) after the last).
    static uint32_t FirstChild(uint32_t folder) { return folder + 1; }
    uint32_t NextSibling(uint32_t node) const { return FEnds[node]; }
    // The part of a folder's size that none of its children stands for.
    int64_t OwnSize(uint32_t folder) const;

    void OpenFolder(std::string_view name);
    void AddFile(std::string_view name, int64_t bytes, TFileKind kind);
    void AddFile(std::string_view name, int64_t bytes) { AddFile(name, bytes, KindOfName(name)); }
    // `total` < 0: the sum of the children.
    void CloseFolder(int64_t total = -1);
    void CloseAll();
    // Forgets every node added after `folder`, which must be open: it is open and empty
    // again, and the folders inside it are no longer open.
    void DropChildren(uint32_t folder);
    bool HasOpenFolder() const { return !FOpen.empty(); }
    // Frees the sizes and the subtree ends of a finished tree whose layout is done: what a
    // picture's painting reads (the flags, kinds and names) stays, and Size, End, OwnSize
    // and NextSibling may no longer be called. 12 bytes a node less while it is painted.
    void DropSizes();
    void Reserve(size_t nodes);

private:
    static constexpr uint8_t KindMask = 0x7F, FolderFlag = 0x80;
    void AddNode(std::string_view name, int64_t bytes, uint8_t flags);

    // Each grows in place as the scan adds nodes (see TMappedArray).
    TMappedArray<int64_t> FSizes;
    TMappedArray<uint32_t> FEnds;
    TMappedArray<uint8_t> FFlags;
    TMappedArray<uint32_t> FNameEnds; // names are FNames[FNameEnds[i-1], FNameEnds[i])
    TMappedArray<char> FNames;
    std::vector<uint32_t> FOpen; // the open folders, from the root down
    bool FWithNames;
};
