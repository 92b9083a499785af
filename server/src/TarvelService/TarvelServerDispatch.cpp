// Dispatch of one XML request by its name.
#include "TarvelServer.h"

#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "ServiceClock.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>

#include <cstdio>
#include <cstring>

namespace netservice_tarvel {

namespace {

// Room for the short answers built here on the stack. The size is passed to the encoder, and a
// returned length below 1 counts as a failure.
constexpr int kAnswerSize = 8192;

using ManagementForward = int (OneToSomeMng::*)(const ClientKey&, TiXmlDocument*);
using MediaForward = int (OneToOneMng::*)(const ClientKey&, TiXmlDocument*);
using ResultEncoder = int (*)(int, unsigned int, char*, int);

// Requests the management manager serves and the dispatcher answers with
// result 1 and no payload when the manager fails.
struct ManagementRequest {
    // Matched exactly against the name in the request, and also used in the log lines.
    const char* name;
    // A negative return makes the dispatcher send the failure answer; with any other result it
    // sends nothing itself, so the handler has to see to the answer.
    ManagementForward forward;
    // Serves the log line only, to tell which encoder failed.
    const char* encoderName;
    // Takes the result, the sequence number, the buffer and its size, in that order.
    ResultEncoder encode;
};

// The failure answers of requests whose encoders also take a payload.
int ServerInfoFailure(int result, unsigned int seq, char* buffer, int size)
{
    // These wrappers fit the longer encoders to ResultEncoder by passing null and zero for the
    // payload, so the table can hold both kinds.
    return tarvelprotocol::GetServerInfoRespEncode(result, seq, nullptr, 0, buffer, size);
}
int AllDeviceFailure(int result, unsigned int seq, char* buffer, int size)
{
    // This answer carries two lists, so two pairs of null pointer and zero count are passed.
    return tarvelprotocol::GetAllDeviceListRespEncode(result, seq, nullptr, 0, nullptr, 0, buffer, size);
}
int UserDeviceFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetUserDeviceListRespEncode(result, seq, nullptr, 0, nullptr, 0, buffer, size);
}
int UserInfoFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetUserInfoRespEncode(result, seq, nullptr, 0, buffer, size);
}
int ChannelRightsFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetChannelRightsInfoRespEncode(result, seq, nullptr, 0, buffer, size);
}
int ViewGroupsFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetViewGroupsRespEncode(result, seq, nullptr, 0, buffer, size);
}
int ViewGroupDataFailure(int result, unsigned int seq, char* buffer, int size)
{
    // Two separate payload pointers here, neither with a count.
    return tarvelprotocol::GetViewGroupDataRespEncode(result, seq, nullptr, nullptr, buffer, size);
}
int SearchRecordFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetSearchRecordRespEncode(result, seq, nullptr, buffer, size);
}
int EMapInfoFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetEMapInfoRespEncode(result, seq, nullptr, buffer, size);
}
int SearchHistoryAlarmFailure(int result, unsigned int seq, char* buffer, int size)
{
    return tarvelprotocol::GetSearchHistoryAlarmRespEncode(result, seq, nullptr, buffer, size);
}

