#include "DeviceRoad.h"

#include "HostkitState.h"
#include "KeyFramePicture.h"
#include "Registry.h"

#include <ConfigStore.h>
#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>

#include <chrono>
#include <condition_variable>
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
    // Joined a stream already running: the stream's description and its
    // frames since the last key frame come first, on the stream's thread.
    bool catchUp = false;
    // Joined when no whole group of pictures was kept: video waits for the
    // next key frame.
    bool waitKey = false;
};

struct DeviceLink {
    int connection = -1;
    // Picture grabs under way on the connection: no stream may need it any
    // more, but ending it would fail them.
    int grabs = 0;
};

// A frame kept for late joiners; the bytes are shared by the copies.
struct KeptFrame {
    __tagQdDataParam param;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// The most frame bytes a stream keeps since its last key frame.
constexpr size_t kMaxKeptBytes = 8 * 1024 * 1024;

// Room for the JPEG of a recording's first key frame: a full HD picture.
constexpr int32_t kRecordPictureRoom = 1024 * 1024;

// A frame since the last key frame: its bytes lie at offset in the
// stream's kept bytes.
struct KeptPiece {
    __tagQdDataParam param;
    size_t offset = 0;
};

struct LiveStream {
    std::string deviceGuid;
    std::string channelGuid;
    int streamType = 0;
    int handle = -1;
    bool running = false; // the device said it started
    std::vector<int> subscribers;
    bool hasDescription = false;
    KeptFrame description;
    // The frames since the last key frame (the first of them, or none), their
    // bytes one after the other in one buffer: each frame is copied once,
    // and the buffer's room serves the next group of pictures too. Its room
    // is the bound, so the bytes never move: a joiner's catch-up shares them.
    std::vector<KeptPiece> sinceKey;
    std::shared_ptr<std::vector<uint8_t>> keptBytes;
    bool sawKey = false;
};

std::mutex g_mutex;
bool g_ready = false;
std::map<std::string, DeviceLink> g_devices;
std::map<int, LiveStream> g_streams;
int g_nextStream = 1;
std::map<int, Subscriber> g_subscribers;

struct PendingSearch {
    std::shared_ptr<Registration> registration;
    std::string deviceGuid;
    QdSvrRecordSearchCallback callback = nullptr;
    void* user = nullptr;
};
std::map<int, PendingSearch> g_searches;

// A playback or download of recorded video, keyed by its registration id.
struct Recorded {
    std::shared_ptr<Registration> registration;
    bool playback = true;
    std::string channelGuid;
    std::string deviceGuid;
    std::string playGuid;
    std::vector<__tagQdRecordElementParam> elements;
    int handle = -1;
    QdSvrFrameCallback frame = nullptr;
    void* user = nullptr;
    QdSvrPlaybackStatusCallback status = nullptr;
    void* statusUser = nullptr;
    QdSvrPositionCallback position = nullptr;
    void* positionUser = nullptr;
    // Positions: the start (or last seek) plus the media time played,
    // counted in video frames at the stream's frame rate.
    uint32_t start = 0;
    uint64_t videoFrames = 0;
    int frameRate = 25;
    uint32_t reported = 0;
    // Stream events that came before the status callback was set, or while
    // those were being told, in their order.
    std::vector<int> heldStatuses;
    bool tellingHeld = false;
    // A download's connection of its own: the events of its stream (a
    // range without recordings fails it) name only the channel, and on
    // the device's shared connection they would end the channel's
    // playbacks. -1 for a playback, which uses the shared one.
    int ownConnection = -1;
};
std::map<int, Recorded> g_recorded;

void* KeyValue(int key)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(key));
}

int KeyOf(void* user)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(user));
}

// Under g_mutex: a snapshot of the stream's subscribers, so that no
// callback runs under the lock.
std::vector<Subscriber> SubscribersLocked(const LiveStream& stream)
{
    std::vector<Subscriber> found;
    for (int id : stream.subscribers) {
        auto subscriber = g_subscribers.find(id);
        if (subscriber != g_subscribers.end())
            found.push_back(subscriber->second);
    }
    return found;
}

