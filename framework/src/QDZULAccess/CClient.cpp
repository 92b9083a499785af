/*
 * Manages counted login sessions to devices and the streams opened under them. A global table
 * hands out the sessions; each one has a command channel, a fixed set of stream slots and a thread
 * that sends heartbeats, logs in again and restarts lost streams. Channels report through
 * ProcessData and MessageNotify, which pass frames to a queue or to callbacks and turn events into
 * messages. Atomic per-slot flags carry events to the session thread, while m_streamMutex guards
 * the slots and m_cmdMutex the replacement of the command login.
 */
#include "CClient.h"

#include "CDataQueue.h"
#include "CDisplay.h"
#include "CPlayBack.h"
#include "CRealPlay.h"
#include "CSearchDevice.h"

#include <Logsmith/Logsmith.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/time.h>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr int kThreadStackSize = 1048576;
constexpr int kMinWaitMs = 500;
constexpr int kMaxWaitMs = 50000;
constexpr time_t kHeartbeatSeconds = 5;
constexpr int kQueueCapacity = 50;
// Everything the session thread does is due in whole seconds (heartbeat,
// retry intervals, the 10 s no-data rule), and every wake costs a context
// switch. It steps every 10 ms while the command channel is lost, every
// 100 ms while streams are open, and an idle session sleeps until its next
// heartbeat (at most a second); a lost link or a new stream wakes it.
constexpr int kStepMs = 10;
constexpr int kStreamStepMs = 100;
constexpr int kIdleStepMaxMs = 1000;
constexpr int kOnlineWaitTries = 10;
constexpr int kOnlineWaitStepMs = 500;

// Message codes of the message callback.
constexpr long kMsgRelogin = 0;
constexpr long kMsgCommandLostRelogin = 1;
constexpr long kMsgCommandLost = 2;
constexpr long kMsgStreamDescription = 3;
constexpr long kMsgStreamLost = 5;
constexpr long kMsgStreamRefused = 6;
constexpr long kMsgAlarm = 512;
constexpr long kMsgUpgradeProgress = 1024;
constexpr long kMsgFirmwareAccepted = 1025;
constexpr long kMsgUploadFailed = 1026;
constexpr long kMsgPlaybackEnded = 1280;
constexpr long kMsgDownloadProgress = 1281;
constexpr long kMsgDownloadDelivered = 1282;

// Channel events the session maps one to one onto messages.
struct EventMessage {
    int event;
    long code;
};
// The codes follow no arithmetic rule (event 15 gives 258, event 17 gives 257), hence a table.
// MessageNotify searches it for events it does not handle itself, and an event found in neither
// place is dropped.
constexpr EventMessage kPassedOn[] = {
    {kEventAlarm, kMsgAlarm},
    {8, kMsgFirmwareAccepted},
    {9, kMsgUploadFailed},
    {10, kMsgUpgradeProgress},
    {kEventPlaybackEnded, kMsgPlaybackEnded},
    {kEventDownloadDelivered, kMsgDownloadDelivered},
    {kEventDownloadProgress, kMsgDownloadProgress},
    {15, 258},
    {16, 261},
    {17, 257},
    {18, 260},
    {19, 256},
    {20, 259},
};

// Guarded by g_threadMutex. A null session marks a free entry, and the entry's index is the login
// handle.
QD_LOGIN_INFO g_loginInfo[CClient::kMaxLogins];
ThreadLib::ThreadMutex g_threadMutex;

// The search object and where it sends its request.
std::mutex g_searchMutex;
std::unique_ptr<CSearchDevice> g_searchDevice;
// Target kept apart from the search object, so that it survives StopSearchDevice and applies to
// the next search.
std::string g_searchAddress = "255.255.255.255";
int g_searchPort = 6789;

// Seconds of a clock that never steps back: retry and heartbeat intervals
// must not stall when the wall clock is set back.
time_t nowSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}

int64_t nowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The local clock put into every frame: milliseconds of the time of day,
// low 32 bits.
uint32_t localClockMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // The cut to 32 bits makes the value wrap about every 49.7 days, so compare two stamps by
    // their difference.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_usec) / 1000u);
}

bool validLoginHandle(int loginHandle)
{
    return loginHandle >= 0 && loginHandle < CClient::kMaxLogins;
}

}  // namespace

std::atomic<int> CClient::m_WaitTime{3000};
std::atomic<int> CClient::m_TryNum{-1};
std::atomic<int> CClient::m_TryInterval{10};
std::atomic<QdNetMessageCallback> CClient::m_fNetMessageCallBack{nullptr};
std::atomic<void*> CClient::m_pMesgUser{nullptr};

QD_LOGIN_INFO::QD_LOGIN_INFO() : port(0), session(nullptr), refCount(0), active(false)
{
    std::memset(address, 0, sizeof(address));
}

// ---------------------------------------------------------------------------
// Login table
// ---------------------------------------------------------------------------

int CClient::GetUnusedLoginInfoIndex()
{
    // Takes no lock itself: the caller must hold g_threadMutex until the entry is filled, or two
    // logins could pick the same one.
    for (int i = 0; i < kMaxLogins; ++i) {
        if (g_loginInfo[i].session == nullptr)
            return i;
    }
    return -1;
}

