/*
 * Lists the devices of the client's shared device tree as a checkable, sortable table, and adds,
 * deletes and edits them in both that tree and the stored configuration. Rows only point at tree
 * nodes, so once nodes have been created or released the rows are rebuilt with updateData() and
 * the other models over the tree are reset with rebindDeviceTrees(). An add or an edit changes the
 * tree first and undoes that if the client refuses the write; a delete writes first and releases
 * the nodes afterwards. The client reports a refusal as a negative result.
 */
#include "AddedDeviceModel.h"

#include "DeviceConversions.h"
#include "DeviceTableSupport.h"
#include "NewStorage.h"
#include "VideoListModel.h"
#include "VideoModel.h"
#include "YqLogic.h"

#include <QDebug>

#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>

namespace {

// Null when there is no client; the tree is looked up anew on each call instead of being kept.
CTreeNodeInfo* deviceTree()
{
    CClient* client = CClient::GetInstence();
    return client != nullptr ? client->GetDeviceTree() : nullptr;
}

// The width bounds the read, so callers pass the sizeof of the record's own array, not of a
// pointer to it.
QString text(const char* field, size_t width)
{
    return QString::fromStdString(qd::readText(field, width));
}

// Channel numbers count from 0 but names from 1: number 0 of a device named "Gate" gives "Gate_1"
// in an untranslated program. editDevice() builds the same pattern when it renames.
std::string channelName(const QString& deviceName, int number)
{
    return AddedDeviceModel::tr("%1_%2").arg(deviceName).arg(number + 1).toUtf8().toStdString();
}

// The device must already have its guid and name, since both are copied into the channel.
__tagQdChannelParam newChannel(const __tagQdDeviceParam& device, int number)
{
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    CSystemInfo::GetGuid(channel.guid, sizeof(channel.guid));
    std::memcpy(channel.deviceGuid, device.guid, sizeof(channel.deviceGuid));
    qd::writeText(channel.name, channelName(text(device.name, sizeof(device.name)), number));
    channel.number = number;
    channel.kind = 200;
    // Has to follow GetGuid(): both fields carry the same fresh identifier.
    std::memcpy(channel.guid2, channel.guid, sizeof(channel.guid2));
    channel.offline = 0;
    channel.value220 = 0;
    channel.flag224 = 1;
    channel.flag225 = 0;
    return channel;
}

// Full rights for every user on every channel, channel by channel; a
// system account holds no rights.
std::vector<__tagQdUserChannelRights> fullRights(CClient* client, const std::vector<__tagQdChannelParam>& channels)
{
    std::vector<__tagQdUserChannelRights> rights;
    __tagQdUserInfo query;
    qd::zeroFill(query);
    // The list belongs to the client and goes back through ReleaseUserInfo(). Without a list the
    // result is empty, and _add_device() then skips the rights write.
    __tagQdUserInfoList* users = client->GetUserInfo(dev_req_get_all_user_info, &query, 0, false);
    if (users == nullptr)
        return rights;
    for (const __tagQdChannelParam& channel : channels) {
        for (int u = 0; users->items != nullptr && u < users->count; ++u) {
            if (users->items[u].userType == QD_USER_SYSTEM)
                continue;
            // One record per pair of channel and user: 2 channels and 3 users, one of them a
            // system account, give 4 records.
            __tagQdUserChannelRights r;
            qd::zeroFill(r);
            CSystemInfo::GetGuid(r.guid, sizeof(r.guid));
            std::memcpy(r.channelGuid, channel.guid, sizeof(r.channelGuid));
            std::memcpy(r.userGuid, users->items[u].guid, sizeof(r.userGuid));
            // Sets every byte from Access through SubscriptionAlarm to 1; the + 1 takes in the
            // last one. This relies on the fields between them being one-byte flags, so a wider
            // field or another order in the struct would break it.
            std::memset(&r.Access, 1, offsetof(__tagQdUserChannelRights, SubscriptionAlarm) -
                                          offsetof(__tagQdUserChannelRights, Access) + 1);
            rights.push_back(r);
        }
    }
    client->ReleaseUserInfo(users);
    return rights;
}

// Gives the client a null pointer along with a count of 0 when there are no records.
template <typename T>
T* arrayOf(std::vector<T>& records)
{
    return records.empty() ? nullptr : records.data();
}

// Looks at direct children only, so a channel nested deeper would not be found.
std::vector<CTreeNodeInfo*> channelNodes(CTreeNodeInfo* device)
{
    std::vector<CTreeNodeInfo*> channels;
    for (CTreeNodeInfo* child : device->GetChildrenNode()) {
        if (child->GetTreeNodeType() == TreeNodeType_Channel)
            channels.push_back(child);
    }
    return channels;
}

} // namespace

