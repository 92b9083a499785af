/*
 * Gives the program one shared client object through which it logs in, reads the configuration and
 * changes it. Login, logout, the event callback and record search go to the session part of the
 * state, and the plain lookups are answered from the data part, held in memory. The calls that
 * return lists read ConfigStore afresh, and each list goes back through its matching Release call.
 * The setters for devices, channel rights, users and maps write the store first and bring the
 * memory copy into line only when that write returned 0.
 */
#include <sharedata/CClient.h>

#include "ClientState.h"
#include "ConfigStore.h"
#include "LayoutStore.h"
#include "RecordLists.h"

#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace sharedata;

namespace {

// Guards the pointer alone; calls made on the object are not covered by it.
std::mutex g_instanceMutex;
CClient* g_instance = nullptr;

// The records of a view-group subtree, flat, leaving out what is marked
// deleted; group and view name the enclosing group and view.
void collect(CTreeNodeInfo* node, CClientViewGroup& out, const std::string& group, const std::string& view)
{
    // Depth first. Each record is copied before it is changed, so the tree's own records keep
    // their keys, and the keys of the copy are set from where the node hangs.
    for (CTreeNodeInfo* child : node->GetChildrenNode()) {
        // Leaves out everything below the node as well, since the walk goes down only from nodes
        // it keeps.
        if (child->GetNodeStatus() == TreeNodeStatus_Deleted)
            continue;
        if (QD_GROUP_RECORD* g = child->GetGroupInfo()) {
            QD_GROUP_RECORD record = *g;
            qd::writeText(record.viewGroupGuid, qd::readText(out.info.guid));
            // Directly below the view group the enclosing group is empty, so a top-level group is
            // given an empty parent even if its record named one.
            qd::writeText(record.parentGroupGuid, group);
            out.groups.push_back(record);
            // The view starts empty again: what hangs directly below a group lies in no view of
            // the walk.
            collect(child, out, qd::readText(record.guid), "");
        } else if (QD_VIEW_RECORD* v = child->GetViewInfo()) {
            QD_VIEW_RECORD record = *v;
            // With no enclosing group the view keeps the group key its record came with; items do
            // the same with their view below.
            if (!group.empty())
                qd::writeText(record.groupGuid, group);
            out.views.push_back(record);
            collect(child, out, group, qd::readText(record.guid));
        } else if (QD_VIEW_ITEM_RECORD* item = child->GetViewItem()) {
            QD_VIEW_ITEM_RECORD record = *item;
            if (!view.empty())
                qd::writeText(record.viewGuid, view);
            // Carousel entries go into one flat list and are tied to their item by its content
            // GUID. A count without an array adds nothing.
            for (int c = 0; item->carouselItems != nullptr && c < item->carouselCount; ++c) {
                __tagQdCarouselItem entry = item->carouselItems[c];
                qd::writeText(entry.ItemInfoGuid, qd::readText(item->contentGuid));
                out.carousels.push_back(entry);
            }
            // The copied record still points at the array the tree's node owns. Clearing the
            // pointer keeps the flat list from referring to memory that may go away with the node.
            record.carouselItems = nullptr;
            out.items.push_back(record);
        }
    }
}

} // namespace

// Calls are not counted: a second one returns the same object, and a single ReleaseInstence ends
// it for every holder.
CClient* CClient::CreateInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr)
        g_instance = new CClient();
    return g_instance;
}

// Null before CreateInstence and after ReleaseInstence. The lock is gone once the pointer is
// returned, so a caller must not use it across a release.
CClient* CClient::GetInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

void CClient::ReleaseInstence()
{
    // The pointer is taken out under the lock and deleted after it. Anything the destructor waits
    // for can then still call GetInstence, which gives null, instead of blocking on the mutex.
    CClient* instance;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
    }
    delete instance;
}

int CClient::GetGuid(char* buffer, int size)
{
    return CSystemInfo::GetGuid(buffer, size);
}

