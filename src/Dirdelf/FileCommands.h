#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TScannedNames;
class TNodeSizes;
class TTreeModel;
class TTreeNode;

// "Flytta till papperskorgen" and "Radera permanent…" on the chosen nodes of a scanned
// tree: what the confirmation says, and the command itself, for the tree window and the
// tests. The files are those the nodes were scanned as (TScannedNames), each checked
// first against what the scan saw (CheckScannedEntry).

enum class TRemovalKind { Trash, Permanent };

// What a removal would free, for its confirmation.
struct TRemovalPlan {
    std::vector<TTreeNode*> Nodes; // the outermost chosen nodes, in tree order
    std::string FirstPath;         // of the first of them
    int64_t Files = 0;             // entries that are no folders, below and among them
    // Bytes freed, counted as the scan counts (st_size, or st_blocks * 512 with disk
    // usage, folders' own blocks too); an inode with several links only when every link
    // of it goes.
    int64_t FreedBytes = 0;
};
TRemovalPlan PlanRemoval(const TTreeModel& tree, const TScannedNames& names, const TNodeSizes& sizes,
                         const std::vector<TTreeNode*>& chosen, bool diskUsage);
// The confirmation's text: the path (or the count of entries), the size freed and the
// number of files, and for a permanent removal that it cannot be undone.
std::string RemovalQuestion(const TRemovalPlan& plan, TRemovalKind kind);

struct TRemovalOutcome {
    int Removed = 0;
    std::vector<std::string> Refused;  // entries changed since the scan: left alone
    std::vector<std::string> Failures; // the first entry that could not be removed, each
    // The trash cannot be had for these (their paths): permanent removal is to be offered.
    std::vector<TTreeNode*> NoTrash;
    // Folders that were removed in part, or (with disk usage) the top node when an
    // inode's blocks move to another of its links: to be scanned again.
    std::vector<TTreeNode*> Refresh;
    std::string Message() const; // the lines to show, empty when all went well
};
// Removes the entries, each checked first, and their nodes from the tree, with every
// ancestor's total, label and order mended (RemoveScannedNode): CheckRemoval, RemoveFiles
// and RemoveNodes in one go.
TRemovalOutcome RemoveScannedEntries(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                                     const std::vector<TTreeNode*>& nodes, TRemovalKind kind, bool diskUsage);

// The same in three steps, so that a window can remove the files on a thread of its own:
// the checks and the nodes' paths (main thread), the files (any thread, no tree), the
// nodes (main thread; a step whose node a command removed meanwhile has Node nulled).
struct TRemovalStep {
    TTreeNode* Node = nullptr;
    std::string Path; // as scanned, without a trailing "/"
    bool Folder = false;
    // With disk usage: a file that carried its inode's blocks while other links of it
    // stay, which a new scan counts at another link.
    bool SharedInode = false;
    enum TState { Ready, Refused, Done, NoTrash, Failed } State = Ready;
    std::string Message; // why it was refused, or what failed
};
std::vector<TRemovalStep> CheckRemoval(const TScannedNames& names, const TNodeSizes& sizes,
                                       const std::vector<TTreeNode*>& nodes, bool diskUsage);
void RemoveFiles(std::vector<TRemovalStep>& steps, TRemovalKind kind);
TRemovalOutcome RemoveNodes(TTreeModel& tree, const TScannedNames& names, TNodeSizes& sizes,
                            const std::vector<TRemovalStep>& steps, TRemovalKind kind);
