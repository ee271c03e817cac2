#pragma once
#include "SpinThread/TScanSink.h"
#include "Treemap/TSizeTree.h"

// A scan's changes gathered into a size tree with names: the root named by its path, each
// entry by its name, a finished folder's size the total the scan counted for it.
class TSizeTreeSink : public TScanSink {
public:
    explicit TSizeTreeSink(TSizeTree& tree) : FTree(tree) {}

    void Root(std::string_view path) override { FTree.OpenFolder(path); }
    void File(std::string_view name, int64_t bytes) override { FTree.AddFile(name, bytes); }
    void Folder(std::string_view name) override { FTree.OpenFolder(name); }
    void FinishFolder(int64_t total, bool /*unlistable*/) override { FTree.CloseFolder(total); }

private:
    TSizeTree& FTree;
};
