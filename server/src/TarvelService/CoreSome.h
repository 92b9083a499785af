// One pending management request: its own copies of the request's records,
// run once on the service pool, where it registers with the server SDK and
// reports through its creator's callback. Stopping it clears the callbacks,
// releases the registration and frees the copies.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qd/QdEnums.h>
#include <qd/QdRecords.h>

#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadMutex.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace netservice_tarvel {

// A forward declaration is enough here, since the class is used only through pointers; code that
// calls it needs the full type.
class OneToOneMng;

// Every value is written out, so a kind added in the middle can't shift the numbers of the others.
enum __enumCoreMsg {
    coremsg_unkown = 0,
    coremsg_get_server_info = 1,
    coremsg_get_user_info = 2,
    coremsg_get_view_group_info = 3,
    coremsg_get_view_group_data = 4,
    coremsg_set_view_group_data = 5,
    coremsg_add_device_info = 6,
    coremsg_update_device_info = 7,
    coremsg_delete_device_info = 8,
    coremsg_get_all_device_info = 9,
    coremsg_get_user_device_info = 10,
    coremsg_add_storage_info = 11,
    coremsg_update_storage_info = 12,
    coremsg_delete_storage_info = 13,
    coremsg_add_channelSchedule_info = 14,
    coremsg_update_channelSchedule_info = 15,
    coremsg_delete_channelSchedule_info = 16,
    coremsg_search_record = 17,
    coremsg_manual_record = 18,
    coremsg_add_archive_info = 19,
    coremsg_update_archive_info = 20,
    coremsg_delete_archive_info = 21,
    coremsg_reserved = 22,
    coremsg_get_channel_rights_info = 23,
    coremsg_playback_control_callback = 24,
    coremsg_query_login = 25,
    coremsg_get_emap_info = 26,
    coremsg_set_emap_info = 27,
    coremsg_emap_picture_data = 28,
    coremsg_search_history_alarm = 29,
};

class LoginVerifier;

// A request can't be copied, because its unique_ptr members delete the copy operations; two
// objects therefore never hold the same registration id and both release it.
class CoreSome : public ThreadLib::TaskObject {
public:
    explicit CoreSome(__enumCoreMsg kind);
    // Overrides a virtual destructor, so deleting a request through a ThreadLib::TaskObject
    // pointer also destroys the copies held here.
    ~CoreSome() override;

    // Starting operations: 0 when the pool took the task, -1 otherwise.
    // A login given a verifier is verified there instead, in the turn of
    // its address, from copies of its own; unless wanted says by then that
    // nobody waits for the answer.
    int CoreLogin(const __tagQdDeviceParam* credentials, int n, QdSvrLoginCallback callback, void* user,
                  LoginVerifier* verifier = nullptr, const std::string& address = std::string(),
                  std::function<bool()> wanted = nullptr);
    // The return value says only whether the pool took the task; the outcome of the request itself
    // comes later, through callback.
    int CoreGetGetServerParam(__enumQdDeviceReqType type, const __tagQdServerInfo* servers, int n,
                              QdSvrResultCallback callback, void* user);
    int CoreGetUserParam(__enumQdDeviceReqType type, const __tagQdUserInfo* users, int n,
                         QdSvrResultCallback callback, void* user);
    int CoreGetChannelRightsInfo(__enumQdDeviceReqType type, const __tagQdUserChannelRights* rights, int n,
                                 QdSvrResultCallback callback, void* user);
    int CoreGetViewGroupInfo(__enumQdDeviceReqType type, const __tagQdViewGroupInfo* info,
                             QdSvrResultCallback callback, void* user);
    int CoreGetViewGroupData(__enumQdDeviceReqType type, const __tagQdViewGroupInfo* info,
                             QdSvrResultCallback callback, void* user);
    int CoreSetViewGroupData(__enumQdDeviceReqType type, const __tagQdViewGroup* group, QdSvrResultCallback callback,
                             void* user);
    // Carries two arrays, each with its own length: n goes with devices and m with channels.
    int CoreDeviceParam(__enumQdDeviceReqType type, const __tagQdDeviceParam* devices, int n,
                        const __tagQdChannelParam* channels, int m, QdSvrResultCallback callback, void* user);
    int CoreStorage(__enumQdDeviceReqType type, const __tagQdStorageInfo* storage, int n,
                    QdSvrResultCallback callback, void* user);
    int CoreSchedule(__enumQdDeviceReqType type, const __tagQdChannelScheduleInfo* schedules, int n,
                     QdSvrResultCallback callback, void* user);
    // Its callback has a type of its own, so it can't pass through Store, which accepts only a
    // QdSvrResultCallback.
    int CoreSearchRecord(const char* channelGuid, const __tagQdSearchRecordParam* search,
                         QdSvrRecordSearchCallback callback, void* user);
    // media is a plain pointer and isn't owned by the request, so it has to stay valid for as long
    // as the request may use it.
    int CoreSetPlayBackControlCallback(const __tagQdPlayBackCtrl* control, const std::string& channelGuid,
                                       const std::string& token, OneToOneMng* media,
                                       QdSvrPlaybackControlCallback callback, void* user);
    int CoreArchiveParam(__enumQdDeviceReqType type, const __tagQdArchiveinfo* archives, int n,
                         QdSvrResultCallback callback, void* user);
    int CoreGetEMap(__enumQdDeviceReqType type, const __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                    void* user);
    int CoreSetEMap(__enumQdDeviceReqType type, const __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                    void* user);
    int CoreEMapPictureData(const __tagQdEMapInfo* map, QdSvrResultCallback callback, void* user);
    int CoreSearchHistoryAlarm(__enumQdDeviceReqType type, const __tagQdSearchAlarmParam* search,
                               QdSvrResultCallback callback, void* user);
    // Copies and starts nothing: 0 only when a registration is held.
    int CoreManualRecord(const char* channelGuid);

