/*
 * Keeps one login's configuration and last events in memory and answers look-ups by copying
 * records out. The content arrives whole through set(), which stores it, derives the GUID indexes,
 * builds the two trees and points the map summary at the stored vectors. Later edits come through
 * the apply methods, which change the stored vectors and then refresh what is derived from them;
 * the trees stay as set() built them. Methods ending in Locked take no lock themselves and rely on
 * the caller's.
 */
#include "ClientData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace sharedata {

namespace {

// A bare pointer carries no array size, so the 48-character limit is passed by hand; it matches
// the one in sameGuid(). A null pointer becomes an empty key.
std::string guidOf(const char* text)
{
    return text != nullptr ? qd::readText(text, 48) : std::string();
}

// Compares up to the terminator or 48 characters, whichever comes first. Two empty GUIDs count as
// equal, so callers for which empty means "not given" must test for that themselves.
bool sameGuid(const char* a, const char* b)
{
    return std::strncmp(a, b, 48) == 0;
}

} // namespace

// The trees are held by raw pointers, so they have to be released explicitly.
ClientData::~ClientData()
{
    clear();
}

// The content must be stored first, since the three steps at the end all read m_content. The event
// maps are emptied because they describe the content being replaced.
void ClientData::set(const CClientContent& content)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_content = content;
    m_alarms.clear();
    m_recording.clear();
    m_online.clear();
    reindexLocked();
    buildTreesLocked();
    pointEMapsLocked();
}

// After this call, node pointers handed out by deviceTree() and viewGroupTree() are no longer
// valid, including those from trees that an earlier set() replaced.
void ClientData::clear()
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_content = CClientContent();
    m_devices.clear();
    m_channels.clear();
    m_firstChannel.clear();
    m_rights.clear();
    m_alarms.clear();
    m_recording.clear();
    m_online.clear();
    CTreeNodeInfo::ReleaseTreeNode(m_deviceTree);
    CTreeNodeInfo::ReleaseTreeNode(m_viewTree);
    m_deviceTree = nullptr;
    m_viewTree = nullptr;
    // Trees set aside by buildTreesLocked() are released only here, so repeated set() calls keep
    // adding to this list until then.
    for (CTreeNodeInfo* tree : m_oldTrees)
        CTreeNodeInfo::ReleaseTreeNode(tree);
    m_oldTrees.clear();
    CTreeNodeInfo::ReleaseRetiredNodes();
    // The summary points into the vectors dropped with the old content, so its pointers and counts
    // must go as well.
    qd::zeroFill(m_eMaps);
}

// No index depends on the login record, so nothing is rebuilt. serverRecordLocked() reads it on
// each call and picks up the new one at once. A later set() overwrites it with the login inside
// the new content.
void ClientData::setLogin(const __tagQdDeviceParam& login)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_content.login = login;
}

// Needs the exclusive lock. The device and channel indexes hold positions in the content vectors,
// not copies, so they must be rebuilt after any erase or insertion there. When a GUID occurs twice
// in a vector, the later record wins.
void ClientData::reindexLocked()
{
    m_devices.clear();
    m_channels.clear();
    m_firstChannel.clear();
    m_rights.clear();
    for (size_t i = 0; i < m_content.devices.size(); ++i)
        m_devices[qd::readText(m_content.devices[i].guid)] = i;
    for (size_t i = 0; i < m_content.channels.size(); ++i) {
        const __tagQdChannelParam& channel = m_content.channels[i];
        m_channels[qd::readText(channel.guid)] = i;
        // emplace keeps the first entry for a device. With channels 0, 1 and 2 belonging to
        // devices A, B and A, the map ends as A to 0 and B to 1.
        m_firstChannel.emplace(qd::readText(channel.deviceGuid), i);
    }
    // Rights of other users are left out, because m_rights is keyed by channel alone and another
    // user's record would replace this user's. Without a user GUID there is nothing to filter by,
    // and all records are taken.
    std::string user = qd::readText(m_content.user.guid);
    for (const auto& rights : m_content.channelRights) {
        if (user.empty() || qd::readText(rights.userGuid) == user)
            m_rights[qd::readText(rights.channelGuid)] = rights;
    }
}

