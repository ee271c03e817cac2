#include "DirdelfWindow/TTreeSizes.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/TextHelpers.h"

#include <algorithm>

TTreeSizes::TTreeSizes(TTreeModel& tree)
    : FTree(tree)
{
    FTree.AddObserver(this);
}

TTreeSizes::~TTreeSizes()
{
    FTree.RemoveObserver(this);
}

int64_t TTreeSizes::FileFigure(int64_t bytes, TFileKind kind)
{
    return std::clamp<int64_t>(bytes, 0, MaxFileBytes) | (static_cast<int64_t>(kind) << KindShift);
}

int64_t& TTreeSizes::FigureRef(const TTreeNode* node)
{
    const uint32_t id = TTreeModel::NodeId(node);
    const size_t block = id >> BlockShift;
    if (block >= FBlocks.size())
        FBlocks.resize(block + 1);
    if (!FBlocks[block])
        FBlocks[block] = std::make_unique_for_overwrite<int64_t[]>(size_t{1} << BlockShift);
    return FBlocks[block][id & BlockMask];
}

int64_t TTreeSizes::Figure(const TTreeNode* node) const
{
    const uint32_t id = TTreeModel::NodeId(node);
    return FBlocks[id >> BlockShift][id & BlockMask];
}

int64_t TTreeSizes::SizeOf(const TTreeNode* node) const
{
    const int64_t figure = Figure(node);
    if (figure == OpenFolder)
        return -1;
    return IsFolderFigure(figure) ? FolderTotal(figure) : FileBytes(figure);
}

void TTreeSizes::NodeAdded(TTreeNode* node)
{
    // Makes room for the figure, so that Figure may read any node of the tree.
    FigureRef(node) = 0;
}

void TTreeSizes::FileAdded(TTreeNode* node, std::string_view name, int64_t bytes)
{
    FigureRef(node) = FileFigure(bytes, KindOfName(name));
}

void TTreeSizes::FolderAdded(TTreeNode* node)
{
    FigureRef(node) = OpenFolder;
}

void TTreeSizes::FolderFinished(TTreeNode* node, int64_t total)
{
    FigureRef(node) = FolderFigure(total);
}

TSizeTree TTreeSizes::Snapshot(std::vector<TTreeNode*>& nodes) const
{
    TSnapshotSteps steps(*this);
    steps.RunUntil(std::chrono::steady_clock::time_point::max());
    return steps.Take(nodes);
}

std::string TTreeSizes::NameOf(const TTreeNode* node) const
{
    const int64_t figure = Figure(node);
    const TNodeText text = node->Text();
    const std::string_view label = text;
    if (figure != OpenFolder) {
        const TSizeText sizeText = ReadSizeText(label);
        if (sizeText.Shows(IsFolderFigure(figure) ? FolderTotal(figure) : FileBytes(figure)))
            return std::string(label.substr(sizeText.Length));
    }
    return std::string(TrimControls(label));
}

TTreeSizes::TSnapshotSteps::TSnapshotSteps(const TTreeSizes& sizes)
    : FSizes(sizes)
{
    FSizes.FTree.AddObserver(this);
}

TTreeSizes::TSnapshotSteps::~TSnapshotSteps()
{
    FSizes.FTree.RemoveObserver(this);
}

void TTreeSizes::TSnapshotSteps::Restart()
{
    FResult = TSizeTree(false);
    FNodes.clear();
    FOpen.clear();
    FStarted = false;
}

void TTreeSizes::TSnapshotSteps::Visit(TTreeNode* node)
{
    // A file is known by its figure alone; only folders' child lists are read.
    const int64_t figure = FSizes.Figure(node);
    if (IsFolderFigure(figure)) {
        FOpen.push_back({node, static_cast<uint32_t>(FNodes.size()), 0});
        FResult.OpenFolder({});
    } else {
        FResult.AddFile({}, FileBytes(figure), FileKindOf(figure));
    }
    FNodes.push_back(node);
}

bool TTreeSizes::TSnapshotSteps::RunUntil(std::chrono::steady_clock::time_point deadline)
{
    TTreeModel& tree = FSizes.FTree;
    if (!FStarted) {
        FStarted = true;
        FCount = static_cast<size_t>(tree.Count());
        if (FCount == 0 || tree.TopLevelCount() != 1)
            return true;
        FResult.Reserve(FCount);
        FNodes.reserve(FCount);
        Visit(tree.GetFirstNode());
    }
    for (unsigned steps = 1; !FOpen.empty(); ++steps) {
        if (steps % 4096 == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
        TOpen& top = FOpen.back();
        if (top.Row == top.Folder->ChildCount() || FNodes.size() == FCount) {
            FResult.CloseFolder();
            FOpen.pop_back();
        } else {
            Visit(top.Folder->Child(top.Row++));
        }
    }
    return true;
}

TSizeTree TTreeSizes::TSnapshotSteps::Take(std::vector<TTreeNode*>& nodes)
{
    nodes = std::move(FNodes);
    return std::move(FResult);
}

void TTreeSizes::TSnapshotSteps::NodeRemoving(TTreeNode*)
{
    // The walk may hold the node or one below it.
    if (Walking())
        Restart();
}

void TTreeSizes::TSnapshotSteps::ChildrenReordering(TTreeNode* parent, bool recursive)
{
    if (!Walking())
        return;
    if (recursive || !parent) {
        Restart();
        return;
    }
    // Only a folder the walk is inside of is walked again; one walked whole or not yet
    // reached keeps its nodes, in whichever order.
    const auto open = std::find_if(FOpen.begin(), FOpen.end(), [parent](const TOpen& o) { return o.Folder == parent; });
    if (open == FOpen.end() || open->Row == 0)
        return;
    open->Row = 0;
    FNodes.resize(open->Index + 1);
    FResult.DropChildren(open->Index);
    FOpen.erase(open + 1, FOpen.end());
}