    // Runs on a pool thread, so the callback may fire before the starting call has returned;
    // whatever user points to must be ready before the start.
    void OnTaskRuning() override;
    // Clears the callbacks, then (after a running execution) releases the
    // registration and the copies.
    void SetFinish();

    __enumCoreMsg Kind() const { return m_coremsg; }
    // Gives -1 as long as no registration has set an id.
    int ObjectId() const { return m_objid; }

    // Deep copies and their releases (public for the manager's tests).
    static void SetViewGroupData(__tagQdViewGroup* copy, const __tagQdViewGroup* source);
    // Meant for a tree that SetViewGroupData filled; a caller's own record holds memory this class
    // didn't allocate.
    static void CleanViewGroupData(__tagQdViewGroup* tree);

private:
    int StartTask();
    int ExecCoreAll();
    int ExecRegistration();
    int ReportSuccess();
    void CallBackFailed();
    void DeviceParamFailedCallback();
    void CoreStop();
    void Init();
    void Clear();
    // The part shared by operations that answer through a QdSvrResultCallback; the record search,
    // playback and login callbacks have members of their own.
    void Store(__enumQdDeviceReqType type, QdSvrResultCallback callback, void* user);

    std::string m_channelguid;
    std::string m_token;
    // The one plain member without an initializer, so a constructor has to set it.
    __enumCoreMsg m_coremsg;
    // Opaque to this class and not owned: it can't be deleted through a void pointer, so its
    // lifetime is the creator's concern.
    void* m_userdata = nullptr;
    int m_objid = -1;
    bool m_finish = false;
    // Separate from m_execmutex, so the callbacks can be cleared while an execution is still
    // running; a single lock would make that clearing wait for the execution to end.
    ThreadLib::ThreadMutex m_cbmutex;
    ThreadLib::ThreadMutex m_execmutex;
    OneToOneMng* m_onetoone = nullptr;
    int m_reqtype = 0;
    int m_count = 0;
    // Vectors keep their records contiguous, so a copy can be handed on as a plain pointer and a
    // count, the same shape in which it arrived.
    std::vector<__tagQdServerInfo> m_serverinfo;
    std::vector<__tagQdUserInfo> m_userinfo;
    std::vector<__tagQdUserChannelRights> m_channelrights;
    // Single records sit behind unique_ptr and are null until a request fills them, so test before
    // dereferencing.
    std::unique_ptr<__tagQdViewGroupInfo> m_viewgroupinfo;
    std::unique_ptr<__tagQdViewGroup> m_viewgroup;
    std::vector<__tagQdStorageInfo> m_storage;
    std::vector<__tagQdChannelScheduleInfo> m_schedule;
    std::unique_ptr<__tagQdSearchRecordParam> m_searchrecord;
    std::vector<__tagQdArchiveinfo> m_archive;
    std::unique_ptr<__tagQdPlayBackCtrl> m_playbackctrl;
    std::vector<__tagQdDeviceParam> m_deviceparam;
    int m_devicecount = 0;
    std::vector<__tagQdChannelParam> m_channelparam;
    int m_channelcount = 0;
    // Its arrays live in the two vectors below. Size those before storing pointers into them: a
    // vector that grows moves its elements and leaves earlier pointers dangling.
    std::unique_ptr<__tagQdUserEMapInfo> m_usermap;
    std::vector<__tagQdEMapInfo> m_usermaps;          // the map array of m_usermap
    std::vector<__tagQdEMapItemParam> m_usermapitems; // its item array
    std::unique_ptr<__tagQdEMapInfo> m_mappicture;
    std::vector<uint8_t> m_mappicturebytes;
    // The channel copies are held apart in m_alarmchannels, which must live as long as anything
    // here that points into them.
    std::unique_ptr<__tagQdSearchAlarmParam> m_alarmparam;
    std::vector<__tagQdChannelParam> m_alarmchannels;
    // One member for each callback signature, all null at first; a null callback must not be
    // called.
    QdSvrResultCallback m_cbfun = nullptr;
    QdSvrRecordSearchCallback m_recordcb = nullptr;
    QdSvrPlaybackControlCallback m_playbackcb = nullptr;
    QdSvrLoginCallback m_logincb = nullptr;
};

} // namespace netservice_tarvel