__tagQdDeviceParam ClientData::serverRecordLocked(const __tagQdDeviceParam& device) const
{
    // The login's record, so that every connection through the server
    // shares the login's credentials and session key.
    __tagQdDeviceParam server = m_content.login;
    // The device says which server it belongs to, so its server GUID replaces the login's. The
    // name follows from the server list; when no listed server matches, the login's own name
    // stays.
    std::string guid = qd::readText(device.serverGuid);
    if (!guid.empty())
        qd::writeText(server.guid, guid);
    for (const auto& info : m_content.servers) {
        if (qd::readText(info.Guid) == guid)
            qd::writeText(server.name, qd::readText(info.DisplayName));
    }
    server.vendor = QD_VENDER_QUENDRA;
    server.deviceType = QD_DEVICE_TYPE_SERVER;
    return server;
}

// Returns how many records were written to devices: 0, 1 or 2. The GUID is tried as a channel
// first and as a device second. A channel whose device is not held gives 0 and writes nothing.
// When a device has no channels, the channel output is left untouched although the call succeeds.
int ClientData::deviceParam(const char* guid, __tagQdDeviceParam* devices, int room, __tagQdChannelParam* channel) const
{
    if (guid == nullptr || devices == nullptr || room < 1)
        return 0;
    std::string key = guidOf(guid);
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    const __tagQdChannelParam* found = nullptr;
    const __tagQdDeviceParam* device = nullptr;
    auto c = m_channels.find(key);
    if (c != m_channels.end()) {
        found = &m_content.channels[c->second];
        auto d = m_devices.find(qd::readText(found->deviceGuid));
        if (d != m_devices.end())
            device = &m_content.devices[d->second];
    } else {
        // An alarm names its device: the device and its first channel.
        auto d = m_devices.find(key);
        if (d != m_devices.end()) {
            device = &m_content.devices[d->second];
            auto first = m_firstChannel.find(key);
            if (first != m_firstChannel.end())
                found = &m_content.channels[first->second];
        }
    }
    if (device == nullptr)
        return 0;
    if (channel != nullptr && found != nullptr)
        *channel = *found;
    // The server record goes before the device, and only if the caller has room for both. For a
    // device with a server GUID, room 2 gives server and device and returns 2, while room 1 gives
    // just the device and returns 1.
    if (room >= 2 && device->serverGuid[0] != '\0') {
        devices[0] = serverRecordLocked(*device);
        devices[1] = *device;
        return 2;
    }
    devices[0] = *device;
    return 1;
}