std::vector<Subscriber> SubscribersOf(int streamKey)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto stream = g_streams.find(streamKey);
    if (stream == g_streams.end())
        return {};
    return SubscribersLocked(stream->second);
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
// Under g_mutex: whether the mark changed.
bool MarkRunningLocked(LiveStream& stream, bool running)
{
    if (stream.running == running)
        return false;
    stream.running = running;
    return true;
}

bool MarkRunning(int streamKey, bool running)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto stream = g_streams.find(streamKey);
    return stream != g_streams.end() && MarkRunningLocked(stream->second, running);
}

KeptFrame Keep(const __tagQdDataParam& data)
{
    KeptFrame kept;
    kept.param = data;
    if (data.data != nullptr && data.length > 0) {
        kept.bytes = std::make_shared<const std::vector<uint8_t>>(data.data, data.data + data.length);
        kept.param.data = const_cast<uint8_t*>(kept.bytes->data());
    } else {
        kept.param.data = nullptr;
        kept.param.length = 0;
    }
    return kept;
}

// Under g_mutex: the frames since the key frame are let go. Bytes that a
// catch-up being handed on still shares are left to it, and the stream
// keeps new ones.
void ClearSinceKey(LiveStream& stream)
{
    stream.sinceKey.clear();
    if (stream.keptBytes && stream.keptBytes.use_count() == 1) {
        stream.keptBytes->clear();
        return;
    }
    stream.keptBytes = std::make_shared<std::vector<uint8_t>>();
    stream.keptBytes->reserve(kMaxKeptBytes);
}

// Under g_mutex: the stream keeps its description and the frames since its
// last key frame, within kMaxKeptBytes (past it, nothing until the next key).
void KeepForJoiners(LiveStream& stream, const __tagQdDataParam& data, bool key)
{
    uint16_t kind = qd::mediaKindOf(data.header);
    if (kind == 2) {
        stream.description = Keep(data);
        stream.hasDescription = true;
        ClearSinceKey(stream);
        return;
    }
    if (data.data == nullptr || data.length <= 0)
        return;
    if (key) {
        stream.sawKey = true;
        ClearSinceKey(stream);
    } else if (stream.sinceKey.empty()) {
        return;
    }
    std::vector<uint8_t>& kept = *stream.keptBytes;
    size_t length = static_cast<size_t>(data.length);
    if (kept.size() + length > kMaxKeptBytes) {
        ClearSinceKey(stream);
        return;
    }
    KeptPiece piece;
    piece.param = data;
    piece.param.data = nullptr;
    piece.offset = kept.size();
    stream.sinceKey.push_back(piece);
    // Within the room: the bytes kept before stay where a catch-up sees them.
    kept.insert(kept.end(), data.data, data.data + length);
}

// Under g_mutex: a joiner's frames since the last key frame, over the bytes
// the stream keeps, not a copy of them.
void ShareSinceKey(const LiveStream& stream, std::vector<KeptFrame>* before)
{
    std::shared_ptr<const std::vector<uint8_t>> bytes = stream.keptBytes;
    for (const KeptPiece& piece : stream.sinceKey) {
        KeptFrame kept;
        kept.param = piece.param;
        kept.param.data = const_cast<uint8_t*>(bytes->data()) + piece.offset;
        kept.bytes = bytes;
        before->push_back(kept);
    }
}

// A subscriber's callback, what it is handed before the frame, and whether
// the frame itself follows.
struct Delivery {
    std::shared_ptr<Registration> registration;
    QdSvrFrameCallback callback = nullptr;
    void* user = nullptr;
    std::vector<KeptFrame> before;
    bool frame = true;
};

// Under g_mutex: who gets the frame, joiners with their catch-up first.
void DeliveriesOf(LiveStream& stream, const __tagQdDataParam& data, bool key, std::vector<Delivery>* deliveries)
{
    for (int id : stream.subscribers) {
        auto found = g_subscribers.find(id);
        if (found == g_subscribers.end())
            continue;
        Subscriber& s = found->second;
        Delivery delivery;
        if (s.catchUp) {
            s.catchUp = false;
            if (stream.hasDescription && qd::mediaKindOf(data.header) != 2)
                delivery.before.push_back(stream.description);
            if (!stream.sinceKey.empty() && !key)
                ShareSinceKey(stream, &delivery.before);
            else
                s.waitKey = stream.sawKey && !key;
        } else if (s.waitKey && key) {
            s.waitKey = false;
        }
        delivery.frame = !(s.waitKey && qd::mediaKindOf(data.header) == 0);
        if (s.frame == nullptr || (!delivery.frame && delivery.before.empty()))
            continue;
        delivery.registration = s.registration;
        delivery.callback = s.frame;
        delivery.user = s.user;
        deliveries->push_back(std::move(delivery));
    }
}

