// The server SDK result callbacks: find the request by its handle, encode
// the answer, send it and remove the request.
#include "OneToSomeMng.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace netservice_tarvel {

namespace {

int HandleOf(void* user)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(user));
}

// The key of a handle still pending, else an invalid key (and the line).
// A report that answers takes the request: it leaves the registry before
// the answer is sent, so a second report finds nothing and the client may
// reuse the sequence number at once.
ClientKey PendingKey(OneToSomeMng* self, int handle, bool toStandardOutput, bool take = true)
{
    ClientKey key;
    if (self != nullptr)
        key = take ? self->TakeClientKey(handle) : self->GetClientKey(handle);
    if (key.IsValid() && take)
        self->RemoveMsgCore(key);
    if (!key.IsValid()) {
        if (toStandardOutput)
            std::printf("the object has been released but callback! return, handle:%d\n", handle);
        else
            Jw_Write_Log(600, "callback", "the object has been released but callback! return, handle:%d\n", handle);
    }
    return key;
}

int Count(int count)
{
    return count > 0 ? count : 0;
}

struct Answer {
    const char* name = nullptr;
    std::vector<char> buffer;
    int length = 0;
};

// The answer of one request type; name stays null for a type without one.
Answer Encode(const __tagQdDeviceOperResult& result, const __tagQdCallbackData* data, unsigned int seq)
{
    using namespace tarvelprotocol;
    Answer answer;
    int code = result.result;
    void* first = data != nullptr ? data->records : nullptr;
    void* second = data != nullptr ? data->records2 : nullptr;
    int n = data != nullptr && first != nullptr ? Count(data->count) : 0;
    int m = data != nullptr && second != nullptr ? Count(data->count2) : 0;
    auto sized = [&](const char* name, size_t bytes) {
        answer.name = name;
        answer.buffer.assign(bytes, 0);
        return static_cast<int>(bytes);
    };
    switch (result.requestType) {
    case dev_req_get_server_info: {
        int size = sized("GetServerInfo", static_cast<size_t>(n) * 192 + 196608);
        answer.length = GetServerInfoRespEncode(code, seq, static_cast<__tagQdServerInfo*>(first), n,
                                                answer.buffer.data(), size);
        break;
    }
    case dev_req_get_user_info: {
        int size = sized("GetUserInfo", static_cast<size_t>(n) * 460 + 471040);
        answer.length = GetUserInfoRespEncode(code, seq, static_cast<__tagQdUserInfo*>(first), n,
                                              answer.buffer.data(), size);
        break;
    }
    case dev_req_get_user_channel_rights: {
        int size = sized("GetChannelRightsInfo", static_cast<size_t>(n) * 1350 + 166912);
        answer.length = GetChannelRightsInfoRespEncode(code, seq, static_cast<__tagQdUserChannelRights*>(first), n,
                                                       answer.buffer.data(), size);
        break;
    }
    case dev_req_get_view_group_info: {
        int size = sized("GetViewGroups", static_cast<size_t>(n) * 300 + 8192);
        answer.length = GetViewGroupsRespEncode(code, seq, static_cast<__tagQdViewGroupInfo*>(first), n,
                                                answer.buffer.data(), size);
        break;
    }
    case dev_req_get_view_group_data: {
        int size = sized("GetViewGroupData", 1048576);
        answer.length = GetViewGroupDataRespEncode(code, seq, static_cast<__tagQdViewGroupInfo*>(first),
                                                   static_cast<__tagQdViewGroupData*>(second),
                                                   answer.buffer.data(), size);
        break;
    }
    case dev_req_set_view_group_data:
        answer.length = GetSetViewGroupDataRespEncode(code, seq, answer.buffer.data(), sized("SetViewGroupData", 8192));
        break;
    case dev_req_add_device_info:
        answer.length = GetAddDeviceRespEncode(code, seq, answer.buffer.data(), sized("AddDevice", 32768));
        break;
    case dev_req_update_device_info:
        answer.length = GetUpdateDeviceRespEncode(code, seq, answer.buffer.data(), sized("UpdateDevice", 32768));
        break;
    case dev_req_delete_device_info:
        answer.length = GetDeleteDeviceRespEncode(code, seq, answer.buffer.data(), sized("DeleteDevice", 32768));
        break;
    case dev_req_add_archive_info:
        answer.length = GetAddArchiveRespEncode(code, seq, answer.buffer.data(), sized("AddArchiveInfo", 32768));
        break;
    case dev_req_update_archive_info:
        answer.length = GetUpdateArchiveRespEncode(code, seq, answer.buffer.data(), sized("UpdateArchiveInfo", 32768));
        break;
    case dev_req_delete_archive_info:
        answer.length = GetDeleteArchiveRespEncode(code, seq, answer.buffer.data(), sized("DeleteArchiveInfo", 32768));
        break;
    case dev_req_get_all_device_info:
    case dev_req_get_user_device_info: {
        bool all = result.requestType == dev_req_get_all_device_info;
        int size = sized(all ? "GetAllDeviceList" : "GetUserDeviceList",
                         static_cast<size_t>(n) * 1432 + static_cast<size_t>(m) * 276 + 8192);
        auto encode = all ? GetAllDeviceListRespEncode : GetUserDeviceListRespEncode;
        answer.length = encode(code, seq, static_cast<__tagQdDeviceParam*>(first), n,
                               static_cast<__tagQdChannelParam*>(second), m, answer.buffer.data(), size);
        break;
    }
    case dev_req_add_storage_info:
        answer.length = GetAddStorageRespEncode(code, seq, answer.buffer.data(), sized("AddStorage", 32768));
        break;
    case dev_req_update_storage_info:
        answer.length = GetUpdateStorageRespEncode(code, seq, answer.buffer.data(), sized("UpdateStorage", 32768));
        break;
    case dev_req_delete_storage_info:
        answer.length = GetDeleteStorageRespEncode(code, seq, answer.buffer.data(), sized("DeleteStorage", 32768));
        break;
    // Schedule writes are answered like the other writes.
    case dev_req_add_channel_schedule:
        answer.length = GetAddScheduleRespEncode(code, seq, answer.buffer.data(), sized("AddSchedule", 32768));
        break;
    case dev_req_update_channel_schedule:
        answer.length = GetUpdateScheduleRespEncode(code, seq, answer.buffer.data(), sized("UpdateSchedule", 32768));
        break;
    case dev_req_delete_channel_schedule:
        answer.length = GetDeleteScheduleRespEncode(code, seq, answer.buffer.data(), sized("DeleteSchedule", 32768));
        break;
    case dev_req_get_emap_info: {
        int size = sized("GetEMapInfo", 1048576);
        answer.length = GetEMapInfoRespEncode(code, seq, static_cast<__tagQdUserEMapInfo*>(first),
                                              answer.buffer.data(), size);
        break;
    }
    case dev_req_set_emap_info:
        answer.length = GetSetEMapInfoRespEncode(code, seq, answer.buffer.data(), sized("SetEMapInfo", 8192));
        break;
    case dev_req_search_history_alarm: {
        int size = sized("SearchHistoryAlarm", 4194304);
        answer.length = GetSearchHistoryAlarmRespEncode(code, seq, static_cast<__tagQdSearchAlarmResult*>(first),
                                                        answer.buffer.data(), size);
        break;
    }
    default:
        break;
    }
    return answer;
}

} // namespace

