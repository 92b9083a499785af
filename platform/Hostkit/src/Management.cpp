// The management registrations: each is answered once, from the
// configuration database, through its result callback.
#include "HostkitState.h"
#include "PictureFiles.h"
#include "Registry.h"
#include "UserAccess.h"

#include <ConfigStore.h>
#include <LayoutStore.h>
#include <RecordRows.h>
#include <Stowbase.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

using hostkit::HostkitState;
using hostkit::Registry;
using sharedata::ConfigStore;
using sharedata::LayoutStore;
using stowbase::Stowbase;

namespace {

// What one report hands its callback; the arrays live until it returns.
struct Reply {
    // Stays -1 unless the compute function sets it, so a compute that returns early reports a
    // failure.
    int result = -1;
    __tagQdCallbackData data{};

    // Points the report at the vector's own memory without copying, so the vector must outlive the
    // callback and must not grow after this call. An empty vector gives null and 0.
    template <typename T>
    void First(std::vector<T>& records)
    {
        data.records = records.empty() ? nullptr : records.data();
        data.count = static_cast<int32_t>(records.size());
    }
    template <typename T>
    void Second(std::vector<T>& records)
    {
        data.records2 = records.empty() ? nullptr : records.data();
        data.count2 = static_cast<int32_t>(records.size());
    }
};

using Compute = std::function<void(Reply&)>;

// Opens a registration and reports what compute found, inline or later.
int Answer(__enumQdDeviceReqType type, QdSvrResultCallback callback, void* user, Compute compute)
{
    // Opened before the report is handed over, because Report needs the registration and the
    // caller needs its id to unregister. With inline reporting the callback can have run before
    // the caller receives that id.
    auto registration = Registry::Instance().Open();
    Registry::Instance().Report(registration, [type, callback, user, compute] {
        Reply reply;
        // Without a database the compute function is skipped, and the callback then sees null
        // arrays and counts of 0 beside the -1.
        qd::zeroFill(reply.data);
        if (HostkitState::DatabaseReady())
            compute(reply);
        else
            reply.result = -1;
        __tagQdDeviceOperResult result;
        result.result = reply.result;
        result.requestType = type;
        if (callback != nullptr)
            callback(result, &reply.data, user);
    });
    return registration->id;
}

// A write is made inside the registration call: a release that follows at
// once (the service reports writes itself) must not lose it. Only its
// report waits for the reporting mode.
int AnswerWrite(__enumQdDeviceReqType type, QdSvrResultCallback callback, void* user, const std::function<int()>& write)
{
    // The write function runs here, before the registration is opened, so the caller's pointers it
    // captured are used only during the call. The report carries nothing but the finished number.
    int result = HostkitState::DatabaseReady() ? write() : -1;
    return Answer(type, callback, user, [result](Reply& reply) { reply.result = result; });
}

// Reduces a store's answer to the two values the callbacks get: -5 becomes -1, while 0 and 3 both
// become 0.
int Outcome(int written)
{
    return written < 0 ? -1 : 0;
}

// The devices and channels a user's camera rights give Access to.
void UserDevices(const std::string& userName, std::vector<__tagQdDeviceParam>& devices,
                 std::vector<__tagQdChannelParam>& channels)
{
    channels = hostkit::UserAccess::AccessibleChannels(userName);
    // A set, as several channels can name the same device: four channels on two devices leave two
    // guids, and each device is listed once.
    std::set<std::string> deviceGuids;
    for (const auto& channel : channels)
        deviceGuids.insert(qd::readText(channel.deviceGuid));
    std::vector<__tagQdDeviceParam> all;
    ConfigStore::devices(nullptr, all);
    for (const auto& device : all) {
        if (deviceGuids.count(qd::readText(device.guid)) != 0)
            devices.push_back(device);
    }
}

// A device's password goes only to an administrator or to a user with a
// right on one of its channels.
void HideForeignPasswords(const std::string& userName, std::vector<__tagQdDeviceParam>& devices)
{
    if (hostkit::UserAccess::IsAdministrator(hostkit::UserAccess::TypeOf(userName)))
        return;
    std::set<std::string> allowed = hostkit::UserAccess::DevicesWithRights(userName);
    for (auto& device : devices) {
        // Only the password is blanked; the device itself stays in the list, so the user still
        // sees that it exists.
        if (allowed.count(qd::readText(device.guid)) == 0)
            qd::zeroFill(device.password);
    }
}

// A view group's tree in arrays of its own, for one report.
struct TreeReply {
    __tagQdViewGroupInfo info{};
    __tagQdViewGroupData data{};
    std::vector<QD_GROUP_RECORD> groups;
    // One inner vector per group here, per view in items and per item in carousels. A deque does
    // not move its elements when it grows at the end, so the pointers into earlier vectors hold
    // while later ones are added.
    std::deque<std::vector<QD_VIEW_RECORD>> views;
    std::deque<std::vector<QD_VIEW_ITEM_RECORD>> items;
    std::deque<std::vector<__tagQdCarouselItem>> carousels;

