/*
 * Turns the client's and server's shared records into rows of the configuration database and back,
 * with RecordRows converting the single fields. Each call fetches the database object anew and
 * keeps nothing between calls, so the only thing that must come first is the database connection.
 * Reads append to the caller's vector, hand the row list back to the database object, and return
 * false when they could not be answered. Writes build rows from the caller's arrays, pick the
 * database call by request number and reduce its answers to 0 or -1.
 */
#include "ConfigStore.h"

#include "RecordRows.h"

#include <Logsmith/Logsmith.h>
#include <SqlText.h>
#include <Stowbase.h>

#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>

using stowbase::Stowbase;

namespace sharedata {

namespace {

// Asked for in every call and not stored, because the pointer is null while no database is
// connected; each caller tests it before use.
Stowbase* database()
{
    return Stowbase::GetStowbaseObject();
}

// Folds one more answer into a running result. A failure sticks and a positive answer becomes 0:
// worst(0, 3) is 0, worst(-1, 3) is -1.
int worst(int a, int b)
{
    return a < 0 || b < 0 ? -1 : 0;
}

// Local time as 14 digits, year first, which writeAlarm uses for an end that brings no time. With
// its terminator the text takes 15 of the 16 bytes. localtime_r fills the struct given here, so
// threads do not share a result.
std::string nowText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
    return text;
}

// The table objects answer a query without rows as a failed one; the table
// is asked again whether it holds such a row at all, so an empty table
// reads as an empty list and only a failure as none.
bool holdsNoRow(Stowbase* db, const std::string& table, const std::string& column, const std::string& key)
{
    // Table and column go into the statement as they are, so they must be fixed names from this
    // code; only the key is quoted as a literal.
    std::string sql = "SELECT 1 FROM " + table;
    // Without a key the question is whether the whole table is empty.
    if (!key.empty())
        sql += " WHERE " + column + " = " + stowbase::SqlText::literal(key);
    stowaccess::ResultSet* rows = db->Query(sql + " LIMIT 1");
    if (rows == nullptr)
        return false;
    // True needs an answered query with zero rows. A query that failed has already returned false,
    // so a read error never passes for an empty table.
    const bool none = rows->rowsCount() == 0;
    Stowbase::ReleaseResulitSet(rows);
    return none;
}

} // namespace

bool ConfigStore::connected()
{
    return database() != nullptr;
}

// Sends a real statement, so it also notices a database object that exists but no longer answers,
// which connected() does not look at.
bool ConfigStore::usable()
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    stowaccess::ResultSet* rows = db->Query("SELECT 1");
    if (rows == nullptr)
        return false;
    Stowbase::ReleaseResulitSet(rows);
    return true;
}

bool ConfigStore::users(int request, const __tagQdUserInfo* key, std::vector<__tagQdUserInfo>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    // Only the request for one user reads the key; for other requests it is ignored and the GUID
    // stays empty, which selects all users.
    std::string guid = request == dev_req_get_user_info && key != nullptr ? qd::readText(key->guid) : "";
    // An empty GUID would widen the request for one user into one for everybody, so it is refused.
    if (request == dev_req_get_user_info && guid.empty())
        return false;
    // Without the password hashes, which a user's own account may not read.
    stowbase::T_UserInfoList* list = db->QueryUserRecords(guid);
    if (list == nullptr)
        return false;
    // Several users: one query for all rights rows, not one a user; each
    // user's first row, as a query of his own finds it.
    stowbase::T_UserRightsList* all = list->count > 1 ? db->QueryAllUserRights() : nullptr;
    // Maps a user's GUID to his rights row. The values point into the list "all", and emplace
    // keeps the first row when a user has several.
    std::unordered_map<std::string, const stowbase::T_UserRights*> rightsOf;
    for (int i = 0; all != nullptr && i < all->count; ++i)
        rightsOf.emplace(all->items[i].User_Guid, &all->items[i]);
    for (int i = 0; i < list->count; ++i) {
        // With the joint list at hand, a user without a rights row gets a null one. If that list
        // could not be read, the loop falls through to one query a user.
        if (all != nullptr) {
            const auto found = rightsOf.find(list->items[i].Guid);
            out.push_back(RecordRows::userRecord(list->items[i], found != rightsOf.end() ? found->second : nullptr));
            continue;
        }
        // The deleter is a plain function pointer and cannot capture db, so it fetches the
        // database object again when it releases the row.
        std::unique_ptr<stowbase::T_UserRights, void (*)(stowbase::T_UserRights*)> rights(
            db->QueryUserRights(list->items[i].Guid), [](stowbase::T_UserRights* r) {
                if (Stowbase* d = Stowbase::GetStowbaseObject())
                    d->ReleaseUserRights(r);
            });
        out.push_back(RecordRows::userRecord(list->items[i], rights.get()));
    }
    // Released only now because rightsOf points into it. It is null when the list held fewer than
    // two users.
    db->ReleaseUserRightsList(all);
    db->ReleaseUser(list);
    return true;
}