int OneToSomeMng::funQdSdkDeviceParamCallback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
{
    if (user == nullptr)
        return -1;
    OneToSomeMng* self = GetObject();
    int handle = HandleOf(user);
    ClientKey key = PendingKey(self, handle, true);
    if (!key.IsValid())
        return 0;
    Answer answer = Encode(result, data, key.SeqNumber());
    if (answer.name == nullptr)
        Jw_Write_Log(600, "funQdSdkDeviceParamCallback", "error command call back!");
    else if (result.requestType != dev_req_search_history_alarm)
        Jw_Write_Log(600, "funQdSdkDeviceParamCallback", "resp: %s Success! seq:%u", answer.name, key.SeqNumber());
    if (answer.length >= 1)
        self->SendData(key.ConnectionId(), answer.buffer.data(), answer.length);
    else
        Jw_Write_Log(600, "funQdSdkDeviceParamCallback", "tarvelprotocol Encode error, command:%d",
                     static_cast<int>(result.requestType));
    return 0;
}

int OneToSomeMng::funQdSvrRecordSearchCallback(int result, __tagQdRecordParam* records, void* user)
{
    if (user == nullptr)
        return -1;
    OneToSomeMng* self = GetObject();
    ClientKey key = PendingKey(self, HandleOf(user), false);
    if (!key.IsValid())
        return 0;
    size_t size = records != nullptr ? static_cast<size_t>(Count(records->count)) * 1472 + 1024 : 32768;
    std::vector<char> buffer(size);
    int length = tarvelprotocol::GetSearchRecordRespEncode(result, key.SeqNumber(), records, buffer.data(),
                                                           static_cast<int>(size));
    Jw_Write_Log(600, "funQdSvrRecordSearchCallback", "resp: SearchRecord Success! seq:%u", key.SeqNumber());
    if (length < 1)
        Jw_Write_Log(600, "funQdSvrRecordSearchCallback",
                     "tarvelprotocol Encode error, command:GetSearchRecordRespEncode");
    else
        self->SendData(key.ConnectionId(), buffer.data(), length);
    return 0;
}