CClient::CClient() : m_state(std::make_unique<ClientState>()) {}

// Defined here, where ClientState.h is included, because unique_ptr needs the complete type to
// delete the state.
CClient::~CClient() = default;

int CClient::LoginServer(__tagQdDeviceParam* server)
{
    // The failure code comes from the login results, not the -1 that other calls here return for a
    // null argument.
    if (server == nullptr)
        return qd::login_result::BadArguments;
    return m_state->session.login(*server);
}

int CClient::SetEventCallback(CClientEventCallback callback, void* user)
{
    return m_state->session.setCallback(callback, user);
}

int CClient::LoadClientInfo()
{
    return m_state->session.load();
}

int CClient::LogoutServer()
{
    return m_state->session.logout();
}

// Empties the memory copy only; the session and the stored configuration are not touched here.
int CClient::CleanupClientInfo()
{
    m_state->data.clear();
    return 0;
}

int CClient::SetContent(const CClientContent& content)
{
    m_state->data.set(content);
    return 0;
}

// Answers from memory. The overload that takes a request reads ConfigStore and returns a list to
// be released.
int CClient::GetDeviceParam(const char* guid, __tagQdDeviceParam* devices, int room, __tagQdChannelParam* channel)
{
    return m_state->data.deviceParam(guid, devices, room, channel);
}

int CClient::GetChannelParam(const char* guid, __tagQdChannelParam* channel)
{
    return m_state->data.channelParam(guid, channel);
}

int CClient::GetChannelRightsParam(const char* channelGuid, __tagQdUserChannelRights* rights)
{
    return m_state->data.channelRights(channelGuid, rights);
}

int CClient::GetUserRights(__tagQdUserRights* rights)
{
    return m_state->data.userRights(rights);
}

int CClient::GetChannelLastAlarmData(const char* channelGuid, __tagQdAlarmData* alarm)
{
    return m_state->data.lastAlarm(channelGuid, alarm);
}

int CClient::GetChannelRecordStatus(const char* channelGuid, __tagQdRecordingStatus* status)
{
    return m_state->data.recordStatus(channelGuid, status);
}

int CClient::GetCurrentUserInfo(__tagQdUserInfo* user)
{
    return m_state->data.currentUser(user);
}

CTreeNodeInfo* CClient::GetDeviceTree()
{
    return m_state->data.deviceTree();
}

CTreeNodeInfo* CClient::GetViewGroupTree()
{
    return m_state->data.viewGroupTree();
}

__tagQdUserEMapInfo* CClient::GetEMapInfo()
{
    return m_state->data.eMaps();
}

int CClient::DownloadEMapPicture(__tagQdEMapInfo* maps, int count)
{
    // The picture travels over the session's own connection, so a negative handle ends the call
    // before the SDK is asked. Any negative SDK result is folded into -1.
    int link = m_state->session.connection();
    if (link < 0)
        return -1;
    return QdSdkDownloadEMapPicture(link, maps, count) < 0 ? -1 : 0;
}

// Null means either a failed read or no matching user; the caller cannot tell which. The last two
// arguments are ignored.
__tagQdUserInfoList* CClient::GetUserInfo(int request, const __tagQdUserInfo* key, int, bool)
{
    std::vector<__tagQdUserInfo> users;
    if (!ConfigStore::users(request, key, users) || users.empty())
        return nullptr;
    return makeList<__tagQdUserInfoList>(users);
}

void CClient::ReleaseUserInfo(__tagQdUserInfoList* list)
{
    freeList(list);
}

__tagQdUserChannelRightsList* CClient::GetChannelRightsParam(int request, const __tagQdUserChannelRights* key, int,
                                                             bool)
{
    if (request != dev_req_get_user_channel_rights && request != dev_req_query_channel_rights)
        return nullptr;
    std::vector<__tagQdUserChannelRights> rights;
    if (!ConfigStore::channelRights(key, rights) || rights.empty())
        return nullptr;
    return makeList<__tagQdUserChannelRightsList>(rights);
}

