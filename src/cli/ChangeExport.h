#pragma once
// kvastra-cli diff --format ncdu: the tree of changes as an ncdu export, which ncdu, gdu
// and Kvastra open like any scan. ncdu reads no negative size, so every file's size is the
// amount it changed by: what grew or is new its growth, what shrank or went the amount it
// lost, its name marked " (krympt)" or " (borttagen)" (a folder's too, by its own change;
// the root keeps its name, the path it stands for). A folder has no size of its own: a
// viewer shows it the sum of the changes below it. Unchanged entries are not in the
// changes, and so not in the export.

#include "Treemap/SizeTreeDiff.h"

#include <string_view>
#include <vector>

class TNcduExport;

inline constexpr std::string_view ShrunkMark = " (krympt)";
inline constexpr std::string_view GoneMark = " (borttagen)";

// Writes `changes` (pre-order, as DiffSizeTrees gives them) into `ncdu`, whose document is
// empty, and finishes it.
void WriteChangeExport(TNcduExport& ncdu, const std::vector<TSizeChange>& changes);