    // Rebuilds the tree from flat lists by matching guids level by level: views to their group,
    // items to their view, carousel entries to their item. The pointers are set on copies owned by
    // this object, so the flat group may go afterwards. Two groups with three views and none give
    // two inner vectors: the first group gets viewCount 3, the second a null pointer and 0.
    void Build(const CClientViewGroup& flat)
    {
        info = flat.info;
        groups = flat.groups;
        for (auto& group : groups) {
            views.emplace_back();
            for (const auto& view : flat.views) {
                if (qd::readText(view.groupGuid) == qd::readText(group.guid))
                    views.back().push_back(view);
            }
            // Taken only once the vector is full, since a further push_back could move its memory.
            // The loop below still fills in the items of these views, but in place, so the pointer
            // keeps its meaning.
            group.views = views.back().empty() ? nullptr : views.back().data();
            group.viewCount = static_cast<int32_t>(views.back().size());
            for (auto& view : views.back()) {
                items.emplace_back();
                for (const auto& item : flat.items) {
                    if (qd::readText(item.viewGuid) == qd::readText(view.guid))
                        items.back().push_back(item);
                }
                view.items = items.back().empty() ? nullptr : items.back().data();
                view.itemCount = static_cast<int32_t>(items.back().size());
                for (auto& item : items.back()) {
                    carousels.emplace_back();
                    // An item without content has an empty contentGuid; the second half of the
                    // test keeps it from collecting entries whose ItemInfoGuid is empty too.
                    for (const auto& entry : flat.carousels) {
                        if (qd::readText(entry.ItemInfoGuid) == qd::readText(item.contentGuid)
                            && !qd::readText(item.contentGuid).empty())
                            carousels.back().push_back(entry);
                    }
                    item.carouselItems = carousels.back().empty() ? nullptr : carousels.back().data();
                    item.carouselCount = static_cast<int32_t>(carousels.back().size());
                }
            }
        }
        qd::zeroFill(data);
        data.groups = groups.empty() ? nullptr : groups.data();
        data.count = static_cast<int32_t>(groups.size());
    }
};

// The two schedules nested in the record are stored as references: only their guids go into the
// row, and their contents are not written here.
stowbase::T_CameraSchedule CameraScheduleRow(const __tagQdChannelScheduleInfo& record)
{
    stowbase::T_CameraSchedule row;
    row.Guid = qd::readText(record.Guid);
    row.Camera_Guid = qd::readText(record.Camera_Guid);
    row.OnlineSchedulingType = record.OnlineSchedulingType;
    row.OnlineSchedules_Guid = qd::readText(record.onlineSchedule.Guid);
    row.SpeedupSchedulingType = record.SpeedupSchedulingType;
    row.SpeedupSchedules_Guid = qd::readText(record.speedupSchedule.Guid);
    return row;
}

} // namespace

