/*
 * Removes chosen entries of a scanned tree from the disk and then takes their nodes out of the
 * tree. PlanRemoval measures what would go by walking the nodes and asking the disk again, and
 * RemovalQuestion words the result. The removal passes one vector of TRemovalStep through
 * CheckRemoval, RemoveFiles and RemoveNodes in that order: the first sets each step Ready or
 * Refused, the second acts on the Ready ones and records how it went, and the third brings the
 * tree in line with those records.
 */
#include "Dirdelf/FileCommands.h"

#include "Dirdelf/ScannedTreeEdits.h"
#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/TNodeSizes.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeModel.h"
#include "FileRemoval/FreedesktopTrash.h"
#include "FileRemoval/PermanentRemoval.h"
#include "FileRemoval/ScannedEntry.h"
#include "MpegInfo/QuantityTexts.h"
#include "MpegInfo/TextHelpers.h"
#include "Scan/TScanSink.h"

#include <map>
#include <sys/stat.h>

TRemovalPlan PlanRemoval(const TTreeModel& tree, const TScannedNames& names, const TNodeSizes& sizes,
                         const std::vector<TTreeNode*>& chosen, bool diskUsage)
{
    TRemovalPlan plan;
    // With a folder and a file below it both chosen, only the folder is kept, so the walks below
    // count nothing twice.
    plan.Nodes = OutermostNodes(tree, chosen);
    if (plan.Nodes.empty())
        return plan;
    plan.FirstPath = names.PathOf(plan.Nodes.front());
    // Links of one inode met below the chosen nodes, against its link count.
    std::map<std::pair<dev_t, ino_t>, std::pair<nlink_t, int64_t>> links;
    // Paths are built level by level along the walk: a node's is its parent's and its name.
    std::vector<std::string> paths;
    std::vector<const TTreeNode*> levels; // the walk's node and its ancestors up to the top
    for (const TTreeNode* top : plan.Nodes) {
        const uint32_t count = top->SubtreeCount();
        const TTreeNode* node = top;
        levels.clear();
        for (uint32_t i = 0; i < count && node; ++i, node = tree.GetNext(node)) {
            // Levels are dropped until the node's parent is the last one. With a chosen folder a,
            // after its descendants b and b/c the sibling d drops c and b and gets depth 1, so its
            // path is built from that of a.
            while (!levels.empty() && levels.back() != node->Parent())
                levels.pop_back();
            const size_t depth = levels.size();
            levels.push_back(node);
            paths.resize(depth + 1);
            if (depth == 0) {
                paths[0] = names.PathOf(node);
            } else {
                paths[depth] = paths[depth - 1];
                if (paths[depth].back() != '/')
                    paths[depth] += '/';
                paths[depth] += names.NameOf(node);
            }
            const bool folder = sizes.IsFolder(node);
            if (!folder)
                ++plan.Files;
            struct stat st;
            // An entry that is gone since the scan, or cannot be looked at, frees nothing but
            // stays in the count of files.
            if (lstat(paths[depth].c_str(), &st) != 0)
                continue;
            int64_t bytes;
            if (diskUsage)
                bytes = static_cast<int64_t>(st.st_blocks) * 512;
            else
                bytes = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
            // Folders are kept out of this, as their link count commonly comes from subfolders and
            // not from other names.
            if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
                // An inode with several links is freed with the last of them.
                auto& [seen, size] = links[{st.st_dev, st.st_ino}];
                size = bytes;
                // The bytes are added once, when the links met reach the inode's count: of 3
                // links, choosing 2 frees nothing and choosing all 3 frees the size once.
                if (++seen == st.st_nlink)
                    plan.FreedBytes = AddSizes(plan.FreedBytes, bytes);
                continue;
            }
            plan.FreedBytes = AddSizes(plan.FreedBytes, bytes);
        }
    }
    return plan;
}

namespace {

// The size text of the tree's labels, with its unit: "12.3 MB", "2.00 GB".
std::string FreedText(int64_t bytes)
{
    const std::string label = SizeLabel(bytes);
    std::string text(TrimControls(label));
    if (bytes <= SizeTextMebibyteLimit)
        text += " MB";
    return text + " (" + std::string(TrimControls(CommaText(bytes))) + " byte)";
}

} // namespace

std::string RemovalQuestion(const TRemovalPlan& plan, TRemovalKind kind)
{
    const std::string what =
        plan.Nodes.size() == 1
            ? "\"" + plan.FirstPath + "\""
            : std::string(TrimControls(CommaText(static_cast<int64_t>(plan.Nodes.size())))) + " poster";
    std::string text =
        kind == TRemovalKind::Trash ? "Flytta " + what + " till papperskorgen?" : "Radera " + what + " permanent?";
    text += "\n\n" + std::string(TrimControls(CommaText(plan.Files))) + (plan.Files == 1 ? " fil" : " filer") + ", " +
            FreedText(plan.FreedBytes) + " frigörs.";
    if (kind == TRemovalKind::Permanent)
        text += "\n\nDet går inte att ångra.";
    return text;
}

