/*
 * Changes a scanned tree after its scan while keeping sizes, labels and order in step: a node is
 * removed, or a subtree is replaced by a newer scan of it. Both end in MendTotals, which carries
 * the difference in bytes up through the ancestors. A replacement builds the new subtree while the
 * old one still stands, in slices by RunUntil, and swaps them in Finish; as an observer it notices
 * when either is removed between slices.
 */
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
        // The search goes on past the parent, so a chosen grandparent also covers the node.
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
    // Made once, as CompareSizeLabels makes its collator: opening one costs milliseconds,
    // more than a removal's tree work. Main thread only.
    static const TSizeOrder order;
    for (TTreeNode* a = folder; a; a = a->Parent()) {
        const int64_t old = sizes.SizeOf(a);
        if (old < 0) {
            // Still open: the scan gives its total when it finishes; its order too.
            continue;
        }
        // A removal cannot take a total below 0: 100 bytes with a delta of -300 give 0.
        const int64_t total = delta >= 0 ? AddSizes(old, delta) : std::max<int64_t>(0, old + delta);
        // The size and label are set before the sort, which goes by labels. Going upwards means a
        // folder's new label is in place when its parent is put in order.
        sizes.SetFolderTotal(a, total);
        std::string label = SizeLabel(total);
        label += names.NameOf(a);
        tree.SetText(a, label);
        order.SortByLabels(tree, a);
    }
}

void RemoveScannedNode(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes, TTreeNode* node)
{
    // Size and parent are read before Delete, after which the node must not be used. The negative
    // size of an open folder counts as 0.
    const int64_t figure = std::max<int64_t>(0, sizes.SizeOf(node));
    TTreeNode* parent = node->Parent();
    tree.Delete(node);
    if (parent)
        MendTotals(tree, names, sizes, parent, -figure);
}

TSubtreeReplacement::TSubtreeReplacement(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                                         TTreeApplier::TListener* listener, TTreeNode* old, const TScanRecording& scan,
                                         bool orderedAhead)
    : FTree(tree)
    , FNames(names)
    , FSizes(sizes)
    , FListener(listener)
    , FOld(old)
    , FScan(scan)
{
    FTree.AddObserver(this);
    // A recording that is not whole is never replayed: the replacement is done at once and the old
    // subtree stays.
    FDone = !scan.Whole();
    if (FDone)
        return;
    TTreeApplier::TListener* self = this;
    FApplier = std::make_unique<TTreeApplier>(FTree, self);
    FApplier->SetChildrenInOrder(orderedAhead);
    if (TTreeNode* parent = old->Parent())
        FApplier->GraftUnder(parent, names.NameOf(old));
}

TSubtreeReplacement::~TSubtreeReplacement()
{
    FApplier.reset();
    FTree.RemoveObserver(this);
}

void TSubtreeReplacement::FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    if (FListener)
        FListener->FileAdded(node, name, bytes, facts);
}

void TSubtreeReplacement::FolderAdded(TTreeNode* node)
{
    // The flag is separate from FFresh because NodeRemoving can null FFresh during the replay; a
    // test of FFresh alone would then take a later subfolder for the new folder.
    if (!FFreshSeen) {
        FFreshSeen = true; // the first folder: the new folder itself
        FFresh = node;
    }
    if (FListener)
        FListener->FolderAdded(node);
}

void TSubtreeReplacement::FolderFinished(TTreeNode* node, int64_t total)
{
    if (FListener)
        FListener->FolderFinished(node, total);
}

void TSubtreeReplacement::NodeRemoving(TTreeNode* node)
{
    if (FOld && TTreeModel::IsInSubtree(FOld, node))
        FOld = nullptr;
    if (FFresh && TTreeModel::IsInSubtree(FFresh, node))
        FFresh = nullptr;
}

bool TSubtreeReplacement::RunUntil(std::chrono::steady_clock::time_point deadline)
{
    if (FDone)
        return true;
    FNext = FScan.Replay(*FApplier, FNext, deadline);
    if (FNext < FScan.ChangeCount())
        return false;
    // Set before Finish changes the tree, so a further call to RunUntil returns at once and cannot
    // swap twice.
    FDone = true;
    Finish();
    return true;
}

void TSubtreeReplacement::Finish()
{
    FApplier.reset();
    if (!FFresh)
        return;
    // The old folder was removed while the new one was being built, so the new one goes too;
    // keeping it would bring a removed entry back.
    if (!FOld) {
        TTreeNode* fresh = FFresh;
        FTree.Delete(fresh);
        FFresh = nullptr;
        return;
    }
    // Deleting the old node makes NodeRemoving null FOld, so the pointer, its parent, both sizes
    // and the selection are read first. With 500 bytes before and 300 after, the ancestors change
    // by -200.
    TTreeNode* old = FOld;
    TTreeNode* parent = old->Parent();
    const int64_t before = std::max<int64_t>(0, FSizes.SizeOf(old));
    const int64_t after = std::max<int64_t>(0, FSizes.SizeOf(FFresh));
    const bool wasSelected = FTree.Selected() && TTreeModel::IsInSubtree(FTree.Selected(), old);
    FTree.Delete(old);
    // The selection moves to the new folder itself, even if it was on a node deeper in the old
    // one.
    if (wasSelected)
        FTree.SetSelected(FFresh);
    if (parent)
        MendTotals(FTree, FNames, FSizes, parent, after - before);
}

void OrderScanAhead(TScanRecording& scan)
{
    // An order object of its own, as the static one in MendTotals is for the main thread only.
    const TSizeOrder order;
    std::vector<std::string> labels;
    std::vector<std::string_view> views;
    scan.OrderChildren([&](const std::vector<TScanRecording::TChild>& children) {
        labels.resize(children.size());
        views.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            labels[i].clear();
            AppendSizeLabel(labels[i], children[i].Figure);
            labels[i] += children[i].Name;
            // Taken once the label is complete, since appending may move its characters and leave
            // an earlier view dangling.
            views[i] = labels[i];
        }
        return order.Order(views);
    });
}

TTreeNode* ReplaceScannedSubtree(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                                 TTreeApplier::TListener* listener, TTreeNode* old, const TScanRecording& scan)
{
    TSubtreeReplacement replacement(tree, names, sizes, listener, old, scan);
    // With a deadline this far off, one call is meant to replay the whole recording and make the
    // swap.
    replacement.RunUntil(std::chrono::steady_clock::time_point::max());
    return replacement.Fresh();
}
