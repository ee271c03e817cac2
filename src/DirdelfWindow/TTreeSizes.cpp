#include "DirdelfWindow/TTreeSizes.h"

#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/TextHelpers.h"
#include "SpinThread/SizeLabel.h"

#include <algorithm>
#include <cstring>

namespace {

// Sets a flag for the length of one call passed on.
struct TPassing {
    explicit TPassing(bool& flag) : Flag(flag) { Flag = true; }
    ~TPassing() { Flag = false; }
    bool& Flag;
};

bool ByNode(const auto& a, const auto& b)
{
    return std::less<const TTreeNode*>()(a.Node, b.Node);
}

} // namespace

TTreeSizes::TTreeSizes(TTreeModel& tree, TScanSink& next)
    : FTree(tree)
    , FNext(next)
{
    FTree.AddObserver(this);
}

TTreeSizes::~TTreeSizes()
{
    FTree.RemoveObserver(this);
}

void TTreeSizes::Root(std::string_view path, const TEntryFacts& facts)
{
    FPending = OpenFolder;
    TPassing passing(FPassing);
    FNext.Root(path, facts);
}

int64_t TTreeSizes::FileFigure(int64_t bytes, TFileKind kind)
{
    return std::clamp<int64_t>(bytes, 0, MaxFileBytes) | (static_cast<int64_t>(kind) << KindShift);
}

void TTreeSizes::File(std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    FPending = FileFigure(bytes, KindOfName(name));
    TPassing passing(FPassing);
    FNext.File(name, bytes, facts);
}

void TTreeSizes::Folder(std::string_view name, const TEntryFacts& facts)
{
    FPending = OpenFolder;
    TPassing passing(FPassing);
    FNext.Folder(name, facts);
}

void TTreeSizes::FinishFolder(int64_t total, int listError)
{
    FPending = FolderFigure(total);
    TPassing passing(FFinishing);
    FNext.FinishFolder(total, listError);
}

int TTreeSizes::StartOf(const TTreeNode* node) const
{
    // While a scan runs, the open folders' subtrees end the tree: their place follows from
    // the count, without adding up the subtrees before them.
    const TTreeNode* n = node;
    for (; n->Parent(); n = n->Parent())
        if (n->Row() + 1 != n->Parent()->ChildCount())
            return FTree.AbsoluteIndex(node);
    if (n->Row() + 1 != static_cast<uint32_t>(FTree.TopLevelCount()))
        return FTree.AbsoluteIndex(node);
    return FTree.Count() - static_cast<int>(node->SubtreeCount());
}

void TTreeSizes::MoveGapTo(size_t index)
{
    int64_t* data = FFigures.data();
    if (index < FGapStart)
        std::memmove(data + index + FGapLength, data + index, (FGapStart - index) * sizeof(int64_t));
    else if (index > FGapStart)
        std::memmove(data + FGapStart, data + FGapStart + FGapLength, (index - FGapStart) * sizeof(int64_t));
    FGapStart = index;
}

void TTreeSizes::Insert(size_t index, int64_t figure)
{
    if (FGapLength == 0) {
        // Appending, as a scan does, needs no gap; elsewhere room is made for more to come.
        if (index == FFigures.size()) {
            FFigures.push_back(figure);
            FGapStart = FFigures.size();
            return;
        }
        const size_t room = std::max<size_t>(1024, FFigures.size() / 16);
        FFigures.insert(FFigures.begin() + static_cast<std::ptrdiff_t>(FGapStart), room, 0);
        FGapLength = room;
    }
    MoveGapTo(index);
    FFigures[FGapStart++] = figure;
    --FGapLength;
}

void TTreeSizes::Erase(size_t index, size_t count)
{
    MoveGapTo(index);
    FGapLength += count;
    if (FGapLength == FFigures.size()) { // the tree is empty again
        FFigures.clear();
        FGapStart = FGapLength = 0;
    }
}

void TTreeSizes::NodeAdded(TTreeNode* node)
{
    Insert(static_cast<size_t>(StartOf(node)), FPassing ? FPending : 0);
}

void TTreeSizes::NodeRemoving(TTreeNode* node)
{
    Erase(static_cast<size_t>(StartOf(node)), node->SubtreeCount());
}

void TTreeSizes::TextChanged(TTreeNode* node)
{
    // The folder that the applier relabels as it finishes.
    if (FFinishing)
        FFigures[Physical(static_cast<size_t>(StartOf(node)))] = FPending;
}

void TTreeSizes::ChildrenReordering(TTreeNode* parent, bool recursive)
{
    FBlocks.clear();
    FSaved.clear();
    if (recursive) {
        // Every node below `parent` (or every node) may move: its figure by node.
        const size_t start = parent ? static_cast<size_t>(StartOf(parent)) + 1 : 0;
        const size_t count = parent ? parent->SubtreeCount() - 1 : Size();
        TTreeNode* n = parent ? (parent->HasChildren() ? parent->Child(0) : nullptr) : FTree.GetFirstNode();
        for (size_t i = 0; i < count && n; ++i, n = FTree.GetNext(n))
            FBlocks.push_back({n, static_cast<size_t>(FFigures[Physical(start + i)]), 1});
        FReorderStart = start;
    } else {
        // The children's subtrees move as blocks.
        FReorderStart = parent ? static_cast<size_t>(StartOf(parent)) + 1 : 0;
        size_t offset = 0;
        const uint32_t children = parent ? parent->ChildCount() : static_cast<uint32_t>(FTree.TopLevelCount());
        for (uint32_t row = 0; row < children; ++row) {
            const TTreeNode* child = parent ? parent->Child(row) : FTree.TopLevelNode(static_cast<int>(row));
            FBlocks.push_back({child, offset, child->SubtreeCount()});
            offset += child->SubtreeCount();
        }
        for (size_t i = 0; i < offset; ++i)
            FSaved.push_back(FFigures[Physical(FReorderStart + i)]);
    }
    std::sort(FBlocks.begin(), FBlocks.end(), ByNode<TBlock, TBlock>);
}

