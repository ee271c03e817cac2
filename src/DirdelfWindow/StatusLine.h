#pragma once
#include "Dirdelf/NodeStatus.h"

#include <string>

class TTreeNode;
class TTreeSizes;

// The path `node` was scanned as, from its labels: the root's label (the path the scan was
// given), then each name below it (TTreeSizes::NameOf) after a "/".
std::string ScannedPath(const TTreeSizes& sizes, const TTreeNode* node);

// The figures of the status line for `node` of a scanned tree, from the tree's exact sizes
// (TTreeSizes::Below: a look-up for the node, its parent and the root, however large the
// tree), with `path` the path it was scanned as, and an lstat of that path made now.
TNodeStatus NodeStatusOf(const TTreeSizes& sizes, const TTreeNode* node, std::string path);
// NodeStatusText of those figures.
std::string StatusLineOf(const TTreeSizes& sizes, const TTreeNode* node, std::string path);
