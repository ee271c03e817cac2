#pragma once
// A scanned tree compared with an ncdu export of the same folder read into a size tree:
// the change of each node since the export, kept by the node's number (TTreeModel::NodeId).
//
// Entries are matched by name below the two roots, which match whatever their names: the
// export's root's children against the top-level node's children, each node by the name it
// was scanned as (TScannedNames), a file only with a file and a folder only with a folder
// (a name twice in one folder, as only a made-up export has, matches once). A node with
// no match is new, and so is everything below it; an entry of the export with no node is
// gone and is counted on the node of its folder. A node's new size is what it holds as
// the tree stands (the `sizeOf` given), its old size the export's.

#include "Treemap/TSizeTree.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScannedNames;
class TTreeModel;
class TTreeNode;

struct TNodeChange {
    enum class TState : uint8_t { Same, Grown, Shrunk, New };
    TState State = TState::Same;
    uint32_t Gone = 0; // the export's entries of this folder that have no node
    int64_t Old = 0;   // 0 for a new node
    int64_t New = 0;
};

class TExportComparison {
public:
    TExportComparison() = default;
    // What a node is as the tree stands: its bytes (a folder's: what it holds), and
    // whether it is a folder.
    struct TNodeSize {
        int64_t Bytes = 0;
        bool Folder = false;
    };
    // `before`: the export, with names.
    TExportComparison(const TSizeTree& before, const TTreeModel& tree, const TScannedNames& names,
                      const std::function<TNodeSize(const TTreeNode*)>& sizeOf);

    // The change of `node`; nullptr for a node the comparison did not see (added since).
    const TNodeChange* ChangeOf(const TTreeNode* node) const;

private:
    std::vector<TNodeChange> FChanges; // by node number
    std::vector<bool> FSeen;
};

// "+1,23 MB sedan exporten", "-512 byte sedan exporten", "ny sedan exporten", "oförändrad",
// each followed by ", 2 poster borta" when entries of the folder went.
std::string NodeChangeText(const TNodeChange& change);