// The room of the calling thread's delivery list, kept from frame to frame
// so that a frame allocates none. Swapped out while in use: a frame told
// from inside a callback starts from an empty list.
std::vector<Delivery>& SpareDeliveryList()
{
    thread_local std::vector<Delivery> spare;
    return spare;
}

// The end mark: to every subscriber, after the stream's start if it is the
// first thing the stream delivers.
int OnStreamEnd(void* user)
{
    if (MarkRunning(KeyOf(user), true)) {
        for (const Subscriber& subscriber : SubscribersOf(KeyOf(user)))
            SendMessage(subscriber, qd::stream_event::Started);
    }
    for (const Subscriber& subscriber : SubscribersOf(KeyOf(user))) {
        if (subscriber.frame != nullptr)
            CallWhileOpen(subscriber.registration, [&] { subscriber.frame(nullptr, subscriber.user); });
    }
    return 0;
}

int OnStreamData(int, __tagQdDataParam* data, void* user)
{
    if (data == nullptr)
        return OnStreamEnd(user);
    // Told once for every subscriber: telling a key frame may mean reading
    // the whole picture.
    bool key = qd::isKeyFrame(*data);
    std::vector<Delivery> deliveries;
    deliveries.swap(SpareDeliveryList());
    std::vector<Subscriber> starting;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto stream = g_streams.find(KeyOf(user));
        if (stream == g_streams.end())
            return 0;
        // The first frame means the stream runs: its subscribers hear so
        // before any frame, whenever the device's own start report comes.
        if (MarkRunningLocked(stream->second, true))
            starting = SubscribersLocked(stream->second);
        DeliveriesOf(stream->second, *data, key, &deliveries);
        KeepForJoiners(stream->second, *data, key);
    }
    for (const Subscriber& subscriber : starting)
        SendMessage(subscriber, qd::stream_event::Started);
    for (const Delivery& delivery : deliveries) {
        CallWhileOpen(delivery.registration, [&] {
            for (const KeptFrame& kept : delivery.before) {
                __tagQdDataParam copy = kept.param;
                delivery.callback(&copy, delivery.user);
            }
            if (delivery.frame)
                delivery.callback(data, delivery.user);
        });
    }
    deliveries.clear();
    deliveries.swap(SpareDeliveryList());
    return 0;
}

// The events a playback's status callback is told. The device's own events
// (online, heartbeats, control answers, alarms) are no playback status: the
// client reads any other code as a failed stream, and their data is not a
// message record.
bool IsPlaybackStatus(int type)
{
    switch (type) {
    case qd::stream_event::Closed:
    case qd::stream_event::Reconnecting:
    case qd::stream_event::ReconnectFailed:
    case qd::stream_event::Started:
    case qd::stream_event::StartFailed:
    case qd::stream_event::NoData:
    case qd::stream_event::NoVideo:
    case qd::stream_event::ChannelDisabled:
        return true;
    default:
        return false;
    }
}

constexpr size_t kMaxHeldStatuses = 16;

void HoldStatus(Recorded& r, int type)
{
    if (r.heldStatuses.size() >= kMaxHeldStatuses)
        r.heldStatuses.erase(r.heldStatuses.begin());
    r.heldStatuses.push_back(type);
}

