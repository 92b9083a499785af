/*
 * Maps Qt's model indexes onto a tree of shared nodes. Each index carries its node's pointer, so
 * going down reads the node's children and going up reads its parent; the root stands behind the
 * invalid index in both directions. The pointers are not owned, so the bound tree has to outlive
 * its use here or be replaced through resetRoot.
 */
#include "TreeNodeModel.h"

#include "TreeNodeText.h"

#include <sharedata/CTreeNodeInfo.h>

TreeNodeModel::TreeNodeModel(TreeNodeType leafType, QObject* parent) : QAbstractItemModel(parent), _leafType(leafType) {}

TreeNodeModel::~TreeNodeModel() = default;

bool TreeNodeModel::resetRoot(CTreeNodeInfo* root)
{
    if (root == nullptr)
        return false;
    // The root is swapped between the two reset calls, so views drop their old indexes, whose
    // pointers lead into the former tree.
    beginResetModel();
    _root = root;
    endResetModel();
    return true;
}

CTreeNodeInfo* TreeNodeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : _root;
}

QModelIndex TreeNodeModel::indexOf(CTreeNodeInfo* node) const
{
    return createIndex(row(node), 0, node);
}

QModelIndex TreeNodeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex asks rowCount and columnCount, so the leaf rule holds here too: no index is made
    // below a leaf node.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    CTreeNodeInfo* child = TreeNodeText::child(nodeOf(parent), row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeNodeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    CTreeNodeInfo* up = static_cast<CTreeNodeInfo*>(index.internalPointer())->GetParentNode();
    // The root is not a row, so its direct children report no parent; an index for the root would
    // add a level that index() never produces.
    if (up == nullptr || up == _root)
        return QModelIndex();
    return indexOf(up);
}

int TreeNodeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children.
    if (parent.column() > 0)
        return 0;
    CTreeNodeInfo* node = nodeOf(parent);
    if (node == nullptr || node->GetTreeNodeType() == _leafType)
        return 0;
    return node->GetChildrenCount();
}

int TreeNodeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

int TreeNodeModel::row(CTreeNodeInfo* node) const
{
    return TreeNodeText::row(node);
}
