#pragma once
#include <cstdint>

class TTreeNode;

// The exact figures of a scanned tree's nodes as the scan counted them, for the commands
// that change the tree as a new scan would (the tree window's TTreeSizes keeps them).
class TNodeSizes {
public:
    virtual ~TNodeSizes() = default;
    virtual bool IsFolder(const TTreeNode* node) const = 0;
    // A file's figure, a finished folder's total; -1 for a folder still open.
    virtual int64_t SizeOf(const TTreeNode* node) const = 0;
    virtual void SetFolderTotal(const TTreeNode* node, int64_t total) = 0;
};
