// What a user may do, as the database holds it: the user's type and its
// rights on channels, looked up by the user name a login was made with.
#pragma once

#include <qd/QdRecords.h>

#include <set>
#include <string>
#include <vector>

namespace hostkit {

class UserAccess {
public:
    // The user's type (QdUserType), -1 for an unknown user or no database.
    static int TypeOf(const std::string& userName);
    // A Super User or an Administrator.
    static bool IsAdministrator(int type);
    // The user's rights row for the channel: true found, else *rights all zero.
    static bool ChannelRights(const std::string& userName, const std::string& channelGuid,
                              __tagQdUserChannelRights* rights);
    // The channels whose rights row of the user grants Access, ordered by
    // number: a row without Access keeps the other rights for later but
    // gives the user no camera.
    static std::vector<__tagQdChannelParam> AccessibleChannels(const std::string& userName);
    // The devices of those channels.
    static std::set<std::string> DevicesWithRights(const std::string& userName);

private:
    // The user's Guid, "" when there is no such user.
    static std::string GuidOf(const std::string& userName, int* type);
};

} // namespace hostkit