int ConfigStore::userCount()
{
    Stowbase* db = database();
    return db != nullptr ? db->CountUsers() : -1;
}

// Writes the users one at a time. A refused user does not stop the ones after him, but turns the
// final answer into -1; a missing GUID or an unknown request ends the call at once.
int ConfigStore::writeUsers(int request, const __tagQdUserInfo* users, int count)
{
    Stowbase* db = database();
    if (db == nullptr || users == nullptr || count < 1)
        return -1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const __tagQdUserInfo& user = users[i];
        std::string guid = qd::readText(user.guid);
        if (guid.empty())
            return -1;
        stowbase::T_UserInfo row = RecordRows::userRow(user);
        // The rights row takes its owner from the user record's GUID, so it belongs to this user
        // whatever the rights part itself says.
        stowbase::T_UserRights rights = RecordRows::rightsRow(user.rights, guid.c_str());
        // Through the database's own checks of who may do this: the same
        // rules meet a statement made by hand.
        switch (request) {
        case dev_req_add_user_info:
            result = worst(result, db->AddUserChecked(row, rights));
            break;
        case dev_req_update_user_info:
            result = worst(result, db->ChangeUserChecked(row, rights));
            break;
        case dev_req_delete_user_info:
            result = worst(result, db->DeleteUserChecked(guid));
            break;
        default:
            return -1;
        }
    }
    return result;
}

bool ConfigStore::channels(const __tagQdChannelParam* key, std::vector<__tagQdChannelParam>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    // A null key and a key without a GUID mean the same here: all channels.
    std::string guid = key != nullptr ? qd::readText(key->guid) : "";
    stowbase::T_CHANNEL_LIST* list = db->QueryChannel("", guid);
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->count; ++i)
        out.push_back(RecordRows::channelRecord(list->items[i]));
    db->ReleaseChannelList(list);
    return true;
}

bool ConfigStore::devices(const __tagQdDeviceParam* key, std::vector<__tagQdDeviceParam>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    // As in channels, no key or an empty GUID selects every device.
    std::string guid = key != nullptr ? qd::readText(key->guid) : "";
    // With the passwords this session may read.
    stowbase::T_DeviceList* list = db->QueryVisibleDevice(guid);
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->count; ++i)
        out.push_back(RecordRows::deviceRecord(list->items[i]));
    db->ReleaseDevice(list);
    return true;
}

