/*
 * Reads user, login and channel-rights records through the client object and hands them out as
 * copies the caller owns. allUsers, userByGuid and channelRights zero a key record, send it with a
 * request code and hold the reply in a list holder while the records are copied out. The methods
 * ending in "In" search a vector from an earlier allUsers call instead, so several lookups can
 * share one read.
 */
#include "UserDirectory.h"

#include "ClientList.h"

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

namespace {

// Copies the records by value, because the list goes back to the client when the caller's holder
// ends. A null list and a list without items both give an empty vector.
std::vector<__tagQdUserInfo> usersOf(const __tagQdUserInfoList* list)
{
    std::vector<__tagQdUserInfo> users;
    if (list == nullptr || list->items == nullptr)
        return users;
    users.assign(list->items, list->items + list->count);
    return users;
}

} // namespace

std::string UserDirectory::guidOf(const __tagQdUserInfo& user)
{
    return qd::readText(user.guid);
}

std::string UserDirectory::nameOf(const __tagQdUserInfo& user)
{
    return qd::readText(user.userName);
}

__tagQdUserInfo UserDirectory::currentUser(bool* listed)
{
    return currentUserIn(allUsers(), listed);
}

__tagQdUserInfo UserDirectory::currentUserIn(const std::vector<__tagQdUserInfo>& users, bool* listed)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    if (listed != nullptr)
        *listed = false;
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return user;
    client->GetCurrentUserInfo(&user);
    const std::string name = nameOf(user);
    // The loop runs on after a match, so of the listed names "admin", "guest", "admin" the third
    // record wins. Without a match the client's own login record is returned unchanged.
    for (const __tagQdUserInfo& other : users) {
        if (nameOf(other) != name)
            continue;
        user = other;
        if (listed != nullptr)
            *listed = true;
    }
    return user;
}

std::vector<__tagQdUserInfo> UserDirectory::allUsers(bool* listed)
{
    CClient* client = CClient::GetInstence();
    if (listed != nullptr)
        *listed = false;
    if (client == nullptr)
        return {};
    __tagQdUserInfo key;
    qd::zeroFill(key);
    const ClientUserList list(client, client->GetUserInfo(dev_req_get_all_user_info, &key, 0, false));
    // Tells an empty user list from a failed read, which the returned vector alone cannot show.
    if (listed != nullptr)
        *listed = static_cast<bool>(list);
    return usersOf(list.get());
}

bool UserDirectory::userByGuid(const std::string& guid, __tagQdUserInfo* user)
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr || guid.empty())
        return false;
    __tagQdUserInfo key;
    qd::zeroFill(key);
    // The GUID is the only field set in the zeroed key, and the call below passes 1 where allUsers
    // passes 0.
    qd::writeText(key.guid, guid);
    const ClientUserList list(client, client->GetUserInfo(dev_req_get_user_info, &key, 1, false));
    std::vector<__tagQdUserInfo> found = usersOf(list.get());
    if (found.empty())
        return false;
    *user = found.back();
    return true;
}

bool UserDirectory::userByGuidIn(const std::vector<__tagQdUserInfo>& users, const std::string& guid,
                                 __tagQdUserInfo* user)
{
    if (guid.empty())
        return false;
    bool found = false;
    for (const __tagQdUserInfo& listed : users) {
        if (guidOf(listed) != guid)
            continue;
        *user = listed;
        found = true;
    }
    return found;
}

std::vector<__tagQdUserChannelRights> UserDirectory::channelRights(const std::string& userGuid, int request)
{
    std::vector<__tagQdUserChannelRights> rights;
    CClient* client = CClient::GetInstence();
    if (client == nullptr || userGuid.empty())
        return rights;
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, userGuid);
    // The count argument depends on the request: 1 for dev_req_get_user_channel_rights, 0 for
    // another code. Whatever comes back, the loop below keeps only records that carry this user's
    // GUID.
    const ClientRightsList list(client, client->GetChannelRightsParam(
                                            request, &key, request == dev_req_get_user_channel_rights ? 1 : 0, false));
    for (int i = 0; list && list->items != nullptr && i < list->count; ++i) {
        if (qd::readText(list->items[i].userGuid) == userGuid)
            rights.push_back(list->items[i]);
    }
    return rights;
}

std::vector<CRightsCamera> UserDirectory::rightsCameras(const std::string& userGuid, bool* anyChannel)
{
    std::vector<CRightsCamera> cameras;
    *anyChannel = false;
    CClient* client = CClient::GetInstence();
    if (client == nullptr || userGuid.empty())
        return cameras;
    std::vector<CRightsCamera> read;
    if (!client->GetChannelRightsCameras(userGuid, read, anyChannel))
        return cameras;
    for (CRightsCamera& camera : read) {
        // Cameras of other users are left behind in the local vector; the matching ones are moved,
        // as that vector ends with the call.
        if (qd::readText(camera.rights.userGuid) == userGuid)
            cameras.push_back(std::move(camera));
    }
    return cameras;
}