// Returns 0 with a copy made under the lock, or -1 with the output untouched.
int ClientData::channelParam(const char* guid, __tagQdChannelParam* channel) const
{
    if (guid == nullptr || channel == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto c = m_channels.find(guidOf(guid));
    if (c == m_channels.end())
        return -1;
    *channel = m_content.channels[c->second];
    return 0;
}

// Looks in the index that reindexLocked() limits to the logged-in user. A result of 0 means that a
// record exists, not that a right is granted; -1 means there is no record for the channel.
int ClientData::channelRights(const char* channelGuid, __tagQdUserChannelRights* rights) const
{
    if (channelGuid == nullptr || rights == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto r = m_rights.find(guidOf(channelGuid));
    if (r == m_rights.end())
        return -1;
    *rights = r->second;
    return 0;
}

// The output is written before the user GUID is tested. With no user held the call returns -1, yet
// the caller's record has been overwritten.
int ClientData::userRights(__tagQdUserRights* rights) const
{
    if (rights == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    *rights = m_content.user.rights;
    return m_content.user.guid[0] != '\0' ? 0 : -1;
}

// Like userRights(), this overwrites the output even when it returns -1 for want of a user.
// ClientSession and applyUser() blank the password before it is stored, so the copy carries none.
int ClientData::currentUser(__tagQdUserInfo* user) const
{
    if (user == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    *user = m_content.user;
    return m_content.user.guid[0] != '\0' ? 0 : -1;
}

std::string ClientData::userGuid() const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return qd::readText(m_content.user.guid);
}

// Holds one alarm per channel, the latest, since noteAlarm() overwrites the entry. Returns -1
// until the first alarm for the channel after a set() or clear().
int ClientData::lastAlarm(const char* channelGuid, __tagQdAlarmData* alarm) const
{
    if (channelGuid == nullptr || alarm == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto a = m_alarms.find(guidOf(channelGuid));
    if (a == m_alarms.end())
        return -1;
    *alarm = a->second;
    return 0;
}

// Returns -1 until a status has been noted for the channel; that means unknown, not that recording
// is off.
int ClientData::recordStatus(const char* channelGuid, __tagQdRecordingStatus* status) const
{
    if (channelGuid == nullptr || status == nullptr)
        return -1;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto r = m_recording.find(guidOf(channelGuid));
    if (r == m_recording.end())
        return -1;
    *status = r->second;
    return 0;
}

// Null before the first set() and after clear(). The returned nodes outlive a later set(), which
// puts the old tree aside, but they then show the earlier content.
CTreeNodeInfo* ClientData::deviceTree()
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return m_deviceTree;
}

CTreeNodeInfo* ClientData::viewGroupTree()
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return m_viewTree;
}

// Null until set() has built the trees. Otherwise this is the address of a member, so it stays the
// same while pointEMapsLocked() changes the fields behind it.
__tagQdUserEMapInfo* ClientData::eMaps()
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return m_viewTree != nullptr || m_deviceTree != nullptr ? &m_eMaps : nullptr;
}

// The channel is not checked against the content, so an alarm for an unknown channel is stored
// too.
void ClientData::noteAlarm(const __tagQdAlarmData& alarm)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_alarms[qd::readText(alarm.channelGuid)] = alarm;
}

void ClientData::noteRecordStatus(const __tagQdRecordingStatus& status)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_recording[qd::readText(status.channelGuid)] = status;
}

void ClientData::noteOnlineStatus(const __tagQdOnlineStatus& status)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_online[qd::readText(status.channel_guid)] = status;
}

// The delete request removes records; any other request replaces records with the same GUID or
// adds new ones. A null array skips its loop whatever its count says, so a caller can send devices
// or channels alone.
void ClientData::applyDevices(int request, const __tagQdDeviceParam* devices, int deviceCount,
                              const __tagQdChannelParam* channels, int channelCount)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    auto& heldDevices = m_content.devices;
    auto& heldChannels = m_content.channels;
    if (request == dev_req_delete_device_info) {
        for (int i = 0; devices != nullptr && i < deviceCount; ++i) {
            const char* guid = devices[i].guid;
            heldDevices.erase(std::remove_if(heldDevices.begin(), heldDevices.end(),
                                             [&](const __tagQdDeviceParam& d) { return sameGuid(d.guid, guid); }),
                              heldDevices.end());
            // Channels of a deleted device go even if the caller did not list them; they would
            // otherwise stay in the channel index without a device.
            heldChannels.erase(std::remove_if(heldChannels.begin(), heldChannels.end(),
                                              [&](const __tagQdChannelParam& c) { return sameGuid(c.deviceGuid, guid); }),
                               heldChannels.end());
        }
        for (int i = 0; channels != nullptr && i < channelCount; ++i) {
            const char* guid = channels[i].guid;
            heldChannels.erase(std::remove_if(heldChannels.begin(), heldChannels.end(),
                                              [&](const __tagQdChannelParam& c) { return sameGuid(c.guid, guid); }),
                               heldChannels.end());
        }
    } else {
        // A known device is overwritten in its place, which keeps the order of the list; an
        // unknown one goes to the end.
        for (int i = 0; devices != nullptr && i < deviceCount; ++i) {
            auto it = std::find_if(heldDevices.begin(), heldDevices.end(),
                                   [&](const __tagQdDeviceParam& d) { return sameGuid(d.guid, devices[i].guid); });
            if (it != heldDevices.end())
                *it = devices[i];
            else
                heldDevices.push_back(devices[i]);
        }
        for (int i = 0; channels != nullptr && i < channelCount; ++i) {
            auto it = std::find_if(heldChannels.begin(), heldChannels.end(),
                                   [&](const __tagQdChannelParam& c) { return sameGuid(c.guid, channels[i].guid); });
            if (it != heldChannels.end())
                *it = channels[i];
            else
                heldChannels.push_back(channels[i]);
        }
    }
    // Erasing shifts the records behind it: with three devices, removing position 1 moves the one
    // at 2 to 1, and the old index would point past the end.
    reindexLocked();
}

