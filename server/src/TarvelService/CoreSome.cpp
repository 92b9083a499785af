/*
 * Carries one client request to the server SDK as a pool task. A Core... method copies the
 * caller's arguments into the object, keeps the callback and queues the object; a pool thread then
 * enters OnTaskRuning, which registers the request, keeps the id in m_objid and reports the
 * outcome where that falls to this object. SetFinish silences the callbacks, waits for a run in
 * progress and withdraws the registration. m_execmutex keeps a run and a stop apart, m_cbmutex
 * keeps a callback from being cleared while it is called here; where both are held, m_execmutex
 * comes first.
 */
#include "CoreSome.h"

#include "LoginVerifier.h"

#include "OneToOneMng.h"
#include "ThreadpoolImp.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <cstring>

namespace netservice_tarvel {

namespace {

// A null source with n = 3 gives three value-initialised elements, so the count stored beside the
// vector still matches its size. With n <= 0 the vector is empty, and ExecRegistration then passes
// nullptr instead of data().
template <typename T>
std::vector<T> CopyArray(const T* source, int n)
{
    if (source == nullptr || n <= 0)
        return std::vector<T>(n > 0 ? static_cast<size_t>(n) : 0);
    return std::vector<T>(source, source + n);
}

// Never returns null: a null source gives a zero-filled record, so callers may write through the
// result at once. The copy is shallow; pointers inside it still lead to the caller's memory until
// they are replaced.
template <typename T>
std::unique_ptr<T> CopyOne(const T* source)
{
    auto copy = std::make_unique<T>();
    qd::zeroFill(*copy);
    if (source != nullptr)
        *copy = *source;
    return copy;
}

// The caller owns the result and frees it with delete[], as CleanViewGroupData does. memcpy limits
// T to plain records, and pointers inside the elements still refer to the source's arrays.
template <typename T>
T* DuplicateArray(const T* source, int count)
{
    if (source == nullptr || count <= 0)
        return nullptr;
    T* copy = new T[count];
    std::memcpy(copy, source, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

// Text for the log, found by position: entry 17 is coremsg_search_record. A new kind needs its
// name at the index equal to its value, and the upper bound 29 has to grow with the table. Values
// outside the table give an empty string.
const char* KindName(int kind)
{
    static const char* const names[] = {
        "coremsg_unkown", "coremsg_get_server_info", "coremsg_get_user_info", "coremsg_get_view_group_info",
        "coremsg_get_view_group_data", "coremsg_set_view_group_data", "coremsg_add_device_info",
        "coremsg_update_device_info", "coremsg_delete_device_info", "coremsg_get_all_device_info",
        "coremsg_get_user_device_info", "coremsg_add_storage_info", "coremsg_update_storage_info",
        "coremsg_delete_storage_info", "coremsg_add_channelSchedule_info", "coremsg_update_channelSchedule_info",
        "coremsg_delete_channelSchedule_info", "coremsg_search_record", "coremsg_manual_record",
        "coremsg_add_archive_info", "coremsg_update_archive_info", "coremsg_delete_archive_info",
        "coremsg_reserved", "coremsg_get_channel_rights_info", "coremsg_playback_control_callback",
        "coremsg_query_login", "coremsg_get_emap_info", "coremsg_set_emap_info", "coremsg_emap_picture_data",
        "coremsg_search_history_alarm"};
    return kind >= 0 && kind <= 29 ? names[kind] : "";
}

// This and the three tests below compare against the first and last kind of a group, so they
// depend on the enum keeping each group together and in this order.
bool IsDeviceKind(int kind)
{
    return kind >= coremsg_add_device_info && kind <= coremsg_get_user_device_info;
}
bool IsStorageKind(int kind)
{
    return kind >= coremsg_add_storage_info && kind <= coremsg_delete_storage_info;
}
bool IsScheduleKind(int kind)
{
    return kind >= coremsg_add_channelSchedule_info && kind <= coremsg_delete_channelSchedule_info;
}
bool IsArchiveKind(int kind)
{
    return kind >= coremsg_add_archive_info && kind <= coremsg_delete_archive_info;
}
// Kinds whose success the request object reports itself. The device lists
// wait for the server SDK: a report of its own would answer with no list.
bool ReportsAtOnce(int kind)
{
    // The device range ends at coremsg_delete_device_info, two kinds short of the range in
    // IsDeviceKind, which leaves out both device lists.
    return kind == coremsg_set_view_group_data || (kind >= coremsg_add_device_info && kind <= coremsg_delete_device_info)
        || IsStorageKind(kind) || IsArchiveKind(kind);
}

} // namespace

// The kind selects the registration in ExecCoreAll and the matching withdrawal in CoreStop, so it
// has to fit the Core... method called later. CoreStorage on an object of kind
// coremsg_get_user_info would fill m_storage, while the run would read m_userinfo.
CoreSome::CoreSome(__enumCoreMsg kind) : m_coremsg(kind) {}

// CoreStop returns early when there is no id, so Clear is needed here for requests that never
// registered. After a real stop it only meets fields that are already empty.
CoreSome::~CoreSome()
{
    CoreStop();
    Clear();
}

// For the kinds that answer through m_cbfun. Login, record search and playback control have
// callbacks of other types and set their own fields.
void CoreSome::Store(__enumQdDeviceReqType type, QdSvrResultCallback callback, void* user)
{
    m_reqtype = type;
    m_cbfun = callback;
    m_userdata = user;
}

// Call it last, when every field is filled: a pool thread may enter OnTaskRuning before this
// returns. 0 means queued, not succeeded; on -1 nothing was queued, and no callback follows from
// here.
int CoreSome::StartTask()
{
    ThreadpoolImp* pool = ThreadpoolImp::GetObject();
    if (pool == nullptr || !pool->RunTask(this)) {
        Jw_Write_Log(300, "StartTask", "ThreadPool Run CoreSome Failed!");
        return -1;
    }
    return 0;
}

// With a verifier, the login becomes a job handed to Submit and this object never registers
// anything: m_objid stays -1, so CoreStop has nothing to withdraw. Without one, it runs as a pool
// task like the other requests and ends in the coremsg_query_login case of ExecCoreAll.
int CoreSome::CoreLogin(const __tagQdDeviceParam* credentials, int n, QdSvrLoginCallback callback, void* user,
                        LoginVerifier* verifier, const std::string& address, std::function<bool()> wanted)
{
    Jw_Write_Log(600, "CoreLogin", "CoreSome::CoreLogin 1");
    m_deviceparam = CopyArray(credentials, n);
    m_count = n;
    m_logincb = callback;
    m_userdata = user;
    if (verifier == nullptr)
        return StartTask();
    LoginVerifier::Login login;
    login.address = address;
    // The user name comes from the first record only; without records it is empty.
    login.user = m_deviceparam.empty() ? std::string() : qd::readText(m_deviceparam[0].userName);
    login.wanted = std::move(wanted);
    // The copies are the job's own: this object may be gone by its turn.
    login.verify = [copies = m_deviceparam, n, callback, user]() mutable {
        Jw_Write_Log(600, "ExecCoreLogin", "CoreSome::ExecCoreLogin 1");
        __tagQdDeviceParam* records = copies.empty() ? nullptr : copies.data();
        // The id goes to the callback alone, so whoever receives it there is the one who can
        // unregister the login.
        int id = QdRegisterSvrLogin(records, n);
        // An id of 7 is reported as result 0 with id 7. A negative id is reported as result -1
        // with id -1, except QD_SVR_LOGIN_UNVERIFIED, which is passed on so the receiver can tell
        // that case apart.
        if (callback != nullptr)
            callback(id < 0 ? -1 : 0, records, id < 0 && id != QD_SVR_LOGIN_UNVERIFIED ? -1 : id, user);
        // Overwrites the job's records only after the callback, which still receives a pointer to
        // them.
        for (__tagQdDeviceParam& record : copies)
            qd::zeroFill(record);
    };
    verifier->Submit(std::move(login));
    return 0;
}

int CoreSome::CoreGetGetServerParam(__enumQdDeviceReqType type, const __tagQdServerInfo* servers, int n,
                                    QdSvrResultCallback callback, void* user)
{
    // The caller's array is needed only during this call; the pool thread works on the copy.
    m_serverinfo = CopyArray(servers, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreGetUserParam(__enumQdDeviceReqType type, const __tagQdUserInfo* users, int n,
                               QdSvrResultCallback callback, void* user)
{
    m_userinfo = CopyArray(users, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreGetChannelRightsInfo(__enumQdDeviceReqType type, const __tagQdUserChannelRights* rights, int n,
                                       QdSvrResultCallback callback, void* user)
{
    Jw_Write_Log(600, "CoreGetChannelRightsInfo", "CoreSome::CoreGetChannelRightsInfo 1111");
    m_channelrights = CopyArray(rights, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreGetViewGroupInfo(__enumQdDeviceReqType type, const __tagQdViewGroupInfo* info,
                                   QdSvrResultCallback callback, void* user)
{
    m_viewgroupinfo = CopyOne(info);
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreGetViewGroupData(__enumQdDeviceReqType type, const __tagQdViewGroupInfo* info,
                                   QdSvrResultCallback callback, void* user)
{
    // Both requests take the same input and share m_viewgroupinfo; which registration is made
    // depends on the kind given to the constructor.
    return CoreGetViewGroupInfo(type, info, callback, user);
}

int CoreSome::CoreSetViewGroupData(__enumQdDeviceReqType type, const __tagQdViewGroup* group,
                                   QdSvrResultCallback callback, void* user)
{
    // The unique_ptr frees only the top record. The arrays below it are raw and would leak if the
    // pointer were replaced first.
    if (m_viewgroup)
        CleanViewGroupData(m_viewgroup.get());
    m_viewgroup = std::make_unique<__tagQdViewGroup>();
    SetViewGroupData(m_viewgroup.get(), group);
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreDeviceParam(__enumQdDeviceReqType type, const __tagQdDeviceParam* devices, int n,
                              const __tagQdChannelParam* channels, int m, QdSvrResultCallback callback, void* user)
{
    // Devices and channels have counts of their own, because one request carries both lists;
    // m_count is not used for this kind.
    m_deviceparam = CopyArray(devices, n);
    m_devicecount = n;
    m_channelparam = CopyArray(channels, m);
    m_channelcount = m;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreStorage(__enumQdDeviceReqType type, const __tagQdStorageInfo* storage, int n,
                          QdSvrResultCallback callback, void* user)
{
    Jw_Write_Log(600, "CoreStorage", "UpdateStorage 4");
    m_storage = CopyArray(storage, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreSchedule(__enumQdDeviceReqType type, const __tagQdChannelScheduleInfo* schedules, int n,
                           QdSvrResultCallback callback, void* user)
{
    m_schedule = CopyArray(schedules, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreSearchRecord(const char* channelGuid, const __tagQdSearchRecordParam* search,
                               QdSvrRecordSearchCallback callback, void* user)
{
    // A std::string must not be built from a null pointer, so a missing guid becomes an empty one.
    m_channelguid = channelGuid != nullptr ? channelGuid : "";
    m_searchrecord = CopyOne(search);
    m_recordcb = callback;
    m_userdata = user;
    return StartTask();
}

int CoreSome::CoreSetPlayBackControlCallback(const __tagQdPlayBackCtrl* control, const std::string& channelGuid,
                                             const std::string& token, OneToOneMng* media,
                                             QdSvrPlaybackControlCallback callback, void* user)
{
    m_playbackctrl = CopyOne(control);
    m_channelguid = channelGuid;
    m_token = token;
    // Kept as a plain pointer and not owned here, so the object behind it has to outlive the run.
    m_onetoone = media;
    m_playbackcb = callback;
    m_userdata = user;
    return StartTask();
}

int CoreSome::CoreArchiveParam(__enumQdDeviceReqType type, const __tagQdArchiveinfo* archives, int n,
                               QdSvrResultCallback callback, void* user)
{
    m_archive = CopyArray(archives, n);
    m_count = n;
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreGetEMap(__enumQdDeviceReqType type, const __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                          void* user)
{
    m_usermap = CopyOne(maps);
    // CopyOne took over the caller's pointers. They are dropped because the caller's lists may be
    // gone by the time the task runs.
    m_usermap->maps = nullptr;
    m_usermap->items = nullptr;
    Store(type, callback, user);
    return StartTask();
}

// Makes a copy that stands on its own: the record goes to m_usermap, the two lists to vectors, and
// the record's pointers are turned to those vectors.
int CoreSome::CoreSetEMap(__enumQdDeviceReqType type, const __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                          void* user)
{
    m_usermap = CopyOne(maps);
    m_usermaps.clear();
    m_usermapitems.clear();
    if (maps != nullptr && maps->maps != nullptr && maps->mapCount > 0)
        m_usermaps.assign(maps->maps, maps->maps + maps->mapCount);
    if (maps != nullptr && maps->items != nullptr && maps->itemCount > 0)
        m_usermapitems.assign(maps->items, maps->items + maps->itemCount);
    // The picture bytes are not copied with the maps, so the pointer and size taken from the
    // caller are removed. CoreEMapPictureData is the request that carries a picture.
    for (__tagQdEMapInfo& map : m_usermaps) {
        map.imageData = nullptr;
        map.imageSize = 0;
    }
    // These pointers lead into the vectors, which must not be resized from here on.
    m_usermap->maps = m_usermaps.empty() ? nullptr : m_usermaps.data();
    // The counts come from what was really copied: a mapCount of 5 with a null list becomes 0.
    m_usermap->mapCount = static_cast<int32_t>(m_usermaps.size());
    m_usermap->items = m_usermapitems.empty() ? nullptr : m_usermapitems.data();
    m_usermap->itemCount = static_cast<int32_t>(m_usermapitems.size());
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreEMapPictureData(const __tagQdEMapInfo* map, QdSvrResultCallback callback, void* user)
{
    m_mappicture = CopyOne(map);
    m_mappicturebytes.clear();
    if (map != nullptr && map->imageData != nullptr && map->imageSize > 0)
        m_mappicturebytes.assign(map->imageData, map->imageData + map->imageSize);
    // Replaces the caller's pointer by the object's own bytes; without a usable picture the record
    // holds null and size 0.
    m_mappicture->imageData = m_mappicturebytes.empty() ? nullptr : m_mappicturebytes.data();
    m_mappicture->imageSize = static_cast<int32_t>(m_mappicturebytes.size());
    // A picture upload has no request type. The 0 is not passed to the SDK and only shows up in
    // the result given to the callback.
    Store(static_cast<__enumQdDeviceReqType>(0), callback, user);
    return StartTask();
}

int CoreSome::CoreSearchHistoryAlarm(__enumQdDeviceReqType type, const __tagQdSearchAlarmParam* search,
                                     QdSvrResultCallback callback, void* user)
{
    m_alarmparam = CopyOne(search);
    // The channel list is the nested part of this record and is handled like the lists in
    // CoreSetEMap: copied to a vector, then pointer and count are set from it.
    m_alarmchannels.clear();
    if (search != nullptr && search->channels != nullptr && search->channelCount > 0)
        m_alarmchannels.assign(search->channels, search->channels + search->channelCount);
    m_alarmparam->channels = m_alarmchannels.empty() ? nullptr : m_alarmchannels.data();
    m_alarmparam->channelCount = static_cast<int32_t>(m_alarmchannels.size());
    Store(type, callback, user);
    return StartTask();
}

int CoreSome::CoreManualRecord(const char*)
{
    return m_objid >= 0 ? 0 : -1;
}

// Runs on a pool thread. m_execmutex is held for the whole run, so SetFinish either comes first
// and the run is skipped, or waits until the run is over and then finds the id to withdraw.
void CoreSome::OnTaskRuning()
{
    ThreadLib::MutexGuard exec(m_execmutex);
    if (m_finish)
        return;
    if (ExecCoreAll() < 0) {
        // The failure has to be reported before Clear, which resets the kind, the user pointer and
        // the records that CallBackFailed uses.
        CallBackFailed();
        Clear();
    }
}

int CoreSome::ExecCoreAll()
{
    // An id from an earlier run means the request is registered already; a second registration
    // would overwrite the only copy of that id.
    if (m_objid >= 0) {
        Jw_Write_Log(600, "ExecCoreAll", "CoreSome::ExecCoreAll Has Runned. Reason: m_objid>=0");
        return 0;
    }
    switch (m_coremsg) {
    case coremsg_unkown:
        Jw_Write_Log(300, "ExecCoreAll", "Error EnumCoreMsg(coremsg_unkown)!");
        return -1;
    // Ends as a success without registration or callback.
    case coremsg_manual_record:
        return 0;
    case coremsg_reserved:
        return -1;
    case coremsg_query_login: {
        Jw_Write_Log(600, "ExecCoreLogin", "CoreSome::ExecCoreLogin 1");
        // The raw id stays in m_objid even when negative, because CallBackFailed looks there for
        // QD_SVR_LOGIN_UNVERIFIED.
        m_objid = QdRegisterSvrLogin(m_deviceparam.empty() ? nullptr : m_deviceparam.data(), m_count);
        if (m_objid < 0)
            return -1;
        // Check and call share one lock, so SetFinish cannot clear the callback between them.
        ThreadLib::MutexGuard cb(m_cbmutex);
        if (m_logincb != nullptr)
            m_logincb(0, m_deviceparam.empty() ? nullptr : m_deviceparam.data(), m_objid, m_userdata);
        return 0;
    }
    case coremsg_playback_control_callback:
        if (m_onetoone == nullptr)
            return -1;
        // The media manager carries out the control and gets the callback itself. m_objid stays
        // -1, so there is nothing to unregister later; a negative result leads to CallBackFailed.
        return m_onetoone->DonePlaybackCtrl(m_playbackctrl.get(), m_channelguid, m_token, m_playbackcb, m_userdata);
    default:
        break;
    }
    if (m_coremsg > coremsg_search_history_alarm) {
        Jw_Write_Log(300, "ExecCoreAll", "Error EnumCoreMsg!");
        return -1;
    }
    // A picture upload goes on even if its registration failed, so its caller gets the success
    // report in either case.
    if (ExecRegistration() < 0 && m_coremsg != coremsg_emap_picture_data)
        return -1;
    if (ReportsAtOnce(m_coremsg) || m_coremsg == coremsg_emap_picture_data)
        return ReportSuccess();
    // For the remaining kinds the run ends with the registration; the callback was handed to the
    // SDK along with it.
    return 0;
}

// The server SDK registration of the kind; the id is kept in m_objid.
int CoreSome::ExecRegistration()
{
    // Each branch passes pointers into this object's own copies, with nullptr for an empty list.
    // The branches match the cases in CoreStop: a kind added here needs its counterpart there, or
    // its id is never withdrawn.
    auto type = static_cast<__enumQdDeviceReqType>(m_reqtype);
    int kind = m_coremsg;
    if (kind == coremsg_get_server_info) {
        m_objid = QdSvrRegisterGetServerParam(type, m_serverinfo.empty() ? nullptr : m_serverinfo.data(), m_count,
                                              m_cbfun, m_userdata);
    } else if (kind == coremsg_get_user_info) {
        m_objid = QdSvrRegisterGetUserParam(type, m_userinfo.empty() ? nullptr : m_userinfo.data(), m_count, m_cbfun,
                                            m_userdata);
    } else if (kind == coremsg_get_view_group_info) {
        m_objid = QdSvrRegisterGetViewGroupInfo(type, m_viewgroupinfo.get(), m_cbfun, m_userdata);
    } else if (kind == coremsg_get_view_group_data) {
        m_objid = QdSvrRegisterGetViewGroupData(type, m_viewgroupinfo.get(), m_cbfun, m_userdata);
    } else if (kind == coremsg_set_view_group_data) {
        Jw_Write_Log(600, "ExecCoreSetViewGroupData", "CoreSome::ExecCoreSetViewGroupData QdSvrRegisterSetViewGroupData 1111");
        m_objid = QdSvrRegisterSetViewGroupData(type, m_viewgroup.get(), m_cbfun, m_userdata);
        Jw_Write_Log(600, "ExecCoreSetViewGroupData", "CoreSome::ExecCoreSetViewGroupData QdSvrRegisterSetViewGroupData 2222");
    } else if (IsDeviceKind(kind)) {
        Jw_Write_Log(600, "ExecCoreDeviceParam",
                     "CoreSome::CoreDeviceParam QdSvrRegisterDeviceParam dev_req_xxx_device_info 1111");
        m_objid = QdSvrRegisterDeviceParam(type, m_deviceparam.empty() ? nullptr : m_deviceparam.data(),
                                           m_devicecount, m_channelparam.empty() ? nullptr : m_channelparam.data(),
                                           m_channelcount, m_cbfun, m_userdata);
        Jw_Write_Log(600, "ExecCoreDeviceParam",
                     "CoreSome::CoreDeviceParam QdSvrRegisterDeviceParam dev_req_xxx_device_info 2222 m_objid:%d",
                     m_objid);
    } else if (IsStorageKind(kind)) {
        Jw_Write_Log(600, "ExecCoreStorage", "UpdateStorage 5 QdSvrRegisterStorageParam 1");
        m_objid = QdSvrRegisterStorageParam(type, m_storage.empty() ? nullptr : m_storage.data(), m_count, m_cbfun,
                                            m_userdata);
        Jw_Write_Log(600, "ExecCoreStorage", "UpdateStorage 5 QdSvrRegisterStorageParam 2");
    } else if (IsScheduleKind(kind)) {
        m_objid = QdSvrRegisterChannelScheduleParam(type, m_schedule.empty() ? nullptr : m_schedule.data(), m_count,
                                                    m_cbfun, m_userdata);
    } else if (kind == coremsg_search_record) {
        // Takes the record callback instead of m_cbfun and no request type.
        m_objid = QdSvrRegisterRecordSearch(m_channelguid.c_str(), m_searchrecord.get(), m_recordcb, m_userdata);
    } else if (IsArchiveKind(kind)) {
        m_objid = QdSvrRegisterArchiveParam(type, m_archive.empty() ? nullptr : m_archive.data(), m_count, m_cbfun,
                                            m_userdata);
    } else if (kind == coremsg_get_channel_rights_info) {
        Jw_Write_Log(600, "ExecCoreGetChannelRightsInfo", "CoreSome::QdSvrRegisterGetChannelRightsInfo 1111");
        m_objid = QdSvrRegisterGetChannelRightsInfo(
            type, m_channelrights.empty() ? nullptr : m_channelrights.data(), m_count, m_cbfun, m_userdata);
        Jw_Write_Log(600, "ExecCoreGetChannelRightsInfo", "CoreSome::QdSvrRegisterGetChannelRightsInfo 1112");
    } else if (kind == coremsg_get_emap_info) {
        m_objid = QdSvrRegisterGetEMap(type, m_usermap.get(), m_cbfun, m_userdata);
    } else if (kind == coremsg_set_emap_info) {
        m_objid = QdSvrRegisterSetEMap(type, m_usermap.get(), m_cbfun, m_userdata);
    } else if (kind == coremsg_emap_picture_data) {
        // One picture and no callback: the answer comes from ReportSuccess, not from the SDK.
        m_objid = QdSvrRegisterEMapPictureUpload(m_mappicture.get(), 1, nullptr, nullptr);
    } else if (kind == coremsg_search_history_alarm) {
        m_objid = QdSvrRegisterSearchHistoryAlarm(type, m_alarmparam.get(), m_cbfun, m_userdata);
    }
    if (kind == coremsg_set_view_group_data && m_objid >= 0)
        Jw_Write_Log(600, "ExecCoreSetViewGroupData", "CoreSome::ExecCoreSetViewGroupData 3333 m_objid:%d", m_objid);
    // A kind without a branch leaves m_objid at its earlier value, which is negative here since
    // ExecCoreAll returns early otherwise, and so counts as failed.
    return m_objid < 0 ? -1 : 0;
}

// Answers for the kinds whose registration is all there is to report. The callback gets result 0,
// the request type and a zero-filled data record.
int CoreSome::ReportSuccess()
{
    __tagQdDeviceOperResult result{};
    result.result = 0;
    result.requestType = static_cast<__enumQdDeviceReqType>(m_reqtype);
    __tagQdCallbackData data;
    qd::zeroFill(data);
    ThreadLib::MutexGuard cb(m_cbmutex);
    // No callback was given, or SetFinish has just cleared it. That still counts as success, so
    // OnTaskRuning does not go on to report a failure.
    if (m_cbfun == nullptr) {
        if (m_coremsg == coremsg_set_view_group_data)
            Jw_Write_Log(600, "ExecCoreSetViewGroupData",
                         "CoreSome::ExecCoreSetViewGroupData m_cbfun is NULL m_objid:%d", m_objid);
        else if (IsStorageKind(m_coremsg))
            Jw_Write_Log(600, "ExecCoreStorage", "UpdateStorage 6 m_cbfun ==NULL");
        return 0;
    }
    if (m_coremsg == coremsg_set_view_group_data)
        Jw_Write_Log(600, "ExecCoreSetViewGroupData", "CoreSome::ExecCoreSetViewGroupData 4444 m_objid:%d", m_objid);
    int answer = m_cbfun(result, &data, m_userdata);
    if (m_coremsg == coremsg_set_view_group_data)
        Jw_Write_Log(600, "ExecCoreSetViewGroupData", "CoreSome::ExecCoreSetViewGroupData 5555 m_objid:%d", m_objid);
    return answer;
}

// Picks the callback that fits the kind. m_coremsg must still hold the request's kind, so this has
// to run before Clear.
void CoreSome::CallBackFailed()
{
    int kind = m_coremsg;
    if (kind == coremsg_unkown) {
        Jw_Write_Log(300, "CallBackFailed", "Error EnumCoreMsg(coremsg_unkown)!");
        return;
    }
    if (kind > coremsg_search_history_alarm) {
        Jw_Write_Log(300, "CallBackFailed", "Error EnumCoreMsg!");
        return;
    }
    // These kinds end without any callback.
    if (kind == coremsg_manual_record || kind == coremsg_reserved)
        return;
    // The three kinds with callback types of their own; each gets -1 as its result. Login also
    // passes an id: QD_SVR_LOGIN_UNVERIFIED if the registration gave that, otherwise -1.
    if (kind == coremsg_search_record || kind == coremsg_playback_control_callback || kind == coremsg_query_login) {
        Jw_Write_Log(600, "CallBackFailed", "CoreSome::CallBackFailed-%s", KindName(kind));
        ThreadLib::MutexGuard cb(m_cbmutex);
        if (kind == coremsg_search_record && m_recordcb != nullptr)
            m_recordcb(-1, nullptr, m_userdata);
        else if (kind == coremsg_playback_control_callback && m_playbackcb != nullptr)
            m_playbackcb(m_playbackctrl.get(), -1, m_userdata);
        else if (kind == coremsg_query_login && m_logincb != nullptr)
            m_logincb(-1, m_deviceparam.empty() ? nullptr : m_deviceparam.data(),
                      m_objid == QD_SVR_LOGIN_UNVERIFIED ? m_objid : -1, m_userdata);
        return;
    }
    // The map kinds and the alarm search lie at or above this bound and fail without a log line.
    if (kind < coremsg_get_emap_info)
        Jw_Write_Log(600, "CallBackFailed", "CoreSome::CallBackFailed-%s", KindName(kind));
    DeviceParamFailedCallback();
}

// Counterpart of ReportSuccess for the kinds that answer through m_cbfun: result -1, the request
// type and an empty data record.
void CoreSome::DeviceParamFailedCallback()
{
    __tagQdDeviceOperResult result{};
    result.result = -1;
    result.requestType = static_cast<__enumQdDeviceReqType>(m_reqtype);
    __tagQdCallbackData data;
    qd::zeroFill(data);
    ThreadLib::MutexGuard cb(m_cbmutex);
    if (m_cbfun != nullptr)
        m_cbfun(result, &data, m_userdata);
}

// Stops the request from another thread in two steps. Clearing the callbacks first keeps a run in
// progress from reporting through them; taking m_execmutex afterwards waits for that run to end,
// so an id it has just obtained is withdrawn as well.
void CoreSome::SetFinish()
{
    {
        // The inner scope releases m_cbmutex before m_execmutex is taken. A run holds m_execmutex
        // and then asks for m_cbmutex, so keeping this lock would leave both threads waiting for
        // each other; CoreStop also takes it again through Init.
        ThreadLib::MutexGuard cb(m_cbmutex);
        m_cbfun = nullptr;
        m_recordcb = nullptr;
        m_playbackcb = nullptr;
        m_logincb = nullptr;
    }
    ThreadLib::MutexGuard exec(m_execmutex);
    // A task still waiting in the pool's queue sees this flag when its turn comes and returns
    // without registering.
    m_finish = true;
    CoreStop();
}

// Withdraws the registration with the call that belongs to the kind, then empties the object. A
// second call does nothing, because Clear has set m_objid back to -1.
void CoreSome::CoreStop()
{
    if (m_objid < 0)
        return;
    int id = m_objid;
    switch (m_coremsg) {
    case coremsg_get_server_info: QdSvrUnRegisterGetServerParam(id); break;
    case coremsg_get_user_info: QdSvrUnRegisterGetUserParam(id); break;
    case coremsg_get_view_group_info: QdSvrUnRegisterGetViewGroupInfo(id); break;
    case coremsg_get_view_group_data: QdSvrUnRegisterGetViewGroupData(id); break;
    case coremsg_set_view_group_data:
        Jw_Write_Log(600, "CoreStop", "QdSvrUnRegisterSetViewGroupData --------------1!m_objid:%d", id);
        QdSvrUnRegisterSetViewGroupData(id);
        Jw_Write_Log(600, "CoreStop", "QdSvrUnRegisterSetViewGroupData --------------2!m_objid:%d", id);
        break;
    case coremsg_search_record: QdSvrUnRegisterRecordSearch(id); break;
    case coremsg_get_channel_rights_info: QdSvrUnRegisterGetChannelRightsInfo(id); break;
    case coremsg_query_login: QdSvrUnRegisterLogin(id); break;
    case coremsg_get_emap_info: QdSvrUnRegisterGetEMap(id); break;
    case coremsg_set_emap_info: QdSvrUnRegisterSetEMap(id); break;
    case coremsg_emap_picture_data: QdSvrUnRegisterEMapPictureUpload(id); break;
    case coremsg_search_history_alarm: QdSvrUnRegisterSearchHistoryAlarm(id); break;
    case coremsg_unkown: Jw_Write_Log(300, "CoreStop", "Error EnumCoreMsg(coremsg_unkown)!"); break;
    default:
        // Grouped kinds share one unregister call per group, just as they share one registration
        // call in ExecRegistration.
        if (IsDeviceKind(m_coremsg))
            QdSvrUnRegisterDeviceParam(id);
        else if (IsStorageKind(m_coremsg))
            QdSvrUnRegisterStorageParam(id);
        else if (IsScheduleKind(m_coremsg))
            QdSvrUnRegisterChannelScheduleParam(id);
        else if (IsArchiveKind(m_coremsg))
            QdSvrUnRegisterArchiveParam(id);
        else if (m_coremsg > coremsg_search_history_alarm)
            Jw_Write_Log(300, "CoreStop", "Error EnumCoreMsg!");
        break;
    }
    // Comes last: the kind is needed to choose the call above, and the copies handed to the SDK
    // stay in place until the registration is withdrawn.
    Clear();
}

// Leaves the object without a kind, so a later run would fail in ExecCoreAll as coremsg_unkown; a
// new request needs a new object.
void CoreSome::Init()
{
    m_coremsg = coremsg_unkown;
    // -1 marks that no registration is held; ExecCoreAll and CoreStop both test for it.
    m_objid = -1;
    m_onetoone = nullptr;
    m_reqtype = 0;
    m_count = 0;
    m_devicecount = 0;
    m_channelcount = 0;
    // The callback fields are the stopping thread's too.
    ThreadLib::MutexGuard cb(m_cbmutex);
    m_userdata = nullptr;
    m_recordcb = nullptr;
    m_playbackcb = nullptr;
    m_logincb = nullptr;
}

// Drops the copies but withdraws nothing: Init forgets m_objid, so a registration still in force
// has to go through CoreStop. Calling it again on an empty object is harmless.
void CoreSome::Clear()
{
    m_serverinfo.clear();
    m_userinfo.clear();
    m_channelrights.clear();
    m_viewgroupinfo.reset();
    // The nested arrays are raw memory and have to be freed before reset deletes the record that
    // leads to them.
    if (m_viewgroup)
        CleanViewGroupData(m_viewgroup.get());
    m_viewgroup.reset();
    m_storage.clear();
    m_schedule.clear();
    m_searchrecord.reset();
    m_archive.clear();
    m_playbackctrl.reset();
    m_deviceparam.clear();
    m_channelparam.clear();
    // The record goes before the vectors its pointers lead into; the alarm record below follows
    // the same order.
    m_usermap.reset();
    m_usermaps.clear();
    m_usermapitems.clear();
    m_mappicture.reset();
    m_mappicturebytes.clear();
    m_alarmparam.reset();
    m_alarmchannels.clear();
    Init();
}

// Copies the tree from the top down: groups, views, items, carousel items. Each level is
// duplicated first and its elements are then given arrays of their own, so the result shares none
// of these four arrays with the source.
void CoreSome::SetViewGroupData(__tagQdViewGroup* copy, const __tagQdViewGroup* source)
{
    // With a null source the tree stays zeroed, which CleanViewGroupData accepts.
    qd::zeroFill(*copy);
    if (source == nullptr)
        return;
    *copy = *source;
    __tagQdViewGroupData& data = copy->data;
    data.groups = DuplicateArray(source->data.groups, source->data.count);
    // A count without an array becomes 0: a source that says 3 groups but has a null pointer gives
    // an empty tree, and the loops never touch the missing array.
    data.count = data.groups != nullptr ? data.count : 0;
    for (int g = 0; g < data.count; ++g) {
        __tagQdGroupRecord& group = data.groups[g];
        // Until this line group.views still points into the source, because DuplicateArray copied
        // the pointer as it was. The same holds for items and carouselItems further down.
        group.views = DuplicateArray(group.views, group.viewCount);
        group.viewCount = group.views != nullptr ? group.viewCount : 0;
        for (int v = 0; v < group.viewCount; ++v) {
            __tagQdViewRecord& view = group.views[v];
            view.items = DuplicateArray(view.items, view.itemCount);
            view.itemCount = view.items != nullptr ? view.itemCount : 0;
            for (int i = 0; i < view.itemCount; ++i) {
                __tagQdViewItemRecord& item = view.items[i];
                item.carouselItems = DuplicateArray(item.carouselItems, item.carouselCount);
                item.carouselCount = item.carouselItems != nullptr ? item.carouselCount : 0;
            }
        }
    }
}

// Frees the arrays from the innermost outwards, since each level holds the only pointers to the
// next. The top record itself stays with its owner. Pointers and counts are reset, so a second
// call finds nothing to free.
void CoreSome::CleanViewGroupData(__tagQdViewGroup* tree)
{
    __tagQdViewGroupData& data = tree->data;
    // The pointer is tested along with the count, so a level that has a count but no array is
    // skipped.
    for (int g = 0; g < data.count && data.groups != nullptr; ++g) {
        __tagQdGroupRecord& group = data.groups[g];
        for (int v = 0; v < group.viewCount && group.views != nullptr; ++v) {
            __tagQdViewRecord& view = group.views[v];
            for (int i = 0; i < view.itemCount && view.items != nullptr; ++i) {
                // May be null for an item without a carousel; delete[] accepts that.
                delete[] view.items[i].carouselItems;
                view.items[i].carouselItems = nullptr;
                view.items[i].carouselCount = 0;
            }
            delete[] view.items;
            view.items = nullptr;
            view.itemCount = 0;
        }
        delete[] group.views;
        group.views = nullptr;
        group.viewCount = 0;
    }
    delete[] data.groups;
    data.groups = nullptr;
    data.count = 0;
}

} // namespace netservice_tarvel
