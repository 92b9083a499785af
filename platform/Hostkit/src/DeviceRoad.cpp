#include "DeviceRoad.h"

#include "HostkitState.h"
#include "Registry.h"

#include <ConfigStore.h>
#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hostkit {

namespace {

struct Subscriber {
    std::shared_ptr<Registration> registration;
    std::string channelGuid;
    std::string deviceGuid;
    int streamType = 0;
    QdSvrFrameCallback frame = nullptr;
    QdSvrMessageCallback message = nullptr;
    void* user = nullptr;
    int streamKey = -1; // the stream it receives, once started
};

struct DeviceLink {
    int connection = -1;
};

struct LiveStream {
    std::string deviceGuid;
    std::string channelGuid;
    int streamType = 0;
    int handle = -1;
    bool running = false; // the device said it started
    std::vector<int> subscribers;
};

std::mutex g_mutex;
bool g_ready = false;
std::map<std::string, DeviceLink> g_devices;
std::map<int, LiveStream> g_streams;
int g_nextStream = 1;
std::map<int, Subscriber> g_subscribers;

struct PendingSearch {
    std::shared_ptr<Registration> registration;
    QdSvrRecordSearchCallback callback = nullptr;
    void* user = nullptr;
};
std::map<int, PendingSearch> g_searches;

std::string StreamName(const std::string& channel, int streamType)
{
    return channel + "#" + std::to_string(streamType);
}

void* KeyValue(int key)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(key));
}

int KeyOf(void* user)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(user));
}

// Snapshot of the subscribers of a stream, so no callback runs under the lock.
std::vector<Subscriber> SubscribersOf(int streamKey)
{
    std::vector<Subscriber> found;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto stream = g_streams.find(streamKey);
    if (stream == g_streams.end())
        return found;
    for (int id : stream->second.subscribers) {
        auto subscriber = g_subscribers.find(id);
        if (subscriber != g_subscribers.end())
            found.push_back(subscriber->second);
    }
    return found;
}

void SendMessage(const Subscriber& subscriber, int type)
{
    __tagQdMessageParam message;
    qd::zeroFill(message);
    message.messageType = type;
    qd::writeText(message.deviceGuid, subscriber.deviceGuid);
    qd::writeText(message.channelGuid, subscriber.channelGuid);
    if (subscriber.message != nullptr)
        CallWhileOpen(subscriber.registration, [&] { subscriber.message(&message, subscriber.user); });
}

// Marks the stream running; true when it was not before.
bool MarkRunning(int streamKey, bool running)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto stream = g_streams.find(streamKey);
    if (stream == g_streams.end() || stream->second.running == running)
        return false;
    stream->second.running = running;
    return true;
}

int OnStreamData(int, __tagQdDataParam* data, void* user)
{
    // The first frame means the stream runs: its subscribers hear so before
    // any frame, whenever the device's own start report comes.
    if (MarkRunning(KeyOf(user), true)) {
        for (const Subscriber& subscriber : SubscribersOf(KeyOf(user)))
            SendMessage(subscriber, qd::stream_event::Started);
    }
    for (const Subscriber& subscriber : SubscribersOf(KeyOf(user))) {
        if (subscriber.frame != nullptr)
            CallWhileOpen(subscriber.registration, [&] { subscriber.frame(data, subscriber.user); });
    }
    return 0;
}

// Stream events of a device connection: started and failed reach every
// subscriber of the channel's streams.
int OnDeviceEvent(__tagQdEventInfo* event, int count, int, void*)
{
    if (event == nullptr || count < 1)
        return 0;
    if (event->type != qd::stream_event::Started && event->type != qd::stream_event::StartFailed)
        return 0;
    auto* message = static_cast<__tagQdMessageParam*>(event->data);
    std::string channel = message != nullptr ? qd::readText(message->channelGuid) : std::string();
    std::vector<int> keys;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto& stream : g_streams) {
            if (stream.second.channelGuid == channel)
                keys.push_back(stream.first);
        }
    }
    for (int key : keys) {
        if (!MarkRunning(key, event->type == qd::stream_event::Started))
            continue;
        for (const Subscriber& subscriber : SubscribersOf(key))
            SendMessage(subscriber, event->type);
    }
    return 0;
}

