#include "CellItemWriter.h"

#include <ViewGroupListModel.h>
#include <yq/YqTypes.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

void CellItemWriter::write(CTreeNodeInfo* viewItemNode, const CTreeNodeInfo* ownNode, bool editing,
                           const YQ::_NOTIFY_PARAM* reason, int kind, const QString* text)
{
    if (viewItemNode == nullptr || reason == nullptr || !editing || viewItemNode != ownNode)
        return;
    QD_VIEW_ITEM_RECORD* item = viewItemNode->GetViewItem();
    if (item == nullptr)
        return;
    if (reason->type == YQ::NotifyItemCleared) {
        item->itemKind = QD_EMPTY_VIEW_ITEM;
    } else {
        item->itemKind = kind;
        if (text != nullptr)
            qd::writeText(item->itemText, text->toStdString());
    }
    yqViewGroupListModel()->setDataChanged();
}