// One row gives a request its handler, its failure answer and its answer when rights are refused,
// as DealWithAll and AnswerRefusal both search this table. An encoder that takes just a result is
// listed directly, while one with a payload needs a wrapper above. The encoder's name does not
// always follow the request's: AddArchiveInfo is answered by GetAddArchiveRespEncode.
const ManagementRequest kManagementRequests[] = {
    {"GetServerInfo", &OneToSomeMng::DoneGetServerInfo, "GetServerInfoRespEncode", ServerInfoFailure},
    {"GetAllDeviceList", &OneToSomeMng::DoneGetAllDevice, "GetAllDeviceListRespEncode", AllDeviceFailure},
    {"GetUserDeviceList", &OneToSomeMng::DoneGetUserDevice, "GetUserDeviceListRespEncode", UserDeviceFailure},
    {"GetUserInfo", &OneToSomeMng::DoneGetUserInfo, "GetUserInfoRespEncode", UserInfoFailure},
    {"GetChannelRightsInfo", &OneToSomeMng::DoneGetChannelRightsInfo, "GetChannelRightsInfoRespEncode",
     ChannelRightsFailure},
    {"GetViewGroups", &OneToSomeMng::DoneGetViewGroups, "GetViewGroupsRespEncode", ViewGroupsFailure},
    {"GetViewGroupData", &OneToSomeMng::DoneGetViewGroupData, "GetViewGroupDataRespEncode", ViewGroupDataFailure},
    {"SetViewGroupData", &OneToSomeMng::DoneSetViewGroupData, "GetSetViewGroupDataRespEncode",
     tarvelprotocol::GetSetViewGroupDataRespEncode},
    {"AddDevice", &OneToSomeMng::DoneAddDevice, "GetAddDeviceRespEncode", tarvelprotocol::GetAddDeviceRespEncode},
    {"UpdateDevice", &OneToSomeMng::DoneUpdateDevice, "GetUpdateDeviceRespEncode",
     tarvelprotocol::GetUpdateDeviceRespEncode},
    {"DeleteDevice", &OneToSomeMng::DoneDeleteDevice, "GetDeleteDeviceRespEncode",
     tarvelprotocol::GetDeleteDeviceRespEncode},
    {"AddStorage", &OneToSomeMng::DoneAddStorage, "GetAddStorageRespEncode", tarvelprotocol::GetAddStorageRespEncode},
    {"UpdateStorage", &OneToSomeMng::DoneUpdateStorage, "GetUpdateStorageRespEncode",
     tarvelprotocol::GetUpdateStorageRespEncode},
    {"DeleteStorage", &OneToSomeMng::DoneDeleteStorage, "GetDeleteStorageRespEncode",
     tarvelprotocol::GetDeleteStorageRespEncode},
    // Schedule writes go the way of the other session-checked writes, so
    // the client never waits on a request nobody answers.
    {"AddSchedule", &OneToSomeMng::DoneAddSchedule, "GetAddScheduleRespEncode",
     tarvelprotocol::GetAddScheduleRespEncode},
    {"UpdateSchedule", &OneToSomeMng::DoneUpdateSchedule, "GetUpdateScheduleRespEncode",
     tarvelprotocol::GetUpdateScheduleRespEncode},
    {"DeleteSchedule", &OneToSomeMng::DoneDeleteSchedule, "GetDeleteScheduleRespEncode",
     tarvelprotocol::GetDeleteScheduleRespEncode},
    {"SearchRecord", &OneToSomeMng::DoneSearchRecord, "GetSearchRecordRespEncode", SearchRecordFailure},
    {"ManualRecord", &OneToSomeMng::DoneManualRecord, "GetManualRecordRespEncode",
     tarvelprotocol::GetManualRecordRespEncode},
    {"AddArchiveInfo", &OneToSomeMng::DoneAddArchive, "GetAddArchiveRespEncode", tarvelprotocol::GetAddArchiveRespEncode},
    {"UpdateArchiveInfo", &OneToSomeMng::DoneUpdateArchive, "GetUpdateArchiveRespEncode",
     tarvelprotocol::GetUpdateArchiveRespEncode},
    {"DeleteArchiveInfo", &OneToSomeMng::DoneDeleteArchive, "GetDeleteArchiveRespEncode",
     tarvelprotocol::GetDeleteArchiveRespEncode},
    {"GetEMapInfo", &OneToSomeMng::DoneGetEMap, "GetEMapInfoRespEncode", EMapInfoFailure},
    {"SetEMapInfo", &OneToSomeMng::DoneSetEMap, "GetSetEMapInfoRespEncode", tarvelprotocol::GetSetEMapInfoRespEncode},
    {"SearchHistoryAlarm", &OneToSomeMng::DoneSearchHistoryAlarm, "GetSearchHistoryAlarmRespEncode",
     SearchHistoryAlarmFailure},
};

// Media requests the media task answers once it runs; a refusal is
// answered here.
struct MediaRequest {
    const char* name;
    MediaForward forward;
    // Result sent when the manager is absent or turns the request down. A request refused for lack
    // of rights gets 1 instead, whatever stands here.
    int refusal;
    const char* encoderName;
    ResultEncoder encode;
};
// PlaybackRecord and DownloadRecord are not listed, since DealWithAll has a branch of its own for
// them and AnswerRefusal names them separately.
const MediaRequest kRefusedMediaRequests[] = {
    {"StartRealplay", &OneToOneMng::DoneRealplay, 10, "GetRealPlayStartRespEncode",
     tarvelprotocol::GetRealPlayStartRespEncode},
    {"DownloadPicture", &OneToOneMng::DoneDownloadPicture, 1, "GetDownloadPictureRespEncode",
     tarvelprotocol::GetDownloadPictureRespEncode},
    {"DownloadEMapPicture", &OneToOneMng::DoneDownloadEMapPicture, 1, "GetDownloadEMapPictureRespEncode",
     tarvelprotocol::GetDownloadEMapPictureRespEncode},
};