// Reserves an entry and creates its session without logging in. The index is written even on
// failure and is -1 when the table is full. The session starts inactive, so GetClientObject
// refuses it until ActivateClientObject is called.
int CClient::CreateClientObject(_QD_CLIENTINFO* record, CClient** session, short* index)
{
    ThreadLib::MutexGuard guard(g_threadMutex);
    int slot = GetUnusedLoginInfoIndex();
    if (index != nullptr)
        *index = static_cast<short>(slot);
    if (slot < 0 || record == nullptr)
        return -1;
    auto made = std::make_unique<CClient>();
    QD_LOGIN_INFO& info = g_loginInfo[slot];
    std::memcpy(info.address, record->address, sizeof(info.address));
    info.port = record->port;
    // The table now owns the object through a raw pointer; ReleaseClientObject takes ownership
    // back when the count reaches 0.
    info.session = made.release();
    // This first reference belongs to the login itself and is given up by ReleaseLogin.
    info.refCount = 1;
    info.active = false;
    if (session != nullptr)
        *session = info.session;
    return 0;
}

void CClient::ActivateClientObject(int loginHandle)
{
    ThreadLib::MutexGuard guard(g_threadMutex);
    if (validLoginHandle(loginHandle) && g_loginInfo[loginHandle].session != nullptr)
        g_loginInfo[loginHandle].active = true;
}

// Adds a reference on success, so each non-null result must be paired with one
// ReleaseClientObject. Without that the session would outlive its login and keep its table entry.
CClient* CClient::GetClientObject(int loginHandle)
{
    if (!validLoginHandle(loginHandle))
        return nullptr;
    ThreadLib::MutexGuard guard(g_threadMutex);
    QD_LOGIN_INFO& info = g_loginInfo[loginHandle];
    if (info.session == nullptr || !info.active)
        return nullptr;
    ++info.refCount;
    return info.session;
}

// Drops one reference and ends the session with the last one. With a login and two running calls
// the count is 3; ReleaseLogin takes it to 2, and whichever call finishes last takes it to 0 and
// logs out.
void CClient::ReleaseClientObject(int loginHandle)
{
    if (!validLoginHandle(loginHandle))
        return;
    std::unique_ptr<CClient> freed;
    {
        ThreadLib::MutexGuard guard(g_threadMutex);
        QD_LOGIN_INFO& info = g_loginInfo[loginHandle];
        if (info.session == nullptr)
            return;
        if (--info.refCount > 0)
            return;
        freed.reset(info.session);
        info.port = -1;
        info.session = nullptr;
        info.active = false;
    }
    // Runs outside the table lock, because stopping the thread and closing the channel may take
    // time and other logins need the table. The entry is already free for reuse by now.
    freed->Logout();
}

int CClient::ReleaseLogin(int loginHandle)
{
    if (!validLoginHandle(loginHandle))
        return -1;
    {
        ThreadLib::MutexGuard guard(g_threadMutex);
        QD_LOGIN_INFO& info = g_loginInfo[loginHandle];
        if (info.session == nullptr || !info.active)
            return -1;
        // Clearing the flag under the lock stops new references and makes a second ReleaseLogin
        // return -1, so the login's own reference is dropped just once.
        info.active = false;
    }
    ReleaseClientObject(loginHandle);
    return 0;
}

// ---------------------------------------------------------------------------
// Process-wide settings
// ---------------------------------------------------------------------------

void CClient::SetWaitTime(int waitMs, int tries, int intervalSeconds)
{
    // The wait is clamped to 500 to 50000 ms, so 100 becomes 500. The other two are taken as
    // given: -1 tries means no limit, and 0 means no retry at all.
    m_WaitTime.store(waitMs < kMinWaitMs ? kMinWaitMs : (waitMs > kMaxWaitMs ? kMaxWaitMs : waitMs));
    m_TryNum.store(tries);
    m_TryInterval.store(intervalSeconds);
}

void CClient::SetMessageCallBack(QdNetMessageCallback callback, void* user)
{
    // The user pointer goes first: SendMessage reads the callback before the pointer, so on a
    // first registration a thread that sees the callback also sees its pointer.
    m_pMesgUser.store(user);
    m_fNetMessageCallBack.store(callback);
}

int CClient::StartSearchDevice(QdNetSearchCallback callback, void* user)
{
    std::lock_guard<std::mutex> guard(g_searchMutex);
    if (!g_searchDevice) {
        g_searchDevice = std::make_unique<CSearchDevice>();
        g_searchDevice->SetTarget(g_searchAddress, g_searchPort);
    }
    return g_searchDevice->start(callback, user) ? 0 : -1;
}

void CClient::StopSearchDevice()
{
    // Moves the object out under the lock and stops it afterwards, so a search callback that calls
    // one of these functions is not blocked by the mutex.
    std::unique_ptr<CSearchDevice> search;
    {
        std::lock_guard<std::mutex> guard(g_searchMutex);
        search = std::move(g_searchDevice);
    }
    if (search)
        search->stop();
}

void CClient::SetSearchTarget(const std::string& address, int port)
{
    std::lock_guard<std::mutex> guard(g_searchMutex);
    g_searchAddress = address;
    g_searchPort = port;
    if (g_searchDevice)
        g_searchDevice->SetTarget(address, port);
}

// ---------------------------------------------------------------------------
// Session life
// ---------------------------------------------------------------------------

CClient::CClient() : m_upgrade(std::make_unique<CUpgrade>(this))
{
    std::memset(&m_loginInfo, 0, sizeof(m_loginInfo));
    for (int i = 0; i < kMaxStreams; ++i) {
        m_headerMarks[i].store(true);
        m_streamTries[i].store(0);
        m_streamReconnect[i].store(false);
        m_streamClosing[i].store(false);
        m_streamFailTimes[i].store(0);
        m_streamKinds[i].store(StreamKind::None);
        m_queueViews[i].store(nullptr);
        m_displayViews[i].store(nullptr);
        std::memset(&m_streamRecords[i], 0, sizeof(m_streamRecords[i]));
    }
}

