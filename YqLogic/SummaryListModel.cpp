/*
 * Makes one node per item type at construction, serves them as a flat list and releases them in
 * the destructor. nodeOf turns a row into its node, and the shared row display answers for names,
 * icons, roles and flags. The rows do not change after construction, so no reset is signalled.
 */
#include "SummaryListModel.h"

#include <sharedata/CTreeNodeInfo.h>

SummaryListModel::SummaryListModel(QObject* parent)
    : QAbstractListModel(parent), _rows(NodeRowDisplay::summaryLook(), "SummaryListModel")
{
    // A type that yields no node is skipped, so _nodes holds no null and the rows stay dense:
    // without the image, the carousel moves from row 2 to row 1.
    for (int type : {TreeNodeType_HtmlPage, TreeNodeType_Image, TreeNodeType_Carousel}) {
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(type, nullptr, 0);
        if (node != nullptr)
            _nodes.push_back(node);
    }
}

SummaryListModel::~SummaryListModel()
{
    // The list owns these nodes, so pointers taken from nodes() or from an index end with it.
    for (CTreeNodeInfo* node : _nodes)
        CTreeNodeInfo::ReleaseTreeNode(node);
}

CTreeNodeInfo* SummaryListModel::nodeOf(const QModelIndex& index) const
{
    // Goes by row, not by the index's pointer; null is passed on to the row display by data and
    // flags.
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
    return _rows.name(node);
}

QIcon SummaryListModel::getIcon(CTreeNodeInfo* node) const
{
    return _rows.icon(node);
}

QVariant SummaryListModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(nodeOf(index), role);
}

bool SummaryListModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QMimeData* SummaryListModel::mimeData(const QModelIndexList& indexes) const
{
    return NodeRowDisplay::mimeData(indexes);
}

Qt::ItemFlags SummaryListModel::flags(const QModelIndex& index) const
{
    return _rows.flags(nodeOf(index));
}
