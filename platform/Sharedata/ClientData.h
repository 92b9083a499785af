// What the client holds for one login, indexed for look-ups from any
// thread, with the device and view-group trees built from it. Readers take
// a shared lock; the content changes only under an exclusive one.
#pragma once

#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>

#include <map>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace sharedata {

class ClientData {
public:
    ClientData() = default;
    ~ClientData();
    ClientData(const ClientData&) = delete;
    ClientData& operator=(const ClientData&) = delete;

    // Replaces everything and builds the trees anew.
    void set(const CClientContent& content);
    // Forgets everything; the trees and the nodes retired from them go.
    void clear();
    // The login record the server records are made of.
    void setLogin(const __tagQdDeviceParam& login);

    int deviceParam(const char* guid, __tagQdDeviceParam* devices, int room, __tagQdChannelParam* channel) const;
    int channelParam(const char* guid, __tagQdChannelParam* channel) const;
    int channelRights(const char* channelGuid, __tagQdUserChannelRights* rights) const;
    int userRights(__tagQdUserRights* rights) const;
    int currentUser(__tagQdUserInfo* user) const;
    std::string userGuid() const;
    int lastAlarm(const char* channelGuid, __tagQdAlarmData* alarm) const;
    int recordStatus(const char* channelGuid, __tagQdRecordingStatus* status) const;
    CTreeNodeInfo* deviceTree();
    CTreeNodeInfo* viewGroupTree();
    __tagQdUserEMapInfo* eMaps();

    // Server events kept for the getters.
    void noteAlarm(const __tagQdAlarmData& alarm);
    void noteRecordStatus(const __tagQdRecordingStatus& status);
    void noteOnlineStatus(const __tagQdOnlineStatus& status);

    // Written to the database already: the held copies follow.
    void applyDevices(int request, const __tagQdDeviceParam* devices, int deviceCount,
                      const __tagQdChannelParam* channels, int channelCount);
    void applyChannelRights(int request, const __tagQdUserChannelRights* rights, int count);
    void applyUser(int request, const __tagQdUserInfo* users, int count);
    void applyEMaps(const __tagQdUserEMapInfo& maps);

private:
    void reindexLocked();
    void buildTreesLocked();
    void pointEMapsLocked();
    __tagQdDeviceParam serverRecordLocked(const __tagQdDeviceParam& device) const;

    mutable std::shared_mutex m_mutex;
    CClientContent m_content;
    std::unordered_map<std::string, size_t> m_devices;
    std::unordered_map<std::string, size_t> m_channels;
    std::unordered_map<std::string, size_t> m_firstChannel;
    std::unordered_map<std::string, __tagQdUserChannelRights> m_rights;
    std::unordered_map<std::string, __tagQdAlarmData> m_alarms;
    std::unordered_map<std::string, __tagQdRecordingStatus> m_recording;
    std::unordered_map<std::string, __tagQdOnlineStatus> m_online;
    CTreeNodeInfo* m_deviceTree = nullptr;
    CTreeNodeInfo* m_viewTree = nullptr;
    // Trees replaced while logged in; callers may still hold their nodes.
    std::vector<CTreeNodeInfo*> m_oldTrees;
    __tagQdUserEMapInfo m_eMaps{};
};

} // namespace sharedata