// For deletion, the fields of a record act as a filter. One with only userGuid set removes all of
// that user's rights; with channelGuid set too, just those for that channel. For other requests
// the record's own GUID decides between replacing and adding.
void ClientData::applyChannelRights(int request, const __tagQdUserChannelRights* rights, int count)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    auto& held = m_content.channelRights;
    for (int i = 0; rights != nullptr && i < count; ++i) {
        const __tagQdUserChannelRights& r = rights[i];
        if (request == dev_req_delete_user_channel_rights) {
            // Every non-empty key field must match.
            held.erase(std::remove_if(held.begin(), held.end(),
                                      [&](const __tagQdUserChannelRights& h) {
                                          // An empty field matches everything, so the last
                                          // condition is needed: without it, a record with all
                                          // three fields empty would delete the whole list.
                                          return (r.guid[0] == '\0' || sameGuid(r.guid, h.guid)) &&
                                                 (r.channelGuid[0] == '\0' || sameGuid(r.channelGuid, h.channelGuid)) &&
                                                 (r.userGuid[0] == '\0' || sameGuid(r.userGuid, h.userGuid)) &&
                                                 (r.guid[0] != '\0' || r.channelGuid[0] != '\0' || r.userGuid[0] != '\0');
                                      }),
                       held.end());
            continue;
        }
        auto it = std::find_if(held.begin(), held.end(),
                               [&](const __tagQdUserChannelRights& h) { return sameGuid(h.guid, r.guid); });
        if (it != held.end())
            *it = r;
        else
            held.push_back(r);
    }
    // m_rights holds copies, so a deleted or changed right would still be answered from there
    // without this.
    reindexLocked();
}

// Only an update of the logged-in user has an effect; records of other users are skipped. The GUID
// stays the same, so the rights index needs no rebuild.
void ClientData::applyUser(int request, const __tagQdUserInfo* users, int count)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    for (int i = 0; users != nullptr && i < count; ++i) {
        if (request != dev_req_update_user_info || !sameGuid(users[i].guid, m_content.user.guid))
            continue;
        m_content.user = users[i];
        qd::zeroFill(m_content.user.password);
    }
}