// Names the client never sends and that have no effect.
const char* const kNoEffectRequests[] = {"StopRealplay", "PlaybackStop", "DownloadRecordStop", "DownloadPictureStop"};

// Decides only which log line a request gets, not where it goes. A name that passes is one of
// these five, so it can be logged at full length, while other names come from the client unchecked
// and are cut at 64 characters.
bool IsMediaName(const std::string& name)
{
    return name == "StartRealplay" || name == "DownloadPicture" || name == "PlaybackRecord" || name == "DownloadRecord"
        || name == "DownloadEMapPicture";
}

// The array size is deduced, so a table can grow without a count to maintain. The comparison is
// case-sensitive, and the result points into the table itself; null means the name is not in it.
template <typename T, size_t N>
const T* FindByName(const T (&table)[N], const std::string& name)
{
    for (const T& entry : table) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

// Credentials are split at the first colon only, so a password may hold
// colons; without a user name there are no credentials.
void SplitCredentials(const std::string& text, std::string* user, std::string* password)
{
    // "ann:a:b" gives user "ann" and password "a:b", and "ann:" gives an empty password. ":x" and
    // text without a colon leave both empty.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) {
        user->clear();
        password->clear();
        return;
    }
    *user = text.substr(0, colon);
    *password = text.substr(colon + 1);
}

} // namespace

// Handles one request in a fixed order: bind the connection to its token's session, check the
// rights, then branch by name. Each branch returns, so at most one handler runs. Who answers
// differs: some requests are answered here in any case, others only when their handler returns a
// negative result. The document stays the caller's and is released after this returns.
void TarvelServer::DealWithAll(const ClientKey& key, TiXmlDocument* document, const char* packet, int headerLength)
{
    std::string name = tarvelprotocol::GetRequestNameDecode(document);
    if (IsMediaName(name))
        Jw_Write_Log(600, "TarvelServer::DealWithAll", "req : %s, connid:%d", name.c_str(), key.ConnectionId());
    else if (name != "Heartbeat")
        Jw_Write_Log(600, "TarvelServer::DealWithAll", "req : %.64s, seq:%u", name.c_str(), key.SeqNumber());

    // Either pointer can be null when its manager does not exist; the branches below then treat
    // the request as failed or skip that manager.
    OneToSomeMng* management = OneToSomeMng::GetObject();
    OneToOneMng* media = OneToOneMng::GetObject();
    // Binding comes before the rights check, which goes by connection number: a connection
    // presenting its token for the first time must already belong to the session. Login and Logout
    // are left out, as the one asks for a new session and the other ends one.
    if (name != "Login" && name != "Logout")
        BindSession(key, document);
    if (!m_rights->Allowed(name, document, key.ConnectionId())) {
        AnswerRefusal(key, name);
        return;
    }

    if (name == "Login") {
        DealWithLogin(key, document, packet, headerLength);
        return;
    }
    // The manager's result is not looked at: the client gets 0 even when no manager exists. The
    // answer goes out last, after both managers have been told.
    if (name == "Logout") {
        if (management != nullptr)
            management->DoneLogout(key, document);
        if (media != nullptr)
            media->CloseSession(tarvelprotocol::GetLogoutReqTokenDecode(document));
        Answer(key, "Logout", 0, "GetLogoutRespEncode", tarvelprotocol::GetLogoutRespEncode);
        return;
    }
    if (name == "Heartbeat") {
        AnswerHeartbeat(key);
        return;
    }
    // A missing manager counts as -1 and takes the same path as a handler that failed, so the
    // client receives result 1 in both cases.
    if (const ManagementRequest* request = FindByName(kManagementRequests, name)) {
        int result = management == nullptr ? -1 : (management->*request->forward)(key, document);
        if (result < 0) {
            Jw_Write_Log(600, "TarvelServer::DealWithAll", "resp: %s Failed! seq:%u", request->name, key.SeqNumber());
            Answer(key, request->name, 1, request->encoderName, request->encode);
        }
        return;
    }
    // Unlike the table requests, these two are answered here on success as well, so their handlers
    // must not answer too. A negative result becomes 1 in the answer and anything else 0.
    if (name == "PtzControl" || name == "Notification") {
        bool ptz = name == "PtzControl";
        int result = -1;
        if (ptz && media != nullptr)
            result = media->DonePtz(key, document);
        else if (!ptz && management != nullptr)
            result = management->DoneNotification(key, document);
        if (ptz)
            Answer(key, "PtzControl", result < 0 ? 1 : 0, "GetPtzRespEncode", tarvelprotocol::GetPtzRespEncode);
        else
            Answer(key, "Notification", result < 0 ? 1 : 0, "GetNotificationRespEncode",
                   tarvelprotocol::GetNotificationRespEncode);
        return;
    }
    // Only a failure is answered here, with result 10; nothing is sent from this branch once the
    // media manager has accepted the request.
    if (name == "PlaybackRecord" || name == "DownloadRecord") {
        bool playback = name == "PlaybackRecord";
        int result = media == nullptr ? -1
            : playback                ? media->DonePlaybackRecord(key, document)
                                      : media->DoneDownloadRecord(key, document);
        if (result < 0 && playback)
            Answer(key, "PlaybackRecord", 10, "GetPlaybackRecordRespEncode", tarvelprotocol::GetPlaybackRecordRespEncode);
        else if (result < 0)
            Answer(key, "DownloadRecord", 10, "GetDownloadRecordRespEncode", tarvelprotocol::GetDownloadRecordRespEncode);
        return;
    }
    if (name == "PlaybackControl") {
        __tagQdPlayBackCtrl control;
        // The failure answer below encodes this structure, so it must hold defined values even
        // when decoding stops early. It then goes out zeroed; if the manager was what failed, it
        // carries the decoded values.
        qd::zeroFill(control);
        if (DealWithPlaybackRecordCtrl(key, document, &control) < 0) {
            Jw_Write_Log(600, "TarvelServer::DealWithAll", "resp: PlaybackControl Failed! seq:%u", key.SeqNumber());
            char answer[kAnswerSize] = {};
            int length = tarvelprotocol::GetPlaybackControlRespEncode(1, key.SeqNumber(), &control, answer, kAnswerSize);
            if (length < 1)
                Jw_Write_Log(600, "TarvelServer::DealWithAll", "tarvelprotocol::GetPlaybackControlRespEncode failed!");
            else
                SendData(key.ConnectionId(), answer, length);
        }
        return;
    }
    // Written as a loop over the media table. Once the name matches, the function returns whether
    // or not the request was accepted, so a media request never reaches the lines below.
    for (const auto& request : kRefusedMediaRequests) {
        if (name != request.name)
            continue;
        // A refused request is answered at once: the client would otherwise
        // wait out its own time-out.
        if (media == nullptr || (media->*request.forward)(key, document) < 0)
            Answer(key, request.name, request.refusal, request.encoderName, request.encode);
        return;
    }
    // These names are recognised so that they end quietly and do not show up as unknown requests.
    for (const char* ignored : kNoEffectRequests) {
        if (name == ignored)
            return;
    }
    // An unknown name is only printed, cut to 64 characters because it comes from the client; no
    // answer is sent.
    std::printf("error request name:%.64s\n", name.c_str());
}