CClient::~CClient()
{
    // Event sources are stopped before the slots go. The session thread must end before
    // m_streamMutex is taken, because its current step may need that mutex to finish.
    m_upgrade->stopUpgrade();
    m_delivering.store(false);
    DestroyReconnect();
    ThreadLib::MutexGuard guard(m_streamMutex);
    for (int i = 0; i < kMaxStreams; ++i) {
        if (m_streams[i] || m_displays[i])
            CloseSlot(i);
    }
    m_loginAccess.reset();
}

int CClient::Login(_QD_CLIENTINFO* record)
{
    // A session that is already logged in reports success and ignores the new record.
    if (m_logined.load())
        return 0;
    if (record == nullptr)
        return -1;
    std::memcpy(&m_loginInfo, record, sizeof(m_loginInfo));
    if (!m_loginAccess)
        m_loginAccess = std::make_unique<CLoginAccess>(this);
    // Index -1 marks the command channel; streams carry their slot number, and MessageNotify tells
    // the two apart by this.
    m_loginAccess->SetIndexId(-1);
    m_loginAccess->SetConnectWaitTime(static_cast<unsigned>(m_WaitTime.load()));
    if (m_loginAccess->Login(&m_loginInfo) != 0)
        return -1;
    m_cmdReconnect.store(false);
    // State and heartbeat time are set before the thread starts, so its first step finds the
    // session online and the first heartbeat falls due five seconds later.
    m_online.store(true);
    m_heartbeatTime.store(nowSeconds());
    CreateReconnect();
    m_logined.store(true);
    return 0;
}

// Stops the session thread before taking m_cmdMutex, since LoginAccess holds that mutex for a
// whole login attempt. Stream slots are left alone here; the destructor closes them.
void CClient::Logout()
{
    m_upgrade->stopUpgrade();
    m_delivering.store(false);
    DestroyReconnect();
    ThreadLib::MutexGuard guard(m_cmdMutex);
    m_logined.store(false);
    m_online.store(false);
    if (m_loginAccess) {
        m_loginAccess->Logout();
        m_loginAccess.reset();
    }
}

void CClient::CreateReconnect()
{
    // Exit flag and wake event still carry the values of an earlier stop and would otherwise end
    // the new thread or cut its first wait short.
    SetExit(false);
    m_wake.ResetEvent();
    CreateThread(true, kThreadStackSize);
}