bool FindChannel(const std::string& guid, __tagQdChannelParam* channel, __tagQdDeviceParam* device)
{
    if (!HostkitState::DatabaseReady() || guid.empty())
        return false;
    __tagQdChannelParam key;
    qd::zeroFill(key);
    qd::writeText(key.guid, guid);
    std::vector<__tagQdChannelParam> channels;
    if (!sharedata::ConfigStore::channels(&key, channels) || channels.empty())
        return false;
    *channel = channels.front();
    __tagQdDeviceParam deviceKey;
    qd::zeroFill(deviceKey);
    qd::writeText(deviceKey.guid, qd::readText(channel->deviceGuid));
    std::vector<__tagQdDeviceParam> devices;
    if (!sharedata::ConfigStore::devices(&deviceKey, devices) || devices.empty())
        return false;
    *device = devices.front();
    return true;
}

// The device's connection, logged in; -1 when it cannot be reached. Called
// under g_mutex (the device login blocks other registrations meanwhile).
int DeviceConnection(__tagQdDeviceParam& device)
{
    std::string guid = qd::readText(device.guid);
    DeviceLink& link = g_devices[guid];
    if (link.connection > 0)
        return link.connection;
    int connection = QdSdkConnectDevice(&device, 1);
    if (connection <= 0 || QdSdkLoginDevice(connection) != 0) {
        if (connection > 0)
            QdSdkDisConnectDevice(connection);
        g_devices.erase(guid);
        Jw_Write_Log(300, "DeviceRoad", "device %s cannot be reached", guid.c_str());
        return -1;
    }
    QdSdkSetEventCallback(connection, &OnDeviceEvent, nullptr);
    link.connection = connection;
    return connection;
}

// Connections of devices no stream uses any more, taken out of the table;
// the caller ends them after it released the lock.
std::vector<int> UnusedConnections()
{
    std::vector<int> unused;
    for (auto link = g_devices.begin(); link != g_devices.end();) {
        bool used = false;
        for (auto& stream : g_streams)
            used = used || stream.second.deviceGuid == link->first;
        if (used) {
            ++link;
            continue;
        }
        unused.push_back(link->second.connection);
        link = g_devices.erase(link);
    }
    return unused;
}

void EndConnections(const std::vector<int>& connections)
{
    for (int connection : connections) {
        QdSdkLogoutDevice(connection);
        QdSdkDisConnectDevice(connection);
    }
}

// The client SDK's one report of a search: handed on while the search is
// registered. The records stay the SDK's; the receiver reads them during
// the call only.
int OnRecords(__tagQdRecordParam* records, void* user)
{
    PendingSearch search;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_searches.find(KeyOf(user));
        if (found == g_searches.end())
            return 0;
        search = found->second;
        g_searches.erase(found);
    }
    CallWhileOpen(search.registration,
                  [&] { search.callback(records != nullptr ? 0 : -1, records, search.user); });
    return 0;
}

} // namespace

void DeviceRoad::Initialize()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_ready)
        return;
    g_ready = QdInitClientSDK() >= 0;
    if (!g_ready)
        Jw_Write_Log(300, "DeviceRoad", "the client SDK layer did not start; no live video");
}

void DeviceRoad::Cleanup()
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto& subscriber : g_subscribers)
            ids.push_back(subscriber.first);
    }
    for (int id : ids)
        UnregisterLive(id);
    bool ready = false;
    std::vector<int> connections;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        ready = g_ready;
        g_ready = false;
        for (auto& link : g_devices)
            connections.push_back(link.second.connection);
        g_devices.clear();
        g_streams.clear();
        g_searches.clear();
    }
    EndConnections(connections);
    if (ready)
        QdClientSDKCleanup();
}

int DeviceRoad::RegisterLive(const char* channelGuid, int streamType, QdSvrFrameCallback frame, void* user,
                             QdSvrConnectionStatusCallback, QdSvrMessageCallback message)
{
    if (channelGuid == nullptr || frame == nullptr)
        return -1;
    __tagQdChannelParam channel;
    __tagQdDeviceParam device;
    if (!FindChannel(channelGuid, &channel, &device))
        return -2;
    Subscriber subscriber;
    subscriber.registration = Registry::Instance().Open();
    subscriber.channelGuid = channelGuid;
    subscriber.deviceGuid = qd::readText(device.guid);
    subscriber.streamType = streamType;
    subscriber.frame = frame;
    subscriber.message = message;
    subscriber.user = user;
    int id = subscriber.registration->id;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_subscribers[id] = subscriber;
    return id;
}

