#pragma once
#include "Dirdelf/TTextArena.h"
#include "Dirdelf/TTreeApplier.h"
#include "Dirdelf/TTreeObserver.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTreeModel;
class TTreeNode;

// The name each node of a scanned tree was listed by, and so the path it was scanned as,
// whatever its label says now: "Alfabetisera" cuts labels, "+ ID3 tag" appends to them,
// and a label may differ from the bytes the folder listed.
//
// A label gives its node's name as the scan writes it: the name after the size text in
// front (LabelName). Only the nodes whose labels do not give their names keep them here:
// a name is kept before a label change makes the label give another one, and when the
// scan lists a name its label does not give (a name that starts like a size text). A
// tree costs nothing more until its labels change; after "Alfabetisera" only the names
// with a blank are kept.
//
// It hears the scan as the applier's listener (FileAdded, FolderAdded) and the tree as
// one of its observers; `tree` must outlive it. Main thread only.
//
// A kept name costs its bytes (in an arena of its own) and, once any name is kept, 4 bytes
// for every node number: "Alfabetisera" on a million names with blanks adds about 25 MB,
// no allocation per name.
class TScannedNames : public TTreeApplier::TListener, private TTreeObserver {
public:
    // `rootFolder`: the scanned folder, absolute, ending in "/"; empty for a tree read from
    // an export, whose top node's label (after its size text) names it.
    TScannedNames(TTreeModel& tree, std::string rootFolder);
    ~TScannedNames() override;
    TScannedNames(const TScannedNames&) = delete;
    TScannedNames& operator=(const TScannedNames&) = delete;

    const std::string& RootFolder() const { return FRootFolder; }
    // The name as the scan listed it; for a top-level node, the root folder (or, without
    // one, the path its scan or export listed).
    std::string NameOf(const TTreeNode* node) const;
    // The root folder joined with the names from below the top-level node down to `node`;
    // for the top-level node, the root folder itself.
    std::string PathOf(const TTreeNode* node) const;
    // The file of `node` was renamed to `name` (after the node was relabelled, if it was).
    void Renamed(const TTreeNode* node, std::string name);
    // `node` was made for an entry the scan listed as `name` (a graft of a new scan of a
    // folder tells each node so; the applier's calls below do it for a scan).
    void Listed(const TTreeNode* node, std::string_view name);

    // TTreeApplier::TListener
    void FileAdded(TTreeNode* node, std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void FolderAdded(TTreeNode* node) override;

private:
    // Whether the node's name comes from its label: all but a top-level node, whose name is
    // the root folder when one was given.
    bool Tracked(const TTreeNode* node) const;
    // The name that the node's label gives.
    static std::string LabelGives(const TTreeNode* node);
    void Keep(const TTreeNode* node, std::string_view name);
    // The kept name of a node number, if any.
    bool Kept(uint32_t number, std::string_view& name) const;
    void Put(uint32_t number, std::string_view name);
    void Forget(uint32_t number);

    // TTreeObserver
    void NodeRemoving(TTreeNode* node) override;
    void TextChanging(TTreeNode* node) override;
    void TextChanged(TTreeNode* node) override;

    TTreeModel& FTree;
    const std::string FRootFolder;
    // By TTreeModel::NodeId: the reference of the node's kept name in FKeptText, or None.
    static constexpr uint32_t None = UINT32_MAX;
    std::vector<uint32_t> FKeptRefs;
    TTextArena FKeptText; // a replaced or forgotten name's bytes stay until the tree goes
    size_t FKeptCount = 0;
    const TTreeNode* FChanging = nullptr; // whose label is changing, its name not kept
    std::string FChangingName;
};
