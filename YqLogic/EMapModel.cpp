/*
 * Presents a node tree through Qt's item model interface by storing each node's pointer in its
 * index, so a lookup goes from an index straight back to the node. Rows are positions in
 * childs(false), worked out anew on each call. A change of the tree's shape therefore needs a
 * model reset, or views would hold stale rows and pointers. The root is not shown itself: an
 * invalid index stands for it.
 */
#include "EMapModel.h"

#include "EMapTreeNode.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>

EMapModel::EMapModel(QObject* parent) : QAbstractItemModel(parent) {}

EMapModel::~EMapModel() = default;

// Gives null for an invalid index until updateModel has set a root, so callers check the result.
EMapTreeNode* EMapModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<EMapTreeNode*>(index.internalPointer()) : _root;
}

void EMapModel::updateModel(EMapTreeNode* root)
{
    beginResetModel();
    _root = root;
    endResetModel();
}

QModelIndex EMapModel::createNewMapIndex(EMapTreeNode* node)
{
    if (node == nullptr)
        return QModelIndex();
    // The node must already hang under its parent, otherwise its row comes out as 0. A plain index
    // is a value that the reset does not alter, so it can be made first and returned afterwards.
    QModelIndex result = createIndex(_rowInParent(node), 0, node);
    beginResetModel();
    endResetModel();
    return result;
}

QModelIndex EMapModel::findIndexOfNode(EMapTreeNode* node, QModelIndex parent)
{
    if (parent.isValid()) {
        // A valid parent is itself a candidate before its children are searched. An invalid one
        // starts at the top-level rows, so the root is not found.
        if (parent.internalPointer() == node)
            return parent;
        for (int i = 0; i < rowCount(parent); ++i) {
            QModelIndex hit = findIndexOfNode(node, index(i, 0, parent));
            if (hit.isValid())
                return hit;
        }
        return QModelIndex();
    }
    if (_root == nullptr)
        return QModelIndex();
    for (int i = 0; i < _root->childCount(false); ++i) {
        QModelIndex hit = findIndexOfNode(node, index(i, 0, QModelIndex()));
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}

int EMapModel::_rowInParent(EMapTreeNode* node) const
{
    if (node == nullptr || node->parent() == nullptr)
        return 0;
    const std::vector<EMapTreeNode*> shown = node->parent()->childs(false);
    auto it = std::find(shown.begin(), shown.end(), node);
    return it != shown.end() ? static_cast<int>(it - shown.begin()) : 0;
}

QModelIndex EMapModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    EMapTreeNode* node = nodeOf(parent);
    if (node == nullptr)
        return QModelIndex();
    const std::vector<EMapTreeNode*> shown = node->childs(false);
    if (row >= static_cast<int>(shown.size()))
        return QModelIndex();
    return createIndex(row, column, shown[static_cast<size_t>(row)]);
}

QModelIndex EMapModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    EMapTreeNode* up = static_cast<EMapTreeNode*>(index.internalPointer())->parent();
    // Top-level rows must report an invalid parent, the same one they were requested with.
    if (up == nullptr || up == _root)
        return QModelIndex();
    return createIndex(_rowInParent(up), 0, up);
}

int EMapModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    EMapTreeNode* node = nodeOf(parent);
    return node != nullptr ? node->childCount(false) : 0;
}

int EMapModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant EMapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.internalPointer() == nullptr)
        return QVariant();
    auto* node = static_cast<EMapTreeNode*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return node->nodeData(EMapDataDisplayName);
    case Qt::DecorationRole:
        return QIcon(node->nodeData(EMapDataIcon).value<QPixmap>());
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool EMapModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags EMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
