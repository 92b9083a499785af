/*
 * Ties one device to the protocol client: connection, login, live stream, messages and alarm
 * subscriptions. Connect tests the port and fills the connection record, Login sends it, enters
 * the handle in the message table and starts the object's thread, and Logout takes all this down
 * again. Frames enter through AvDataCallback, whose user pointer names the route, and go straight
 * to the host for live and download or into the pacer's queue for playback. Messages find their
 * object by login handle and become host events in OnMessage. The live mutex guards the connection
 * record, the alarm mutex the hold on the alarm tracker.
 */
#include "ZULImplement.h"

#include "CMessageTable.h"
#include "CSocketObject.h"
#include "CZulEvent.h"
#include "ZulTools.h"

#include <QDZULAccess.h>
#include <qd/QdEvents.h>

#include <Logsmith/Logsmith.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr int kThreadStack = 1048576;
// The object's thread sleeps this long unless a played file ends.
constexpr int kIdleWaitMs = 1000;
// ... and polls this often while the last file's frames drain.
constexpr int kDrainPollMs = 10;
constexpr int kRetryMs = 10;
constexpr int kHeaderPauseMs = 50;

// Device record texts are read within the lengths the protocol carries.
constexpr size_t kAddressChars = 127;
constexpr size_t kAccountChars = 31;

// Longer text is cut without an error: a user name of 40 characters logs in as its first 31.
std::string boundedText(const std::string& text, size_t chars)
{
    return text.size() <= chars ? text : text.substr(0, chars);
}

}  // namespace

// Shared by all device objects. They are atomic because the host may change them while another
// thread is connecting.
std::atomic<int> ZULImplement::m_nWaitTime{3};
std::atomic<int> ZULImplement::m_nTryNum{-1};
std::atomic<int> ZULImplement::m_nTryInterval{10};
std::atomic<QdResultCallback> ZULImplement::m_cbfun{nullptr};

ZULImplement::ZULImplement() : m_clientInfo(std::make_unique<_QD_CLIENTINFO>())
{
    qd::zeroFill(*m_clientInfo);
}

ZULImplement::~ZULImplement()
{
    // A host that disconnects while still logged in would leave the
    // protocol client's session, its streams and the message table naming
    // this object: log out first.
    if (m_loginHandle.load() != -1)
        Logout();
    // Must happen here and not in the base class: the thread runs the Repetition override, which
    // uses members that are gone by the time the base destructor runs.
    DestroyThread();
    // After the thread has ended, as the thread could otherwise still open the next file of a
    // playback.
    CloseRecordFile();
    // Gives back the hold on the shared alarm tracker if the host has not done so; without a hold
    // it does nothing.
    CloseEvent();
}

// ---------------------------------------------------------------------------
// Process-wide

int ZULImplement::CnbSdkInit()
{
    QD_NET_Startup();
    // One callback serves all sessions of the process, which is why MsgCallback has to pick the
    // object by login handle.
    QD_NET_SetMessageCallBack(MsgCallback, &CMessageTable::Instance());
    return 0;
}

int ZULImplement::CnbSdkRelease()
{
    // The protocol client may outlive this plug-in in the process: its
    // search thread must not call back into code about to be unloaded.
    QD_NET_StopSearchDevice();
    m_cbfun.store(nullptr);
    QD_NET_Cleanup();
    return 0;
}

int ZULImplement::SetWaitTime(int waitSeconds, int tries, int intervalSeconds)
{
    m_nWaitTime.store(waitSeconds);
    m_nTryNum.store(tries);
    m_nTryInterval.store(intervalSeconds);
    return 0;
}

// ---------------------------------------------------------------------------
// Connection and login

int ZULImplement::Connect(const std::string& address, int port, const std::string& userName,
                          const std::string& password, const std::string& deviceGuid, int encryptedLogin)
{
    m_address = boundedText(address, kAddressChars);
    m_port = port;
    m_userName = boundedText(userName, kAccountChars);
    m_password = boundedText(password, kAccountChars);
    m_deviceGuid = deviceGuid;

    int result = -1;
    CSocketObject socket;
    if (socket.CreateSocket(AF_INET, SOCK_STREAM, "tcp")) {
        // The default of 3 seconds gives 3000 ms. Zero or a negative wait gives 0, where a plain
        // cast of -1 would have become a huge unsigned number.
        int wait = m_nWaitTime.load();
        unsigned int timeoutMs = wait > 0 ? static_cast<unsigned int>(wait) * 1000u : 0u;
        // Rewrites the address to the dotted numbers it resolved to.
        result = socket.Connect(m_address, port, timeoutMs);
    }
    // The connection only proved that the port answers. The session itself is opened by the
    // protocol client in Login.
    socket.CloseSocket();

    // Filled after the test: the protocol client does no name lookup, so
    // a device configured by name logs in by the address it resolved to.
    std::lock_guard<std::mutex> lock(m_liveMutex);
    // The record is filled even when the test failed; the result alone tells the caller to give
    // the object up.
    qd::zeroFill(*m_clientInfo);
    qd::writeText(m_clientInfo->address, m_address);
    m_clientInfo->port = port;
    qd::writeText(m_clientInfo->userName, m_userName);
    qd::writeText(m_clientInfo->password, m_password);
    m_clientInfo->encryptedLogin = static_cast<uint8_t>(encryptedLogin & 0xFF);
    return result;
}