void CClient::ReleaseChannelRightsList(__tagQdUserChannelRightsList* list)
{
    freeList(list);
}

bool CClient::GetChannelRightsCameras(const std::string& userGuid, std::vector<CRightsCamera>& out, bool* anyChannel)
{
    // The store always gets a flag to write to, so the caller may pass null for anyChannel. A
    // given flag is set even when the read fails.
    bool any = false;
    const bool read = ConfigStore::rightsCameras(userGuid, out, &any);
    if (anyChannel != nullptr)
        *anyChannel = any;
    return read;
}

__tagQdChannelParamList* CClient::GetChannelParam(int request, const __tagQdChannelParam* key, int, bool)
{
    std::vector<__tagQdChannelParam> channels;
    // The request is tested first, so any other request returns null without reading the store.
    if (request != dev_req_get_all_device_info || !ConfigStore::channels(key, channels) || channels.empty())
        return nullptr;
    return makeList<__tagQdChannelParamList>(channels);
}

void CClient::ReleaseChannelParamList(__tagQdChannelParamList* list)
{
    freeList(list);
}

__tagQdDeviceParamList* CClient::GetDeviceParam(int request, const __tagQdDeviceParam* key, int, bool)
{
    std::vector<__tagQdDeviceParam> devices;
    if (request != dev_req_get_all_device_info || !ConfigStore::devices(key, devices) || devices.empty())
        return nullptr;
    return makeList<__tagQdDeviceParamList>(devices);
}

void CClient::ReleaseDeviceParamList(__tagQdDeviceParamList* list)
{
    freeList(list);
}

__tagQdSchedulesInfoList* CClient::GetSchedulesInfo(int request, const __tagQdSchedulesInfo* filter, int, bool)
{
    // An empty list when nothing is stored: null is kept for a failed read,
    // which callers must tell apart (a profile must not be deleted blind).
    std::vector<__tagQdSchedulesInfo> schedules;
    // A different request also gives null, and so looks like a failed read to the caller.
    if (request != dev_req_get_record_schedule || !ConfigStore::schedules(filter, schedules))
        return nullptr;
    return makeList<__tagQdSchedulesInfoList>(schedules);
}

void CClient::ReleaseSchedulesInfoList(__tagQdSchedulesInfoList* list)
{
    freeList(list);
}

__tagQdStorageInfoList* CClient::GetStorageInfo(int request, const __tagQdStorageInfo* filter, int, bool)
{
    // Empty when no record is stored, null when the read failed.
    std::vector<__tagQdStorageInfo> storages;
    // The request is not tested here but handed to the store.
    if (!ConfigStore::storages(request, filter, storages))
        return nullptr;
    return makeList<__tagQdStorageInfoList>(storages);
}

void CClient::ReleaseStorageInfoList(__tagQdStorageInfoList* list)
{
    freeList(list);
}

// All arguments are ignored: the list holds whatever servers the store returns.
__tagQdServerInfoList* CClient::GetServerParam(int, const __tagQdServerInfo*, int, bool)
{
    std::vector<__tagQdServerInfo> servers;
    if (!ConfigStore::servers(servers) || servers.empty())
        return nullptr;
    return makeList<__tagQdServerInfoList>(servers);
}

void CClient::ReleaseServerParamList(__tagQdServerInfoList* list)
{
    freeList(list);
}

int CClient::SetDeviceParam(int request, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                            int channelCount)
{
    // The order matters: if the write fails, memory still shows what is stored. The caller gets
    // the store's result; applying the change to memory reports nothing.
    int result = ConfigStore::writeDevices(request, devices, deviceCount, channels, channelCount);
    if (result == 0)
        m_state->data.applyDevices(request, devices, deviceCount, channels, channelCount);
    return result;
}

