/*
 * Presents the node tree to Qt as a one-column item model and turns the tree's change notices into
 * the signals a view needs. The view pulls rows and labels through the QAbstractItemModel calls,
 * while the tree pushes changes through the observer calls. FlagFetched links the two directions:
 * it decides which children are counted as rows and so which changes are announced as row changes.
 * Adding, removing and reordering come as a call before and a call after the change. The first
 * call records its choice in a pending field, and the second finishes exactly what was begun.
 */
#include "DirdelfWindow/TTreeItemModel.h"

#include "Dirdelf/TTreeModel.h"

#include <QString>

#include <vector>

TTreeItemModel::TTreeItemModel(TTreeModel& tree, QObject* parent)
    : QAbstractItemModel(parent)
    , FTree(tree)
{
    FTree.AddObserver(this);
}

TTreeItemModel::~TTreeItemModel()
{
    FTree.RemoveObserver(this);
}

// The index must come from this model, since its internal pointer is cast unchecked. Null stands
// for the invisible root above the top-level nodes.
TTreeNode* TTreeItemModel::NodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

// A node has an index when the view may know it: a top-level node, or a child of a
// fetched node (a fetched node has an index itself).
bool TTreeItemModel::Exposed(const TTreeNode* node) const
{
    const TTreeNode* parent = node->Parent();
    return !parent || parent->HasFlag(TTreeNode::FlagFetched);
}

// Fetches nothing, so the caller must know that the node is exposed. The row is read from the tree
// at each call, so an index made before a reordering may hold an old row.
QModelIndex TTreeItemModel::ExposedIndex(TTreeNode* node) const
{
    return node ? createIndex(static_cast<int>(node->Row()), 0, node) : QModelIndex();
}

QModelIndex TTreeItemModel::IndexOf(TTreeNode* node)
{
    if (!node)
        return {};
    // The folders above it that the view has not fetched, fetched from the top down (a loop:
    // a folder chain may be far deeper than a call a level could go).
    std::vector<TTreeNode*> unfetched;
    // The walk stops at the first fetched folder, because everything above that one is fetched
    // too. For A/B/C/node with only A fetched, the list becomes C, B.
    for (TTreeNode* parent = node->Parent(); parent && !parent->HasFlag(TTreeNode::FlagFetched);
         parent = parent->Parent())
        unfetched.push_back(parent);
    // Read backwards, B is fetched before C: each insertion is announced under a parent whose own
    // row the view already has.
    for (auto folder = unfetched.rbegin(); folder != unfetched.rend(); ++folder)
        fetchMore(ExposedIndex(*folder));
    return ExposedIndex(node);
}

QModelIndex TTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // An unfetched folder counts 0 rows, so its children get no index here although the tree holds
    // them.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const TTreeNode* p = NodeOf(parent);
    TTreeNode* child = p ? p->Child(static_cast<uint32_t>(row)) : FTree.TopLevelNode(row);
    return createIndex(row, 0, child);
}

QModelIndex TTreeItemModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeOf(child);
    return node ? ExposedIndex(node->Parent()) : QModelIndex();
}

int TTreeItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TTreeNode* node = NodeOf(parent);
    if (!node)
        return FTree.TopLevelCount();
    return node->HasFlag(TTreeNode::FlagFetched) ? static_cast<int>(node->ChildCount()) : 0;
}

int TTreeItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

// Answers from the tree whether or not the folder is fetched. An unfetched folder with children
// thus has rowCount 0 but can still be expanded, which leads the view to fetch it.
bool TTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const TTreeNode* node = NodeOf(parent);
    return node ? node->HasChildren() : FTree.TopLevelCount() > 0;
}

bool TTreeItemModel::canFetchMore(const QModelIndex& parent) const
{
    const TTreeNode* node = NodeOf(parent);
    return node && !node->HasFlag(TTreeNode::FlagFetched) && node->HasChildren();
}

void TTreeItemModel::fetchMore(const QModelIndex& parent)
{
    TTreeNode* node = NodeOf(parent);
    if (!node || node->HasFlag(TTreeNode::FlagFetched))
        return;
    const int count = static_cast<int>(node->ChildCount());
    // Without children there is no row range to announce (it would be 0 to -1). The flag alone is
    // set, and children added later are announced as rows.
    if (count == 0) {
        node->SetFlag(TTreeNode::FlagFetched, true);
        return;
    }
    beginInsertRows(parent, 0, count - 1);
    // Set between the two calls because it is what takes rowCount from 0 to count, and Qt expects
    // the rows to appear just there.
    node->SetFlag(TTreeNode::FlagFetched, true);
    endInsertRows();
}

