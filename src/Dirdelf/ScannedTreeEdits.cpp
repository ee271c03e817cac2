#include "Dirdelf/ScannedTreeEdits.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/SizeOrder.h"
#include "Dirdelf/TNodeSizes.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeModel.h"
#include "Scan/TScanRecording.h"

#include <algorithm>
#include <unordered_set>

std::vector<TTreeNode*> OutermostNodes(const TTreeModel& tree, std::vector<TTreeNode*> nodes)
{
    std::unordered_set<const TTreeNode*> chosen(nodes.begin(), nodes.end());
    std::vector<TTreeNode*> outermost;
    for (TTreeNode* node : nodes) {
        bool inner = false;
        for (const TTreeNode* a = node->Parent(); a && !inner; a = a->Parent())
            inner = chosen.contains(a);
        if (!inner && std::find(outermost.begin(), outermost.end(), node) == outermost.end())
            outermost.push_back(node);
    }
    std::sort(outermost.begin(), outermost.end(),
              [&](const TTreeNode* a, const TTreeNode* b) { return tree.AbsoluteIndex(a) < tree.AbsoluteIndex(b); });
    return outermost;
}

void MendTotals(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeNode* folder, int64_t delta)
{
    const TSizeOrder order;
    for (TTreeNode* a = folder; a; a = a->Parent()) {
        const int64_t old = sizes.SizeOf(a);
        if (old < 0) {
            // Still open: the scan gives its total when it finishes; its order too.
            continue;
        }
        const int64_t total = delta >= 0 ? AddSizes(old, delta) : std::max<int64_t>(0, old + delta);
        sizes.SetFolderTotal(a, total);
        std::string label = SizeLabel(total);
        label += names.NameOf(a);
        tree.SetText(a, label);
        order.SortByLabels(tree, a);
    }
}

void RemoveScannedNode(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeNode* node)
{
    const int64_t figure = std::max<int64_t>(0, sizes.SizeOf(node));
    TTreeNode* parent = node->Parent();
    tree.Delete(node);
    if (parent)
        MendTotals(tree, names, sizes, parent, -figure);
}

TTreeNode* ReplaceScannedSubtree(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeApplier& applier,
                                 TTreeNode* old, const TScanRecording& scan)
{
    if (!scan.Whole())
        return nullptr;
    TTreeNode* parent = old->Parent();
    if (parent)
        applier.GraftUnder(parent, names.NameOf(old));
    scan.Replay(applier);
    TTreeNode* fresh = parent ? parent->Child(parent->ChildCount() - 1) : tree.TopLevelNode(tree.TopLevelCount() - 1);
    const int64_t before = std::max<int64_t>(0, sizes.SizeOf(old));
    const int64_t after = std::max<int64_t>(0, sizes.SizeOf(fresh));
    const bool wasSelected = tree.Selected() && TTreeModel::IsInSubtree(tree.Selected(), old);
    tree.Delete(old);
    if (wasSelected)
        tree.SetSelected(fresh);
    if (parent)
        MendTotals(tree, names, sizes, parent, after - before);
    return fresh;
}