// The stream events of a channel reach the status callbacks of its
// playbacks; those that name no channel, the playbacks of the connection.
void ReportPlaybackStatus(__tagQdEventInfo* event, int count, int connection)
{
    if (!IsPlaybackStatus(event->type))
        return;
    auto* message = static_cast<__tagQdMessageParam*>(event->data);
    std::string channel = message != nullptr ? qd::readText(message->channelGuid) : std::string();
    std::vector<Recorded> playbacks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto& recorded : g_recorded) {
            Recorded& r = recorded.second;
            auto link = g_devices.find(r.deviceGuid);
            bool ours = channel.empty() ? link != g_devices.end() && link->second.connection == connection
                                        : r.channelGuid == channel;
            if (!r.playback || !ours)
                continue;
            if (r.status != nullptr && !r.tellingHeld)
                playbacks.push_back(r);
            else
                HoldStatus(r, event->type);
        }
    }
    for (const Recorded& playback : playbacks)
        CallWhileOpen(playback.registration, [&] { playback.status(event, count, playback.statusUser); });
}

// Stream events of a device connection: started and failed reach every
// subscriber of the channel's streams.
int OnDeviceEvent(__tagQdEventInfo* event, int count, int, void* user)
{
    if (event == nullptr || count < 1)
        return 0;
    ReportPlaybackStatus(event, count, KeyOf(user));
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
    QdSdkSetEventCallback(connection, &OnDeviceEvent, KeyValue(connection));
    link.connection = connection;
    return connection;
}

// Counts a picture grab on the device's connection (change +1 or -1); the
// caller holds the lock and has just made or found the connection.
void CountGrab(const std::string& deviceGuid, int change)
{
    auto link = g_devices.find(deviceGuid);
    if (link != g_devices.end() && link->second.grabs + change >= 0)
        link->second.grabs += change;
}

// Connections of devices no stream, record search or picture grab uses any
// more, taken out of the table;
// the caller ends them after it released the lock.
std::vector<int> UnusedConnections()
{
    std::vector<int> unused;
    for (auto link = g_devices.begin(); link != g_devices.end();) {
        bool used = link->second.grabs > 0;
        for (auto& search : g_searches)
            used = used || search.second.deviceGuid == link->first;
        for (auto& stream : g_streams)
            used = used || stream.second.deviceGuid == link->first;
        for (auto& recorded : g_recorded)
            used = used || (recorded.second.ownConnection < 0 && recorded.second.deviceGuid == link->first);
        if (used) {
            ++link;
            continue;
        }
        unused.push_back(link->second.connection);
        link = g_devices.erase(link);
    }
    return unused;
}

// A download's events reach nobody: its end and failures come through its
// data and its task.
int OnDownloadConnectionEvent(__tagQdEventInfo*, int, int, void*)
{
    return 0;
}

// A logged-in connection of the device for one download; -1 when the
// device cannot be reached.
int DownloadConnection(__tagQdDeviceParam& device)
{
    int connection = QdSdkConnectDevice(&device, 1);
    if (connection <= 0 || QdSdkLoginDevice(connection) != 0) {
        if (connection > 0)
            QdSdkDisConnectDevice(connection);
        Jw_Write_Log(300, "DeviceRoad", "device %s cannot be reached for a download", qd::readText(device.guid).c_str());
        return -1;
    }
    QdSdkSetEventCallback(connection, &OnDownloadConnectionEvent, nullptr);
    return connection;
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
    if (records == nullptr || records->elements == nullptr || records->count < 1) {
        CallWhileOpen(search.registration,
                      [&] { search.callback(records != nullptr ? 0 : -1, records, search.user); });
        return 0;
    }
    // The server makes every recording's picture itself: each piece tells
    // the room its picture needs, so the client asks for it.
    __tagQdRecordParam found = *records;
    std::vector<__tagQdRecordElementParam> elements(records->elements, records->elements + records->count);
    for (__tagQdRecordElementParam& element : elements) {
        if (element.PictureInfo.PictureSize <= 0)
            element.PictureInfo.PictureSize = kRecordPictureRoom;
        element.PictureInfo.PictureData = nullptr;
    }
    found.elements = elements.data();
    CallWhileOpen(search.registration, [&] { search.callback(0, &found, search.user); });
    return 0;
}

