// The configuration database as the shared records see it: the reads and
// writes of CSystemInfo and CClient over the database service. Every call
// answers -1 (or an empty result) while no database is connected. Writes
// return 0 or -1; arrays stay the caller's.
#pragma once

#include <qd/QdRecords.h>
#include <sharedata/CRightsCamera.h>

#include <string>
#include <vector>

namespace sharedata {

class ConfigStore {
public:
    static bool connected();

    // 405 all users, 404 the key's user (by GUID); passwords stay empty.
    static bool users(int request, const __tagQdUserInfo* key, std::vector<__tagQdUserInfo>& out);
    // How many users the table holds; -1 when it cannot be read (which
    // "users" cannot tell from an empty table).
    static int userCount();
    // 401 add (the user with the rights row, or nothing), 402 modify (an
    // empty password keeps the stored hash; the rights row changes only with
    // the user row; name and type stay), 403 delete by GUID (with the user's
    // rights and own database account). A given password is always stored
    // as its hash. Each goes through the database's checks of what the
    // session's account may do, and is refused (-1) where it may not.
    static int writeUsers(int request, const __tagQdUserInfo* users, int count);

    // All channels, or the key's channel when its GUID is set.
    static bool channels(const __tagQdChannelParam* key, std::vector<__tagQdChannelParam>& out);
    // A device's password only where the session's account may read it.
    static bool devices(const __tagQdDeviceParam* key, std::vector<__tagQdDeviceParam>& out);
    // 1 add, 2 modify, 3 delete (a deleted device takes its channels along).
    static int writeDevices(int request, const __tagQdDeviceParam* devices, int deviceCount,
                            const __tagQdChannelParam* channels, int channelCount);

    // The rows matching every non-empty key field (record, channel, user).
    static bool channelRights(const __tagQdUserChannelRights* key, std::vector<__tagQdUserChannelRights>& out);
    // The user's rows, in the order of channelRights, each with its camera;
    // *anyChannel whether any channel is stored. False when the read failed.
    static bool rightsCameras(const std::string& userGuid, std::vector<CRightsCamera>& out, bool* anyChannel);
    // 501 add, 502 modify, 503 delete what matches every non-empty key field
    // of each record; count 0 does nothing.
    static int writeChannelRights(int request, const __tagQdUserChannelRights* rights, int count);

    // 104 the filter's channel, 105 all channels.
    static bool storages(int request, const __tagQdStorageInfo* filter, std::vector<__tagQdStorageInfo>& out);
    static int writeStorages(int request, const __tagQdStorageInfo* storages, int count);
    // Record profiles (385): all, or the filter's GUID.
    static bool schedules(const __tagQdSchedulesInfo* filter, std::vector<__tagQdSchedulesInfo>& out);
    static int writeSchedules(int request, const __tagQdSchedulesInfo* schedules, int count);
    static bool servers(std::vector<__tagQdServerInfo>& out);

    // 1101 stores an alarm's begin, 1102 its end (carrying the begin); a
    // 1102 without an alarm GUID closes the channel's open alarms. -1 when
    // nothing was written.
    static int writeAlarm(int request, const __tagQdAlarmData& alarm);
    // A statement that StatementCheck allowed.
    static int runStatement(const std::string& statement);
    // Whether the database answers at all.
    static bool usable();
};

} // namespace sharedata