// Converts both arrays first and then makes at most one insert or update call for each kind.
// Either array may be empty; with both empty a known request writes nothing and returns 0, while
// an unknown request returns -1.
int ConfigStore::writeDevices(int request, const __tagQdDeviceParam* devices, int deviceCount,
                              const __tagQdChannelParam* channels, int channelCount)
{
    Stowbase* db = database();
    // A null array is accepted as long as its count is 0, so devices can be written without
    // channels and the other way round.
    if (db == nullptr || (devices == nullptr && deviceCount > 0) || (channels == nullptr && channelCount > 0))
        return -1;
    std::vector<stowbase::T_Device> deviceRows;
    for (int i = 0; i < deviceCount; ++i)
        deviceRows.push_back(RecordRows::deviceRow(devices[i]));
    std::vector<stowbase::T_Channel> channelRows;
    for (int i = 0; i < channelCount; ++i)
        channelRows.push_back(RecordRows::channelRow(channels[i]));
    int result = 0;
    switch (request) {
    case dev_req_add_device_info:
        // Devices go in before the channels that name them.
        if (!deviceRows.empty())
            result = worst(result, db->InsertDevice(deviceRows.data(), deviceCount));
        if (!channelRows.empty())
            result = worst(result, db->InsertChannel(channelRows.data(), channelCount));
        return result;
    case dev_req_update_device_info:
        if (!deviceRows.empty())
            result = worst(result, db->UpdateDevice(deviceRows.data(), deviceCount));
        if (!channelRows.empty())
            result = worst(result, db->UpdateChannel(channelRows.data(), channelCount));
        return result;
    case dev_req_delete_device_info:
        if (!deviceRows.empty())
            result = worst(result, db->DeleteDevice(deviceRows.data(), deviceCount) < 0 ? -1 : 0);
        // The channels of each deleted device are found by the device's GUID, so the caller need
        // not list them. The answer comes from the device delete alone.
        for (const auto& row : deviceRows)
            db->DeleteChannel(row.Guid, "");
        if (!channelRows.empty())
            db->DeleteChannel(channelRows.data(), channelCount);
        return result;
    default:
        return -1;
    }
}

bool ConfigStore::channelRights(const __tagQdUserChannelRights* key, std::vector<__tagQdUserChannelRights>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    // A default row has empty key fields, and empty fields do not narrow the query; a null key
    // therefore reads all rights rows.
    stowbase::T_UserCameras row;
    if (key != nullptr)
        row = RecordRows::channelRightsRow(*key);
    stowbase::T_UserCamerasList* list = db->QueryUserCameras(row.Guid, row.User_Guid, row.Camera_Guid);
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->count; ++i)
        out.push_back(RecordRows::channelRightsRecord(list->items[i]));
    db->ReleaseUserCameras(list);
    return true;
}

// Reads a user's rights and the matching camera data with one query. *anyChannel is set to false
// before anything can fail, so it holds a defined value on every return.
bool ConfigStore::rightsCameras(const std::string& userGuid, std::vector<CRightsCamera>& out, bool* anyChannel)
{
    *anyChannel = false;
    Stowbase* db = database();
    if (db == nullptr || userGuid.empty())
        return false;
    stowbase::T_UserCameraPlaceList* list = db->QueryUserCameraPlaces(userGuid);
    if (list == nullptr)
        return false;
    // The rows are appended, so the reservation counts what the vector already holds: 5 entries
    // plus 20 rows reserve 25.
    out.reserve(out.size() + static_cast<size_t>(list->count));
    for (int i = 0; i < list->count; ++i) {
        const stowbase::T_UserCameraPlace& place = list->items[i];
        CRightsCamera camera;
        camera.rights = RecordRows::channelRightsRecord(place.Rights);
        camera.channelListed = place.ChannelListed != 0;
        camera.channelNumber = place.Num;
        // Cut as the device record's name field cuts it.
        char name[sizeof(__tagQdDeviceParam::name)];
        qd::writeText(name, place.DeviceName);
        camera.deviceName = qd::readText(name);
        out.push_back(std::move(camera));
    }
    *anyChannel = list->AnyChannel != 0;
    db->ReleaseUserCameraPlaces(list);
    return true;
}

// Sends all rows in one database call, so there is one answer for the whole batch and none for the
// single record.
int ConfigStore::writeChannelRights(int request, const __tagQdUserChannelRights* rights, int count)
{
    Stowbase* db = database();
    if (db == nullptr || count < 0 || (rights == nullptr && count > 0))
        return -1;
    // Nothing to do counts as success, unlike in writeStorages and writeSchedules, where a count
    // below 1 is a failure.
    if (count == 0)
        return 0;
    std::vector<stowbase::T_UserCameras> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(RecordRows::channelRightsRow(rights[i]));
    switch (request) {
    case dev_req_add_channel_rights:
        return db->InsertUserCameras(rows.data(), count) < 0 ? -1 : 0;
    case dev_req_update_channel_rights:
        return db->UpdateUserCameras(rows.data(), count) < 0 ? -1 : 0;
    case dev_req_delete_user_channel_rights:
        return db->DeleteUserCameras(rows.data(), count) < 0 ? -1 : 0;
    default:
        return -1;
    }
}

