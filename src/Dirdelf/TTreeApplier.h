#pragma once
#include "Dirdelf/TTreeObserver.h"
#include "Dirdelf/SizeOrder.h"
#include "Scan/TScanSink.h"

#include <string>
#include <vector>

class TTreeModel;
class TTreeNode;

// A scan's changes carried out on a tree model, one tree operation per change, on the
// main thread:
//   Root(path)               a top-level node labelled with the path
//   File(name, bytes, _)     "<size label><name>" as the last child of the open folder
//   Folder(name, _)          "<name>" as the last child; it becomes the open folder
//   FinishFolder(total, _)   the open folder gets "<size label>" in front of its current
//                            label and its children are ordered (TSizeOrder)
//
// The open folders live in the tree, so commands may change them during a scan: a deleted
// open folder (or one inside a deleted subtree) is forgotten, and whatever the scan still
// finds below it is dropped, so a removed subtree never comes back. Its size still counts
// in its parent, which holds the size on disk. A relabelled open folder gets its size in
// front of the label it then has. Each child's size text is recorded when its label is
// final (a file when it is added, a folder when it finishes), so finishing a folder only
// sorts; when a command has relabelled, removed or reordered an open folder's children,
// they are ordered by their whole labels as they are when it finishes.
class TTreeApplier : public TScanSink, private TTreeObserver {
public:
    // `tree` must outlive this object.
    explicit TTreeApplier(TTreeModel& tree);
    ~TTreeApplier() override;

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

private:
    struct TOpenFolder {
        TTreeNode* Node;         // nullptr once deleted
        TSizeOrder::TKeys Keys;  // by row; a folder's comes when it finishes
        bool KeysStale = false;  // a command changed the children
    };
    TOpenFolder* OpenFolderOf(const TTreeNode* node);
    void Open(TTreeNode* node);

    // TTreeObserver: commands that change open folders.
    void NodeAdding(TTreeNode* parent, uint32_t row) override;
    void NodeRemoving(TTreeNode* node) override;
    void TextChanged(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;

    TTreeModel& FTree;
    TSizeOrder FOrder;
    std::vector<TOpenFolder> FOpenFolders; // from the root down
    std::string FLabel;
    bool FOwnChange = false;
};