// A recorded frame: handed to the registration, and a position report each
// time the media time reaches a further whole second.
void OnRecordedFrame(__tagQdDataParam* data, int id)
{
    Recorded recorded;
    bool report = false;
    __tagQdPositionParam position;
    qd::zeroFill(position);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_recorded.find(id);
        if (found == g_recorded.end())
            return;
        Recorded& r = found->second;
        if (data != nullptr && data->data != nullptr && qd::mediaKindOf(data->header) == 0) {
            if (data->header.frameRate > 0)
                r.frameRate = data->header.frameRate;
            ++r.videoFrames;
            uint32_t now = r.start + static_cast<uint32_t>(r.videoFrames / static_cast<uint64_t>(r.frameRate));
            report = r.position != nullptr && now != r.reported;
            if (report) {
                r.reported = now;
                qd::writeText(position.positionId, r.playGuid);
                position.time = now;
            }
        }
        recorded = r;
    }
    if (recorded.frame != nullptr)
        CallWhileOpen(recorded.registration, [&] { recorded.frame(data, recorded.user); });
    if (report)
        CallWhileOpen(recorded.registration, [&] { recorded.position(&position, recorded.positionUser); });
}

int OnPlaybackData(int, __tagQdDataParam* data, void* user)
{
    OnRecordedFrame(data, KeyOf(user));
    return 0;
}

int OnDownloadData(int, __tagQdDataParam* data, void* user)
{
    OnRecordedFrame(data, KeyOf(user));
    return 0;
}

// The frames of a record up to its first key frame, fetched by a download.
struct KeyFrameGrab {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<uint8_t> bytes;
    bool complete = false;
};

int OnPictureData(int, __tagQdDataParam* data, void* user)
{
    auto* grab = static_cast<KeyFrameGrab*>(user);
    std::lock_guard<std::mutex> lock(grab->mutex);
    if (grab->complete)
        return 0;
    if (data == nullptr || data->data == nullptr || data->length <= 0) {
        grab->complete = data != nullptr && data->data == nullptr; // the end mark
        grab->done.notify_all();
        return 0;
    }
    if (qd::mediaKindOf(data->header) != 0)
        return 0;
    grab->bytes.insert(grab->bytes.end(), data->data, data->data + data->length);
    if (KeyFramePicture::HoldsKeyFrame(data->data, data->length)) {
        grab->complete = true;
        grab->done.notify_all();
    }
    return 0;
}

// The JPEG of the record's first key frame; empty when there is none.
std::vector<uint8_t> RecordPicture(const __tagQdRecordElementParam& item)
{
    __tagQdChannelParam channel;
    __tagQdDeviceParam device;
    if (!FindChannel(qd::readText(item.ChannelGuid), &channel, &device))
        return {};
    __tagQdRecordElementParam element = item;
    element.PictureInfo.PictureData = nullptr;
    element.PictureInfo.PictureSize = 0;
    __tagQdPlayBackParam param;
    qd::zeroFill(param);
    param.playMode = QD_SEARCH_MODE_BY_FILE;
    param.startTime = item.StartTime;
    param.stopTime = item.StopTime;
    param.elementCount = 1;
    param.elements = &element;
    KeyFrameGrab grab;
    int download = -1;
    const std::string deviceGuid = qd::readText(device.guid);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int connection = g_ready ? DeviceConnection(device) : -1;
        if (connection > 0)
            download = QdSdkDownload(connection, &channel, &param);
        if (download > 0)
            CountGrab(deviceGuid, 1);
    }
    if (download <= 0)
        return {};
    QdSdkSetDownloadCallback(download, &OnPictureData, &grab);
    bool started = QdSdkStartDownload(download) >= 0;
    bool keyFrame = false;
    if (started) {
        std::unique_lock<std::mutex> lock(grab.mutex);
        grab.done.wait_for(lock, std::chrono::seconds(5), [&] { return grab.complete; });
        keyFrame = KeyFramePicture::HoldsKeyFrame(grab.bytes.data(), static_cast<int>(grab.bytes.size()));
    }
    QdSdkStopDownload(download);
    std::vector<int> unused;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        CountGrab(deviceGuid, -1);
        unused = UnusedConnections();
    }
    EndConnections(unused);
    return keyFrame ? KeyFramePicture::Jpeg(grab.bytes) : std::vector<uint8_t>();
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
    ids.clear();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto& recorded : g_recorded)
            ids.push_back(recorded.first);
    }
    for (int id : ids)
        UnregisterRecorded(id);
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
        g_recorded.clear();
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
        s.catchUp = key >= 0;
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
            const std::string deviceGuid = qd::readText(device.guid);
            g_searches[id] = PendingSearch{registration, deviceGuid, callback, user};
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