int OneToSomeMng::funSvrPlaybackControlCallback(const __tagQdPlayBackCtrl* control, int value, void* user)
{
    if (user == nullptr || control == nullptr)
        return -1;
    OneToSomeMng* self = GetObject();
    int result = value < 0 ? 1 : 0;
    // A position subscription stays: its reports carry this request's
    // sequence number for the playback's life.
    bool keep = control->code == qd::playback_ctrl::Position && result == 0;
    ClientKey key = PendingKey(self, HandleOf(user), false, !keep);
    if (!key.IsValid())
        return 0;
    Jw_Write_Log(600, "funSvrPlaybackControlCallback",
                 result ? "resp: PlaybackControl Failed! seq:%u" : "resp: PlaybackControl Success! seq:%u",
                 key.SeqNumber());
    char answer[8192] = {};
    int length = tarvelprotocol::GetPlaybackControlRespEncode(result, key.SeqNumber(), control, answer, sizeof(answer));
    if (length < 1)
        Jw_Write_Log(600, "funSvrPlaybackControlCallback",
                     "resp: PlaybackControl--tarvelprotocol::GetPlaybackControlRespEncode failed!");
    else
        self->SendData(key.ConnectionId(), answer, length);
    return 0;
}

int OneToSomeMng::funQdSvrPlaybackPositionCallback(__tagQdPositionParam* position, void* user)
{
    if (position == nullptr)
        return -1;
    OneToSomeMng* self = GetObject();
    ClientKey key = user == nullptr ? ClientKey() : PendingKey(self, HandleOf(user), true, false);
    if (!key.IsValid())
        return 0;
    __tagQdPlayBackCtrl control;
    qd::zeroFill(control);
    std::memcpy(control.playbackId, position->positionId, sizeof(control.playbackId));
    control.code = qd::playback_ctrl::Position;
    qd::writeText(control.speed, "1/1");
    control.position = *position;
    char answer[4096] = {};
    int length = tarvelprotocol::GetPlaybackControlRespEncode(0, key.SeqNumber(), &control, answer, sizeof(answer));
    if (length < 1)
        Jw_Write_Log(600, "funQdSvrPlaybackPositionCallback", "GetPlaybackControlRespEncode error");
    else
        self->SendData(key.ConnectionId(), answer, length);
    return 0;
}

} // namespace netservice_tarvel