// The header order is the column order that data() switches on, and columnCount() follows it. A
// header added here needs its own case there, or its cells stay empty.
AddedDeviceModel::AddedDeviceModel(QObject* parent)
    : QAbstractTableModel(parent), _headers{tr("Device Name"), tr("Protocol"), tr("IP Addr"), tr("Port")}
{
    updateData();
}

AddedDeviceModel::~AddedDeviceModel() = default;

void AddedDeviceModel::clear()
{
    beginResetModel();
    _rows.clear();
    endResetModel();
}

// Builds new row objects, so earlier check marks are lost and row pointers or indexes obtained
// before the call must not be used again.
void AddedDeviceModel::updateData()
{
    clear();
    beginResetModel();
    for (CTreeNodeInfo* node : CTreeNodeInfo::DeviceTreeToDeviceList(deviceTree(), "", TreeNodeType_Device)) {
        auto row = std::make_unique<YQ::_DeviceInfo>();
        row->node = node;
        _rows.push_back(std::move(row));
    }
    endResetModel();
}

int AddedDeviceModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children under its rows.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int AddedDeviceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _headers.size();
}

// Each index carries a pointer to its row object, which data(), deleteDevice() and editDevice()
// read back. Sorting moves only the owning pointers, so the row objects keep their addresses.
QModelIndex AddedDeviceModel::index(int row, int column, const QModelIndex& parent) const
{
    // Also refuses a valid parent, for which rowCount() is 0, and so guards the access to _rows
    // below.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, _rows[static_cast<size_t>(row)].get());
}

QVariant AddedDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const auto* row = static_cast<const YQ::_DeviceInfo*>(index.internalPointer());
    const __tagQdDeviceParam* device = row->node != nullptr ? row->node->GetDeviceParam() : nullptr;
    if (device == nullptr)
        return QVariant();
    switch (index.column()) {
    case 0:
        return text(device->name, sizeof(device->name));
    case 1:
        return vender_device_to_protocol(device->vendor, device->deviceType, true);
    case 2:
        return text(device->address, sizeof(device->address));
    case 3:
        return device->port;
    default:
        return QVariant();
    }
}

QVariant AddedDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return device_table::headerData(_headers, section, orientation, role);
}

Qt::ItemFlags AddedDeviceModel::flags(const QModelIndex& index) const
{
    return device_table::flags(index);
}

bool AddedDeviceModel::setData(const QModelIndex&, const QVariant&, int)
{
    return true;
}

// The comparison is handed just two rows, so the column and order reach it through the globals,
// which must be set before sorting. The sort is stable: rows that compare equal keep their present
// order.
void AddedDeviceModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= _headers.size())
        return;
    beginResetModel();
    g_DeviceModelSortColumn = column;
    g_DeviceModelSortOrder = order;
    std::stable_sort(_rows.begin(), _rows.end(),
                     [](const auto& a, const auto& b) { return DeviceModelSortCompare(a.get(), b.get()); });
    endResetModel();
}

// A full reset makes the views read every row again; it also drops their selection, though the row
// objects stay the same.
void AddedDeviceModel::selectAll(bool checked)
{
    beginResetModel();
    for (auto& row : _rows)
        row->checked = checked;
    endResetModel();
}

// The model keeps ownership of the rows: updateData() and clear() free them, so use the pointers
// before calling either.
std::vector<YQ::_DeviceInfo*> AddedDeviceModel::getCheckedDevices(bool all)
{
    return device_table::checkedRows(_rows, all);
}

// Channels are counted over all rows, checked or not: three devices of two channels with one
// device checked give 3, 1 and 6.
void AddedDeviceModel::getStatisticData(int& total, int& checked, int& channels)
{
    total = static_cast<int>(_rows.size());
    checked = device_table::checkedCount(_rows);
    // The channels the tree holds: a device record's own count is only its
    // claim and may disagree with its nodes.
    channels = 0;
    for (const auto& row : _rows) {
        if (row->node != nullptr)
            channels += static_cast<int>(channelNodes(row->node).size());
    }
}

bool AddedDeviceModel::_isDeviceAdded(__tagQdDeviceParam* device)
{
    CTreeNodeInfo* root = deviceTree();
    return root != nullptr && root->FindDevice(device) != nullptr;
}

// Counts the tree and not _rows, because addDevice() refreshes _rows only after its loop. The
// limit itself already counts as full.
bool AddedDeviceModel::_isDeviceCountMaxed()
{
    return CTreeNodeInfo::DeviceTreeToDeviceList(deviceTree(), "", TreeNodeType_Device).size() >=
           static_cast<size_t>(kMaxDevices);
}

