/*
 * Runs one login at a time against a server through the SDK: it connects, loads the user's
 * configuration, and passes server events on to the client's callback. login() must succeed before
 * load(), which queues runLoad() on m_loader; that gathers the answers in a local CClientContent
 * and gives it to ClientData in one go. Events to the client go through m_delivery. logout()
 * raises m_generation, and work begun under an earlier number stops at its next check. m_mutex
 * guards the connection, event handle, login record and open replies.
 */
#include "ClientSession.h"

#include "LayoutStore.h"
#include "ServerReply.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <cstring>

namespace sharedata {

namespace {

// The limit holds per request, not for the whole load. With three view groups runLoad() makes nine
// requests, so its waits may add up to 270 seconds.
constexpr auto kAnswerTime = std::chrono::seconds(30);

// Copies the records out of the answer so that they outlast it. A missing answer, a null array or
// a count below 1 gives an empty vector. The cast is unchecked: Record must be the type that the
// request returns.
template <typename Record>
std::vector<Record> records(const __tagQdCallbackData* data)
{
    std::vector<Record> out;
    if (data == nullptr || data->records == nullptr || data->count < 1)
        return out;
    const auto* first = static_cast<const Record*>(data->records);
    out.assign(first, first + data->count);
    return out;
}

} // namespace

ClientSession::ClientSession(ClientData& data) : m_data(data) {}

// logout() goes first, as it cancels the replies that runLoad() may be waiting for. The callback
// is cleared last, after delivery has been stopped.
ClientSession::~ClientSession()
{
    logout();
    m_loader.stop();
    m_delivery.stop();
    m_callback.clear();
}

// Ends any earlier login first, even if the new one then fails. Returns a login_result code; on
// anything but LoggedIn the session is left without a connection.
int ClientSession::login(const __tagQdDeviceParam& server)
{
    logout();
    __tagQdDeviceParam record = server;
    // A key is made only if the caller brought none. It stays in the record that ClientData
    // receives below, so the server records built there carry the same key.
    if (record.serverKey[0] == '\0') {
        char key[48] = {};
        CSystemInfo::GetGuid(key, sizeof(key));
        qd::writeText(record.serverKey, key);
    }
    int connection = QdSdkConnectDevice(&record, 1);
    if (connection < 0)
        return qd::login_result::Unreachable;
    // Registered before the login, so events can arrive while it is still running; onServerEvent()
    // drops them until a load has completed.
    QdSdkSetEventCallback(connection, &ClientSession::onServerEvent, this);
    int code = QdSdkLoginServer(connection);
    if (code != qd::login_result::LoggedIn) {
        QdSdkDisConnectDevice(connection);
        return code;
    }
    // The SDK restores a lost server connection; 3 and 1 tell the client.
    QdSdkSetAutoConnect(connection, 1);
    // The connection is published only after a successful login. Until then load() and
    // searchRecord() see -1 and refuse.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connection = connection;
    m_login = record;
    m_data.setLogin(record);
    return code;
}

// Can be called without a login and then still raises the generation and cancels replies. Clearing
// m_loaded early makes onServerEvent() ignore events that arrive during the teardown.
int ClientSession::logout()
{
    int generation = ++m_generation;
    m_loaded = false;
    int connection;
    int event;
    std::vector<std::shared_ptr<ServerReply>> replies;
    {
        // The handles and replies are taken over under the lock, but the SDK is called after it is
        // released. The local vector keeps the reply objects alive until the connection is closed,
        // as the SDK holds plain pointers to them.
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = m_connection;
        event = m_event;
        m_connection = -1;
        m_event = -1;
        replies.swap(m_replies);
    }
    for (auto& reply : replies)
        reply->cancel();
    if (connection < 0)
        return 0;
    // A logged-out client keeps none of the user's rights.
    if (CSystemInfo* system = CSystemInfo::GetInstence())
        system->UseInstallationAccount();
    // Undone in reverse order: the event first, then the login, then the connection that both
    // depend on.
    QdSdkStopEvent(event);
    QdSdkCloseEvent(event);
    QdSdkLogoutDevice(connection);
    QdSdkDisConnectDevice(connection);
    // Events of the login that ended are not delivered any more.
    for (int old = 0; old < generation; ++old)
        m_delivery.purge(old + 1);
    return 0;
}

int ClientSession::setCallback(CClientEventCallback callback, void* user)
{
    m_callback.set(callback, user);
    return 0;
}

int ClientSession::connection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connection;
}

