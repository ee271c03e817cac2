#pragma once
#include "Dirdelf/TTreeModel.h"

#include <string>
#include <vector>

// Pre-order lines "<TABs><label>" of a tree.
inline std::vector<std::string> TreeLines(const TTreeModel& tree)
{
    std::vector<std::string> lines;
    for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
        lines.push_back(std::string(static_cast<size_t>(n->Level()), '\t') + std::string(n->Text()));
    return lines;
}

// Pre-order labels of a tree, without indentation, walked with GetNext.
inline std::vector<std::string> TreeLabels(const TTreeModel& tree)
{
    std::vector<std::string> labels;
    for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
        labels.emplace_back(n->Text());
    return labels;
}