// Puts the new devices under the root's first child. Devices already in the tree are skipped, and
// reaching the limit ends the loop but keeps those taken so far; both cases still return true.
// False means there is no server node or the configuration refused the batch.
bool AddedDeviceModel::addDevice(const std::vector<QD_DEVICE_NET_PARAM>& found)
{
    CTreeNodeInfo* root = deviceTree();
    if (root == nullptr || root->GetChildrenCount() == 0)
        return false;
    CTreeNodeInfo* server = root->GetChildrenNode().front();
    const __tagQdServerInfo* serverInfo = server->GetServerInfo();
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    std::vector<CTreeNodeInfo*> created;
    for (const QD_DEVICE_NET_PARAM& net : found) {
        __tagQdDeviceParam device;
        qd::zeroFill(device);
        CSystemInfo::GetGuid(device.guid, sizeof(device.guid));
        if (serverInfo != nullptr)
            std::memcpy(device.serverGuid, serverInfo->Guid, sizeof(device.serverGuid));
        // The record was zeroed, so the type, MAC and address that the name is chosen from below
        // come from this call; it has to run before them.
        net_device_to_device(&device, &net);
        const char* name = qd::isP2PDeviceType(device.deviceType) ? device.mac : device.address;
        const size_t width = qd::isP2PDeviceType(device.deviceType) ? sizeof(device.mac) : sizeof(device.address);
        qd::writeText(device.name, qd::readText(name, width));
        if (_isDeviceAdded(&device))
            continue;
        if (_isDeviceCountMaxed())
            break;
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Device, &device, 1);
        // Inserted at once, so that the duplicate and limit checks of the next round also see the
        // devices of this batch. With one place left and two new devices found, the second one
        // stops the loop.
        server->InsertChildNode(node);
        created.push_back(node);
        devices.push_back(device);
        for (int i = 0; i < device.channelCount; ++i) {
            channels.push_back(newChannel(device, i));
            node->AddChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &channels.back(), 1));
        }
    }
    if (!_add_device(devices, channels)) {
        // The configuration refused: the tree goes back to what it held.
        for (CTreeNodeInfo* node : created)
            CTreeNodeInfo::ReleaseTreeNode(node);
        return false;
    }
    // Models are reset only after the write has succeeded. If every device was skipped, the tree
    // is unchanged and views keep their state.
    if (!created.empty()) {
        updateData();
        rebindDeviceTrees();
    }
    return true;
}

// Writes in three steps: user rights, then devices with their channels, then one storage record
// per channel. An empty batch succeeds without a client.
bool AddedDeviceModel::_add_device(std::vector<__tagQdDeviceParam>& devices, std::vector<__tagQdChannelParam>& channels)
{
    if (devices.empty())
        return true;
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return false;
    std::vector<__tagQdUserChannelRights> rights = fullRights(client, channels);
    const int deviceCount = static_cast<int>(devices.size());
    const int channelCount = static_cast<int>(channels.size());
    const int rightsCount = static_cast<int>(rights.size());
    if (rightsCount > 0 && client->SetChannelRightsParam(dev_req_add_channel_rights, rights.data(), rightsCount) < 0) {
        qDebug() << "adding devices: the channel rights were refused";
        return false;
    }
    // What a refused step leaves behind is taken back: a refused write may
    // have stored part of its rows.
    auto takeBack = [&] {
        client->SetDeviceParam(dev_req_delete_device_info, devices.data(), deviceCount, arrayOf(channels),
                               channelCount);
        if (rightsCount > 0)
            client->SetChannelRightsParam(dev_req_delete_user_channel_rights, rights.data(), rightsCount);
    };
    if (client->SetDeviceParam(dev_req_add_device_info, devices.data(), deviceCount, arrayOf(channels), channelCount) <
        0) {
        qDebug() << "adding devices: the devices were refused";
        takeBack();
        return false;
    }
    if (channelCount == 0)
        return true;
    std::vector<__tagQdStorageInfo> storages;
    for (const __tagQdChannelParam& channel : channels)
        storages.push_back(newStorage(channel));
    if (client->SetStorageInfo(dev_req_add_storage_info, storages.data(), channelCount) < 0) {
        qDebug() << "adding devices: the storage settings were refused";
        // The storage records go first, then takeBack() removes the devices, channels and rights
        // written before them.
        client->SetStorageInfo(dev_req_delete_storage_info, storages.data(), channelCount);
        takeBack();
        return false;
    }
    return true;
}