int DeviceRoad::RegisterRecorded(bool playback, const char* channelGuid, const __tagQdPlayBackParam* param,
                                 QdSvrFrameCallback frame, void* user)
{
    if (channelGuid == nullptr || param == nullptr || frame == nullptr)
        return -1;
    if (param->playMode == QD_SEARCH_MODE_BY_FILE && (param->elements == nullptr || param->elementCount < 1))
        return -4;
    __tagQdChannelParam channel;
    __tagQdDeviceParam device;
    if (!FindChannel(channelGuid, &channel, &device))
        return -2;
    Recorded recorded;
    recorded.playback = playback;
    recorded.channelGuid = channelGuid;
    recorded.deviceGuid = qd::readText(device.guid);
    recorded.playGuid = qd::readText(param->playGuid);
    if (param->elements != nullptr && param->elementCount > 0)
        recorded.elements.assign(param->elements, param->elements + param->elementCount);
    recorded.frame = frame;
    recorded.user = user;
    recorded.start = param->playMode == QD_SEARCH_MODE_BY_FILE && !recorded.elements.empty()
                         ? recorded.elements.front().StartTime
                         : param->startTime;
    recorded.reported = recorded.start;
    __tagQdPlayBackParam copy = *param;
    copy.elements = recorded.elements.empty() ? nullptr : recorded.elements.data();
    copy.elementCount = static_cast<int32_t>(recorded.elements.size());

    // The device login of a download's own connection blocks no other
    // registration.
    if (!playback) {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_ready)
                return -2;
        }
        recorded.ownConnection = DownloadConnection(device);
        if (recorded.ownConnection < 0)
            return -2;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    int connection = !g_ready ? -1 : playback ? DeviceConnection(device) : recorded.ownConnection;
    if (connection < 0) {
        lock.unlock();
        if (recorded.ownConnection > 0)
            EndConnections({recorded.ownConnection});
        return -2;
    }
    recorded.registration = Registry::Instance().Open();
    int id = recorded.registration->id;
    int handle = playback ? QdSdkPlayback(connection, &channel, &copy) : QdSdkDownload(connection, &channel, &copy);
    if (handle <= 0) {
        Registry::Instance().Close(id);
        lock.unlock();
        if (recorded.ownConnection > 0)
            EndConnections({recorded.ownConnection});
        return -1;
    }
    recorded.handle = handle;
    g_recorded[id] = recorded;
    // The element array stays with the registration's own copy.
    g_recorded[id].elements.swap(recorded.elements);
    if (playback) {
        QdSdkSetStreamDataCallback(handle, &OnPlaybackData, KeyValue(id));
        QdSdkStartPlayback(handle);
    } else {
        QdSdkSetDownloadCallback(handle, &OnDownloadData, KeyValue(id));
        QdSdkStartDownload(handle);
    }
    return id;
}

namespace {

// Takes the statuses held for the playback; while any are taken, later
// ones are held behind them. False when the playback is gone.
bool TakeHeldStatuses(int id, std::vector<int>* held)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_recorded.find(id);
    if (found == g_recorded.end())
        return false;
    Recorded& r = found->second;
    held->swap(r.heldStatuses);
    r.heldStatuses.clear();
    r.tellingHeld = !held->empty();
    return true;
}

// Tells the held statuses in order, and those held meanwhile, until none is.
void TellHeldStatuses(int id, const std::shared_ptr<Registration>& registration,
                      QdSvrPlaybackStatusCallback callback, void* user, __tagQdMessageParam message)
{
    std::vector<int> held;
    while (TakeHeldStatuses(id, &held) && !held.empty()) {
        for (int type : held) {
            message.messageType = type;
            __tagQdEventInfo event;
            qd::zeroFill(event);
            event.type = type;
            event.data = &message;
            CallWhileOpen(registration, [&] { callback(&event, 1, user); });
        }
        held.clear();
    }
}

} // namespace