void TTreeSizes::ChildrenReordered(TTreeNode* parent, bool recursive)
{
    const auto blockOf = [this](const TTreeNode* node) {
        return *std::lower_bound(FBlocks.begin(), FBlocks.end(), TBlock{node, 0, 0}, ByNode<TBlock, TBlock>);
    };
    size_t index = FReorderStart;
    if (recursive) {
        // The figure was kept in the block's offset.
        TTreeNode* n = parent ? (parent->HasChildren() ? parent->Child(0) : nullptr) : FTree.GetFirstNode();
        for (size_t i = 0; i < FBlocks.size() && n; ++i, n = FTree.GetNext(n))
            FFigures[Physical(index++)] = static_cast<int64_t>(blockOf(n).Offset);
    } else {
        const uint32_t children = parent ? parent->ChildCount() : static_cast<uint32_t>(FTree.TopLevelCount());
        for (uint32_t row = 0; row < children; ++row) {
            const TBlock block = blockOf(parent ? parent->Child(row) : FTree.TopLevelNode(static_cast<int>(row)));
            for (size_t i = 0; i < block.Count; ++i)
                FFigures[Physical(index++)] = FSaved[block.Offset + i];
        }
    }
    FBlocks.clear();
    FSaved.clear();
}

TSizeTree TTreeSizes::Snapshot(std::vector<TTreeNode*>& nodes, std::vector<int64_t>& figures) const
{
    TSnapshotSteps steps(*this);
    steps.RunUntil(std::chrono::steady_clock::time_point::max());
    return steps.Take(nodes, figures);
}

std::string TTreeSizes::NameOf(const TTreeNode* node, int64_t figure) const
{
    if (figure == OpenFolder)
        figure = FFigures[Physical(static_cast<size_t>(StartOf(node)))];
    const std::string_view label = node->Text();
    if (figure != OpenFolder) {
        const std::string sizeText = SizeLabel(IsFolderFigure(figure) ? FolderTotal(figure) : FileBytes(figure));
        if (label.substr(0, sizeText.size()) == sizeText)
            return std::string(label.substr(sizeText.size()));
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
    FFigures.clear();
    FOpen.clear();
    FStarted = false;
}

void TTreeSizes::TSnapshotSteps::Visit(TTreeNode* node)
{
    // A file is known by its figure alone; only folders' child lists are read.
    const int64_t figure = FSizes.FFigures[FSizes.Physical(Walked())];
    FNodes.push_back(node);
    FFigures.push_back(figure);
    if (IsFolderFigure(figure)) {
        FResult.OpenFolder({});
        FOpen.push_back({node, 0});
    } else {
        FResult.AddFile({}, FileBytes(figure), FileKindOf(figure));
    }
}

bool TTreeSizes::TSnapshotSteps::RunUntil(std::chrono::steady_clock::time_point deadline)
{
    if (!FStarted) {
        FStarted = true;
        FCount = FSizes.Size();
        if (FCount == 0 || FSizes.FTree.TopLevelCount() != 1)
            return true;
        FResult.Reserve(FCount);
        FNodes.reserve(FCount);
        FFigures.reserve(FCount);
        Visit(FSizes.FTree.GetFirstNode());
    }
    for (unsigned steps = 1; !FOpen.empty(); ++steps) {
        if (steps % 4096 == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
        TOpen& top = FOpen.back();
        if (top.Row == top.Folder->ChildCount() || Walked() == FCount) {
            FResult.CloseFolder();
            FOpen.pop_back();
        } else {
            Visit(top.Folder->Child(top.Row++));
        }
    }
    return true;
}

TSizeTree TTreeSizes::TSnapshotSteps::Take(std::vector<TTreeNode*>& nodes, std::vector<int64_t>& figures)
{
    nodes = std::move(FNodes);
    figures = std::move(FFigures);
    return std::move(FResult);
}

void TTreeSizes::TSnapshotSteps::NodeAdded(TTreeNode* node)
{
    // A scan appends behind the walk; anything else before it is not in what was walked.
    if (Walking() && static_cast<size_t>(FSizes.StartOf(node)) < Walked())
        Restart();
}

void TTreeSizes::TSnapshotSteps::NodeRemoving(TTreeNode* node)
{
    if (!Walking())
        return;
    const size_t index = static_cast<size_t>(FSizes.StartOf(node));
    if (index < Walked())
        Restart();
    else if (index < FCount)
        FCount -= std::min<size_t>(node->SubtreeCount(), FCount - index);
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
    const size_t first = static_cast<size_t>(FSizes.StartOf(parent)) + 1;
    const size_t end = first - 1 + parent->SubtreeCount();
    if (Walked() <= first || Walked() >= end)
        return;
    const auto open = std::find_if(FOpen.begin(), FOpen.end(), [parent](const TOpen& o) { return o.Folder == parent; });
    if (open == FOpen.end()) { // cannot be: the walk is inside the folder
        Restart();
        return;
    }
    open->Row = 0;
    FOpen.erase(open + 1, FOpen.end());
    FNodes.resize(first);
    FFigures.resize(first);
    FResult.DropChildren(static_cast<uint32_t>(first - 1));
}
