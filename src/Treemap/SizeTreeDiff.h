#pragma once
// What changed between two size trees of the same folder (an export read back against a
// later one, or against a scan now): every folder and file whose size changed, that
// appeared or that went, as a tree of changes in pre-order, each folder's changes after it
// ordered by the size of the change, the largest first (equal ones by name).
//
// Entries are matched by name below the two roots, which match whatever their names (the
// same folder may be named by other paths). An entry that is a file in one tree and a
// folder in the other went, and another appeared by that name; a name twice in one folder
// (only a made-up export has that) matches once. A folder whose size stayed the same is
// listed only when something below it changed, with Old == New. A folder that appeared or
// went is listed with its whole subtree, each entry in the same state. The walk keeps its
// own stack: any depth of tree costs no thread stack.

#include "Treemap/TSizeTree.h"

#include <cstdint>
#include <string>
#include <vector>

struct TSizeChange {
    enum TState { Changed, Appeared, Gone };
    std::string Name; // the root's: its name in the new tree
    int Depth = 0;    // 0 for the root
    bool Folder = false;
    TState State = Changed;
    int64_t Old = 0; // 0 for an entry that appeared
    int64_t New = 0; // 0 for one that went

    // New - Old, saturating at the limits of int64_t.
    int64_t Delta() const;
    // |New - Old|, exact.
    uint64_t Magnitude() const;
};

// The changes from `before` to `after` (both with names and a root), the root's first (with
// Old == New and nothing after it when nothing changed).
std::vector<TSizeChange> DiffSizeTrees(const TSizeTree& before, const TSizeTree& after);

// Drops from `changes` (as DiffSizeTrees gives them) every change smaller than `least`
// bytes, but keeps a folder that holds a change it keeps, whatever its own, and the root:
// the tree of changes stays whole, each kept change under the folders that hold it.
void DropSmallChanges(std::vector<TSizeChange>& changes, uint64_t least);