// Nothing is left to close: Connect closed its test socket itself, and ending the session is the
// work of Logout.
int ZULImplement::DisConnect()
{
    return 0;
}

// Built from the members rather than copied from m_clientInfo, so the live stream's channel and
// type do not slip in. No lock is taken: Connect sets these members before QdConnectDevice puts
// the object into the context.
_QD_CLIENTINFO ZULImplement::StreamRecord(int channel, int streamType) const
{
    _QD_CLIENTINFO record;
    qd::zeroFill(record);
    qd::writeText(record.address, m_address);
    record.port = m_port;
    qd::writeText(record.userName, m_userName);
    qd::writeText(record.password, m_password);
    record.channel = channel;
    record.streamType = streamType;
    return record;
}

int ZULImplement::Login()
{
    // A second login would leave the first session running and naming
    // this object after it is gone.
    if (m_loginHandle.load() != -1)
        return 0;
    // Worked on as a copy so that the live mutex is not held during the network call. LogMessage
    // and SendEvent take the same mutex and would have to wait for the login.
    _QD_CLIENTINFO record;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        record = *m_clientInfo;
    }
    int handle = QD_NET_Login(&record);
    int result = -1;
    if (handle != -1) {
        // From here messages for the handle can be led to this object. The handle is stored right
        // after, because CommandLost is passed on only while a valid one is set.
        CMessageTable::Instance().Enter(handle, this);
        m_loginHandle.store(handle);
        // Clears the flag an earlier Logout left set, or Repetition would return at once on each
        // pass and start no further file.
        SetExit(false);
        CreateThread(true, kThreadStack);
        result = 0;
    }
    writelog("[%s:%d]---------[%s]ZULImplement::Login %d------------\n", "Login", __LINE__, m_address.c_str(),
             handle);
    return result;
}

int ZULImplement::Logout()
{
    int handle = m_loginHandle.load();
    writelog("[%s:%d]---------[%s]ZULImplement Logout %d------------\n", "Logout", __LINE__, m_address.c_str(),
             handle);
    // The flag goes up before the signal. The other way round the thread could wake, find no flag
    // and sleep for up to another second while DestroyThread waits.
    SetExit(true);
    m_wake.SignalEvent();
    // The thread ends before the session does, because it may be starting a playback file with
    // this login handle.
    DestroyThread();
    if (handle != -1) {
        // Out of the table first: messages of a session being logged out
        // are not handled, and the handle cannot be handed out again while
        // it still names this object.
        CMessageTable::Instance().Leave(handle, this);
        // A playback producer waiting on a full queue must give up, or the
        // logout would wait for it.
        m_playbackStopping.store(true);
        QD_NET_Logout(handle);
        // Lowered for the next login; left set, it would make OnPlaybackData drop a frame whenever
        // the queue is full.
        m_playbackStopping.store(false);
        m_loginHandle.store(-1);
    }
    return 0;
}

// Read in OnMessage: with 0, the default, reconnecting and failed reconnects are neither logged
// nor told to the host.
int ZULImplement::SetAutoConnect(int on)
{
    m_autoConnect.store(on);
    return 0;
}

int ZULImplement::GetVersion(__tagQdVersionInfo*)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Live stream

