/*
 * Decides by a request's name, its document and its connection whether it may go on. Allowed first
 * has SystemAllowed stop system accounts, then looks the name up in two tables. Administrator
 * requests are judged by the connection's sessions, channel requests by the session of the
 * request's token and its rights on the channels named. A name in neither table passes, so a new
 * request that needs a limit has to be added to one.
 */
#include "RequestRights.h"

#include "UserList.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <cstring>
#include <vector>

namespace netservice_tarvel {

namespace {

using ChannelRight = uint8_t __tagQdUserChannelRights::*;

const char* const kAdministratorRequests[] = {
    "AddDevice",   "UpdateDevice",   "DeleteDevice",   "AddStorage",     "UpdateStorage",     "DeleteStorage",
    "AddSchedule", "UpdateSchedule", "DeleteSchedule", "AddArchiveInfo", "UpdateArchiveInfo", "DeleteArchiveInfo",
};

struct ChannelRequest {
    const char* name;
    // Points at the field of the rights row that HoldsRight tests, so a further channel request
    // needs only a table row.
    ChannelRight right;
};

const ChannelRequest kChannelRequests[] = {
    {"StartRealplay", &__tagQdUserChannelRights::VideoLive},
    {"PlaybackRecord", &__tagQdUserChannelRights::VideoBrowse},
    {"SearchRecord", &__tagQdUserChannelRights::VideoBrowse},
    {"DownloadRecord", &__tagQdUserChannelRights::AviExport},
    {"DownloadPicture", &__tagQdUserChannelRights::JpegExport},
    {"PtzControl", &__tagQdUserChannelRights::Ptz},
    {"ManualRecord", &__tagQdUserChannelRights::StartRecording},
};

bool IsAdministrator(int loginid)
{
    int type = QdSvrLoginUserType(loginid);
    return type == QD_USER_SUPER || type == QD_USER_ADMINISTRATOR;
}

// What a system account (the storage push's) may send once logged in: its
// storage records, and what keeps or ends its session.
const char* const kSystemRequests[] = {"UpdateStorage", "Heartbeat", "Logout"};

bool IsSystemRequest(const std::string& name)
{
    for (const char* request : kSystemRequests) {
        if (name == request)
            return true;
    }
    return false;
}


// The channels a request names: its ChannelGuid, or for a picture download
// that of every item.
std::vector<std::string> RequestChannels(const std::string& name, TiXmlDocument* document)
{
    std::vector<std::string> channels;
    // Yields exactly one entry here, perhaps an empty one, which HoldsRight refuses. A picture
    // download without items yields an empty list, which Allowed refuses.
    if (name != "DownloadPicture") {
        channels.push_back(tarvelprotocol::GetRealPlayStartReqChannelGuidDecode(document));
        return channels;
    }
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    const TiXmlElement* item = request == nullptr ? nullptr : request->FirstChildElement("PictureItem");
    for (; item != nullptr; item = item->NextSiblingElement("PictureItem")) {
        __tagQdRecordElementParam decoded = tarvelprotocol::GetPictureParamDecode(item);
        channels.push_back(qd::readText(decoded.ChannelGuid));
    }
    return channels;
}

bool HoldsRight(int loginid, const std::string& channel, ChannelRight right)
{
    __tagQdUserChannelRights rights;
    // The row is read only after the SDK has filled it; a negative result counts as no right.
    if (channel.empty() || QdSvrLoginChannelRights(loginid, channel.c_str(), &rights) < 0)
        return false;
    // Without Access the camera is not the user's, whatever else the row
    // keeps.
    return rights.Access != 0 && rights.*right != 0;
}

void LogRefusal(const std::string& user, const std::string& request, int connid)
{
    Jw_Write_Log(300, "RequestRights::Allowed", "request %.64s refused for user %.64s, connid:%d", request.c_str(),
                 user.c_str(), connid);
}

} // namespace

bool RequestRights::Allowed(const std::string& name, TiXmlDocument* document, int connid)
{
    if (m_users == nullptr)
        return true;
    // Has to come before the tables, or a system account would get through with any name that
    // neither of them holds.
    if (!SystemAllowed(name, document, connid))
        return false;
    for (const char* request : kAdministratorRequests) {
        if (name != request)
            continue;
        std::vector<SessionUser> sessions = m_users->SessionsOf(connid);
        if (sessions.empty())
            return true;
        // One fitting session on the connection is enough. UpdateStorage also passes for a system
        // account that is no administrator, which is why it stands in both name lists.
        for (const SessionUser& session : sessions) {
            if ((name == "UpdateStorage" && session.systemAccount) || IsAdministrator(session.loginid))
                return true;
        }
        LogRefusal(sessions.front().name, name, connid);
        return false;
    }
    for (const ChannelRequest& request : kChannelRequests) {
        if (name != request.name)
            continue;
        SessionUser session;
        if (!m_users->SessionOf(tarvelprotocol::GetTokenDecode(document), connid, &session))
            return true;
        if (IsAdministrator(session.loginid))
            return true;
        std::vector<std::string> channels = RequestChannels(name, document);
        // An empty list starts as refused, and the first channel without the right settles the
        // rest: with rights yes, no, yes the third is never looked up.
        bool allowed = !channels.empty();
        for (const std::string& channel : channels)
            allowed = allowed && HoldsRight(session.loginid, channel, request.right);
        if (!allowed)
            LogRefusal(session.name, name, connid);
        return allowed;
    }
    return true;
}

bool RequestRights::SystemAllowed(const std::string& name, TiXmlDocument* document, int connid)
{
    if (name == "Login" || IsSystemRequest(name))
        return true;
    // Gathers the connection's sessions and the token's own; the same session listed twice does no
    // harm. A single system account among them refuses the request, even beside ordinary users.
    std::vector<SessionUser> sessions = m_users->SessionsOf(connid);
    SessionUser byToken;
    if (m_users->SessionOf(tarvelprotocol::GetTokenDecode(document), connid, &byToken))
        sessions.push_back(byToken);
    for (const SessionUser& session : sessions) {
        if (session.systemAccount) {
            LogRefusal(session.name, name, connid);
            return false;
        }
    }
    return true;
}

} // namespace netservice_tarvel
