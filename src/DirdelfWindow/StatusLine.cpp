/*
 * Builds the status line of one node: its path from the labels, its figures and those of its
 * parent and root from the tree's sizes, and the state of the file on disk.
 */
#include "DirdelfWindow/StatusLine.h"

#include "Dirdelf/TTreeNode.h"
#include "DirdelfWindow/TTreeSizes.h"

#include <vector>

std::string ScannedPath(const TTreeSizes& sizes, const TTreeNode* node)
{
    // Parent links lead only upwards, so the chain is gathered from the node to the root and read
    // backwards.
    std::vector<const TTreeNode*> chain;
    for (; node; node = node->Parent())
        chain.push_back(node);
    std::string path;
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
        // A root that ends in a slash gets no second one: "/" and "usr" give "/usr", while "/home"
        // and "a" give "/home/a".
        if (n != chain.rbegin() && !path.empty() && path.back() != '/')
            path += '/';
        path += sizes.NameOf(*n);
    }
    return path;
}

TNodeStatus NodeStatusOf(const TTreeSizes& sizes, const TTreeNode* node, std::string path)
{
    TNodeStatus status;
    status.Path = std::move(path);
    const TTreeSizes::TBelow below = sizes.Below(node);
    status.Bytes = below.Bytes;
    status.Folder = below.Folder;
    status.Open = !below.Known;
    status.Files = below.Files;
    status.Folders = below.Folders;
    // For a top-level node the loop stops at once, and the root's bytes are its own.
    const TTreeNode* root = node;
    while (root->Parent())
        root = root->Parent();
    if (const TTreeNode* parent = node->Parent()) {
        status.HasParent = true;
        status.ParentBytes = sizes.Below(parent).Bytes;
    }
    status.RootBytes = sizes.Below(root).Bytes;
    // Comes after the path is set, since the path is what gets looked up.
    StatNode(status);
    return status;
}

std::string StatusLineOf(const TTreeSizes& sizes, const TTreeNode* node, std::string path)
{
    return NodeStatusText(NodeStatusOf(sizes, node, std::move(path)));
}