int ZULImplement::RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    const __tagQdChannelParam& param = channel->channels[0];
    Jw_Write_Log(600, "RealPlayStart", "****************[%s:%d:%d]RealPlayStart*********************\n",
                 m_address.c_str(), m_port, param.number);
    // Stored before the stream is opened, since the first frames may arrive on a client thread
    // before QD_NET_RealPlayStart returns.
    m_liveChannel.store(channel);
    m_liveCallback.store(callback);
    m_liveUser.store(user);
    _QD_CLIENTINFO record;
    {
        // Guid, channel and stream type change under one lock, and the client gets a copy, so the
        // lock is free again before the stream is opened.
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_liveChannelGuid = qd::readText(param.guid);
        m_clientInfo->channel = param.number;
        m_clientInfo->streamType = param.streamType;
        record = *m_clientInfo;
    }
    m_liveStopped.store(false);
    // The client keeps the address of a member as user pointer, so the object must outlive the
    // stream.
    int handle = QD_NET_RealPlayStart(m_loginHandle.load(), &record, AvDataCallback, &m_liveRoute);
    m_liveHandle.store(handle);
    if (handle == -1) {
        Jw_Write_Log(600, "RealPlayStart", "****************[%s:%d:%d]RealPlayStart failed*********************\n",
                     m_address.c_str(), m_port, param.number);
        return -1;
    }
    return 0;
}