// Maps and items are applied separately, then items are removed for the deleted maps. Because that
// comes last, an item sent in the same call for a deleted map is removed as well.
void ClientData::applyEMaps(const __tagQdUserEMapInfo& changes)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    // Shared by maps and items; guidOfRecord supplies the GUID field that differs between them. An
    // editState of 2 deletes the record if it is held and is otherwise ignored. Any other value
    // replaces or adds it.
    auto apply = [](auto& held, const auto* records, int count, auto guidOfRecord) {
        for (int i = 0; records != nullptr && i < count; ++i) {
            const auto& record = records[i];
            auto it = std::find_if(held.begin(), held.end(),
                                   [&](const auto& h) { return sameGuid(guidOfRecord(h), guidOfRecord(record)); });
            if (record.editState == 2) {
                if (it != held.end())
                    held.erase(it);
            } else if (it != held.end()) {
                *it = record;
            } else {
                held.push_back(record);
            }
        }
    };
    apply(m_content.maps, changes.maps, changes.mapCount, [](const __tagQdEMapInfo& m) { return m.mapGuid; });
    apply(m_content.mapItems, changes.items, changes.itemCount,
          [](const __tagQdEMapItemParam& m) { return m.itemGuid; });
    // Items of a deleted map go with it.
    for (int i = 0; changes.maps != nullptr && i < changes.mapCount; ++i) {
        if (changes.maps[i].editState != 2)
            continue;
        const char* map = changes.maps[i].mapGuid;
        auto& items = m_content.mapItems;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const __tagQdEMapItemParam& item) { return sameGuid(item.mapGuid, map); }),
                    items.end());
    }
    // Records are copied with their pointers, so imageData would still refer to the caller's
    // image, which is not owned here. All held records also end with the same editState, whatever
    // the caller sent.
    for (auto& map : m_content.maps) {
        map.imageData = nullptr;
        map.editState = 1;
    }
    for (auto& item : m_content.mapItems)
        item.editState = 1;
    // Adding records may have moved the vectors' storage and the counts may differ, so the
    // pointers handed out through eMaps() must be refreshed.
    pointEMapsLocked();
}

// The summary borrows its arrays from m_content and owns nothing. It must be refreshed after every
// change to maps or mapItems. An empty vector gives a null pointer with count 0.
void ClientData::pointEMapsLocked()
{
    qd::zeroFill(m_eMaps);
    qd::writeText(m_eMaps.userGuid, qd::readText(m_content.user.guid));
    m_eMaps.mapCount = static_cast<int32_t>(m_content.maps.size());
    m_eMaps.maps = m_content.maps.empty() ? nullptr : m_content.maps.data();
    m_eMaps.itemCount = static_cast<int32_t>(m_content.mapItems.size());
    m_eMaps.items = m_content.mapItems.empty() ? nullptr : m_content.mapItems.data();
}

