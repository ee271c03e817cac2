/*
 * Remembers the names that a scan listed, storing one only where the node's label would give
 * another. Names arrive through Listed from the applier's calls, and through the TextChanging and
 * TextChanged pair, which saves the old name when a label change would lose it. NameOf looks for
 * the root folder, then a kept name, then the label, and PathOf joins the results. Kept names are
 * found by node number, so they must be forgotten before a number is used again.
 */
#include "Dirdelf/TScannedNames.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"

#include <algorithm>
#include <vector>

TScannedNames::TScannedNames(TTreeModel& tree, std::string rootFolder)
    : FTree(tree)
    , FRootFolder(std::move(rootFolder))
{
    FTree.AddObserver(this);
}

TScannedNames::~TScannedNames()
{
    FTree.RemoveObserver(this);
}

bool TScannedNames::Tracked(const TTreeNode* node) const
{
    return node->Parent() || FRootFolder.empty();
}

std::string TScannedNames::LabelGives(const TTreeNode* node)
{
    // `text` may hold the label in its own buffer, so the name is returned as a copy.
    const TNodeText text = node->Text();
    return std::string(LabelName(text));
}

std::string TScannedNames::NameOf(const TTreeNode* node) const
{
    if (!node->Parent() && !FRootFolder.empty())
        return FRootFolder;
    if (std::string_view kept; Kept(TTreeModel::NodeId(node), kept))
        return std::string(kept);
    return LabelGives(node);
}

std::string TScannedNames::PathOf(const TTreeNode* node) const
{
    std::vector<std::string> names;
    for (const TTreeNode* n = node; n->Parent(); n = n->Parent())
        names.push_back(NameOf(n));
    const TTreeNode* top = node;
    while (top->Parent())
        top = top->Parent();
    std::string path = NameOf(top);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        // A root folder that ends in a slash gets no second one: "/data/" and "/data" both give
        // "/data/a/b" for the names a and b.
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += *name;
    }
    return path;
}

bool TScannedNames::Kept(uint32_t number, std::string_view& name) const
{
    if (number >= FKeptRefs.size() || FKeptRefs[number] == None)
        return false;
    name = FKeptText.At(FKeptRefs[number]);
    return true;
}

void TScannedNames::Put(uint32_t number, std::string_view name)
{
    // Growing by at least half keeps rising numbers from resizing each time: with 1000 entries,
    // number 1000 makes 1500 and number 5000 makes 5001. New entries start as None.
    if (number >= FKeptRefs.size())
        FKeptRefs.resize(std::max<size_t>(size_t{number} + 1, FKeptRefs.size() * 3 / 2), None);
    // Replacing a kept name must not count twice: NodeRemoving skips its walk when the count is
    // zero.
    if (FKeptRefs[number] == None)
        ++FKeptCount;
    FKeptRefs[number] = FKeptText.Add(name);
}

void TScannedNames::Forget(uint32_t number)
{
    if (number < FKeptRefs.size() && FKeptRefs[number] != None) {
        FKeptRefs[number] = None;
        --FKeptCount;
    }
}

void TScannedNames::Keep(const TTreeNode* node, std::string_view name)
{
    // A label that gives the name again makes the kept copy needless.
    if (LabelGives(node) == name)
        Forget(TTreeModel::NodeId(node));
    else
        Put(TTreeModel::NodeId(node), name);
}

void TScannedNames::Renamed(const TTreeNode* node, std::string name)
{
    if (Tracked(node))
        Keep(node, name);
}

void TScannedNames::Listed(const TTreeNode* node, std::string_view name)
{
    if (!Tracked(node))
        return;
    const TNodeText text = node->Text();
    if (LabelName(text) != name)
        Put(TTreeModel::NodeId(node), name);
}

void TScannedNames::FileAdded(TTreeNode* node, std::string_view name, int64_t, const TEntryFacts&)
{
    Listed(node, name);
}

void TScannedNames::FolderAdded(TTreeNode* node)
{
    // The applier labels a new folder with its name alone.
    const TNodeText text = node->Text();
    Listed(node, text);
}

void TScannedNames::NodeRemoving(TTreeNode* node)
{
    if (FKeptCount == 0)
        return;
    // A removed node's number goes to a later node: forget the subtree's names (a walk
    // over the subtree, which the removal costs anyway).
    const uint32_t count = node->SubtreeCount();
    const TTreeNode* n = node;
    for (uint32_t i = 0; i < count && n; ++i, n = FTree.GetNext(n))
        Forget(TTreeModel::NodeId(n));
}

void TScannedNames::TextChanging(TTreeNode* node)
{
    FChanging = nullptr;
    // A name already kept is the listed one, and later label changes must not replace it.
    if (std::string_view kept; !Tracked(node) || Kept(TTreeModel::NodeId(node), kept))
        return;
    FChanging = node;
    FChangingName = LabelGives(node);
}

void TScannedNames::TextChanged(TTreeNode* node)
{
    if (node != FChanging)
        return;
    FChanging = nullptr;
    const TNodeText text = node->Text();
    // Appending " x" to the name "song" keeps "song"; a change of the size text alone keeps
    // nothing.
    if (LabelName(text) != FChangingName)
        Put(TTreeModel::NodeId(node), FChangingName);
}