// Joins each storage row with its record profile. A row that names no profile, or one that is not
// found, is still returned, with a null profile handed to the conversion.
bool ConfigStore::storages(int request, const __tagQdStorageInfo* filter, std::vector<__tagQdStorageInfo>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    std::string channel;
    // The request for one channel needs a GUID, since an empty one would read every channel's
    // storage. The request for all ignores the filter.
    if (request == dev_req_get_channel_storage_info) {
        channel = filter != nullptr ? qd::readText(filter->Channel_Guid) : "";
        if (channel.empty())
            return false;
    } else if (request != dev_req_get_all_storage_info) {
        return false;
    }
    stowbase::T_StorageList* list = db->QueryStorage(channel);
    // No list can mean no rows or a failure. Only a confirmed absence of rows returns true, with
    // the caller's vector left as it was.
    if (list == nullptr)
        return holdsNoRow(db, "storage", "Channel_Guid", channel);
    // Many records name few profiles: one query for all of them then, not
    // one a record.
    std::map<std::string, const stowbase::T_Schedules*> profiles;
    stowbase::T_SchedulesList* all = list->count > 1 ? db->QueryRecordSchedules("") : nullptr;
    for (int i = 0; all != nullptr && i < all->count; ++i)
        profiles.emplace(all->items[i].Guid, &all->items[i]);
    for (int i = 0; i < list->count; ++i) {
        const stowbase::T_Storage& row = list->items[i];
        // Must come before the query below: an empty GUID there would ask for all profiles, and
        // the first of them would be attached to a record that names none.
        if (row.SchedulesGuid.empty()) {
            out.push_back(RecordRows::storageRecord(row, nullptr));
            continue;
        }
        if (all != nullptr) {
            const auto found = profiles.find(row.SchedulesGuid);
            out.push_back(RecordRows::storageRecord(row, found != profiles.end() ? found->second : nullptr));
            continue;
        }
        // Reached for a single record, and also for several when the joint profile query failed.
        stowbase::T_SchedulesList* schedule = db->QueryRecordSchedules(row.SchedulesGuid);
        out.push_back(RecordRows::storageRecord(row, schedule != nullptr && schedule->count > 0 ? schedule->items : nullptr));
        db->ReleaseRecordSchedules(schedule);
    }
    // The profiles map points into this list, so it may go only after the last record is
    // converted.
    db->ReleaseRecordSchedules(all);
    db->ReleaseStorage(list);
    return true;
}

int ConfigStore::writeStorages(int request, const __tagQdStorageInfo* storages, int count)
{
    Stowbase* db = database();
    if (db == nullptr || storages == nullptr || count < 1)
        return -1;
    std::vector<stowbase::T_Storage> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(RecordRows::storageRow(storages[i]));
    switch (request) {
    case dev_req_add_storage_info:
        return db->InsertStorage(rows.data(), count) < 0 ? -1 : 0;
    case dev_req_update_storage_info:
        return db->UpdateStorage(rows.data(), count) < 0 ? -1 : 0;
    case dev_req_delete_storage_info:
        return db->DeleteStorage(rows.data(), count) < 0 ? -1 : 0;
    default:
        return -1;
    }
}

bool ConfigStore::schedules(const __tagQdSchedulesInfo* filter, std::vector<__tagQdSchedulesInfo>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    const std::string guid = filter != nullptr ? qd::readText(filter->Guid) : "";
    stowbase::T_SchedulesList* list = db->QueryRecordSchedules(guid);
    // As in storages, an empty table or an unknown GUID gives true and no entries; only a failed
    // read gives false.
    if (list == nullptr)
        return holdsNoRow(db, "recordschedules", "Guid", guid);
    for (int i = 0; i < list->count; ++i)
        out.push_back(RecordRows::scheduleRecord(list->items[i]));
    db->ReleaseRecordSchedules(list);
    return true;
}