// Refusals come before failures, one line each, without a final line break. NoTrash entries add no
// line, so an empty text does not prove that everything was removed: the caller has to look at
// NoTrash as well.
std::string TRemovalOutcome::Message() const
{
    std::string text;
    for (const std::string& line : Refused)
        text += line + "\n";
    for (const std::string& line : Failures)
        text += line + "\n";
    if (!text.empty())
        text.pop_back();
    return text;
}

std::vector<TRemovalStep> CheckRemoval(const TScannedNames& names, const TNodeSizes& sizes,
                                       const std::vector<TTreeNode*>& nodes, bool diskUsage)
{
    std::vector<TRemovalStep> steps;
    for (TTreeNode* node : nodes) {
        TRemovalStep step;
        step.Node = node;
        step.Path = names.PathOf(node);
        // A folder's path without its "/" (the root folder's ends with one).
        if (step.Path.size() > 1 && step.Path.back() == '/')
            step.Path.pop_back();
        step.Folder = sizes.IsFolder(node);
        const TScannedEntry entry{step.Folder, step.Folder ? 0 : sizes.SizeOf(node), diskUsage};
        nlink_t links = 0;
        step.Message = CheckScannedEntry(step.Path, entry, &links);
        step.State = step.Message.empty() ? TRemovalStep::Ready : TRemovalStep::Refused;
        // Of an inode's links only one with a figure above 0 is marked, as that is where the scan
        // put the blocks. links stays 0 unless the check fills it in, which leaves the mark off.
        step.SharedInode = diskUsage && !step.Folder && entry.Figure > 0 && links > 1;
        steps.push_back(std::move(step));
    }
    return steps;
}

// A removal error is caught for each step on its own, so one failure does not stop the rest. Steps
// that are not Ready are passed over: a second call repeats nothing, and a NoTrash step needs a
// new CheckRemoval before it can be removed permanently.
void RemoveFiles(std::vector<TRemovalStep>& steps, TRemovalKind kind)
{
    for (TRemovalStep& step : steps) {
        if (step.State != TRemovalStep::Ready)
            continue;
        try {
            if (kind == TRemovalKind::Trash)
                MoveToTrash(step.Path);
            else
                RemovePermanently(step.Path);
            step.State = TRemovalStep::Done;
        } catch (const TNoTrashError&) {
            step.State = TRemovalStep::NoTrash;
        } catch (const TRemovalError& e) {
            step.State = TRemovalStep::Failed;
            step.Message = e.what();
        }
    }
}

// Nodes are deleted one after another, so no step may hold a node that lies below another step's
// node; the outermost nodes of a plan meet this. A Done step with a null Node still counts as
// removed, since its file went.
TRemovalOutcome RemoveNodes(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                            const std::vector<TRemovalStep>& steps, TRemovalKind kind)
{
    TRemovalOutcome outcome;
    bool shared = false;
    for (const TRemovalStep& step : steps) {
        switch (step.State) {
        case TRemovalStep::Ready:
            break;
        case TRemovalStep::Refused:
            outcome.Refused.push_back(step.Message);
            break;
        case TRemovalStep::NoTrash:
            if (step.Node)
                outcome.NoTrash.push_back(step.Node);
            break;
        case TRemovalStep::Failed:
            outcome.Failures.push_back(step.Message);
            // A permanent removal that fails inside a folder may already have taken part of its
            // contents, so the node stays and is marked for a new scan.
            if (step.Node && step.Folder && kind == TRemovalKind::Permanent)
                outcome.Refresh.push_back(step.Node);
            break;
        case TRemovalStep::Done:
            if (step.Node)
                RemoveScannedNode(tree, names, sizes, step.Node);
            ++outcome.Removed;
            shared = shared || step.SharedInode;
            break;
        }
    }
    // Another link of the inode may be anywhere in the tree: a new scan of the whole
    // tree finds it.
    if (shared && tree.GetFirstNode())
        outcome.Refresh.push_back(tree.GetFirstNode());
    return outcome;
}

TRemovalOutcome RemoveScannedEntries(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                                     const std::vector<TTreeNode*>& nodes, TRemovalKind kind, bool diskUsage)
{
    std::vector<TRemovalStep> steps = CheckRemoval(names, sizes, nodes, diskUsage);
    RemoveFiles(steps, kind);
    return RemoveNodes(tree, names, sizes, steps, kind);
}