// A return of 0 means that the load was queued. Its outcome comes later as a LoadFinished or
// LoadFailed event, or not at all if a logout intervenes. The generation is taken now, so a load
// queued before a logout does not run for the next login.
int ClientSession::load()
{
    if (connection() < 0)
        return -1;
    int generation = m_generation.load();
    m_loader.post([this, generation] { runLoad(generation); });
    return 0;
}

// Sends one request and blocks until it is answered, cancelled or out of time. Returns false if
// the login has ended, sending failed or no answer came; take receives the answer's data.
bool ClientSession::ask(int generation, int step,
                        const std::function<int(int, QdSdkResultCallback, void*)>& send,
                        const std::function<void(const __tagQdDeviceOperResult&, const __tagQdCallbackData*)>& take)
{
    auto reply = std::make_shared<ServerReply>(take);
    int link;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked under the same lock that adds the reply. logout() raises the generation before
        // it collects the replies, so a reply is either collected and cancelled there or never
        // added.
        if (!current(generation))
            return false;
        link = m_connection;
        m_replies.push_back(reply);
    }
    // A negative result from send means that no answer will come, so the wait is skipped. After a
    // timeout the reply stays in m_replies until logout, so a late callback still finds its
    // object.
    bool answered = send(link, &ServerReply::callback, reply.get()) >= 0 && reply->wait(kAnswerTime);
    // Progress is reported even for a request that failed, so the client's step count moves on.
    if (current(generation))
        emit(step, nullptr, 0, 0);
    return answered;
}

bool ClientSession::useOwnAccount(int generation, const std::string& userGuid)
{
    CSystemInfo* system = CSystemInfo::GetInstence();
    std::string password;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!current(generation))
            return false;
        password = qd::readText(m_login.password);
    }
    // Without a CSystemInfo instance there is no account to switch, which counts as success. The
    // call is made outside m_mutex, for which the password was copied; the copy is overwritten
    // afterwards.
    const bool opened = system == nullptr || system->UseUserAccount(userGuid.c_str(), password.c_str()) == 0;
    password.assign(password.size(), '\0');
    return opened;
}

