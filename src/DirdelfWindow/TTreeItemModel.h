#pragma once
#include "Dirdelf/TTreeObserver.h"

#include <QAbstractItemModel>

#include <functional>
#include <string>

class TTreeModel;
class TTreeNode;

// The Qt item model over a TTreeModel, for the tree window's QTreeView: one column, the
// labels, read-only. A node's children reach the view only once the view fetches them
// (when it expands the node), so a scan that fills collapsed folders costs the view
// nothing; the top level is always there. The fetched state is kept in each node's
// FlagFetched bit, so there is one item model per tree.
class TTreeItemModel : public QAbstractItemModel, private TTreeObserver {
    Q_OBJECT
public:
    explicit TTreeItemModel(TTreeModel& tree, QObject* parent = nullptr);
    ~TTreeItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static TTreeNode* NodeOf(const QModelIndex& index);
    // The tooltip of a node (an empty text: none); unset, no node has one.
    void SetToolTipOf(std::function<std::string(const TTreeNode*)> toolTipOf) { FToolTipOf = std::move(toolTipOf); }
    // The index of a node; its ancestors are fetched when they were not yet.
    QModelIndex IndexOf(TTreeNode* node);

signals:
    // The tree model's requests that concern the view rather than the items.
    void ExpandAllRequested();
    void UpdatesSuspended();
    void UpdatesResumed();
    void TreeSelectionChanged();

private:
    bool Exposed(const TTreeNode* node) const;
    QModelIndex ExposedIndex(TTreeNode* node) const;

    void NodeAdding(TTreeNode* parent, uint32_t row) override;
    void NodeAdded(TTreeNode* node) override;
    void NodeRemoving(TTreeNode* node) override;
    void NodeRemoved(TTreeNode* parent, uint32_t row) override;
    void TextChanged(TTreeNode* node) override;
    void ChildrenReordering(TTreeNode* parent, bool recursive) override;
    void ChildrenReordered(TTreeNode* parent, bool recursive) override;
    void FullExpandRequested() override;
    void UpdateBegun() override;
    void UpdateEnded() override;
    void SelectionChanged() override;

    TTreeModel& FTree;
    std::function<std::string(const TTreeNode*)> FToolTipOf;
    // What the view must hear after a change: the rows themselves, or only that a parent's
    // expand button appears or goes.
    enum class TPending { None, Rows, Decoration };
    TPending FPendingAdd = TPending::None;
    TPending FPendingRemove = TPending::None;
    bool FPendingLayout = false;
};
