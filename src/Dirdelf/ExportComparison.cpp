/*
 * Matches an earlier size tree against the current one, folder by folder and by name, and keeps
 * for each node it reaches how its size differs. The constructor does all the matching and fills
 * two parallel vectors indexed by node number; ChangeOf is then only a lookup in them, and
 * NodeChangeText turns one result into Swedish text. Entries found only in the earlier tree get no
 * result of their own and are just counted on their folder.
 */
#include "Dirdelf/ExportComparison.h"

#include "Dirdelf/NodeStatus.h"
#include "Dirdelf/TScannedNames.h"
#include "Dirdelf/TTreeModel.h"

#include <string_view>
#include <unordered_map>

namespace {

TNodeChange ChangeBetween(int64_t old, int64_t now)
{
    TNodeChange change;
    change.Old = old;
    change.New = now;
    change.State = now > old   ? TNodeChange::TState::Grown
                   : now < old ? TNodeChange::TState::Shrunk
                               : TNodeChange::TState::Same;
    return change;
}

} // namespace

TExportComparison::TExportComparison(const TSizeTree& before, const TTreeModel& tree, const TScannedNames& names,
                                     const std::function<TNodeSize(const TTreeNode*)>& sizeOf)
{
    // Returning here leaves both vectors empty, so ChangeOf gives null for every node.
    const TTreeNode* top = tree.GetFirstNode();
    if (!top || before.Count() == 0)
        return;
    const auto put = [this](const TTreeNode* node, const TNodeChange& change) {
        const uint32_t number = TTreeModel::NodeId(node);
        if (number >= FChanges.size()) {
            // Node 7 arriving first makes both vectors 8 long; FSeen stays false for the numbers
            // skipped, which tells them from a recorded change.
            FChanges.resize(number + 1);
            FSeen.resize(number + 1);
        }
        FChanges[number] = change;
        FSeen[number] = true;
    };
    // The two roots are paired without comparing their names.
    put(top, ChangeBetween(before.Size(0), sizeOf(top).Bytes));
    // Folder pairs still to match (an export node, or UINT32_MAX below a new node); a
    // stack of its own, so that any depth costs no thread stack.
    struct TPair {
        uint32_t Old;
        const TTreeNode* Node;
    };
    constexpr uint32_t NoNode = UINT32_MAX;
    std::vector<TPair> stack{{0, top}};
    while (!stack.empty()) {
        const TPair pair = stack.back();
        stack.pop_back();
        std::unordered_map<std::string_view, uint32_t> byName; // the export's children
        // Of live children with the same name only the first can match; a later one counts as new.
        std::unordered_map<uint32_t, bool> matched;            // export nodes already matched
        if (pair.Old != NoNode)
            for (uint32_t child = TSizeTree::FirstChild(pair.Old); child < before.End(pair.Old);
                 child = before.NextSibling(child))
                byName.emplace(before.Name(child), child);
        uint32_t matches = 0;
        const uint32_t count = pair.Node->ChildCount();
        for (uint32_t row = 0; row < count; ++row) {
            const TTreeNode* child = pair.Node->Child(row);
            const TNodeSize size = sizeOf(child);
            const std::string name = names.NameOf(child);
            uint32_t old = NoNode;
            if (const auto found = byName.find(name); found != byName.end() && !matched[found->second]) {
                // A file matches a file, a folder a folder.
                if (before.IsFolder(found->second) == size.Folder) {
                    old = found->second;
                    matched[old] = true;
                    ++matches;
                }
            }
            if (old == NoNode) {
                TNodeChange change;
                change.State = TNodeChange::TState::New;
                change.New = size.Bytes;
                put(child, change);
            } else {
                put(child, ChangeBetween(before.Size(old), size.Bytes));
            }
            // A folder emptied since still has its gone entries counted.
            if (size.Folder && (child->HasChildren() || old != NoNode))
                stack.push_back({old, child});
        }
        // Counted from the tree, not from byName, where entries sharing a name collapse into one.
        uint32_t oldCount = 0;
        if (pair.Old != NoNode)
            for (uint32_t child = TSizeTree::FirstChild(pair.Old); child < before.End(pair.Old);
                 child = before.NextSibling(child))
                ++oldCount;
        // With 5 old entries and 3 matches, Gone is 2; below a new folder it is 0. The node's
        // change was put before its pair was pushed, so the slot exists and is not overwritten
        // later.
        FChanges[TTreeModel::NodeId(pair.Node)].Gone = oldCount - matches;
    }
}

const TNodeChange* TExportComparison::ChangeOf(const TTreeNode* node) const
{
    const uint32_t number = TTreeModel::NodeId(node);
    return number < FSeen.size() && FSeen[number] ? &FChanges[number] : nullptr;
}

std::string NodeChangeText(const TNodeChange& change)
{
    std::string text;
    switch (change.State) {
    case TNodeChange::TState::Same:
        text = "oförändrad";
        break;
    case TNodeChange::TState::New:
        text = "ny sedan exporten";
        break;
    case TNodeChange::TState::Grown:
    case TNodeChange::TState::Shrunk: {
        const bool grown = change.State == TNodeChange::TState::Grown;
        // Unsigned subtraction, since the difference of two int64_t values can exceed INT64_MAX;
        // it is capped below. From 100 to 40 gives 60, and the state supplies the minus sign.
        const uint64_t magnitude = grown ? static_cast<uint64_t>(change.New) - static_cast<uint64_t>(change.Old)
                                         : static_cast<uint64_t>(change.Old) - static_cast<uint64_t>(change.New);
        const int64_t shown =
            magnitude > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(magnitude);
        text = (grown ? "+" : "-") + SizeInUnits(shown) + " sedan exporten";
        break;
    }
    }
    // Applies to any state: a folder of unchanged size may still have lost entries.
    if (change.Gone > 0)
        text += ", " + EntriesText(change.Gone) + " borta";
    return text;
}