// Only the devices, the user and the switch to the user's account are required; failure there ends
// the load with LoadFailed. If a later request fails, its part stays empty and the load goes on.
// ClientData sees nothing before the whole content is gathered.
void ClientSession::runLoad(int generation)
{
    CClientContent content;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!current(generation))
            return;
    }
    bool ok = ask(generation, 203,
                  [](int c, QdSdkResultCallback cb, void* u) { return QdSdkGetDeviceParam(c, dev_req_get_user_device_info, cb, u); },
                  [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
                      content.devices = records<__tagQdDeviceParam>(data);
                      if (data != nullptr && data->records2 != nullptr && data->count2 > 0) {
                          const auto* first = static_cast<const __tagQdChannelParam*>(data->records2);
                          content.channels.assign(first, first + data->count2);
                      }
                  });
    ok = ok && ask(generation, 204,
                   [](int c, QdSdkResultCallback cb, void* u) { return QdSdkGetUserParam(c, dev_req_get_user_info, cb, u); },
                   [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
                       std::vector<__tagQdUserInfo> users = records<__tagQdUserInfo>(data);
                       // Only the first user record is used. With no record the GUID stays empty,
                       // which the check below treats as a failed load.
                       if (!users.empty())
                           content.user = users.front();
                       qd::zeroFill(content.user.password);
                   });
    // From here on the configuration database is used as the user's own
    // account, whose rights the database itself holds to.
    if (!ok || content.user.guid[0] == '\0' || !useOwnAccount(generation, qd::readText(content.user.guid))) {
        if (current(generation))
            emit(qd::data_event::LoadFailed, nullptr, 0, 0);
        return;
    }
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, qd::readText(content.user.guid));
    ask(generation, 205,
        [&](int c, QdSdkResultCallback cb, void* u) {
            return QdSdkGetChannelRightsParam(c, dev_req_get_user_channel_rights, &key, 1, cb, u);
        },
        [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
            content.channelRights = records<__tagQdUserChannelRights>(data);
        });
    // The server answers an empty user with every user's view groups; the
    // logged-in user gets the shared ones and only their own private one.
    __tagQdViewGroupInfo viewGroupKey;
    qd::zeroFill(viewGroupKey);
    qd::writeText(viewGroupKey.userGuid, qd::readText(content.user.guid));
    std::vector<__tagQdViewGroupInfo> viewGroups;
    ask(generation, 206,
        [&](int c, QdSdkResultCallback cb, void* u) {
            return QdSdkGetViewGroupInfo(c, dev_req_get_view_group_info, &viewGroupKey, cb, u);
        },
        [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
            viewGroups = records<__tagQdViewGroupInfo>(data);
        });
    for (size_t i = 0; i < viewGroups.size(); ++i) {
        __tagQdViewGroupInfo info = viewGroups[i];
        CClientViewGroup group;
        group.info = info;
        // With three view groups the steps sent are 0, 0 and 207; emit() ignores 0, so the client
        // sees 207 once, after the last group.
        bool last = i + 1 == viewGroups.size();
        auto fetch = [&](int c, QdSdkResultCallback cb, void* u) {
            return QdSdkGetViewGroupData(c, dev_req_get_view_group_data, &info, cb, u);
        };
        auto take = [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
            if (data != nullptr && data->records != nullptr && data->count > 0) {
                // flatten() replaces the whole group, including its info, so the info from the
                // list is put back. If the fetch fails, the group is still added with its info
                // alone.
                group = LayoutStore::flatten(*static_cast<const __tagQdViewGroup*>(data->records));
                group.info = info;
            }
        };
        // One progress step for all view groups.
        if (last)
            ask(generation, 207, fetch, take);
        else
            ask(generation, 0, fetch, take);
        content.viewGroups.push_back(group);
    }
    // Without view groups the loop above sends no step, so 207 is sent here to keep the sequence
    // complete.
    if (viewGroups.empty())
        emit(207, nullptr, 0, 0);
    __tagQdUserEMapInfo mapKey;
    qd::zeroFill(mapKey);
    qd::writeText(mapKey.userGuid, qd::readText(content.user.guid));
    ask(generation, 208,
        [&](int c, QdSdkResultCallback cb, void* u) { return QdSdkGetEMap(c, dev_req_get_emap_info, &mapKey, cb, u); },
        [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
            if (data == nullptr || data->records == nullptr || data->count < 1)
                return;
            // The answer is a single record that points to two arrays; both are copied, and either
            // may be missing.
            const auto* maps = static_cast<const __tagQdUserEMapInfo*>(data->records);
            if (maps->maps != nullptr && maps->mapCount > 0)
                content.maps.assign(maps->maps, maps->maps + maps->mapCount);
            if (maps->items != nullptr && maps->itemCount > 0)
                content.mapItems.assign(maps->items, maps->items + maps->itemCount);
            // The copied maps still point to images belonging to the answer, which are not copied,
            // so those pointers are dropped.
            for (auto& map : content.maps)
                map.imageData = nullptr;
        });
    ask(generation, 209,
        [](int c, QdSdkResultCallback cb, void* u) { return QdSdkGetServerParam(c, dev_req_get_server_info, cb, u); },
        [&](const __tagQdDeviceOperResult&, const __tagQdCallbackData* data) {
            content.servers = records<__tagQdServerInfo>(data);
        });
    int link;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Last check before the content is published: a load that a logout has overtaken must not
        // replace what ClientData holds.
        if (!current(generation))
            return;
        link = m_connection;
        content.login = m_login;
    }
    m_data.set(content);
    // These steps have no request of their own; they only continue the numbering.
    for (int step = 210; step <= 212; ++step)
        emit(step, nullptr, 0, 0);
    // Set after m_data.set(), which empties the event maps and would wipe events noted earlier. It
    // also comes before the event is started, so the first events are not dropped.
    m_loaded = true;
    int event = QdSdkEvent(link);
    if (event > 0)
        QdSdkStartEvent(event);
    {
        // Kept for logout(), which stops and closes it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_event = event;
    }
    emit(qd::data_event::LoadStepSilent, nullptr, 0, 0);
    emit(qd::data_event::LoadProgress214, nullptr, 0, 0);
    emit(qd::data_event::LoadProgress215, nullptr, 0, 0);
    emit(qd::data_event::LoadFinished, nullptr, 0, 0);
}

