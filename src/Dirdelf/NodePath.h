#pragma once
#include <string>
#include <string_view>

class TTreeModel;
class TTreeNode;

// The file-system path that a node's label and its ancestors' labels spell: the trimmed
// labels (codes 0 to 32 removed at both ends) from the top-level node down, each ancestor
// followed by "/" unless it already ends with one. The node's own label gets no "/".
// It names a real file only when the labels are bare names, as after "Alfabetisera", whose
// root label is the scanned folder with its trailing "/".
std::string NodePath(const TTreeNode* node);

// After the file at `oldPath` was renamed to `newName` in its folder: the tree's selected
// node takes `newName` as its label when its trimmed label still equals the old file name
// exactly (the tree may have changed, or another node been selected, since the rename was
// asked for). The relabelled node, or nullptr when none was.
TTreeNode* RelabelRenamedNode(TTreeModel& tree, const std::string& oldPath, std::string_view newName);