int CClient::SetStorageInfo(int request, __tagQdStorageInfo* storages, int count)
{
    // No memory copy needs updating, because GetStorageInfo reads the store on each call.
    return ConfigStore::writeStorages(request, storages, count);
}

int CClient::SetChannelRightsParam(int request, __tagQdUserChannelRights* rights, int count)
{
    int result = ConfigStore::writeChannelRights(request, rights, count);
    if (result == 0)
        m_state->data.applyChannelRights(request, rights, count);
    return result;
}

int CClient::SetUserInfo(int request, __tagQdUserInfo* users, int count)
{
    int result = ConfigStore::writeUsers(request, users, count);
    if (result == 0)
        m_state->data.applyUser(request, users, count);
    return result;
}

int CClient::SetSchedulesInfo(int request, __tagQdSchedulesInfo* schedules, int count)
{
    return ConfigStore::writeSchedules(request, schedules, count);
}

// Saves an edited tree as one flat view group. Nodes marked deleted are left out of what is
// written and are taken off the tree only after the write succeeded, so after a failure the marks
// are still there and the call can be repeated.
int CClient::SetViewGroup(CTreeNodeInfo* viewGroupNode)
{
    if (viewGroupNode == nullptr || viewGroupNode->GetViewGroupInfo() == nullptr)
        return -1;
    CClientViewGroup flat;
    flat.info = *viewGroupNode->GetViewGroupInfo();
    collect(viewGroupNode, flat, "", "");
    int result = LayoutStore::writeViewGroup(flat);
    // The dropped nodes are retired rather than deleted, so pointers to them hold until
    // ReleaseRetiredNodes.
    if (result == 0)
        viewGroupNode->DropDeletedNodes();
    return result;
}

int CClient::SetViewGroupData(__tagQdViewGroup* viewGroup)
{
    if (viewGroup == nullptr)
        return -1;
    // Takes the nested structure instead of a tree, and leaves the view group tree in memory as it
    // is.
    return LayoutStore::writeViewGroup(LayoutStore::flatten(*viewGroup));
}

int CClient::DeleteViewGroupData(__tagQdViewGroup* viewGroup)
{
    if (viewGroup == nullptr)
        return -1;
    return LayoutStore::deleteViewGroupByKey(viewGroup->info);
}

int CClient::SetEMapInfo(__tagQdUserEMapInfo* maps)
{
    // A null map array is accepted as long as the count claims no maps, for instance when only
    // items are given.
    if (maps == nullptr || (maps->maps == nullptr && maps->mapCount > 0))
        return -1;
    // A map made here is the logged-in user's: his maps are what the server
    // loads for him, and the database lets him write only his own.
    std::vector<__tagQdEMapInfo> owned(maps->maps, maps->maps + std::max(0, maps->mapCount));
    const std::string user = m_state->data.userGuid();
    // The owner is filled in on the copies, so the caller's records stay unchanged.
    for (__tagQdEMapInfo& map : owned) {
        if (map.userGuid[0] == '\0')
            qd::writeText(map.userGuid, user);
    }
    int result = LayoutStore::writeEMaps(owned.empty() ? nullptr : owned.data(), maps->mapCount, maps->items,
                                         maps->itemCount);
    if (result != 0)
        return result;
    // Memory is given the same maps as the store, owners included. The map pointer leads into a
    // local vector that ends with this call, so applyEMaps must copy whatever it keeps.
    __tagQdUserEMapInfo written = *maps;
    written.maps = owned.empty() ? nullptr : owned.data();
    m_state->data.applyEMaps(written);
    return result;
}

int CClient::SearchRecord(__tagQdChannelParam* channel, __tagQdSearchRecordParam* search,
                          CClientRecordCallback callback, void* user)
{
    if (channel == nullptr || search == nullptr || callback == nullptr)
        return -1;
    return m_state->session.searchRecord(channel, search, callback, user);
}