extern "C" {

// The server record and its count are ignored; the answer is the whole list of servers.
int QdSvrRegisterGetServerParam(__enumQdDeviceReqType type, __tagQdServerInfo*, int, QdSvrResultCallback callback,
                                void* user)
{
    return Answer(type, callback, user, [](Reply& reply) {
        // The compute function has returned by the time Answer runs the callback, so a plain local
        // would be gone. The static keeps the records alive, and one per thread keeps reports on
        // different threads apart. The next such report on the thread clears it, so a callback
        // copies what it needs for longer. The other read requests use the same pattern.
        static thread_local std::vector<__tagQdServerInfo> servers;
        servers.clear();
        reply.result = ConfigStore::servers(servers) ? 0 : -1;
        reply.First(servers);
    });
}

int QdSvrUnRegisterGetServerParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterGetUserParam(__enumQdDeviceReqType type, __tagQdUserInfo* users, int count,
                              QdSvrResultCallback callback, void* user)
{
    // Copied out now, because a deferred report can run after the caller's record is gone.
    std::string name = users != nullptr && count > 0 ? qd::readText(users[0].userName) : std::string();
    return Answer(type, callback, user, [name](Reply& reply) {
        static thread_local std::vector<__tagQdUserInfo> found;
        found.clear();
        std::vector<__tagQdUserInfo> all;
        // All users are read and then matched by exact name. An unknown name is no failure: the
        // result is 0 with an empty list.
        reply.result = ConfigStore::users(dev_req_get_all_user_info, nullptr, all) ? 0 : -1;
        for (auto& record : all) {
            if (qd::readText(record.userName) == name) {
                // A user record never carries a password back.
                qd::zeroFill(record.password);
                found.push_back(record);
            }
        }
        reply.First(found);
    });
}

int QdSvrUnRegisterGetUserParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterGetViewGroupInfo(__enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                                  QdSvrResultCallback callback, void* user)
{
    std::string userGuid = info != nullptr ? qd::readText(info->userGuid) : std::string();
    return Answer(type, callback, user, [userGuid](Reply& reply) {
        static thread_local std::vector<__tagQdViewGroupInfo> groups;
        groups.clear();
        // An empty userGuid, from a missing info record, is passed on as it is; what it selects is
        // up to the store.
        reply.result = LayoutStore::viewGroups(userGuid, groups) ? 0 : -1;
        reply.First(groups);
    });
}

int QdSvrUnRegisterGetViewGroupInfo(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterGetViewGroupData(__enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                                  QdSvrResultCallback callback, void* user)
{
    std::string guid = info != nullptr ? qd::readText(info->guid) : std::string();
    return Answer(type, callback, user, [guid](Reply& reply) {
        static thread_local TreeReply tree;
        // Starts from an empty tree, as Build appends to its deques and would otherwise keep the
        // arrays of the thread's last report alive beside the new ones.
        tree = TreeReply();
        CClientViewGroup flat;
        reply.result = LayoutStore::readViewGroup(guid, flat) ? 0 : -1;
        // Leaves before any pointer is set, so a failed read reports -1 with no records at all.
        if (reply.result < 0)
            return;
        tree.Build(flat);
        // One group is answered in two parts, each with a count of 1: its description in records
        // and the tree of groups, views and items in records2.
        reply.data.records = &tree.info;
        reply.data.count = 1;
        reply.data.records2 = &tree.data;
        reply.data.count2 = 1;
    });
}

int QdSvrUnRegisterGetViewGroupData(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterSetViewGroupData(__enumQdDeviceReqType type, __tagQdViewGroup* group, QdSvrResultCallback callback,
                                  void* user)
{
    // Capturing the bare pointer is fine because AnswerWrite calls this before it returns; the
    // deferred report does not touch the group.
    return AnswerWrite(type, callback, user, [group] {
        return group == nullptr ? -1 : Outcome(LayoutStore::writeViewGroup(LayoutStore::flatten(*group)));
    });
}

// Closes the registration only. The view group was written during the register call and stays
// written.
int QdSvrUnRegisterSetViewGroupData(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterDeviceParam(__enumQdDeviceReqType type, __tagQdDeviceParam* devices, int deviceCount,
                             __tagQdChannelParam* channels, int channelCount, QdSvrResultCallback callback,
                             void* user)
{
    // Two request types read lists and are answered by a report; the rest are changes, and
    // writeDevices tells them apart by the type.
    bool list = type == dev_req_get_all_device_info || type == dev_req_get_user_device_info;
    if (!list) {
        return AnswerWrite(type, callback, user, [=] {
            return Outcome(ConfigStore::writeDevices(type, devices, deviceCount, channels, channelCount));
        });
    }
    // The session's own record: its user is the one asking.
    std::string name = devices != nullptr && deviceCount > 0 ? qd::readText(devices[0].userName) : "";
    // Only type and name are used inside, so the capture holds two copies and none of the caller's
    // pointers reaches a deferred report.
    return Answer(type, callback, user, [=](Reply& reply) {
        static thread_local std::vector<__tagQdDeviceParam> foundDevices;
        static thread_local std::vector<__tagQdChannelParam> foundChannels;
        foundDevices.clear();
        foundChannels.clear();
        if (type == dev_req_get_all_device_info) {
            // Both lists must be read for a result of 0; when the devices fail, the channels are
            // not asked for.
            bool read = ConfigStore::devices(nullptr, foundDevices) && ConfigStore::channels(nullptr, foundChannels);
            reply.result = read ? 0 : -1;
            // Needed only for the full list, which also holds devices the user has no right on.
            // UserDevices in the other branch picks just the devices of channels the user can
            // access.
            HideForeignPasswords(name, foundDevices);
        } else {
            UserDevices(name, foundDevices, foundChannels);
            reply.result = 0;
        }
        reply.First(foundDevices);
        reply.Second(foundChannels);
    });
}

int QdSvrUnRegisterDeviceParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterStorageParam(__enumQdDeviceReqType type, __tagQdStorageInfo* storage, int count,
                              QdSvrResultCallback callback, void* user)
{
    // Storage requests are all writes, so there is no list branch here; the capture of the
    // caller's array lasts only as long as the call.
    return AnswerWrite(type, callback, user, [=] { return Outcome(ConfigStore::writeStorages(type, storage, count)); });
}

int QdSvrUnRegisterStorageParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterChannelScheduleParam(__enumQdDeviceReqType type, __tagQdChannelScheduleInfo* schedules, int count,
                                      QdSvrResultCallback callback, void* user)
{
    return AnswerWrite(type, callback, user, [=] {
        Stowbase* db = Stowbase::GetStowbaseObject();
        // A null array is accepted when count is 0, which then succeeds without writing anything.
        // A missing database object fails before the loop is entered.
        int result = db == nullptr || (schedules == nullptr && count > 0) ? -1 : 0;
        // Stops at the first failure: if the second of three records fails, the third is not tried
        // and the result is -1. Nothing here takes back the first, so it stays written.
        for (int i = 0; result == 0 && i < count; ++i) {
            stowbase::T_CameraSchedule row = CameraScheduleRow(schedules[i]);
            // Deletion goes by the camera, not by the record's own Guid, so a request needs only
            // Camera_Guid filled in.
            if (type == dev_req_delete_channel_schedule) {
                result = Outcome(db->DeleteCameraSchedule(row.Camera_Guid));
                continue;
            }
            // Whether to insert or update is decided by what the database holds for the camera,
            // not by the request type. An "add" for a camera that already has a schedule therefore
            // becomes an update, and an "update" for one without becomes an insert.
            stowbase::T_CameraScheduleList* held = db->QueryCameraSchedule(row.Camera_Guid);
            bool exists = held != nullptr && held->count > 0;
            // Only the answer to the question is kept, so the list goes back before the write.
            db->ReleaseCameraSchedule(held);
            result = Outcome(exists ? db->UpdateCameraSchedule(row) : db->InsertCameraSchedule(row));
        }
        return result;
    });
}

int QdSvrUnRegisterChannelScheduleParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterArchiveParam(__enumQdDeviceReqType type, __tagQdArchiveinfo* archives, int count,
                              QdSvrResultCallback callback, void* user)
{
    return AnswerWrite(type, callback, user, [=] {
        Stowbase* db = Stowbase::GetStowbaseObject();
        int result = db == nullptr || (archives == nullptr && count > 0) ? -1 : 0;
        // As with the schedules, the first failure ends the loop and the rows before it stay
        // written.
        for (int i = 0; result == 0 && i < count; ++i) {
            stowbase::T_ArchiveInfo row;
            row.Guid = qd::readText(archives[i].Guid);
            row.ArchiveTime = qd::readText(archives[i].ArchiveTime);
            // Add and update have branches of their own and any other type deletes by Guid, so a
            // new request type needs its branch ahead of the last one.
            if (type == dev_req_add_archive_info)
                result = Outcome(db->InsertArchiveInfo(row));
            else if (type == dev_req_update_archive_info)
                result = Outcome(db->UpdateArchiveInfo(row));
            else
                result = Outcome(db->DeleteArchiveInfo(row.Guid));
        }
        return result;
    });
}

int QdSvrUnRegisterArchiveParam(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterGetChannelRightsInfo(__enumQdDeviceReqType type, __tagQdUserChannelRights* rights, int count,
                                      QdSvrResultCallback callback, void* user)
{
    // A search key with only the user filled in. The other fields of the caller's record are
    // dropped, and the zeroed copy is captured by value for a deferred report.
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    if (rights != nullptr && count > 0)
        qd::writeText(key.userGuid, qd::readText(rights[0].userGuid));
    return Answer(type, callback, user, [key](Reply& reply) {
        static thread_local std::vector<__tagQdUserChannelRights> found;
        found.clear();
        reply.result = ConfigStore::channelRights(&key, found) ? 0 : -1;
        reply.First(found);
    });
}

int QdSvrUnRegisterGetChannelRightsInfo(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterGetEMap(__enumQdDeviceReqType type, __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                         void* user)
{
    std::string userGuid = maps != nullptr ? qd::readText(maps->userGuid) : std::string();
    return Answer(type, callback, user, [userGuid](Reply& reply) {
        static thread_local std::vector<__tagQdEMapInfo> found;
        static thread_local std::vector<__tagQdEMapItemParam> items;
        // The callback gets this one record, and the record points into the two vectors above, so
        // all three must live equally long.
        static thread_local __tagQdUserEMapInfo set;
        found.clear();
        items.clear();
        qd::zeroFill(set);
        qd::writeText(set.userGuid, userGuid);
        reply.result = LayoutStore::eMaps(userGuid, found, items) ? 0 : -1;
        // Set after the read, when the vectors no longer grow. If the read fails, the callback
        // still gets the set record with its userGuid, beside a result of -1.
        set.maps = found.empty() ? nullptr : found.data();
        set.mapCount = static_cast<int32_t>(found.size());
        set.items = items.empty() ? nullptr : items.data();
        set.itemCount = static_cast<int32_t>(items.size());
        reply.data.records = &set;
        reply.data.count = 1;
    });
}

int QdSvrUnRegisterGetEMap(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterSetEMap(__enumQdDeviceReqType type, __tagQdUserEMapInfo* maps, QdSvrResultCallback callback,
                         void* user)
{
    // The maps and their items are read during the register call, so the caller may release both
    // once it returns.
    return AnswerWrite(type, callback, user, [maps] {
        return maps == nullptr ? -1 : Outcome(LayoutStore::writeEMaps(maps->maps, maps->mapCount, maps->items,
                                                                      maps->itemCount));
    });
}

int QdSvrUnRegisterSetEMap(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterEMapPictureUpload(__tagQdEMapInfo* map, int count, QdSvrResultCallback callback, void* user)
{
    // Bad arguments and a failed write return -1 without opening a registration. The callback is
    // then not called and there is no id to unregister.
    if (map == nullptr || count < 1)
        return -1;
    // Written at once: the caller reports the upload itself right after.
    int written = hostkit::PictureFiles::Write(qd::readText(map->mapGuid), map->imageData, map->imageSize);
    if (written < 0)
        return -1;
    return Answer(dev_req_none, callback, user, [](Reply& reply) { reply.result = 0; });
}

int QdSvrUnRegisterEMapPictureUpload(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterSearchHistoryAlarm(__enumQdDeviceReqType type, __tagQdSearchAlarmParam* search,
                                    QdSvrResultCallback callback, void* user)
{
    return Answer(type, callback, user, [search](Reply& reply) {
        static thread_local std::vector<__tagQdAlarmData> alarms;
        static thread_local __tagQdSearchAlarmResult found;
        alarms.clear();
        qd::zeroFill(found);
        Stowbase* db = Stowbase::GetStowbaseObject();
        // The result is still -1 here and no records are set, which is what the callback then
        // sees.
        if (db == nullptr || search == nullptr)
            return;
        stowbase::T_SearchAlarmParam param;
        param.AlarmMethod = search->AlarmMethod;
        param.AlarmLevel = search->AlarmLevel;
        param.BeginTime = qd::readText(search->BeginTime);
        param.EndTime = qd::readText(search->EndTime);
        param.FirstRow = search->FirstRow;
        param.LastRow = search->LastRow;
        std::vector<stowbase::T_Channel> channels;
        for (int i = 0; search->channels != nullptr && i < search->channelCount; ++i)
            channels.push_back(sharedata::RecordRows::channelRow(search->channels[i]));
        param.ChannelList.count = static_cast<int>(channels.size());
        // The query parameter only borrows the channel rows, so the vector must stay unchanged
        // until QueryAlarmInfo has returned.
        param.ChannelList.items = channels.empty() ? nullptr : channels.data();
        int total = 0;
        stowbase::T_AlarmInfoList* rows = db->QueryAlarmInfo(&param, total);
        reply.result = rows == nullptr ? -1 : 0;
        for (int i = 0; rows != nullptr && i < rows->count; ++i)
            alarms.push_back(sharedata::RecordRows::alarmRecord(rows->items[i]));
        // The rows were converted into alarms just above, so the database's list can go before the
        // callback runs.
        db->ReleaseAlarmInfoList(rows);
        // count is the number of alarms in this answer, while totalCount is the figure the query
        // put into total. With 20 rows returned and a total of 130, the callback gets 20 and 130.
        found.count = static_cast<int32_t>(alarms.size());
        found.totalCount = total;
        found.alarms = alarms.empty() ? nullptr : alarms.data();
        reply.data.records = &found;
        reply.data.count = 1;
    });
}

int QdSvrUnRegisterSearchHistoryAlarm(int id)
{
    return Registry::Instance().Close(id);
}

} // extern "C"