void CClient::DestroyReconnect()
{
    // Ends the loop after the current step, whose wait is cut short.
    SetExit(true);
    m_wake.SignalEvent();
    DestroyThread();
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

int CClient::FreeStreamSlot() const
{
    // Callers hold m_streamMutex from this search until PrepareSlot has filled the slot.
    for (int i = 0; i < kMaxStreams; ++i) {
        if (!m_streams[i])
            return i;
    }
    return -1;
}

// Puts a channel into a free slot and resets what the previous stream left there, such as the
// closing flag that CloseRealPlay sets. Callbacks are cleared too, so the openers must set theirs
// after this call.
void CClient::PrepareSlot(int index, StreamKind kind, std::unique_ptr<CRealPlay> channel)
{
    channel->SetIndexId(index);
    channel->SetConnectWaitTime(static_cast<unsigned>(m_WaitTime.load()));
    m_liveCallbacks[index].Set(nullptr, nullptr);
    m_playbackCallbacks[index].Set(nullptr, nullptr);
    m_downloadCallbacks[index].Set(nullptr, nullptr);
    m_streamClosing[index].store(false);
    m_streamReconnect[index].store(false);
    m_headerMarks[index].store(true);
    m_streamTries[index].store(0);
    m_streamKinds[index].store(kind);
    m_streams[index] = std::move(channel);
    // Counted down again in CloseSlot. A restart keeps the slot and so leaves the count alone.
    ++m_openStreams;
}

CPlayBack* CClient::PlaybackChannel(int index) const
{
    // The downcast below relies on IsPlayBack; an empty slot and a live channel both give null.
    // m_streamMutex must be held, or the channel could be closed while in use.
    CRealPlay* channel = m_streams[index].get();
    if (channel == nullptr || !channel->IsPlayBack())
        return nullptr;
    return static_cast<CPlayBack*>(channel);
}

int CClient::OpenRealPlay(int loginHandle, _QD_CLIENTINFO* record, QdNetStreamDataCallback callback, void* user)
{
    if (record == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    int index = FreeStreamSlot();
    if (index < 0)
        return -1;
    std::memcpy(&m_streamRecords[index], record, sizeof(_QD_CLIENTINFO));
    // The session's login mode overrides whatever the caller's record says, so stream and command
    // channel use the same one.
    m_streamRecords[index].encryptedLogin = m_loginInfo.encryptedLogin;
    auto channel = std::make_unique<CRealPlay>(this);
    channel->SetID(m_loginAccess ? m_loginAccess->GetID() : kNoSession);
    PrepareSlot(index, StreamKind::Live, std::move(channel));
    m_liveCallbacks[index].Set(callback, user);
    // An idle session may sleep for up to a second; waking it makes it change to the shorter
    // stream step.
    m_wake.SignalEvent();
    // A start that fails is retried by the session thread.
    if (m_streams[index]->StartRealPlay(&m_streamRecords[index]) != 0)
        m_streamReconnect[index].store(true);
    // Login handle in the upper half, slot in the lower 16 bits: login 2 with slot 3 gives 131075.
    // The playback and download openers return the bare slot number.
    return (loginHandle << 16) | index;
}

int CClient::PlayBackStart(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file, QdNetStreamDataCallback callback,
                           void* user)
{
    if (record == nullptr || file == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    int index = FreeStreamSlot();
    if (index < 0)
        return -1;
    std::memcpy(&m_streamRecords[index], record, sizeof(_QD_CLIENTINFO));
    PrepareSlot(index, StreamKind::Playback, std::make_unique<CPlayBack>(this));
    m_playbackCallbacks[index].Set(callback, user);
    // The copy kept for restarts has the host offset taken off its times
    // again (the search added it), in 32 bits as it was added.
    auto copy = std::make_unique<QD_PLAYBACK_FILE_INFO>(*file);
    // Unsigned arithmetic makes the subtraction the exact inverse of the addition even across
    // zero: 1000 less an offset of 28800 gives 4294939496, and adding 28800 gives 1000 again.
    uint32_t offset = static_cast<uint32_t>(CLoginAccess::GetTimeZone());
    copy->startTime = static_cast<uint32_t>(static_cast<uint32_t>(copy->startTime) - offset);
    copy->stopTime = static_cast<uint32_t>(static_cast<uint32_t>(copy->stopTime) - offset);
    m_fileRecords[index] = std::move(copy);
    m_wake.SignalEvent();
    CPlayBack* channel = PlaybackChannel(index);
    if (m_online.load()) {
        // The stream is tied to the login by the session id of the command channel, which is why
        // it cannot start while that channel is down.
        channel->SetID(m_loginAccess ? m_loginAccess->GetID() : kNoSession);
        channel->StartPlayBack(record, file);
    } else {
        // Started by the session thread once the command channel is back.
        m_streamReconnect[index].store(true);
    }
    return index;
}

int CClient::DownloadRecordFileStart(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file, const char* fileName,
                                     QdNetStreamDataCallback callback, void* user)
{
    if (record == nullptr || file == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    int index = FreeStreamSlot();
    if (index < 0)
        return -1;
    std::memcpy(&m_streamRecords[index], record, sizeof(_QD_CLIENTINFO));
    auto download = std::make_unique<CPlayBack>(this);
    // Set before the channel is placed in its slot and started, so that it runs as a download from
    // the beginning.
    download->SetDownloadType(true);
    PrepareSlot(index, StreamKind::Download, std::move(download));
    m_downloadCallbacks[index].Set(callback, user);
    m_fileRecords[index] = std::make_unique<QD_PLAYBACK_FILE_INFO>(*file);
    // Kept as a string of the session's own, because the display that needs the name is created
    // later in StartDisplay.
    m_downloadNames[index] = fileName != nullptr ? fileName : "";
    m_wake.SignalEvent();
    CPlayBack* channel = PlaybackChannel(index);
    if (m_online.load()) {
        channel->SetID(m_loginAccess ? m_loginAccess->GetID() : kNoSession);
        channel->StartPlayBack(&m_loginInfo, file);
    } else {
        m_streamReconnect[index].store(true);
    }
    return index;
}

// Takes the delivery stage off a slot. The views are cleared first so that ProcessData and
// MessageNotify no longer find it, and the display goes before the queue because it works on that
// queue through a raw pointer. Both callers close the slot's channel beforehand.
void CClient::DetachDisplay(int index)
{
    m_queueViews[index].store(nullptr);
    m_displayViews[index].store(nullptr);
    if (m_displays[index]) {
        m_displays[index]->stopDisplay();
        m_displays[index].reset();
    }
    m_queues[index].reset();
}

// Empties a slot; the caller holds m_streamMutex. The channel is stopped before the queue and the
// callbacks go, because it may hand up frames until then. An already empty slot passes through
// without harm, so closing twice is allowed.
void CClient::CloseSlot(int index)
{
    // A producer waiting for room must not keep the channel from stopping.
    if (m_queues[index])
        m_queues[index]->Release();
    if (m_streams[index]) {
        m_streamReconnect[index].store(false);
        // Tells the playback channel that this end is wanted, before the close makes it happen.
        if (CPlayBack* playback = PlaybackChannel(index))
            playback->SetStop(true);
        m_streams[index]->CloseRealPlay();
        m_streams[index].reset();
        m_streamKinds[index].store(StreamKind::None);
        --m_openStreams;
    }
    m_fileRecords[index].reset();
    DetachDisplay(index);
    m_liveCallbacks[index].Set(nullptr, nullptr);
    m_playbackCallbacks[index].Set(nullptr, nullptr);
    m_downloadCallbacks[index].Set(nullptr, nullptr);
}

int CClient::CloseRealPlay(short index)
{
    if (!ValidIndex(index))
        return 0;
    // Set before waiting for the mutex, which a restart may hold for a while. A loss reported in
    // the meantime is then neither scheduled for retry nor passed to the user.
    m_streamClosing[index].store(true);
    ThreadLib::MutexGuard guard(m_streamMutex);
    CloseSlot(index);
    return 0;
}

int CClient::PlayBackPause(short index, int pause)
{
    if (!ValidIndex(index))
        return -1;
    // The lock keeps CloseSlot from destroying the channel during the call. A live stream or an
    // empty slot gives -1.
    ThreadLib::MutexGuard guard(m_streamMutex);
    CPlayBack* channel = PlaybackChannel(index);
    return channel != nullptr ? channel->PlayBackPause(pause) : -1;
}

int CClient::PlayBackSpeed(short index, unsigned speed)
{
    if (!ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    CPlayBack* channel = PlaybackChannel(index);
    // The speed control (option 3) with the step's low byte.
    return channel != nullptr ? channel->PlayBackSpeed(static_cast<unsigned char>(speed & 0xFF)) : -1;
}

int CClient::PlayBackSeek(short index, int position)
{
    if (!ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    CPlayBack* channel = PlaybackChannel(index);
    return channel != nullptr ? channel->PlayBackSeek(position) : -1;
}

int CClient::PlayBackByFrame(short index)
{
    if (!ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    CPlayBack* channel = PlaybackChannel(index);
    return channel != nullptr ? channel->PlayBackByFrame() : -1;
}

int CClient::SetAVDataCallBack(short index, QdNetStreamDataCallback callback, void* user)
{
    if (!ValidIndex(index))
        return -1;
    // Takes no stream lock, so it can run while a slow open or restart holds it. Frames delivered
    // directly use the new callback from the next one on; closing or reopening the slot clears it.
    m_liveCallbacks[index].Set(callback, user);
    return 0;
}

int CClient::SetPlayBackCallBack(short index, QdNetStreamDataCallback callback, void* user)
{
    if (!ValidIndex(index))
        return -1;
    m_playbackCallbacks[index].Set(callback, user);
    return 0;
}

int CClient::SetDownloadDataCallBack(short index, QdNetStreamDataCallback callback, void* user)
{
    if (!ValidIndex(index))
        return -1;
    m_downloadCallbacks[index].Set(callback, user);
    return 0;
}

int CClient::SetRestoreFrame(short index, int value)
{
    if (!ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    // Works after StartDisplay alone, since a stream delivered directly has no queue to configure.
    if (!m_displays[index] || !m_queues[index])
        return -1;
    m_queues[index]->SetRestoreFrame(static_cast<unsigned>(value));
    return 0;
}

int CClient::GetBitStreamInfo(short index, unsigned long* bitRate, unsigned long* frameRate,
                              unsigned long* unused1, unsigned long* unused2)
{
    if (!ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    if (!m_displays[index])
        return -1;
    return m_displays[index]->getBitStreamInfo(bitRate, frameRate, unused1, unused2);
}

// Puts a queue and a display between the channel and the callbacks. It needs an open stream
// without a display. Nothing is stored in the slot until the display has started, so a failed
// start leaves the stream delivering directly as before.
int CClient::StartDisplay(short index, _QD_STREAM_INFO* info)
{
    if (info == nullptr || !ValidIndex(index))
        return -1;
    ThreadLib::MutexGuard guard(m_streamMutex);
    if (!m_streams[index] || m_displays[index])
        return -1;
    // Declared before the display so that on an early return the display is destroyed first, while
    // the queue it points to still exists.
    auto queue = std::make_unique<CDataQueue>(kQueueCapacity);
    auto display = std::make_unique<CDisplay>(this);
    display->setIndexid(index);
    display->setRealPlayId(StreamHandle(index));
    // The display receives the callbacks the slot holds at this moment, so they should be
    // registered before this call.
    display->setAvdataCallbackFun(m_liveCallbacks[index].callback.load(), m_liveCallbacks[index].user.load());
    display->setPlaybackCallbackFun(m_playbackCallbacks[index].callback.load(),
                                    m_playbackCallbacks[index].user.load());
    display->setDownloadCallbackFun(m_downloadCallbacks[index].callback.load(),
                                    m_downloadCallbacks[index].user.load());
    display->setSreamQueue(queue.get());
    display->setStreamInfo(info);
    StreamKind kind = m_streamKinds[index].load();
    // Recorded data is to arrive complete, so packet throwing is switched off. The producer may
    // then have to wait for room, which is why closing and restarting release the queue first.
    if (kind == StreamKind::Playback || kind == StreamKind::Download)
        queue->SetThrowPacket(false);
    if (kind == StreamKind::Download) {
        display->setDownload(true);
        display->setRecordFileName(m_downloadNames[index].c_str());
    }
    int started = display->startDisplay();
    if (started != 0)
        return started;
    m_queues[index] = std::move(queue);
    m_displays[index] = std::move(display);
    // Published last: the stream's thread queues from now on.
    m_displayViews[index].store(m_displays[index].get());
    m_queueViews[index].store(m_queues[index].get());
    return 0;
}

// ---------------------------------------------------------------------------
// Frames and channel events
// ---------------------------------------------------------------------------

void CClient::SendMessage(long code, void* data)
{
    // Loaded once, so that the callback tested is also the one called, even if another thread
    // clears it in between.
    QdNetMessageCallback callback = m_fNetMessageCallBack.load();
    if (callback != nullptr)
        callback(m_loginId.load(), code, data, m_pMesgUser.load());
}

void CClient::Deliver(StreamCallback& slot, int handle, char* data, int length, _QD_STREAM_INFO* info)
{
    QdNetStreamDataCallback callback = slot.callback.load();
    if (callback != nullptr)
        callback(handle, data, length, info, slot.user.load());
}

void CClient::DeliverHeader(int index, int handle, _QD_STREAM_INFO* frameInfo)
{
    // Builds the header from the frame's own information, overlaid with what the channel knows
    // about the stream. The same structure then serves both as the data bytes and as their
    // description.
    _QD_STREAM_INFO header = *frameInfo;
    // The channel of a stream outlives every frame it hands up.
    CRealPlay* channel = m_streams[index].get();
    if (channel != nullptr)
        channel->CopyStreamInfo(header);
    header.kind = kStreamHeader;
    std::fputs("++++++++streamheadercb+++++++++1\n", stdout);
    char* bytes = reinterpret_cast<char*>(&header);
    Deliver(m_liveCallbacks[index], handle, bytes, sizeof(header), &header);
    Deliver(m_playbackCallbacks[index], handle, bytes, sizeof(header), &header);
    Deliver(m_downloadCallbacks[index], handle, bytes, sizeof(header), &header);
    // One header per opening: PrepareSlot sets the mark, and so does the restart of a live stream.
    // A playback restart leaves it cleared and sends no second header.
    m_headerMarks[index].store(false);
    std::fputs("++++++++streamheadercb+++++++++2\n", stdout);
}

int CClient::ProcessData(short index, char* data, int length, _QD_STREAM_INFO* info)
{
    if (!ValidIndex(index) || info == nullptr)
        return -1;
    // Once delivery is off, late frames are dropped and reported as handled, so the channel sees
    // no error during shutdown.
    if (!m_delivering.load())
        return 0;
    if (CDataQueue* queue = m_queueViews[index].load()) {
        // A stream with a delivery stage hands copies to its queue.
        info->timeStamp = localClockMs();
        // The stamp was written into info beforehand because the queued item is made from it. This
        // path ends here, without a header from DeliverHeader.
        queue->InputDataToQueue(CDataQueue::MakeItem(data, length, *info));
        return 0;
    }
    int handle = StreamHandle(index);
    if (m_headerMarks[index].load())
        DeliverHeader(index, handle, info);
    // The device's stamp is not passed on.
    info->timeStamp = localClockMs();
    Deliver(m_liveCallbacks[index], handle, data, length, info);
    // Playback and download see the stamp shifted by the host offset.
    if (m_playbackCallbacks[index].callback.load() != nullptr) {
        info->timeStamp += static_cast<uint32_t>(CLoginAccess::GetTimeZone());
        Deliver(m_playbackCallbacks[index], handle, data, length, info);
    }
    if (m_downloadCallbacks[index].callback.load() != nullptr) {
        info->timeStamp += static_cast<uint32_t>(CLoginAccess::GetTimeZone());
        Deliver(m_downloadCallbacks[index], handle, data, length, info);
    }
    return 0;
}

void CClient::OnStreamLost(short index)
{
    Jw_Write_Log(600, "MessageNotify", "------------stream channel connect failed------------id: %d\n", index);
    if (!ValidIndex(index))
        return;
    // Recorded for every kind of stream, and before the retry flag, so that RestartStream counts
    // its interval from this loss.
    m_streamFailTimes[index].store(nowSeconds());
    // Playback and downloads are not restarted after a loss, and a stream being closed must not be
    // revived.
    if (m_streamKinds[index].load() != StreamKind::Live || m_streamClosing[index].load())
        return;
    m_streamReconnect[index].store(true);
    m_wake.SignalEvent();
    SendMessage(kMsgStreamLost, nullptr);
}

void CClient::OnStreamRefused(short index)
{
    Jw_Write_Log(600, "MessageNotify", "------------get stream info faied ------------ \n");
    if (!ValidIndex(index))
        return;
    m_streamFailTimes[index].store(nowSeconds());
    // A plain store rather than a set: for a recorded stream a refusal also cancels a retry that
    // was pending.
    m_streamReconnect[index].store(m_streamKinds[index].load() == StreamKind::Live);
    if (m_streamClosing[index].load())
        return;
    SendMessage(kMsgStreamRefused, nullptr);
    SendMessage(kMsgStreamLost, nullptr);
}

// Receives the events of the command channel (index -1) and of the streams. It updates flags and
// sends messages but restarts nothing itself; the session thread does that, so a reporting channel
// is not torn down from within its own call.
int CClient::MessageNotify(int type, short index, void* data)
{
    if (!m_delivering.load())
        return 0;
    switch (type) {
    case 0:
        if (index == -1)
            Jw_Write_Log(600, "MessageNotify", "------------cmd channel connect success------------ \n");
        else
            Jw_Write_Log(600, "MessageNotify", "------------stream channel connect success------------ %d\n", index);
        return 0;
    case kEventDisconnected:
        if (index != -1) {
            OnStreamLost(index);
            return 0;
        }
        Jw_Write_Log(600, "MessageNotify", "------------cmd channel connect failed------------\n");
        // Time and flags are stored before the wake and the messages, so both the session thread
        // and a user callback find the new state.
        m_cmdFailTime.store(nowSeconds());
        m_online.store(false);
        m_cmdReconnect.store(true);
        m_wake.SignalEvent();
        SendMessage(kMsgCommandLost, nullptr);
        SendMessage(kMsgCommandLostRelogin, nullptr);
        return 0;
    case kEventLoginAccepted:
        Jw_Write_Log(600, "MessageNotify", "------------cmd authenticate success------------ \n");
        // A successful login clears the count, so the try limit applies to failures in a row and
        // not to the life of the session.
        m_cmdTryCount.store(0);
        m_cmdReconnect.store(false);
        m_online.store(true);
        return 0;
    case kEventLoginRefused:
        Jw_Write_Log(600, "MessageNotify", "------------cmd authenticate failed------------ \n");
        return 0;
    case kEventStreamRunning:
        Jw_Write_Log(600, "MessageNotify", "------------get stream info success------------ \n");
        SendMessage(kMsgStreamDescription, nullptr);
        return 0;
    case kEventStreamRefused:
        OnStreamRefused(index);
        return 0;
    case kEventDownloadEnded:
        if (ValidIndex(index)) {
            // With a display, frames may still be queued, so the end is passed to it instead of
            // being reported now. Without one everything has already been handed over and the
            // message goes out at once.
            if (CDisplay* display = m_displayViews[index].load()) {
                // The stage reports the end once its queue is empty.
                display->setRecvFinished(true);
                return 0;
            }
        }
        SendMessage(kMsgDownloadDelivered, nullptr);
        return 0;
    default:
        break;
    }
    for (const EventMessage& passed : kPassedOn) {
        if (passed.event == type) {
            SendMessage(passed.code, data);
            break;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The session thread
// ---------------------------------------------------------------------------

void CClient::Repetition()
{
    // One step of the session thread. While the command channel is lost, the login comes first and
    // streams are not restarted, since they need the id of a valid session. The no-data check runs
    // in either state.
    if (m_cmdReconnect.load()) {
        LoginAccess();
    } else if (m_online.load()) {
        StreamAccess();
        SendHeartbeat();
    }
    CheckStreams();
    // Resetting cannot lose news: the flags are stored before the event is signalled, and the next
    // step reads them again in any case.
    if (m_wake.TimeWaitEvent(NextStepMs()) > 0)
        m_wake.ResetEvent();
}

// With the last heartbeat at second 100 the next is due at 105000 ms. An idle session at 102000
// has 3000 ms left and sleeps 1000; at 104300 it sleeps 700; at 104995 the minimum of 10 applies.
int CClient::NextStepMs() const
{
    if (m_cmdReconnect.load() || !m_online.load())
        return kStepMs;
    if (m_openStreams.load() > 0)
        return kStreamStepMs;
    // The heartbeat is due once its whole second count has moved on by 5.
    int64_t dueMs = (static_cast<int64_t>(m_heartbeatTime.load()) + kHeartbeatSeconds) * 1000;
    int64_t wait = dueMs - nowMilliseconds();
    if (wait < kStepMs)
        return kStepMs;
    return wait > kIdleStepMaxMs ? kIdleStepMaxMs : static_cast<int>(wait);
}

// Makes at most one login attempt per call, and none before the interval since the last failure or
// attempt has passed. With a limit of 3, attempts run at counts 0, 1 and 2 and then cease until a
// login is accepted.
void CClient::LoginAccess()
{
    int tries = m_TryNum.load();
    if (tries != -1 && m_cmdTryCount.load() >= tries)
        return;
    if (nowSeconds() - m_cmdFailTime.load() < m_TryInterval.load())
        return;
    int count = ++m_cmdTryCount;
    Jw_Write_Log(600, "LoginAccess", "------------[%s]cmd reconnect------------   %d\n",
                 qd::readText(m_loginInfo.address).c_str(), count);
    {
        ThreadLib::MutexGuard guard(m_cmdMutex);
        // The old connection is closed before the same object logs in again. The mutex keeps
        // Logout from destroying that object during the attempt.
        if (m_loginAccess) {
            m_loginAccess->Logout();
            m_loginAccess->SetConnectWaitTime(static_cast<unsigned>(m_WaitTime.load()));
            if (m_loginAccess->Login(&m_loginInfo) == 0) {
                m_cmdReconnect.store(false);
                SendMessage(kMsgRelogin, nullptr);
            }
        }
    }
    // Taken after the attempt, so the interval starts when a slow login has ended and not when it
    // began.
    m_cmdFailTime.store(nowSeconds());
}

void CClient::StreamAccess()
{
    if (m_openStreams.load() == 0)
        return;
    for (int i = 0; i < kMaxStreams; ++i) {
        // A cheap test without the lock, so slots with nothing to do cost no locking.
        // RestartStream checks again under the mutex, because the slot may have been closed in
        // between.
        if (m_streamKinds[i].load() == StreamKind::None || !m_streamReconnect[i].load())
            continue;
        ThreadLib::MutexGuard guard(m_streamMutex);
        RestartStream(i);
    }
}

// Closes the channel of a slot and starts it again from the records kept at opening. The slot, its
// index and its callbacks stay, so the user's handle remains valid. m_streamMutex must be held.
void CClient::RestartStream(int index)
{
    CRealPlay* channel = m_streams[index].get();
    if (channel == nullptr || !m_streamReconnect[index].load())
        return;
    int tries = m_TryNum.load();
    // Each slot has its own count against the shared limit, and a successful start sets it back to
    // 0.
    if (tries != -1 && m_streamTries[index].load() >= tries)
        return;
    if (nowSeconds() - m_streamFailTimes[index].load() < m_TryInterval.load())
        return;
    int count = ++m_streamTries[index];
    Jw_Write_Log(600, "StreamAccess", "------------[%s]stream reconnect %d------------ \n",
                 qd::readText(m_loginInfo.address).c_str(), count);
    // The id is fetched anew because a login since the last start may have brought a different
    // one.
    channel->SetID(m_loginAccess ? m_loginAccess->GetID() : kNoSession);
    channel->SetConnectWaitTime(static_cast<unsigned>(m_WaitTime.load()));
    CPlayBack* playback = PlaybackChannel(index);
    // Closed for a restart: not an end to report.
    if (playback != nullptr)
        playback->SetStop(true);
    if (m_queues[index])
        m_queues[index]->Release();
    channel->CloseRealPlay();
    // The delivery stage is not rebuilt here. After a restart frames go straight to the callbacks
    // until StartDisplay is called again.
    DetachDisplay(index);
    if (playback != nullptr) {
        playback->SetStop(false);
        if (playback->StartPlayBack(&m_streamRecords[index], m_fileRecords[index].get()) == 0) {
            // Cleared on success alone; after a failure the flag stays set and the next attempt
            // follows once the interval has passed.
            m_streamReconnect[index].store(false);
            m_streamTries[index].store(0);
        }
    } else {
        // Set before the start, so that the first frame of the new connection is preceded by a
        // fresh header.
        m_headerMarks[index].store(true);
        if (channel->StartRealPlay(&m_streamRecords[index]) == 0) {
            m_streamReconnect[index].store(false);
            m_streamTries[index].store(0);
        } else {
            // Clears up the half-started channel but keeps it in its slot for the next attempt.
            channel->CloseRealPlay();
        }
    }
    m_streamFailTimes[index].store(nowSeconds());
}

void CClient::SendHeartbeat()
{
    if (!m_loginAccess)
        return;
    time_t now = nowSeconds();
    if (now - m_heartbeatTime.load() < kHeartbeatSeconds)
        return;
    // The time moves on only after a successful send. A failed one is treated as a lost command
    // channel, and the next step goes to LoginAccess.
    if (m_loginAccess->SendHeartbeat() == 0) {
        m_heartbeatTime.store(now);
        return;
    }
    m_cmdReconnect.store(true);
    m_online.store(false);
}

void CClient::CheckStreams()
{
    if (m_openStreams.load() == 0)
        return;
    for (int i = 0; i < kMaxStreams; ++i) {
        if (m_streamKinds[i].load() == StreamKind::None)
            continue;
        // Locked per slot rather than for the whole loop, so a waiting close or open gets its
        // turn. The pointer is tested again because the slot may have emptied since the check
        // above.
        ThreadLib::MutexGuard guard(m_streamMutex);
        if (m_streams[i])
            m_streams[i]->CheckNodataTimeout();
    }
}

// ---------------------------------------------------------------------------
// Configuration commands
// ---------------------------------------------------------------------------

bool CClient::StreamChannelNumber(short index, int& channel)
{
    if (!ValidIndex(index))
        return false;
    ThreadLib::MutexGuard guard(m_streamMutex);
    if (!m_streams[index])
        return false;
    channel = m_streamRecords[index].channel;
    return true;
}

int CClient::SearchRecordFile(_QD_CLIENTINFO* record, QD_PLAYBACK_GREP_INFO* request, QD_PLAYBACK_FILE_INFO* array,
                              int max, int* count)
{
    if (record == nullptr)
        return -1;
    // Gives a running relogin up to 10 × 500 ms = 5 s to finish, blocking the caller meanwhile. An
    // online session passes straight through.
    for (int i = 0; i < kOnlineWaitTries && !m_online.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(kOnlineWaitStepMs));
    if (!m_online.load() || !m_loginAccess) {
        // "login timed out", in the GBK code page.
        Jw_Write_Log(600, "SearchRecordFile", "------------\xB5\xC7\xC2\xBC\xB3\xAC\xCA\xB1\xA3\xA1-------------\n");
        return -1;
    }
    return m_loginAccess->SearchRecordFile(record->channel, request, array, max, count);
}

// Like the other calls that take a stream index, this travels over the command channel; the slot
// serves to name the device channel, which OnStreamChannel hands to the lambda along with the
// login access.
int CClient::PTZCtrl(short index, QD_PTZ_OPTION* option)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.PTZCtrl(channel, option); });
}

int CClient::GetPTZProperty(short index, QD_PTZ_PROPERTY* property)
{
    return OnStreamChannel(
        index, [&](CLoginAccess& access, int channel) { return access.GetPTZProperty(channel, property); });
}

int CClient::SetPTZProperty(short index, QD_PTZ_PROPERTY* property)
{
    return OnStreamChannel(
        index, [&](CLoginAccess& access, int channel) { return access.SetPTZProperty(channel, property); });
}

int CClient::GetPresetPointProperty(short index, unsigned char selector, QD_PRESET_POINT_PROPERTY* array, int max,
                                    int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetPresetPointProperty(channel, selector, array, max, count);
    });
}

int CClient::SetPresetPointProperty(short index, QD_PRESET_POINT_PROPERTY* records, int count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.SetPresetPointProperty(channel, records, count);
    });
}

int CClient::GetCruisePointProperty(short index, unsigned char first, unsigned char second,
                                    QD_CRUISE_POINT_PROPERTY* array, int max, int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetCruisePointProperty(channel, first, second, array, max, count);
    });
}

int CClient::SetCruisePointProperty(short index, QD_CRUISE_POINT_PROPERTY* records, int count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.SetCruisePointProperty(channel, records, count);
    });
}

int CClient::GetCruiseLineProperty(short index, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array, int max,
                                   int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetCruiseLineProperty(channel, selector, array, max, count);
    });
}

int CClient::SetCruiseLineProperty(short index, QD_CRUISE_LINE_PROPERTY* records, int count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.SetCruiseLineProperty(channel, records, count);
    });
}

// Needs no open stream: OnCommandChannel supplies just the login access, and number goes to the
// command unchanged.
int CClient::GetSerialProperty(int number, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetSerialProperty(number, array, max, count); });
}

int CClient::SetSerialProperty(QD_PTZ_SERIAL_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetSerialProperty(records, count); });
}

}  // namespace netaccess_zul