// Goes record by record and carries on after a failed write, which the final answer then reports.
// A record without a GUID ends the call with -1, and later records are not written.
int ConfigStore::writeSchedules(int request, const __tagQdSchedulesInfo* schedules, int count)
{
    Stowbase* db = database();
    if (db == nullptr || schedules == nullptr || count < 1)
        return -1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        stowbase::T_Schedules row = RecordRows::scheduleRow(schedules[i]);
        if (row.Guid.empty())
            return -1;
        switch (request) {
        case dev_req_add_record_schedule:
            result = worst(result, db->InsertRecordSchedules(row));
            break;
        case dev_req_update_record_schedule:
            result = worst(result, db->UpdateRecordSchedules(row));
            break;
        case dev_req_delete_record_schedule:
            result = worst(result, db->DeleteRecordSchedules(row.Guid) < 0 ? -1 : 0);
            break;
        default:
            return -1;
        }
    }
    return result;
}

bool ConfigStore::servers(std::vector<__tagQdServerInfo>& out)
{
    Stowbase* db = database();
    if (db == nullptr)
        return false;
    stowbase::T_ServerInfoList* list = db->QueryServerInfo("");
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->count; ++i)
        out.push_back(RecordRows::serverRecord(list->items[i]));
    db->ReleaseServerInfo(list);
    return true;
}

// A begin inserts one open row. An end looks up the stored alarm or alarms and writes the end time
// into them; it never inserts a row, so an end without a stored begin is answered with -1.
int ConfigStore::writeAlarm(int request, const __tagQdAlarmData& alarm)
{
    Stowbase* db = database();
    if (db == nullptr)
        return -1;
    stowbase::T_AlarmInfo row = RecordRows::alarmRow(alarm);
    if (request == dev_req_alarm_begin) {
        if (row.Guid.empty())
            return -1;
        // A begin stored again (its first write's answer was lost) keeps
        // its one row.
        if (stowbase::T_AlarmInfoList* held = db->QueryAlarmInfo(row.Guid, "")) {
            db->ReleaseAlarmInfoList(held);
            return 0;
        }
        // An empty end time is what marks an alarm as open, and the end without a GUID searches by
        // it; a begin must therefore not carry one.
        row.EndTime.clear();
        return db->InsertAlarmInfo(row) < 0 ? -1 : 0;
    }
    if (request != dev_req_alarm_end)
        return -1;
    // One time is fixed before the loop, so all alarms closed by this call get the same end.
    std::string end = row.EndTime.empty() ? nowText() : row.EndTime;
    // Without its GUID, an end closes whatever alarm of the channel is open.
    stowbase::T_AlarmInfoList* open = row.Guid.empty() ? (row.ChannelGuid.empty() ? nullptr : db->QueryAlarmInfo("", row.ChannelGuid))
                                                       : db->QueryAlarmInfo(row.Guid, "");
    // Also the way out for a record with neither alarm nor channel GUID, for which no query was
    // made.
    if (open == nullptr)
        return -1;
    int written = 0;
    int result = 0;
    for (int i = 0; i < open->count; ++i) {
        // Works on a copy of the stored row, so every column except the two times goes back as it
        // was read.
        stowbase::T_AlarmInfo held = open->items[i];
        // Only the search by channel skips ended alarms; an alarm named by its GUID is written
        // even if it already has an end.
        if (row.Guid.empty() && !held.EndTime.empty())
            continue;
        held.EndTime = end;
        if (!row.BeginTime.empty())
            held.BeginTime = row.BeginTime;
        result = worst(result, db->UpdateAlarmInfo(held));
        ++written;
    }
    db->ReleaseAlarmInfoList(open);
    // With three alarms on a channel, two of them ended, one is updated and its result returned.
    // With all three ended nothing is written, and the answer is -1.
    return written == 0 ? -1 : result;
}

// Does not examine the text; the caller must have passed it through StatementCheck. A non-negative
// answer becomes 0, so a row count does not reach the caller.
int ConfigStore::runStatement(const std::string& statement)
{
    Stowbase* db = database();
    if (db == nullptr)
        return -1;
    return db->Execute(statement) < 0 ? -1 : 0;
}

} // namespace sharedata