// Encodes a result-only answer and sends it under the request's own sequence number, by which the
// client can match it. If the encoder yields less than one byte, nothing is sent and only the log
// tells of it.
void TarvelServer::Answer(const ClientKey& key, const char* request, int result, const char* encoderName,
                          ResultEncoder encode)
{
    char answer[kAnswerSize] = {};
    int length = encode(result, key.SeqNumber(), answer, kAnswerSize);
    if (length < 1) {
        Jw_Write_Log(600, "TarvelServer::DealWithAll", "tarvelprotocol::%s failed! (%s)", encoderName, request);
        return;
    }
    SendData(key.ConnectionId(), answer, length);
}

// Answers a request the rights check turned down, with result 1 and the encoder its normal answer
// would use. Both tables are searched first, then the names that DealWithAll handles in branches
// of their own. StartRealplay shows the difference: 1 from here, 10 when its handler fails. A name
// with no match here gets no answer.
void TarvelServer::AnswerRefusal(const ClientKey& key, const std::string& name)
{
    if (const ManagementRequest* request = FindByName(kManagementRequests, name)) {
        Answer(key, request->name, 1, request->encoderName, request->encode);
        return;
    }
    for (const auto& request : kRefusedMediaRequests) {
        if (name == request.name) {
            Answer(key, request.name, 1, request.encoderName, request.encode);
            return;
        }
    }
    if (name == "PlaybackRecord")
        Answer(key, "PlaybackRecord", 1, "GetPlaybackRecordRespEncode", tarvelprotocol::GetPlaybackRecordRespEncode);
    else if (name == "DownloadRecord")
        Answer(key, "DownloadRecord", 1, "GetDownloadRecordRespEncode", tarvelprotocol::GetDownloadRecordRespEncode);
    else if (name == "PtzControl")
        Answer(key, "PtzControl", 1, "GetPtzRespEncode", tarvelprotocol::GetPtzRespEncode);
}

