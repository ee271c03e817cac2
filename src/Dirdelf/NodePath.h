#pragma once
#include <string>

class TTreeNode;

// The file-system path that a node's label and its ancestors' labels spell: the trimmed
// labels (codes 0 to 32 removed at both ends) from the top-level node down, each ancestor
// followed by "/" unless it already ends with one. The node's own label gets no "/".
// It names a real file only when the labels are bare names, as after "Alfabetisera", whose
// root label is the scanned folder with its trailing "/".
std::string NodePath(const TTreeNode* node);
