/*
 * Turns a node's chain of labels into a path, and puts a new name on the selected node after a
 * rename; a null node gives an empty path.
 */
#include "Dirdelf/NodePath.h"

#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeNode.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"

#include <vector>

std::string NodePath(const TTreeNode* node)
{
    std::vector<std::string> parts;
    for (const TTreeNode* n = node; n; n = n->Parent()) {
        const TNodeText text = n->Text();
        parts.emplace_back(TrimControls(text));
    }
    std::string path;
    // The parts were gathered from the node upwards, so they are read backwards: "/music/",
    // "abba", "x.mp3" give "/music/abba/x.mp3". An empty ancestor label still adds a slash.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        path += *part;
        if (part + 1 != parts.rend() && (part->empty() || part->back() != '/'))
            path += '/';
    }
    return path;
}

TTreeNode* RelabelRenamedNode(TTreeModel& tree, const std::string& oldPath, std::string_view newName)
{
    TTreeNode* node = tree.Selected();
    if (!node)
        return nullptr;
    if (const TNodeText text = node->Text(); TrimControls(text) != ExtractFileName(oldPath))
        return nullptr;
    tree.SetText(node, newName);
    return node;
}
