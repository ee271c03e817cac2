#include "Dirdelf/TScannedNames.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"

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
    const TNodeText text = node->Text();
    return std::string(LabelName(text));
}

std::string TScannedNames::NameOf(const TTreeNode* node) const
{
    if (!node->Parent() && !FRootFolder.empty())
        return FRootFolder;
    if (auto kept = FNames.find(TTreeModel::NodeId(node)); kept != FNames.end())
        return kept->second.Name;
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
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += *name;
    }
    return path;
}

void TScannedNames::Keep(const TTreeNode* node, std::string name)
{
    if (LabelGives(node) == name)
        FNames.erase(TTreeModel::NodeId(node));
    else
        FNames.insert_or_assign(TTreeModel::NodeId(node), TKept{node, std::move(name)});
}

void TScannedNames::Renamed(const TTreeNode* node, std::string name)
{
    if (Tracked(node))
        Keep(node, std::move(name));
}

void TScannedNames::Listed(const TTreeNode* node, std::string_view name)
{
    if (!Tracked(node))
        return;
    const TNodeText text = node->Text();
    if (LabelName(text) != name)
        FNames.insert_or_assign(TTreeModel::NodeId(node), TKept{node, std::string(name)});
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
    if (FNames.empty())
        return;
    // A removed node's number goes to a later node: forget the subtree's names, by
    // whichever is shorter, the subtree or the names kept.
    const uint32_t count = node->SubtreeCount();
    if (count <= FNames.size()) {
        const TTreeNode* n = node;
        for (uint32_t i = 0; i < count && n; ++i, n = FTree.GetNext(n))
            FNames.erase(TTreeModel::NodeId(n));
    } else {
        std::erase_if(FNames, [node](const auto& kept) { return TTreeModel::IsInSubtree(kept.second.Node, node); });
    }
}

void TScannedNames::TextChanging(TTreeNode* node)
{
    FChanging = nullptr;
    if (!Tracked(node) || FNames.contains(TTreeModel::NodeId(node)))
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
    if (LabelName(text) != FChangingName)
        FNames.insert_or_assign(TTreeModel::NodeId(node), TKept{node, std::move(FChangingName)});
}
