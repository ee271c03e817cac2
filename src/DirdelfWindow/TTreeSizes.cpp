#include "DirdelfWindow/TTreeSizes.h"

#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TTreeModel.h"
#include "MpegInfo/TextHelpers.h"
#include "Scan/TScanSink.h"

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
    // With kind value 1 and 1000 bytes the figure is 2^59 + 1000, and FileBytes masks it back to
    // 1000. A negative size counts as 0. Kind values must stay below 16, because 16 would reach
    // the sign bit, which marks folders.
    return std::clamp<int64_t>(bytes, 0, MaxFileBytes) | (static_cast<int64_t>(kind) << KindShift);
}

int64_t& TTreeSizes::FigureRef(const TTreeNode* node)
{
    // Number 70000 falls in block 1, slot 4464. A new block is left uninitialised, so a slot has
    // no meaning until NodeAdded writes it.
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
    // Checks no bounds: the node must have been added while this object was observing the tree.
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

void TTreeSizes::SetFolderTotal(const TTreeNode* node, int64_t total)
{
    FigureRef(node) = FolderFigure(total);
    FRemoved.Erase(TTreeModel::NodeId(node));
}

void TTreeSizes::NodeAdded(TTreeNode* node)
{
    // Makes room for the figure, so that Figure may read any node of the tree. (A number
    // used again after its node has gone has no counts left: NodeRemoving forgot them.)
    FigureRef(node) = 0;
}

void TTreeSizes::ForgetCounts(const TTreeNode* node)
{
    // Only folders have entries; a file's children (none a scan makes) are walked too.
    std::vector<const TTreeNode*> stack{node};
    while (!stack.empty()) {
        const TTreeNode* n = stack.back();
        stack.pop_back();
        const uint32_t id = TTreeModel::NodeId(n);
        FCounts.Erase(id);
        FRemoved.Erase(id);
        FChangedWhileOpen.Erase(id);
        for (uint32_t row = 0; row < n->ChildCount(); ++row)
            if (n->Child(row)->HasChildren() || IsFolderFigure(Figure(n->Child(row))))
                stack.push_back(n->Child(row));
    }
}

void TTreeSizes::NodeRemoving(TTreeNode* node)
{
    const TBelow gone = Below(node);
    if (gone.Folder)
        ForgetCounts(node);
    // Each ancestor holds less from now on: a finished one in its counts, an open one in
    // what its total from the scan will count too much.
    const uint64_t files = gone.Folder ? gone.Files : 1;
    const uint64_t folders = gone.Folder ? gone.Folders + 1 : 0;
    for (const TTreeNode* up = node->Parent(); up; up = up->Parent()) {
        const uint32_t id = TTreeModel::NodeId(up);
        if (TCounts* c = FCounts.Find(id)) {
            c->Files = static_cast<uint32_t>(c->Files - std::min<uint64_t>(c->Files, files));
            c->Folders = static_cast<uint32_t>(c->Folders - std::min<uint64_t>(c->Folders, folders));
            int64_t& removed = FRemoved[id];
            removed = AddSizes(removed, gone.Bytes);
        } else if (Figure(up) == OpenFolder) {
            FChangedWhileOpen[id] = true;
        }
    }
}

TTreeSizes::TBelow TTreeSizes::Below(const TTreeNode* node) const
{
    const int64_t figure = Figure(node);
    if (!IsFolderFigure(figure))
        return {FileBytes(figure), 0, 0, false, true};
    if (figure == OpenFolder)
        return {0, 0, 0, true, false};
    const uint32_t id = TTreeModel::NodeId(node);
    const TCounts* counts = FCounts.Find(id);
    if (!counts) // not reached: every finished folder has its counts
        return {FolderTotal(figure), 0, 0, true, false};
    const int64_t* removed = FRemoved.Find(id);
    const int64_t bytes = removed ? std::max<int64_t>(0, FolderTotal(figure) - *removed) : FolderTotal(figure);
    return {bytes, counts->Files, counts->Folders, true, true};
}

void TTreeSizes::FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    FigureRef(node) = FileFigure(bytes, KindOfEntry(name, facts.Mode));
    // A scan's file lands in an open folder; one grafted into a finished folder counts
    // in every finished folder above it.
    if (const TTreeNode* parent = node->Parent(); parent && Figure(parent) != OpenFolder)
        CountAdded(parent, 1, 0);
}

void TTreeSizes::CountAdded(const TTreeNode* folder, uint64_t files, uint64_t folders)
{
    for (const TTreeNode* up = folder; up; up = up->Parent())
        if (TCounts* c = FCounts.Find(TTreeModel::NodeId(up))) {
            c->Files = static_cast<uint32_t>(c->Files + files);
            c->Folders = static_cast<uint32_t>(c->Folders + folders);
        }
}

void TTreeSizes::FolderAdded(TTreeNode* node)
{
    FigureRef(node) = OpenFolder;
}

void TTreeSizes::FolderFinished(TTreeNode* node, int64_t total)
{
    // Its children are all finished: each file counts one, each folder its own counts and
    // one. When a command removed something below it while it was open, the scan's total
    // still counts that (and all a removed open folder was still to get): its bytes are
    // then the sum of what its children hold (without its own blocks under disk usage).
    uint64_t files = 0, folders = 0;
    int64_t children = 0;
    for (uint32_t row = 0; row < node->ChildCount(); ++row) {
        const TBelow child = Below(node->Child(row));
        files += child.Folder ? child.Files : 1;
        folders += child.Folder ? child.Folders + 1 : 0;
        children = AddSizes(children, child.Bytes);
    }
    const uint32_t id = TTreeModel::NodeId(node);
    FCounts[id] = {static_cast<uint32_t>(files), static_cast<uint32_t>(folders)};
    FigureRef(node) = FolderFigure(total);
    // A folder grafted into a finished one ("Uppdatera") adds itself and what it holds to
    // the finished folders above; those the scan still fills count it when they finish.
    if (const TTreeNode* parent = node->Parent(); parent && Figure(parent) != OpenFolder)
        CountAdded(parent, files, folders + 1);
    if (FChangedWhileOpen.Erase(id))
        FRemoved[id] = std::max<int64_t>(0, FolderTotal(FolderFigure(total)) - children);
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
