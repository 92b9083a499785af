#include "SummaryListModel.h"

#include "SummaryModel.h"
#include "TreeNodeDrag.h"

#include <QMimeData>

#include <sharedata/CTreeNodeInfo.h>

SummaryListModel::SummaryListModel(QObject* parent) : QAbstractListModel(parent)
{
    for (int type : {TreeNodeType_HtmlPage, TreeNodeType_Image, TreeNodeType_Carousel}) {
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(type, nullptr, 0);
        if (node != nullptr)
            _nodes.push_back(node);
    }
}

SummaryListModel::~SummaryListModel()
{
    for (CTreeNodeInfo* node : _nodes)
        CTreeNodeInfo::ReleaseTreeNode(node);
}

CTreeNodeInfo* SummaryListModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_nodes.size()))
        return nullptr;
    return _nodes[static_cast<size_t>(index.row())];
}

QModelIndex SummaryListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, _nodes[static_cast<size_t>(row)]);
}

int SummaryListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children under its rows.
    if (parent.isValid())
        return 0;
    return static_cast<int>(_nodes.size());
}

QString SummaryListModel::getDisplayName(CTreeNodeInfo* node) const
{
    return SummaryModel::displayName(node, "SummaryListModel");
}

QIcon SummaryListModel::getIcon(CTreeNodeInfo* node) const
{
    return SummaryModel::icon(node);
}

QVariant SummaryListModel::data(const QModelIndex& index, int role) const
{
    CTreeNodeInfo* node = nodeOf(index);
    if (node == nullptr)
        return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        return getDisplayName(node);
    case Qt::DecorationRole:
        return getIcon(node);
    default:
        return QVariant();
    }
}

bool SummaryListModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QMimeData* SummaryListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    return TreeNodeDrag::makeMimeData(nodeOf(indexes.first()));
}

Qt::ItemFlags SummaryListModel::flags(const QModelIndex& index) const
{
    return SummaryModel::itemFlags(nodeOf(index));
}