int ZULImplement::RealPlayStop()
{
    // Set before the stream is closed, so that a loss reported during the close is not told to the
    // host as reconnecting.
    m_liveStopped.store(true);
    // The exchange lets just one of two simultaneous stops see the handle, and a stop without a
    // stream closes nothing.
    int handle = m_liveHandle.exchange(-1);
    if (handle != -1)
        QD_NET_RealPlayStop(handle);
    // The stream is closed: its callback and context are the host's again,
    // and no other stream of the object reaches them.
    m_liveCallback.store(nullptr);
    m_liveUser.store(nullptr);
    m_liveChannel.store(nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Frames

void ZULImplement::AvDataCallback(int, char* data, long length, _QD_STREAM_INFO* info, void* user)
{
    auto* route = static_cast<StreamRoute*>(user);
    if (route == nullptr || info == nullptr)
        return;
    // The route gives owner and kind of stream directly. Looking them up by stream handle would
    // fail for frames that arrive before the start call has returned the handle.
    route->owner->OnStreamData(route->route, data, length, info);
}

void ZULImplement::OnStreamData(Route route, char* data, long length, _QD_STREAM_INFO* info)
{
    if (info->kind == 2)
        Jw_Write_Log(600, "AvDataCallback", "****************stream header*********************\n");
    // Playback frames are queued for the pacer to deliver; live and download frames are handed
    // over right here, on the thread that brought them.
    if (route == Route::Playback) {
        OnPlaybackData(data, length, info);
        return;
    }
    bool live = route == Route::Live;
    QdDataCallback callback = live ? m_liveCallback.load() : m_downloadCallback.load();
    if (callback == nullptr)
        return;
    // Lives on the stack, so the host must take what it needs before its callback returns.
    __tagQdDataParam record;
    qd::zeroFill(record);
    record.venderType = QD_VENDER_QUENDRA;
    __tagQdStreamHeader& header = record.header;
    header.videoCodec = static_cast<uint8_t>(info->videoCodec);
    header.audioCodec = static_cast<uint8_t>(info->audioCodec);
    header.sampleRate = info->sampleRate;
    header.frameRate = info->frameRate;
    header.width = info->width;
    header.height = info->height;
    header.timeStamp = info->timeStamp;
    // Kind sits in bits 0 and 1, frame type in bits 2 to 6: kind 2 with frame type 3 gives 2 | 12
    // = 14.
    header.kindAndFrameType = (info->kind & 0x3u) | ((info->frameType & 0x1Fu) << 2);
    record.data = reinterpret_cast<uint8_t*>(data);
    record.length = static_cast<int32_t>(length);
    if (live)
        callback(m_liveChannel.load(), &record, m_liveUser.load());
    else
        callback(m_downloadChannel.load(), &record, m_downloadUser.load());
}

void ZULImplement::OnPlaybackData(char* data, long length, _QD_STREAM_INFO* info)
{
    // Loaded once, so the test and the calls below use the same pointer.
    CZULCallbackRecord* pacer = m_pacer.load();
    if (m_playbackCallback.load() == nullptr || pacer == nullptr)
        return;
    // The pacer learns the rate from frames of kind 0, before the frame itself is queued.
    if (info->kind == 0)
        CheckFrameRate(0, info);
    if (info->kind == 2)
        Ide(kHeaderPauseMs);
    // A full queue holds the playback stream back; a stop lets it go.
    while ((info->kind == 2 ? pacer->CallbackDataHeader(data, length, info)
                            : pacer->CallbackDataFrame(data, length, info)) == -1) {
        // Looked at only after a failed try, so frames still go in while the queue has room. On a
        // stop the frame in hand is dropped.
        if (m_playbackStopping.load())
            return;
        // Waiting here blocks the client's stream callback, which is what slows the sender. A
        // queue that stays full for 200 ms costs about 20 tries.
        Ide(kRetryMs);
    }
}

int ZULImplement::CheckFrameRate(int, _QD_STREAM_INFO* info)
{
    CZULCallbackRecord* pacer = m_pacer.load();
    if (pacer != nullptr && info != nullptr)
        pacer->SetFrameRate(info->frameRate);
    return 0;
}

int ZULImplement::Ide(unsigned int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 1;
}

// ---------------------------------------------------------------------------
// Messages

void ZULImplement::MsgCallback(int loginHandle, long code, void* data, void*)
{
    // The lambda refers to code and data on this stack frame, so Dispatch has to run it before
    // returning and cannot put it off.
    CMessageTable::Instance().Dispatch(loginHandle, [&](ZULImplement& object) { object.OnMessage(code, data); });
}

void ZULImplement::LogMessage(const char* text)
{
    int channel = 0;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        channel = m_clientInfo->channel;
    }
    Jw_Write_Log(600, "MsgCallback", "****************[%s:%d:%d]%s*********************\n", m_address.c_str(),
                 m_port, channel, text);
}

void ZULImplement::SendEvent(int type)
{
    QdEventCallback callback = m_eventCallback.load();
    if (callback == nullptr)
        return;
    __tagQdMessageParam message;
    qd::zeroFill(message);
    message.messageType = type;
    qd::writeText(message.deviceGuid, m_deviceGuid);
    {
        // Released before the host is called: a host that starts a live stream from inside its
        // event callback would otherwise deadlock on this mutex.
        std::lock_guard<std::mutex> lock(m_liveMutex);
        qd::writeText(message.channelGuid, m_liveChannelGuid);
    }
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = type;
    event.data = &message;
    callback(&event, 1, 0, m_eventUser.load());
}

// Fills just code and percent, without the guids SendEvent adds, so the user pointer is the host's
// means of telling devices apart.
void ZULImplement::SendUpgradeEvent(int code, int percent)
{
    QdEventCallback callback = m_eventCallback.load();
    if (callback == nullptr)
        return;
    __tagQdUpgradeEvent upgrade;
    qd::zeroFill(upgrade);
    upgrade.code = code;
    upgrade.percent = percent;
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = qd::plugin_event::Upgrade;
    event.data = &upgrade;
    callback(&event, 1, 0, m_eventUser.load());
}

// The end mark is a zeroed record with null data and length 0; its time stamp is the stop time of
// the download.
void ZULImplement::SendDownloadEnd()
{
    QdDataCallback callback = m_downloadCallback.load();
    if (callback == nullptr)
        return;
    __tagQdDataParam mark;
    qd::zeroFill(mark);
    mark.header.timeStamp = m_downloadStop.load();
    callback(m_downloadChannel.load(), &mark, m_downloadUser.load());
}

void ZULImplement::OnAlarmPush(const void* body)
{
    if (body == nullptr)
        return;
    auto report = std::make_unique<__EventInfo>();
    report->type = __EventInfo::kAlarmType;
    // The report is handled later from a queue, so it needs its own copy of the body. Exactly
    // kBodySize bytes are read, and the message must carry at least that many.
    report->body = std::make_unique<uint8_t[]>(__EventInfo::kBodySize);
    std::memcpy(report->body.get(), body, __EventInfo::kBodySize);
    // The address as Connect resolved it, the same text AddAlarmParam subscribes with, so report
    // and subscription can match.
    report->device = m_address;
    // Held across test and queueing, so CloseEvent cannot give the tracker back in between.
    // Without a hold the report is discarded on return.
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    if (m_alarm != nullptr)
        m_alarm->InputDataToQueue(std::move(report));
}

void ZULImplement::OnMessage(long code, void* data)
{
    namespace msg = qd::net_message;
    // Reconnects concern the host while its live stream is not stopped, auto connect is on and a
    // callback is set. The stopped flag starts as false, so this also holds before the first live
    // stream.
    bool reconnecting = !m_liveStopped.load() && m_autoConnect.load() != 0 && m_eventCallback.load() != nullptr;
    switch (code) {
    case msg::CommandLostRelogin:
    case msg::LiveStreamLost:
        if (reconnecting) {
            LogMessage("qd_msg_reconnecting");
            SendEvent(qd::plugin_event::Reconnecting);
        }
        break;
    case msg::CommandLost: {
        int handle = m_loginHandle.load();
        // The handle must be one the message table can hold, from 0 to kSize - 1. After a logout
        // it is -1, and no offline event is sent.
        if (handle >= 0 && handle < CMessageTable::kSize) {
            LogMessage("qd_msg_connection_closed");
            SendEvent(qd::plugin_event::DeviceOffline);
        }
        break;
    }
    case msg::StreamDescription:
        LogMessage("qd_msg_connection_ok");
        // The host is told that the device is online before it is told that the stream has
        // started.
        if (m_eventCallback.load() != nullptr) {
            SendEvent(qd::plugin_event::DeviceOnline);
            LogMessage("qd_msg_stream_ok");
            SendEvent(qd::plugin_event::StreamStarted);
        }
        break;
    case msg::StreamRefused:
        if (reconnecting) {
            LogMessage("qd_msg_reconnecting_failed");
            SendEvent(qd::plugin_event::ReconnectFailed);
        }
        break;
    case msg::AlarmPush:
        OnAlarmPush(data);
        break;
    case msg::UpgradeProgress:
        // A progress message without data is reported as 0 percent.
        SendUpgradeEvent(qd::upgrade_code::Progress, data != nullptr ? *static_cast<int*>(data) : 0);
        break;
    case msg::FirmwareAccepted:
        SendUpgradeEvent(qd::upgrade_code::Finished, 0);
        break;
    case msg::UploadFailed:
        SendUpgradeEvent(qd::upgrade_code::Failed, 0);
        break;
    case msg::PlaybackEnded:
        // The next file is not opened here on the message's thread; Repetition does that on the
        // object's own thread.
        SetPlaybackNextRecord(true);
        break;
    case msg::DownloadDelivered:
        SendDownloadEnd();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The object's thread

void ZULImplement::Repetition()
{
    // Reset at the start, not just before the wait: a signal given during this pass then survives
    // and ends the wait below at once.
    m_wake.ResetEvent();
    if (IsExit())
        return;
    // Fetches and clears the request in one step, so one made while a file is being started is
    // kept for the next pass.
    if (m_nextRecord.exchange(false)) {
        _QD_CLIENTINFO record;
        {
            std::lock_guard<std::mutex> lock(m_liveMutex);
            record = *m_clientInfo;
        }
        PlaybackNextRecord(m_loginHandle.load(), record);
    }
    bool draining = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
        // True while the list has ended but the pacer still holds frames. The lock is dropped
        // before the wait, so host calls on the playback are not held up.
        draining = m_playbackEnding && !FinishPlayback();
    }
    m_wake.TimeWaitEvent(draining ? kDrainPollMs : kIdleWaitMs);
}

// ---------------------------------------------------------------------------
// Alarms

int ZULImplement::CreateEvent()
{
    writelog("[%s:%d]---------[%d] CreateEvent------------\n", "CreateEvent", __LINE__, m_loginHandle.load());
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    // One hold per object: a second one would never be given back.
    if (m_alarm == nullptr)
        m_alarm = CZulEvent::GetObject();
    return 0;
}

int ZULImplement::CloseEvent()
{
    CZulEvent* alarm = nullptr;
    {
        // The pointer is taken out under the lock, so of two calls only one gives the hold back,
        // and OnAlarmPush either queues its report first or finds no tracker.
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        alarm = m_alarm;
        m_alarm = nullptr;
    }
    if (alarm != nullptr)
        CZulEvent::ReleaseObject();
    return 0;
}

int ZULImplement::AddAlarmParam(const __tagQdChannelParam* channels, int count)
{
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    // A null list is accepted with a count of 0, which subscribes nothing and returns 0.
    if (m_alarm == nullptr || (channels == nullptr && count > 0))
        return -1;
    // Callback and user pointer are handed over as they are now; a later SetAlarmCallback does not
    // touch the entries made here.
    for (int i = 0; i < count; ++i)
        m_alarm->AddAlarmList(m_address, channels[i].number, m_deviceGuid, qd::readText(channels[i].guid),
                              m_eventCallback.load(), m_eventUser.load());
    return 0;
}

int ZULImplement::DelAlarmParam(const __tagQdChannelParam* channels, int count)
{
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    if (m_alarm == nullptr || (channels == nullptr && count > 0))
        return -1;
    // Address and channel number are enough to name an entry, so the guids in the records are not
    // read.
    for (int i = 0; i < count; ++i)
        m_alarm->DelAlarmList(m_address, channels[i].number);
    return 0;
}

int ZULImplement::SetAlarmCallback(QdEventCallback callback, void* user)
{
    // The user pointer goes first, so a thread that sees the new callback also sees the pointer
    // belonging to it.
    m_eventUser.store(user);
    m_eventCallback.store(callback);
    return 0;
}

}  // namespace netaccess_zul