// False does not always mean the devices are still there. If the device delete is refused, the
// tree stays untouched; if only the storage or rights delete fails, the nodes are released all the
// same. Callers must therefore refresh the models whatever the result.
bool AddedDeviceModel::_delete_device(const std::vector<CTreeNodeInfo*>& nodes)
{
    if (nodes.empty())
        return true;
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return false;
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    std::vector<__tagQdStorageInfo> storages;
    std::vector<__tagQdUserChannelRights> rights;
    for (CTreeNodeInfo* node : nodes) {
        if (const __tagQdDeviceParam* device = node->GetDeviceParam())
            devices.push_back(*device);
        for (CTreeNodeInfo* channelNode : channelNodes(node)) {
            const __tagQdChannelParam* channel = channelNode->GetChannelParam();
            if (channel == nullptr)
                continue;
            channels.push_back(*channel);
            __tagQdStorageInfo storage;
            qd::zeroFill(storage);
            std::memcpy(storage.Channel_Guid, channel->guid, sizeof(storage.Channel_Guid));
            storage.DbSaveMode = 1;
            storages.push_back(storage);
            // Only the channel is filled in, not a user, so there is one record per channel and
            // channelCount serves for this array too.
            __tagQdUserChannelRights r;
            qd::zeroFill(r);
            std::memcpy(r.channelGuid, channel->guid, sizeof(r.channelGuid));
            rights.push_back(r);
        }
    }
    const int channelCount = static_cast<int>(channels.size());
    if (client->SetDeviceParam(dev_req_delete_device_info, arrayOf(devices), static_cast<int>(devices.size()),
                               arrayOf(channels), channelCount) < 0) {
        qDebug() << "deleting devices: the delete was refused";
        return false;
    }
    bool written = true;
    if (channelCount > 0) {
        written = client->SetStorageInfo(dev_req_delete_storage_info, storages.data(), channelCount) >= 0;
        // The call stands left of the && so that it runs even when the storage delete has failed.
        written = client->SetChannelRightsParam(dev_req_delete_user_channel_rights, rights.data(), channelCount) >= 0 &&
                  written;
    }
    // From here on the rows in _rows point at released nodes until updateData() runs.
    for (CTreeNodeInfo* node : nodes)
        CTreeNodeInfo::ReleaseTreeNode(node);
    return written;
}

// This model is not among those reset here; callers run updateData() first for its own rows.
void AddedDeviceModel::rebindDeviceTrees()
{
    // Every model over the shared tree is reset: one left bound to the old
    // shape hands its views nodes that were just released.
    CTreeNodeInfo* root = deviceTree();
    yqVideoModel()->reSetDeviceTreeNode(root);
    yqVideoListModel()->reSetDeviceTreeNode(root);
    YqLogic::instance()->rebindSummaryModel(root);
}

bool AddedDeviceModel::deleteDevice(const QModelIndex& index)
{
    if (!index.isValid())
        return true;
    // The node is taken out now because updateData() frees the row behind the index.
    CTreeNodeInfo* node = static_cast<YQ::_DeviceInfo*>(index.internalPointer())->node;
    bool deleted = _delete_device({node});
    updateData();
    rebindDeviceTrees();
    return deleted;
}

bool AddedDeviceModel::deleteCheckedDevices()
{
    std::vector<CTreeNodeInfo*> nodes;
    for (YQ::_DeviceInfo* row : getCheckedDevices(false))
        nodes.push_back(row->node);
    bool deleted = _delete_device(nodes);
    updateData();
    rebindDeviceTrees();
    return deleted;
}

// Changes the node's records in place, then asks the client to store copies of them. A refusal
// puts the old values back, and a missing client counts as one.
bool AddedDeviceModel::editDevice(const QModelIndex& index, const __tagQdDeviceParam* record)
{
    if (!index.isValid() || record == nullptr)
        return true;
    CTreeNodeInfo* node = static_cast<YQ::_DeviceInfo*>(index.internalPointer())->node;
    __tagQdDeviceParam* device = node != nullptr ? node->GetDeviceParam() : nullptr;
    if (device == nullptr)
        return false;
    const __tagQdDeviceParam before = *device;
    // Saved values and pointers to the live records are filled in step, so the same position in
    // both means the same channel when they are restored.
    std::vector<__tagQdChannelParam> channelsBefore;
    std::vector<__tagQdChannelParam*> held;
    for (CTreeNodeInfo* channelNode : channelNodes(node)) {
        if (__tagQdChannelParam* channel = channelNode->GetChannelParam()) {
            channelsBefore.push_back(*channel);
            held.push_back(channel);
        }
    }
    *device = *record;
    const QString name = text(device->name, sizeof(device->name));
    std::vector<__tagQdChannelParam> channels;
    for (__tagQdChannelParam* channel : held) {
        qd::writeText(channel->name, (name + QLatin1Char('_') + QString::number(channel->number + 1)).toUtf8().toStdString());
        channels.push_back(*channel);
    }
    __tagQdDeviceParam copy = *device;
    CClient* client = CClient::GetInstence();
    int result = client != nullptr ? client->SetDeviceParam(dev_req_update_device_info, &copy, 1, arrayOf(channels),
                                                            static_cast<int>(channels.size()))
                                   : -1;
    if (result >= 0)
        return true;
    qDebug() << "editing a device: the change was refused";
    *device = before;
    for (size_t i = 0; i < held.size(); ++i)
        *held[i] = channelsBefore[i];
    return false;
}
