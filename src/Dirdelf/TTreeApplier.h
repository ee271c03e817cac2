#pragma once
#include "Dirdelf/SizeOrder.h"
#include "Dirdelf/TTreeObserver.h"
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
//
// A listener (TListener) hears which node the applier made or finished for each change.
class TTreeApplier : public TScanSink, private TTreeObserver {
public:
    // What the applier did with a change, told on the main thread right after the tree
    // operation and the applier's own bookkeeping for it, before the change's call returns:
    //   Root(path)               FolderAdded(root): the new top-level node, labelled "<path>"
    //   File(name, bytes, facts) FileAdded(node, name, bytes, facts): the new node,
    //                            labelled "<size label><name>"; `name`, `bytes` and `facts`
    //                            as the scan gave them (valid for the call only)
    //   Folder(name, _)          FolderAdded(node): the new node, labelled "<name>", which
    //                            is now the open folder
    //   FinishFolder(total, _)   FolderFinished(node, total): the folder that was open,
    //                            once it is finished: its size label is in front of its
    //                            label and its children are ordered
    // One call per change that the applier carries out, in the order of the changes. A
    // change it drops makes no call: everything below an open folder that a command
    // deleted, that folder's own FinishFolder included. A folder a command relabelled while
    // it was open is still reported when it finishes, with the label it then has.
    //
    // The node is the tree's and stays valid until the tree removes it (the applier
    // removes no node; removals are the tree's to report, TTreeObserver::NodeRemoving).
    // The listener must not change the tree from within a call. A call that throws
    // leaves the tree and the applier as they are after the change, and ends the scan as
    // any sink call that throws does.
    class TListener {
    public:
        virtual ~TListener() = default;
        virtual void FileAdded(TTreeNode* /*node*/, std::string_view /*name*/, int64_t /*bytes*/,
                               const TEntryFacts& /*facts*/)
        {
        }
        virtual void FolderAdded(TTreeNode* /*node*/) {}
        virtual void FolderFinished(TTreeNode* /*node*/, int64_t /*total*/) {}
    };

    // `tree` and `listener` (none when null) must outlive this object.
    explicit TTreeApplier(TTreeModel& tree, TListener* listener = nullptr);
    ~TTreeApplier() override;

    // A new scan of a folder already in the tree: Root then adds the folder as the last
    // child of `parent`, labelled `name` (its size text comes when it finishes), instead
    // of a top-level node labelled with the path. Before the scan's first change. When a
    // command deletes `parent` first, the scan's changes are all dropped.
    void GraftUnder(TTreeNode* parent, std::string name);

    // The scan's children come in the size order already (OrderScanAhead): a folder that
    // finishes is not sorted again, unless a command changed its children meanwhile.
    void SetChildrenInOrder(bool inOrder) { FChildrenInOrder = inOrder; }

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

private:
    struct TOpenFolder {
        TTreeNode* Node;        // nullptr once deleted
        TSizeOrder::TKeys Keys; // by row; a folder's comes when it finishes
        bool KeysStale = false; // a command changed the children
    };
    TOpenFolder* OpenFolderOf(const TTreeNode* node);
    void Open(TTreeNode* node);

    // TTreeObserver: commands that change open folders.
    void NodeAdding(TTreeNode* parent, uint32_t row) override;
    void NodeRemoving(TTreeNode* node) override;
    void TextChanged(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;

    TTreeModel& FTree;
    TListener* const FListener;
    TSizeOrder FOrder;
    std::vector<TOpenFolder> FOpenFolders; // from the root down
    std::string FLabel;
    bool FOwnChange = false;
    bool FGrafting = false;
    bool FChildrenInOrder = false;
    TTreeNode* FGraftParent = nullptr; // nullptr once a command deleted it
    std::string FGraftName;
};

// Several listeners of one applier, each told of every call in the order they were added.
class TApplierListeners : public TTreeApplier::TListener {
public:
    void Add(TTreeApplier::TListener* listener) { FListeners.push_back(listener); }
    void Remove(TTreeApplier::TListener* listener) { std::erase(FListeners, listener); }
    void FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        for (TListener* l : FListeners)
            l->FileAdded(node, name, bytes, facts);
    }
    void FolderAdded(TTreeNode* node) override
    {
        for (TListener* l : FListeners)
            l->FolderAdded(node);
    }
    void FolderFinished(TTreeNode* node, int64_t total) override
    {
        for (TListener* l : FListeners)
            l->FolderFinished(node, total);
    }

private:
    std::vector<TTreeApplier::TListener*> FListeners;
};