int DeviceRoad::SetPlaybackStatus(int id, QdSvrPlaybackStatusCallback callback, void* user)
{
    std::shared_ptr<Registration> registration;
    __tagQdMessageParam message;
    qd::zeroFill(message);
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_recorded.find(id);
        if (found == g_recorded.end() || !found->second.playback)
            return -1;
        Recorded& r = found->second;
        r.status = callback;
        r.statusUser = user;
        registration = r.registration;
        qd::writeText(message.deviceGuid, r.deviceGuid);
        qd::writeText(message.channelGuid, r.channelGuid);
        held = callback != nullptr && !r.heldStatuses.empty();
        r.tellingHeld = held;
    }
    // The statuses told before the callback was there (the stream's start
    // or failure) are not lost, and none told meanwhile overtakes them. They
    // go out on the reporting thread: the caller may hold locks that a
    // status callback running now would wait for.
    if (held)
        Registry::Instance().Post([id, registration, callback, user, message] {
            TellHeldStatuses(id, registration, callback, user, message);
        });
    return 0;
}

int DeviceRoad::SetPosition(int id, bool playback, QdSvrPositionCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_recorded.find(id);
    if (found == g_recorded.end() || found->second.playback != playback)
        return -1;
    found->second.position = callback;
    found->second.positionUser = user;
    return 0;
}

int DeviceRoad::ControlPlayback(int id, const __tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback,
                                void* user)
{
    if (control == nullptr)
        return -1;
    __tagQdPlayBackCtrl command = *control;
    std::shared_ptr<Registration> registration;
    int result = -1;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_recorded.find(id);
        if (found == g_recorded.end() || !found->second.playback)
            return -1;
        Recorded& r = found->second;
        registration = r.registration;
        auto link = g_devices.find(r.deviceGuid);
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, r.channelGuid);
        qd::writeText(command.playbackId, r.playGuid);
        if (link != g_devices.end())
            result = QdSdkPlaybackControl(link->second.connection, nullptr, 0, &channel, &command) < 0 ? -1 : 0;
        if (result == 0 && command.code == qd::playback_ctrl::Seek) {
            r.start = command.position.time;
            r.reported = r.start;
            r.videoFrames = 0;
        }
    }
    if (callback != nullptr) {
        __tagQdPlayBackCtrl answered = *control;
        Registry::Instance().Report(registration, [callback, answered, result, user] {
            callback(&answered, result, user);
        });
    }
    return 0;
}

int DeviceRoad::UnregisterRecorded(int id)
{
    Recorded recorded;
    std::vector<int> unused;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto found = g_recorded.find(id);
        if (found == g_recorded.end())
            return Registry::Instance().Close(id);
        recorded = found->second;
        g_recorded.erase(found);
        unused = UnusedConnections();
    }
    // The stops wait for the transfer's callbacks, which take the lock.
    if (recorded.playback)
        QdSdkStopPlayback(recorded.handle);
    else
        QdSdkStopDownload(recorded.handle);
    if (recorded.ownConnection > 0)
        unused.push_back(recorded.ownConnection);
    EndConnections(unused);
    return Registry::Instance().Close(id);
}

int DeviceRoad::RegisterPictures(const __tagQdRecordElementParam* items, int count,
                                 QdSvrPictureDownloadCallback callback, void* user)
{
    if (items == nullptr || count < 1 || callback == nullptr)
        return -1;
    std::vector<__tagQdRecordElementParam> elements(items, items + count);
    auto registration = Registry::Instance().Open();
    // On the reporting thread: the task answers the request first.
    Registry::Instance().Post([registration, elements, callback, user]() mutable {
        std::vector<std::vector<uint8_t>> pictures(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            pictures[i] = RecordPicture(elements[i]);
            elements[i].PictureInfo.PictureData = pictures[i].empty() ? nullptr : pictures[i].data();
            elements[i].PictureInfo.PictureSize = static_cast<int32_t>(pictures[i].size());
        }
        CallWhileOpen(registration, [&] { callback(elements.data(), static_cast<int>(elements.size()), user); });
    });
    return registration->id;
}

} // namespace hostkit
