// The client's data for one login: the server login itself, what the server
// serves (devices and channels, the user, the user's rights, view groups,
// e-maps, servers) held in memory with the device and view-group trees, the
// server's events, and the lists and writes that go to the configuration
// database (which the server reads). Calls are synchronous; records passed
// in stay the caller's; lists go back through their release call.
#pragma once

#include <qd/QdRecords.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CRightsCamera.h>
#include <sharedata/CTreeNodeInfo.h>
#include <sharedata/SharedataExport.h>

#include <memory>
#include <string>
#include <vector>

// Load events 201-215 and the server events 300, 301, 302, 151, 152.
typedef int (*CClientEventCallback)(__tagQdEventInfo* event, int eventNum, int channelIndex, void* user);
typedef int (*CClientRecordCallback)(__tagQdRecordParam* records, void* user);

class ClientState;

class SHAREDATA_EXPORT CClient {
public:
    static CClient* CreateInstence();
    // Null before CreateInstence and after ReleaseInstence.
    static CClient* GetInstence();
    static void ReleaseInstence();
    static int GetGuid(char* buffer, int size);

    // Blocks until the server answered: 7 logged in, 2 the server was not
    // reached, 8 refused, 22 the server is full; -1 for a bad record.
    int LoginServer(__tagQdDeviceParam* server);
    // One callback; a later call replaces it and returns once no delivery of
    // the old one runs on another thread.
    int SetEventCallback(CClientEventCallback callback, void* user);
    // Returns at once; events 203-215 follow, then 201 or 202, then the
    // server's events.
    int LoadClientInfo();
    int LogoutServer();
    int CleanupClientInfo();
    // Fills the client directly with content (what a load would fetch) and
    // builds the trees: the client logic's tests use it in place of a server.
    int SetContent(const CClientContent& content);

    // The channel's device records (the server's first when the device sits
    // behind one and room is 2 or more) and channel record; a device GUID
    // finds the device and its first channel. The number of device records
    // filled; 0 when not found.
    int GetDeviceParam(const char* guid, __tagQdDeviceParam* devices, int room, __tagQdChannelParam* channel);
    int GetChannelParam(const char* guid, __tagQdChannelParam* channel);
    // The logged-in user's rights on the channel.
    int GetChannelRightsParam(const char* channelGuid, __tagQdUserChannelRights* rights);
    int GetUserRights(__tagQdUserRights* rights);
    int GetChannelLastAlarmData(const char* channelGuid, __tagQdAlarmData* alarm);
    int GetChannelRecordStatus(const char* channelGuid, __tagQdRecordingStatus* status);
    int GetCurrentUserInfo(__tagQdUserInfo* user);
    // The same roots through one login.
    CTreeNodeInfo* GetDeviceTree();
    CTreeNodeInfo* GetViewGroupTree();
    // The user's maps and items, kept by the client.
    __tagQdUserEMapInfo* GetEMapInfo();
    // The maps' pictures from the server into their buffers (at most
    // imageSize bytes; imageSize is set to the bytes written).
    int DownloadEMapPicture(__tagQdEMapInfo* maps, int count);

    // Lists of the configuration database.
    __tagQdUserInfoList* GetUserInfo(int request, const __tagQdUserInfo* key, int value, bool reload);
    void ReleaseUserInfo(__tagQdUserInfoList* list);
    // 505 the key user's rights, 504 the same (the key's user GUID at 96).
    __tagQdUserChannelRightsList* GetChannelRightsParam(int request, const __tagQdUserChannelRights* key, int value,
                                                        bool reload);
    void ReleaseChannelRightsList(__tagQdUserChannelRightsList* list);
    // The user's rights records as 505 lists them, each with its camera, in
    // one read; *anyChannel whether any channel is stored. False when the
    // read failed.
    bool GetChannelRightsCameras(const std::string& userGuid, std::vector<CRightsCamera>& out, bool* anyChannel);
    // 6: every channel for an empty key GUID, else the key's channel.
    __tagQdChannelParamList* GetChannelParam(int request, const __tagQdChannelParam* key, int value, bool reload);
    void ReleaseChannelParamList(__tagQdChannelParamList* list);
    __tagQdDeviceParamList* GetDeviceParam(int request, const __tagQdDeviceParam* key, int value, bool reload);
    void ReleaseDeviceParamList(__tagQdDeviceParamList* list);
    // 385 record profiles (305 online profiles: none are kept). Schedule
    // and storage lists are empty, not null, when nothing is stored.
    __tagQdSchedulesInfoList* GetSchedulesInfo(int request, const __tagQdSchedulesInfo* filter, int value, bool reload);
    void ReleaseSchedulesInfoList(__tagQdSchedulesInfoList* list);
    // 104 the filter's channel, 105 every channel.
    __tagQdStorageInfoList* GetStorageInfo(int request, const __tagQdStorageInfo* filter, int value, bool reload);
    void ReleaseStorageInfoList(__tagQdStorageInfoList* list);
    __tagQdServerInfoList* GetServerParam(int request, const __tagQdServerInfo* key, int value, bool reload);
    void ReleaseServerParamList(__tagQdServerInfoList* list);

    // Writes go to the database, then to what the client holds; below 0 is
    // failure.
    int SetDeviceParam(int request, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                       int channelCount);
    int SetStorageInfo(int request, __tagQdStorageInfo* storages, int count);
    int SetChannelRightsParam(int request, __tagQdUserChannelRights* rights, int count);
    int SetUserInfo(int request, __tagQdUserInfo* users, int count);
    int SetSchedulesInfo(int request, __tagQdSchedulesInfo* schedules, int count);
    // Writes the view group of the shared tree and drops its nodes marked
    // deleted.
    int SetViewGroup(CTreeNodeInfo* viewGroupNode);
    int SetViewGroupData(__tagQdViewGroup* viewGroup);
    int DeleteViewGroupData(__tagQdViewGroup* viewGroup);
    int SetEMapInfo(__tagQdUserEMapInfo* maps);

    // Above 0 when the search started; then one callback, on another thread,
    // with the result (valid during the call) or null.
    int SearchRecord(__tagQdChannelParam* channel, __tagQdSearchRecordParam* search, CClientRecordCallback callback,
                     void* user);

private:
    CClient();
    ~CClient();
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    std::unique_ptr<ClientState> m_state;
};