// Does not go through Answer because the heartbeat encoder takes no result and so does not fit
// ResultEncoder.
void TarvelServer::AnswerHeartbeat(const ClientKey& key)
{
    char answer[kAnswerSize] = {};
    int length = tarvelprotocol::GetHeartBeatRespEncode(key.SeqNumber(), answer, kAnswerSize);
    if (length < 1) {
        Jw_Write_Log(600, "TarvelServer::DealWithAll", "tarvelprotocol::GetHeartBeatRespEncode failed!");
        return;
    }
    SendData(key.ConnectionId(), answer, length);
}

// Takes the credentials from the packet's HTTP header, not from the XML, so only headerLength
// bytes are searched. The decoded text is split into user and password, and the login then either
// goes to the manager at once or is held for later.
void TarvelServer::DealWithLogin(const ClientKey& key, TiXmlDocument* document, const char* packet, int headerLength)
{
    std::string value = tarvelprotocol::GetAuthorization(packet, headerLength);
    std::string text = tarvelprotocol::GetAuthorizationDecode(value.data(), static_cast<int>(value.size()));
    std::string user;
    std::string password;
    SplitCredentials(text, &user, &password);
    OneToSomeMng* management = OneToSomeMng::GetObject();
    if (management == nullptr)
        return;
    // After wrong passwords the attempt waits unverified, and its answer is
    // then the one any login gets.
    int64_t delay = management->LoginDelayMs(key.ConnectionId(), user);
    if (delay > 0) {
        Jw_Write_Log(300, "TarvelServer::DealWithLogin", "login of %.64s held %lld ms after failures, connid:%d",
                     user.c_str(), static_cast<long long>(delay), key.ConnectionId());
        // Everything is stored by value, since packet and document are gone once this request has
        // been handled. With the clock at 5000 ms and a delay of 2000 the login is due at 7000,
        // and ReleaseDelayedLogins runs it in the first pass at or after that time. Both use the
        // same millisecond clock, so the two values can be compared.
        m_delayedLogins.push_back(DelayedLogin{ServiceClock::NowMs() + delay, key, user, password});
        return;
    }
    management->DoneLogin(user, password, key, document);
}

// Returns a negative value for a request that cannot be decoded or a missing manager, and
// otherwise what the manager returns. The caller's control is written only after a successful
// decode, so it keeps its zeros on the early returns.
int TarvelServer::DealWithPlaybackRecordCtrl(const ClientKey& key, TiXmlDocument* document,
                                             __tagQdPlayBackCtrl* control)
{
    TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    if (request == nullptr)
        return -1;
    // Starts as a failure, so a decoder that leaves it untouched is not taken for a success.
    int error = -1;
    __tagQdPlayBackCtrl decoded = tarvelprotocol::GetPlayBackCtrlParamDecode(request, &error);
    if (error != 0)
        return -1;
    *control = decoded;
    OneToSomeMng* management = OneToSomeMng::GetObject();
    // The media manager is passed along as it is and may be null here.
    return management == nullptr ? -1
                                 : management->DonePlayBackControl(key, document, control, OneToOneMng::GetObject());
}

void TarvelServer::BindSession(const ClientKey& key, TiXmlDocument* document)
{
    // A connection that presents a known token joins that token's session
    // (a client shares one login among its connections to a server).
    // Only from the address the login came from: a token seen elsewhere
    // opens nothing.
    std::string token = tarvelprotocol::GetTokenDecode(document);
    // Leaves early for a request without a token, for an unknown token, and for a connection
    // already in the session. The last is the usual case after the first request, and it saves
    // looking up the peer address again.
    if (token.empty() || !m_tokens->ExistToken(token) || m_users->IsBound(token, key.ConnectionId()))
        return;
    // A refusal is only logged. The request goes on to the rights check, where the connection
    // counts as whatever it was bound to before.
    if (m_users->BindConnection(token, key.ConnectionId(), m_listener->PeerAddress(key.ConnectionId())) < 0)
        Jw_Write_Log(300, "TarvelServer::BindSession", "token of another address refused, connid:%d",
                     key.ConnectionId());
}

} // namespace netservice_tarvel
