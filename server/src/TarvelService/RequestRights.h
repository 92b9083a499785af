// What a session's user may ask for: configuration writes only a Super User
// or an Administrator, media and record searches of a channel by the user's
// rights on it, and a system account (the storage push's) nothing but its
// storage records. Rights are read from the server SDK at each request, so a
// changed right counts at once.
#pragma once

#include <string>

class TiXmlDocument;

namespace netservice_tarvel {

class UserList;

class RequestRights {
public:
    explicit RequestRights(UserList* users) : m_users(users) {}

    // False when the request is refused for the connection's user; the
    // refusal is logged with the user name and the request name. Requests
    // without a session are left to their handlers' own checks.
    bool Allowed(const std::string& name, TiXmlDocument* document, int connid);

private:
    // False for anything but the few requests of a system account, when the
    // connection or the request's token belongs to one.
    bool SystemAllowed(const std::string& name, TiXmlDocument* document, int connid);

    UserList* m_users;
};

} // namespace netservice_tarvel