int DeviceRoad::StartLive(int id)
{
    Subscriber joined;
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto subscriber = g_subscribers.find(id);
        if (!g_ready || subscriber == g_subscribers.end() || subscriber->second.streamKey >= 0)
            return -1;
        Subscriber& s = subscriber->second;
        int key = -1;
        for (auto& stream : g_streams) {
            if (stream.second.channelGuid == s.channelGuid && stream.second.streamType == s.streamType)
                key = stream.first;
        }
        if (key < 0) {
            __tagQdChannelParam channel;
            __tagQdDeviceParam device;
            if (!FindChannel(s.channelGuid, &channel, &device))
                return -1;
            int connection = DeviceConnection(device);
            if (connection < 0)
                return -1;
            channel.streamType = static_cast<__enumQdStreamType>(s.streamType);
            int handle = QdSdkRealplay(connection, &channel);
            if (handle <= 0)
                return -1;
            key = g_nextStream++;
            LiveStream& stream = g_streams[key];
            stream.deviceGuid = s.deviceGuid;
            stream.channelGuid = s.channelGuid;
            stream.streamType = s.streamType;
            stream.handle = handle;
            QdSdkSetStreamDataCallback(handle, &OnStreamData, KeyValue(key));
            QdSdkStartRealplay(handle);
        }
        g_streams[key].subscribers.push_back(id);
        s.streamKey = key;
        running = g_streams[key].running;
        joined = s;
    }
    // A stream that runs already has said so; the newcomer hears it now.
    if (running)
        SendMessage(joined, qd::stream_event::Started);
    return 0;
}

int DeviceRoad::Ptz(int id, const __tagQdPtzParam* ptz)
{
    if (ptz == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto subscriber = g_subscribers.find(id);
    if (subscriber == g_subscribers.end())
        return -1;
    __tagQdChannelParam channel;
    __tagQdDeviceParam device;
    if (!FindChannel(subscriber->second.channelGuid, &channel, &device))
        return -1;
    auto link = g_devices.find(subscriber->second.deviceGuid);
    if (link == g_devices.end())
        return -1;
    __tagQdPtzParam command = *ptz;
    return QdSdkPtzControl(link->second.connection, &device, 1, &channel, &command) < 0 ? -1 : 0;
}

int DeviceRoad::UnregisterLive(int id)
{
    int stopHandle = -1;
    std::vector<int> unused;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto subscriber = g_subscribers.find(id);
        if (subscriber == g_subscribers.end())
            return -1;
        int key = subscriber->second.streamKey;
        g_subscribers.erase(subscriber);
        auto stream = g_streams.find(key);
        if (stream != g_streams.end()) {
            auto& list = stream->second.subscribers;
            for (auto entry = list.begin(); entry != list.end(); ++entry) {
                if (*entry == id) {
                    list.erase(entry);
                    break;
                }
            }
            if (list.empty()) {
                stopHandle = stream->second.handle;
                g_streams.erase(stream);
                unused = UnusedConnections();
            }
        }
    }
    // The stops wait for the stream's callbacks, which take the lock.
    if (stopHandle > 0)
        QdSdkStopRealplay(stopHandle);
    EndConnections(unused);
    return Registry::Instance().Close(id);
}

int DeviceRoad::SearchRecord(const char* channelGuid, const __tagQdSearchRecordParam* search,
                             QdSvrRecordSearchCallback callback, void* user)
{
    if (channelGuid == nullptr || search == nullptr || callback == nullptr)
        return -1;
    auto registration = Registry::Instance().Open();
    int id = registration->id;
    __tagQdChannelParam channel;
    __tagQdDeviceParam device;
    bool started = false;
    if (FindChannel(channelGuid, &channel, &device)) {
        std::lock_guard<std::mutex> lock(g_mutex);
        int connection = g_ready ? DeviceConnection(device) : -1;
        if (connection > 0) {
            g_searches[id] = PendingSearch{registration, callback, user};
            __tagQdSearchRecordParam copy = *search;
            started = QdSdkSearchRecord(connection, &channel, &copy, &OnRecords, KeyValue(id)) > 0;
            if (!started)
                g_searches.erase(id);
        }
    }
    if (!started)
        Registry::Instance().Report(registration, [callback, user] { callback(-1, nullptr, user); });
    return id;
}

int DeviceRoad::UnregisterSearch(int id)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_searches.erase(id);
    }
    return Registry::Instance().Close(id);
}

} // namespace hostkit
