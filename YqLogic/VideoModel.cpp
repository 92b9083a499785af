/*
 * Presents the bound device tree and keeps its channels' online state current. A status event
 * names a channel by GUID; setEvent finds its node through a hash filled on first use, or else by
 * walking the tree, writes the new state into the shared record and signals the one row. The hash
 * belongs to one binding, so reSetDeviceTreeNode empties it before the new root takes over. Nodes
 * and records stay the property of the tree.
 */
#include "VideoModel.h"

#include <qd/QdEvents.h>
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>
#include <cstring>

VideoModel::VideoModel(QObject* parent)
    : TreeNodeModel(TreeNodeType_Channel, parent), _rows(NodeRowDisplay::deviceTreeLook(), "VideoModel")
{
}

VideoModel::~VideoModel() = default;

void VideoModel::reSetDeviceTreeNode(CTreeNodeInfo* root)
{
    if (root == nullptr)
        return;
    // Dropped before the reset: a slot on the reset signal may already look
    // channels up in the new tree.
    _channels.clear();
    // Clearing the hash is not enough: with the flag still set, indexedChannel would take the
    // empty hash for a finished one and find nothing.
    _channelsIndexed = false;
    resetRoot(root);
}

QString VideoModel::getDisplayName(CTreeNodeInfo* node) const
{
    return _rows.name(node);
}

QIcon VideoModel::getIcon(CTreeNodeInfo* node) const
{
    return _rows.icon(node);
}

QVariant VideoModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(NodeRowDisplay::nodeAt(index), role);
}

bool VideoModel::setData(const QModelIndex&, const QVariant&, int)
{
    // False on purpose: its callers have always had false here; its list twin answers true.
    return false;
}

QMimeData* VideoModel::mimeData(const QModelIndexList& indexes) const
{
    return NodeRowDisplay::mimeData(indexes);
}

Qt::ItemFlags VideoModel::flags(const QModelIndex& index) const
{
    return _rows.flags(NodeRowDisplay::nodeAt(index));
}

CTreeNodeInfo* VideoModel::indexedChannel(const QString& guid)
{
    // Filled once per binding, so that a run of status events does not walk the tree each time.
    // Channels that join the tree later are not added; setEvent reaches those through findByGUID.
    if (!_channelsIndexed) {
        for (CTreeNodeInfo* channel : CTreeNodeInfo::DeviceTreeToDeviceList(root(), nullptr, TreeNodeType_Channel)) {
            const __tagQdChannelParam* record = channel->GetChannelParam();
            if (record != nullptr)
                _channels.insert(QString::fromStdString(qd::readText(record->guid)), channel);
        }
        _channelsIndexed = true;
    }
    return _channels.value(guid, nullptr);
}

void VideoModel::setEvent(const __tagQdEventInfo* event, int, int)
{
    // The type is checked before data is cast below, since it tells which record data points to.
    if (event == nullptr || event->type != qd::data_event::OnlineStatus || event->data == nullptr)
        return;
    const auto* status = static_cast<const __tagQdOnlineStatus*>(event->data);
    const QString guid = QString::fromStdString(qd::readText(status->channel_guid));
    CTreeNodeInfo* channel = guid.isEmpty() ? nullptr : indexedChannel(guid);
    QModelIndex found;
    // A node without a parent is no longer in the tree and has no row for indexOf to work out, so
    // the tree walk decides instead. The walk also serves GUIDs that the hash does not know.
    if (channel != nullptr && channel->GetParentNode() != nullptr)
        found = indexOf(channel);
    else
        found = findByGUID(guid);
    if (!found.isValid())
        return;
    __tagQdChannelParam* record = static_cast<CTreeNodeInfo*>(found.internalPointer())->GetChannelParam();
    if (record == nullptr)
        return;
    // Status 2 and 3 set offline to 1 and any other value sets it to 0. The write goes to the
    // shared record, so other readers of this node see it too, though only this model's views are
    // signalled here.
    record->offline = status->status == 2 || status->status == 3 ? 1 : 0;
    emit dataChanged(found, found);
}

QModelIndex VideoModel::findByGUID(const QString& guid)
{
    if (guid.isEmpty())
        return QModelIndex();
    // Visits the top-level rows in order and stops at the first subtree with a match.
    for (int i = 0; i < rowCount(); ++i) {
        QModelIndex hit = recursiveFind(index(i, 0), guid);
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}

QModelIndex VideoModel::recursiveFind(const QModelIndex& index, const QString& guid)
{
    CTreeNodeInfo* node = index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
    if (node == nullptr)
        return QModelIndex();
    // A channel settles the answer itself, match or not; only servers, devices and other inner
    // nodes are searched further down.
    if (node->GetTreeNodeType() == TreeNodeType_Channel) {
        const __tagQdChannelParam* record = node->GetChannelParam();
        bool same = record != nullptr && QString::fromStdString(qd::readText(record->guid)) == guid;
        return same ? index : QModelIndex();
    }
    for (int i = 0; i < rowCount(index); ++i) {
        // The this-> is needed because the parameter named index hides the method.
        QModelIndex hit = recursiveFind(this->index(i, 0, index), guid);
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}

std::vector<CTreeNodeInfo*> VideoModel::nodeList(const QModelIndex& index) const
{
    std::vector<CTreeNodeInfo*> all = CTreeNodeInfo::DeviceTreeToDeviceList(root(), nullptr, TreeNodeType_Channel);
    if (!index.isValid())
        return all;
    // The index's node is sought by pointer among the channels in tree order. An index on a server
    // or device is not among them and so gives every channel.
    auto it = std::find(all.begin(), all.end(), static_cast<CTreeNodeInfo*>(index.internalPointer()));
    if (it == all.end())
        return all;
    // For channels A, B, C, D and an index on C, the result is C, D.
    return std::vector<CTreeNodeInfo*>(it, all.end());
}