// Needs the exclusive lock and the new content in place. One tree runs from servers through
// devices to channels, the other from view groups through groups and views to view items. Existing
// trees are set aside, not released, because callers may still use their nodes.
void ClientData::buildTreesLocked()
{
    if (m_deviceTree != nullptr)
        m_oldTrees.push_back(m_deviceTree);
    if (m_viewTree != nullptr)
        m_oldTrees.push_back(m_viewTree);

    m_deviceTree = CTreeNodeInfo::CreateNode(0, nullptr, 0);
    std::vector<__tagQdServerInfo> servers = m_content.servers;
    if (servers.empty()) {
        // A server node stands first whatever the server listed.
        __tagQdServerInfo server;
        qd::zeroFill(server);
        std::string guid = !m_content.devices.empty() ? qd::readText(m_content.devices[0].serverGuid)
                                                      : qd::readText(m_content.login.guid);
        qd::writeText(server.Guid, guid);
        qd::writeText(server.DisplayName, qd::readText(m_content.login.address));
        servers.push_back(server);
    }
    std::map<std::string, CTreeNodeInfo*> serverNodes;
    for (const auto& server : servers) {
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Server, &server, 1);
        m_deviceTree->InsertChildNode(node);
        serverNodes.emplace(qd::readText(server.Guid), node);
    }
    // The list has at least one server by now, so there is a first node to take devices whose
    // server GUID is not listed.
    CTreeNodeInfo* firstServer = m_deviceTree->GetChildrenNode().front();
    std::map<std::string, CTreeNodeInfo*> deviceNodes;
    for (const auto& device : m_content.devices) {
        auto s = serverNodes.find(qd::readText(device.serverGuid));
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Device, &device, 1);
        (s != serverNodes.end() ? s->second : firstServer)->InsertChildNode(node);
        deviceNodes.emplace(qd::readText(device.guid), node);
    }
    for (const auto& channel : m_content.channels) {
        // A channel without a held device gets no node, but channelParam() still finds it through
        // the index.
        auto d = deviceNodes.find(qd::readText(channel.deviceGuid));
        if (d != deviceNodes.end())
            d->second->InsertChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &channel, 1));
    }

    m_viewTree = CTreeNodeInfo::CreateNode(0, nullptr, 0);
    for (const CClientViewGroup& viewGroup : m_content.viewGroups) {
        CTreeNodeInfo* groupRoot = CTreeNodeInfo::CreateNode(TreeNodeType_ViewGroup, &viewGroup.info, 1);
        m_viewTree->InsertChildNode(groupRoot);
        // A group GUID the server repeats keeps its first record: a node
        // made for the repeat would hang in no tree.
        std::map<std::string, CTreeNodeInfo*> groups;
        // Keeps the order in which the groups came, since the map sorts by GUID. All nodes are
        // created before any is attached, so a child may stand before its parent in the list.
        std::vector<const QD_GROUP_RECORD*> placed;
        for (const auto& group : viewGroup.groups) {
            if (groups.count(qd::readText(group.guid)) != 0)
                continue;
            groups.emplace(qd::readText(group.guid), CTreeNodeInfo::CreateNode(TreeNodeType_Group, &group, 1));
            placed.push_back(&group);
        }
        for (const QD_GROUP_RECORD* record : placed) {
            const QD_GROUP_RECORD& group = *record;
            CTreeNodeInfo* node = groups[qd::readText(group.guid)];
            auto parent = groups.find(qd::readText(group.parentGroupGuid));
            // A group goes directly under the view group when its parent is unknown, is the group
            // itself, or refuses the node. So no group created above is left without an attempt to
            // place it.
            bool nested = parent != groups.end() && parent->second != node && parent->second->InsertChildNode(node);
            if (!nested)
                groupRoot->InsertChildNode(node);
        }
        std::map<std::string, CTreeNodeInfo*> views;
        for (const auto& view : viewGroup.views) {
            // A view with an unknown group is dropped, and its items with it, as they find no
            // entry in views.
            auto group = groups.find(qd::readText(view.groupGuid));
            if (group == groups.end())
                continue;
            CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_View, &view, 1);
            group->second->InsertChildNode(node);
            views.emplace(qd::readText(view.guid), node);
        }
        // Sorted on a copy, as the held content is const here. Items numbered 2, 0, 1 are attached
        // as 0, 1, 2; equal numbers keep the order in which they came.
        std::vector<QD_VIEW_ITEM_RECORD> items = viewGroup.items;
        std::stable_sort(items.begin(), items.end(), [](const QD_VIEW_ITEM_RECORD& a, const QD_VIEW_ITEM_RECORD& b) {
            return a.itemNumber < b.itemNumber;
        });
        for (QD_VIEW_ITEM_RECORD item : items) {
            auto view = views.find(qd::readText(item.viewGuid));
            if (view == views.end())
                continue;
            std::vector<__tagQdCarouselItem> carousel;
            for (const auto& entry : viewGroup.carousels) {
                // The test for an empty contentGuid is needed because sameGuid() would match it
                // with carousel entries whose GUID is empty too.
                if (item.contentGuid[0] != '\0' && sameGuid(entry.ItemInfoGuid, item.contentGuid))
                    carousel.push_back(entry);
            }
            std::stable_sort(carousel.begin(), carousel.end(),
                             [](const __tagQdCarouselItem& a, const __tagQdCarouselItem& b) { return a.nIndex < b.nIndex; });
            // The item only points into carousel, which lasts for this pass of the loop, so the
            // node has to be created before the pass ends.
            item.carouselItems = carousel.empty() ? nullptr : carousel.data();
            item.carouselCount = static_cast<int32_t>(carousel.size());
            view->second->InsertChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1));
        }
    }
}

} // namespace sharedata
