/*
 * Answers what a user may do by first turning the user name into a Guid and type, then looking up
 * rights rows by that Guid. Failures along the way end in the least access: type -1, zeroed rights
 * or an empty list. Nothing is cached, so each call queries the database again and sees its
 * current state.
 */
#include "UserAccess.h"

#include <ConfigStore.h>
#include <RecordRows.h>
#include <Stowbase.h>
#include <qd/QdBase.h>
#include <qd/QdEnums.h>

#include <vector>

namespace hostkit {

std::string UserAccess::GuidOf(const std::string& userName, int* type)
{
    *type = -1;
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    // An empty name would match every user.
    if (db == nullptr || userName.empty())
        return {};
    stowbase::T_UserInfoList* list = db->QueryUser("", userName, "");
    std::string guid;
    // The first match decides; with no match the Guid stays empty and the type -1, which callers
    // take as an unknown user.
    if (list != nullptr && list->count > 0) {
        guid = list->items[0].Guid;
        *type = list->items[0].Type;
    }
    db->ReleaseUser(list);
    return guid;
}

int UserAccess::TypeOf(const std::string& userName)
{
    int type = -1;
    GuidOf(userName, &type);
    return type;
}

bool UserAccess::IsAdministrator(int type)
{
    return type == QD_USER_SUPER || type == QD_USER_ADMINISTRATOR;
}

bool UserAccess::ChannelRights(const std::string& userName, const std::string& channelGuid,
                               __tagQdUserChannelRights* rights)
{
    // Cleared before the first check, so a caller that ignores a false result still sees no
    // rights.
    qd::zeroFill(*rights);
    int type = -1;
    std::string userGuid = GuidOf(userName, &type);
    if (userGuid.empty() || channelGuid.empty())
        return false;
    // The key is a rights record with just the two Guids filled in and the rest zero.
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, userGuid);
    qd::writeText(key.channelGuid, channelGuid);
    std::vector<__tagQdUserChannelRights> found;
    if (!sharedata::ConfigStore::channelRights(&key, found) || found.empty())
        return false;
    *rights = found.front();
    return true;
}

std::vector<__tagQdChannelParam> UserAccess::AccessibleChannels(const std::string& userName)
{
    std::vector<__tagQdChannelParam> channels;
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    int type = -1;
    std::string userGuid = GuidOf(userName, &type);
    if (db == nullptr || userGuid.empty())
        return channels;
    // Only the user is set in this key, since rows for more than one channel are wanted.
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, userGuid);
    std::vector<__tagQdUserChannelRights> rows;
    sharedata::ConfigStore::channelRights(&key, rows);
    // If the lookup brings no rows this stays empty and no channel passes the filter below.
    std::set<std::string> granted;
    for (const auto& row : rows) {
        if (row.Access != 0)
            granted.insert(qd::readText(row.channelGuid));
    }
    stowbase::T_CHANNEL_LIST* list = db->QueryChannel(userGuid);
    for (int i = 0; list != nullptr && i < list->count; ++i) {
        // A channel must both come from the user's channel query and have a granting row. Walking
        // the query's list, not the set, keeps the database's order.
        if (granted.count(list->items[i].Guid) != 0)
            channels.push_back(sharedata::RecordRows::channelRecord(list->items[i]));
    }
    db->ReleaseChannelList(list);
    return channels;
}

// The set folds repeats: three accessible channels on one device give one entry.
std::set<std::string> UserAccess::DevicesWithRights(const std::string& userName)
{
    std::set<std::string> devices;
    for (const auto& channel : AccessibleChannels(userName))
        devices.insert(qd::readText(channel.deviceGuid));
    return devices;
}

} // namespace hostkit