// Queues an event for the client instead of calling back at once. The payload is copied because
// the caller's data need not last until delivery; pointers inside it are copied as they are. The
// generation goes along as a tag, by which logout() purges undelivered events.
void ClientSession::emit(int type, const void* payload, size_t size, int third)
{
    if (type == 0)
        return;
    std::vector<uint8_t> bytes;
    if (payload != nullptr && size > 0)
        bytes.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + size);
    m_delivery.post(
        [this, type, bytes, third]() mutable {
            __tagQdEventInfo event{};
            event.type = type;
            event.data = bytes.empty() ? nullptr : bytes.data();
            int ignored = 0;
            m_callback.call(ignored, &event, 1, third);
        },
        m_generation.load());
}

// Called by the SDK, with the session passed as user. Events are dropped until a load has
// finished. Those with a record are noted in ClientData before they are queued, so a client that
// asks for the last alarm from its callback already finds it.
int ClientSession::onServerEvent(__tagQdEventInfo* event, int, int third, void* user)
{
    auto* self = static_cast<ClientSession*>(user);
    if (event == nullptr || !self->m_loaded.load())
        return 0;
    switch (event->type) {
    case qd::plugin_event::Alarm:
        if (event->data == nullptr)
            return 0;
        self->m_data.noteAlarm(*static_cast<const __tagQdAlarmData*>(event->data));
        self->emit(qd::data_event::Alarm, event->data, sizeof(__tagQdAlarmData), third);
        break;
    case qd::plugin_event::RecordingStatus:
        if (event->data == nullptr)
            return 0;
        self->m_data.noteRecordStatus(*static_cast<const __tagQdRecordingStatus*>(event->data));
        self->emit(qd::data_event::RecordingStatus, event->data, sizeof(__tagQdRecordingStatus), third);
        break;
    case qd::plugin_event::OnlineStatus:
        if (event->data == nullptr)
            return 0;
        self->m_data.noteOnlineStatus(*static_cast<const __tagQdOnlineStatus*>(event->data));
        self->emit(qd::data_event::OnlineStatus, event->data, sizeof(__tagQdOnlineStatus), third);
        break;
    // The connection is to the server itself, so its loss and return are reported as the server
    // stopping and running, without a payload.
    case qd::plugin_event::DeviceOffline:
        self->emit(qd::data_event::ServerStopped, nullptr, 0, third);
        break;
    case qd::plugin_event::DeviceOnline:
        self->emit(qd::data_event::ServerRunning, nullptr, 0, third);
        break;
    default:
        break;
    }
    return 0;
}

// Reduces the SDK's result to 1 for a positive value and -1 otherwise, zero included. The callback
// is handed straight to the SDK and does not pass through m_delivery.
int ClientSession::searchRecord(__tagQdChannelParam* channel, __tagQdSearchRecordParam* search,
                                CClientRecordCallback callback, void* user)
{
    int link = connection();
    if (link < 0)
        return -1;
    return QdSdkSearchRecord(link, channel, search, callback, user) > 0 ? 1 : -1;
}

} // namespace sharedata