QVariant TTreeItemModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeOf(index);
    if (node && role == Qt::ToolTipRole && FToolTipOf) {
        const std::string tip = FToolTipOf(node);
        return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
    }
    if (!node || role != Qt::DisplayRole)
        return {};
    const TNodeText text = node->Text();
    return QString::fromUtf8(text.View().data(), static_cast<qsizetype>(text.size()));
}

Qt::ItemFlags TTreeItemModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- Changes of the tree model ----

void TTreeItemModel::NodeAdding(TTreeNode* parent, uint32_t row)
{
    FPendingAdd = TPending::None;
    if (!parent || parent->HasFlag(TTreeNode::FlagFetched)) {
        beginInsertRows(ExposedIndex(parent), static_cast<int>(row), static_cast<int>(row));
        FPendingAdd = TPending::Rows;
    } else if (row == 0 && Exposed(parent)) {
        // The view learns of the children when it fetches them; it only needs to redraw
        // the parent, which now shows that it can be expanded.
        FPendingAdd = TPending::Decoration;
    }
}

void TTreeItemModel::NodeAdded(TTreeNode* node)
{
    const TPending pending = FPendingAdd;
    FPendingAdd = TPending::None;
    if (pending == TPending::Rows) {
        endInsertRows();
    } else if (pending == TPending::Decoration) {
        // Sent only now that the child is in the tree, so that hasChildren already answers true
        // when the view redraws.
        const QModelIndex parent = ExposedIndex(node->Parent());
        emit dataChanged(parent, parent);
    }
}

void TTreeItemModel::NodeRemoving(TTreeNode* node)
{
    // Chosen while the node still has its parent and row. In the second branch the parent cannot
    // be null, as a top-level node is always exposed, and a ChildCount of 1 still includes the
    // node that is leaving.
    FPendingRemove = Exposed(node) ? TPending::Rows : TPending::None;
    if (FPendingRemove == TPending::Rows) {
        const int row = static_cast<int>(node->Row());
        beginRemoveRows(ExposedIndex(node->Parent()), row, row);
    } else if (const TTreeNode* parent = node->Parent(); parent->ChildCount() == 1 && Exposed(parent)) {
        // The last child of a folder the view has not fetched: the view knows no rows to
        // remove, but must redraw the folder, which can no longer be expanded.
        FPendingRemove = TPending::Decoration;
    }
}

void TTreeItemModel::NodeRemoved(TTreeNode* parent, uint32_t)
{
    const TPending pending = FPendingRemove;
    FPendingRemove = TPending::None;
    if (pending == TPending::Rows) {
        endRemoveRows();
    } else if (pending == TPending::Decoration) {
        const QModelIndex index = ExposedIndex(parent);
        emit dataChanged(index, index);
    }
}

void TTreeItemModel::TextChanged(TTreeNode* node)
{
    if (Exposed(node)) {
        const QModelIndex index = ExposedIndex(node);
        emit dataChanged(index, index, {Qt::DisplayRole});
    }
}

void TTreeItemModel::ChildrenReordering(TTreeNode* parent, bool recursive)
{
    // A recursive sort is announced even under an unfetched parent, with an empty parent list,
    // which tells Qt that the whole layout may change.
    FPendingLayout = recursive || !parent || parent->HasFlag(TTreeNode::FlagFetched);
    if (!FPendingLayout)
        return;
    if (recursive)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    else
        emit layoutAboutToBeChanged({QPersistentModelIndex(ExposedIndex(parent))},
                                    QAbstractItemModel::VerticalSortHint);
}

void TTreeItemModel::ChildrenReordered(TTreeNode* parent, bool recursive)
{
    if (!FPendingLayout)
        return;
    FPendingLayout = false;
    // Nodes keep their identity; each persistent index moves to its node's new row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // If a sort moves a node from row 4 to row 0, its index keeps the pointer and gets row 0.
    // Without this, the view's expanded and selected rows would stay at the old positions.
    for (const QModelIndex& index : before) {
        TTreeNode* node = NodeOf(index);
        after.append(createIndex(static_cast<int>(node->Row()), index.column(), node));
    }
    changePersistentIndexList(before, after);
    if (recursive)
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    else
        emit layoutChanged({QPersistentModelIndex(ExposedIndex(parent))}, QAbstractItemModel::VerticalSortHint);
}

void TTreeItemModel::FullExpandRequested()
{
    emit ExpandAllRequested();
}

// Only passed on: row and data signals still go out between this call and UpdateEnded.
void TTreeItemModel::UpdateBegun()
{
    emit UpdatesSuspended();
}

void TTreeItemModel::UpdateEnded()
{
    emit UpdatesResumed();
}

void TTreeItemModel::SelectionChanged()
{
    emit TreeSelectionChanged();
}
