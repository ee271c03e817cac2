#pragma once
#include "Scan/TScanSink.h"
#include "Treemap/TSizeTree.h"

// A scan's changes gathered into a size tree with names: the root named by its path, each
// entry by its name and the figure the scan counts for it (apparent or allocated bytes),
// each file of its kind by its name and mode (KindOfEntry), a finished folder's size the
// total the scan counted for it (with disk usage, its own blocks are then its own area).
class TSizeTreeSink : public TScanSink {
public:
    explicit TSizeTreeSink(TSizeTree& tree)
        : FTree(tree)
    {
    }

    void Root(std::string_view path, const TEntryFacts&) override { FTree.OpenFolder(path); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        FTree.AddFile(name, bytes, KindOfEntry(name, facts.Mode));
    }
    void Folder(std::string_view name, const TEntryFacts&) override { FTree.OpenFolder(name); }
    void FinishFolder(int64_t total, int /*listError*/) override { FTree.CloseFolder(total); }

private:
    TSizeTree& FTree;
};
