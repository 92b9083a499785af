/*
 * Shows a bound tree down to its channels through the inherited navigation, while the shared row
 * display supplies what each row looks like and what a drag carries. The extra items are added to
 * the tree by createMoreNode, best done before reSetSummaryTreeNode binds it.
 */
#include "SummaryModel.h"

#include <sharedata/CTreeNodeInfo.h>

SummaryModel::SummaryModel(QObject* parent)
    : TreeNodeModel(TreeNodeType_Channel, parent), _rows(NodeRowDisplay::summaryLook(), "SummaryModel")
{
}

SummaryModel::~SummaryModel() = default;

void SummaryModel::createMoreNode(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return;
    // Each call appends a fresh set, so a second call on the same node doubles the items. No model
    // signal is sent from here: a tree that is already bound must be bound again for its views to
    // learn of the new rows.
    for (int type : {TreeNodeType_HtmlPage, TreeNodeType_Image, TreeNodeType_Carousel}) {
        CTreeNodeInfo* item = CTreeNodeInfo::CreateNode(type, nullptr, 0);
        if (item != nullptr)
            node->AddChildNode(item);
    }
}

void SummaryModel::reSetSummaryTreeNode(CTreeNodeInfo* root)
{
    resetRoot(root);
}

QString SummaryModel::getDisplayName(CTreeNodeInfo* node) const
{
    return _rows.name(node);
}

QIcon SummaryModel::getIcon(CTreeNodeInfo* node) const
{
    return _rows.icon(node);
}

QVariant SummaryModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(NodeRowDisplay::nodeAt(index), role);
}

bool SummaryModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QMimeData* SummaryModel::mimeData(const QModelIndexList& indexes) const
{
    return NodeRowDisplay::mimeData(indexes);
}

Qt::ItemFlags SummaryModel::flags(const QModelIndex& index) const
{
    return _rows.flags(NodeRowDisplay::nodeAt(index));
}
