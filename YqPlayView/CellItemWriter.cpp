/*
 * Turns an edit notification into changes of the record behind a view item's tree node, then
 * reports the change to the view group list model. Both writers pass through one guard that yields
 * the record only while editing; without a record nothing is written and the model is not told.
 */
#include "CellItemWriter.h"

#include <ViewGroupListModel.h>
#include <yq/YqTypes.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

QD_VIEW_ITEM_RECORD* CellItemWriter::editedItem(CTreeNodeInfo* viewItemNode, bool editing,
                                                const YQ::_NOTIFY_PARAM* reason)
{
    if (viewItemNode == nullptr || reason == nullptr || !editing)
        return nullptr;
    return viewItemNode->GetViewItem();
}

void CellItemWriter::write(CTreeNodeInfo* viewItemNode, const CTreeNodeInfo* ownNode, bool editing,
                           const YQ::_NOTIFY_PARAM* reason, int kind, const QString* text)
{
    // Compares the pointers themselves, so a notification meant for another cell stops here. Two
    // null nodes compare equal and are stopped by the guard below.
    if (viewItemNode != ownNode)
        return;
    QD_VIEW_ITEM_RECORD* item = editedItem(viewItemNode, editing, reason);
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

void CellItemWriter::writeCamera(CTreeNodeInfo* viewItemNode, bool editing, const YQ::_NOTIFY_PARAM* reason,
                                 int streamType)
{
    if (viewItemNode == nullptr || viewItemNode->GetTreeNodeType() != TreeNodeType_ViewItem)
        return;
    QD_VIEW_ITEM_RECORD* item = editedItem(viewItemNode, editing, reason);
    if (item == nullptr)
        return;
    if (reason->type == YQ::NotifyItemCleared) {
        item->itemKind = QD_EMPTY_VIEW_ITEM;
    } else if (reason->type == YQ::NotifyItemDropped) {
        // For a drop, the notification's untyped data has to point to the dropped tree node. Null
        // is tolerated by the check that follows.
        auto* dropped = static_cast<CTreeNodeInfo*>(const_cast<void*>(reason->data));
        if (dropped != nullptr && dropped->GetTreeNodeType() == TreeNodeType_Channel &&
            dropped->GetChannelParam() != nullptr) {
            item->itemKind = QD_CAMERA_VIEW_ITEM;
            qd::writeText(item->channelGuid, qd::readText(dropped->GetChannelParam()->guid));
            item->streamType = static_cast<__enumQdStreamType>(streamType);
        }
    }
    // Runs for each reason that got past the guard, including a drop of something other than a
    // channel, which leaves the record as it was.
    yqViewGroupListModel()->setDataChanged();
}
