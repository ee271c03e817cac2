/*
 * Builds the tree from a scan's stream of entries, with a stack of open folders whose last element
 * takes the next file or folder. Root and Folder push an element, and FinishFolder pops it, puts
 * the total in front of the label and sorts the children where needed. Sort keys are gathered by
 * row from the size texts as entries arrive; a folder marked KeysStale has them dropped before its
 * sort. FOwnChange separates the applier's own tree changes from those of others in most observer
 * calls.
 */
#include "Dirdelf/TTreeApplier.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"

namespace {

// Marks the applier's own tree operations, which its observer calls must not mistake for
// a command's.
struct TOwnChange {
    explicit TOwnChange(bool& flag)
        : Flag(flag)
    {
        Flag = true;
    }
    // The flag is cleared even when the tree operation throws. It is set to false rather than to
    // its earlier value, so these objects must not be nested.
    ~TOwnChange() { Flag = false; }
    bool& Flag;
};

} // namespace

TTreeApplier::TTreeApplier(TTreeModel& tree, TListener* listener)
    : FTree(tree)
    , FListener(listener)
{
    FTree.AddObserver(this);
}

TTreeApplier::~TTreeApplier()
{
    FTree.RemoveObserver(this);
}

void TTreeApplier::Open(TTreeNode* node)
{
    if (node)
        node->SetFlag(TTreeNode::FlagScanOpen, true);
    // A null node is pushed too, so that each FinishFolder still pops the element of its own
    // folder.
    FOpenFolders.push_back({node, {}, false});
}

void TTreeApplier::GraftUnder(TTreeNode* parent, std::string name)
{
    // Kept apart from FGraftParent, so that Root can tell a graft whose parent is gone, which adds
    // nothing, from a plain scan. It must be set before Root is called.
    FGrafting = true;
    FGraftParent = parent;
    FGraftName = std::move(name);
}

void TTreeApplier::Root(std::string_view path, const TEntryFacts&)
{
    TTreeNode* node = nullptr;
    {
        TOwnChange own(FOwnChange);
        if (!FGrafting)
            node = FTree.Add(path);
        else if (FGraftParent)
            node = FTree.AddChildWithPrefixRoom(FGraftParent, FGraftName);
    }
    Open(node);
    if (node && FListener)
        FListener->FolderAdded(node);
}

void TTreeApplier::File(std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    TOpenFolder& parent = FOpenFolders.back();
    // Without a node for the folder, its entries are dropped.
    if (!parent.Node)
        return;
    FLabel.clear();
    AppendSizeLabel(FLabel, bytes);
    // The key is made from the size text alone, so its length is noted before the name follows in
    // the same buffer.
    const size_t sizeText = FLabel.size();
    FLabel += name;
    TTreeNode* node;
    {
        TOwnChange own(FOwnChange);
        node = FTree.AddChild(parent.Node, FLabel);
    }
    if (!parent.KeysStale)
        FOrder.SetKey(parent.Keys, node->Row(), std::string_view(FLabel).substr(0, sizeText));
    if (FListener)
        FListener->FileAdded(node, name, bytes, facts);
}

void TTreeApplier::Folder(std::string_view name, const TEntryFacts&)
{
    TOpenFolder& parent = FOpenFolders.back();
    TTreeNode* node = nullptr;
    if (parent.Node) {
        TOwnChange own(FOwnChange);
        // The total is known only in FinishFolder, so room is left for it in front of the name.
        node = FTree.AddChildWithPrefixRoom(parent.Node, name);
    }
    Open(node);
    if (node && FListener)
        FListener->FolderAdded(node);
}

void TTreeApplier::FinishFolder(int64_t total, int)
{
    // The element is taken off first, so that back() below is the parent, whose keys get this
    // folder's total.
    TOpenFolder folder = std::move(FOpenFolders.back());
    FOpenFolders.pop_back();
    TTreeNode* node = folder.Node;
    if (!node)
        return;
    node->SetFlag(TTreeNode::FlagScanOpen, false);
    FLabel.clear();
    AppendSizeLabel(FLabel, total);
    {
        // PrependText and Sort call back into the observers here; without the flag, TextChanged
        // could mark the parent's keys stale for each finished subfolder.
        TOwnChange own(FOwnChange);
        FTree.PrependText(node, FLabel);
        if (!FOpenFolders.empty()) {
            TOpenFolder& parent = FOpenFolders.back();
            if (!parent.KeysStale)
                FOrder.SetKey(parent.Keys, node->Row(), FLabel);
        }
        // Stale keys may belong to other rows or older labels, so Sort gets none of them.
        if (folder.KeysStale)
            folder.Keys.Clear();
        // Stale keys force a sort even when FChildrenInOrder is set, since the children may have
        // been changed during the scan.
        if (folder.KeysStale || !FChildrenInOrder)
            FOrder.Sort(FTree, node, folder.Keys);
    }
    // Called after the flag is cleared, so a tree change made by the listener counts as one from
    // outside.
    if (FListener)
        FListener->FolderFinished(node, total);
}

TTreeApplier::TOpenFolder* TTreeApplier::OpenFolderOf(const TTreeNode* node)
{
    // Open folders are the root and a chain of its descendants, one per level.
    if (!node || !node->HasFlag(TTreeNode::FlagScanOpen))
        return nullptr;
    const auto level = static_cast<size_t>(node->Level());
    if (level < FOpenFolders.size() && FOpenFolders[level].Node == node)
        return &FOpenFolders[level];
    return nullptr;
}

void TTreeApplier::NodeAdding(TTreeNode* parent, uint32_t)
{
    if (FOwnChange)
        return;
    // Keys go by row, and a node added from outside brings no key and may shift the rows after it.
    if (TOpenFolder* open = OpenFolderOf(parent))
        open->KeysStale = true;
}

void TTreeApplier::NodeRemoving(TTreeNode* node)
{
    if (FGraftParent && TTreeModel::IsInSubtree(FGraftParent, node))
        FGraftParent = nullptr; // the graft has nowhere to go: nothing of it is added

    if (TOpenFolder* open = OpenFolderOf(node->Parent()))
        open->KeysStale = true;
    // Only a subtree that holds an open folder matters; an open folder's ancestors are
    // open too, so the flag on `node` tells.
    if (!node->HasFlag(TTreeNode::FlagScanOpen))
        return;
    for (TOpenFolder& open : FOpenFolders)
        if (open.Node && TTreeModel::IsInSubtree(open.Node, node))
            open.Node = nullptr;
}

void TTreeApplier::TextChanged(TTreeNode* node)
{
    if (FOwnChange)
        return;
    if (TOpenFolder* open = OpenFolderOf(node->Parent()))
        open->KeysStale = true;
}

void TTreeApplier::ChildrenReordering(TTreeNode* parent, bool recursive)
{
    if (FOwnChange)
        return;
    if (recursive) {
        // Every open folder is marked, even one outside `parent`; that costs only its gathered
        // keys.
        for (TOpenFolder& open : FOpenFolders)
            open.KeysStale = true;
    } else if (TOpenFolder* open = OpenFolderOf(parent)) {
        open->KeysStale = true;
    }
}
