/*
 * Runs the alarm engine as three repeated passes. The main pass copies the watched devices,
 * carries out pending stops, starts connection tasks and subscribes channels on connected devices.
 * The database pass drains one event queue into the configuration database, and the callback pass
 * drains the other to the host. Each pass swaps or copies shared data out under its mutex and does
 * the slow work afterwards, though channel subscription and the store call keep a lock. Teardown
 * ends the workers first, then the task pool, then the device connections.
 */
#include "ServiceObject.h"

#include "QdThreadPool.h"
#include "ServiceClock.h"
#include "StartEventTask.h"
#include "ThreadObject.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEnums.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <set>

namespace alarm_service {

namespace {

constexpr int kAlarmBegin = 1101;
constexpr int kAlarmEnd = 1102;
constexpr int kCountLineSeconds = 10;
constexpr int kDatabaseRounds = 8;

} // namespace

// The three thread objects exist even when startThreads is false, because the destructor calls
// DestroyThread on each of them. Threads start last, since a pass may run at once and uses the
// pool and the system info.
CServiceObject::CServiceObject(bool startThreads)
{
    m_pSystemInfo = CSystemInfo::CreateInstence();
    m_pThreadPool = std::make_unique<CQdThreadPool>();
    m_pMainThread = std::make_unique<CThreadObject>();
    m_pWriteDataBaseThread = std::make_unique<CThreadObject>();
    m_pEventCallbackThread = std::make_unique<CThreadObject>();
    if (!startThreads)
        return;
    m_pMainThread->CreateThread(&CServiceObject::MainThread, this);
    m_pWriteDataBaseThread->CreateThread(&CServiceObject::WriteDataBaseThread, this);
    m_pEventCallbackThread->CreateThread(&CServiceObject::EventCallbackThread, this);
}

CServiceObject::~CServiceObject()
{
    // The order matters. The main worker hands tasks to the pool, so the workers end before the
    // pool does, and the tasks open connections, so the pool goes before EndDeviceHandles sweeps
    // the records. The client SDK is released only after that, because StopEvent still needs it.
    m_pEventCallbackThread->DestroyThread();
    m_pMainThread->DestroyThread();
    m_pWriteDataBaseThread->DestroyThread();
    m_pEventCallbackThread.reset();
    m_pMainThread.reset();
    m_pWriteDataBaseThread.reset();
    m_pThreadPool.reset();
    // The client SDK is the process's: this gives back only its own hold,
    // so the device connections it opened are ended here, not by the SDK.
    EndDeviceHandles();
    UnInitService();
    CSystemInfo::ReleaseInstence();
    m_pSystemInfo = nullptr;
    // The records, open alarms, user data and queued events go with the
    // members: queued events are neither stored nor delivered.
}

void CServiceObject::EndDeviceHandles()
{
    // Shared by both sweeps, so a connect handle found in the watched and the pending map is
    // stopped once. With handles 5, -1 and 5 again, StopEvent runs for the first record only, yet
    // all three end with both handles at -1.
    std::set<int> ended;
    auto end = [&](DeviceMap& devices) {
        for (auto& entry : devices) {
            _devic_connect_info& record = *entry.second;
            if (record.connect_handle > 0 && ended.insert(record.connect_handle).second)
                StopEvent(&record);
            record.connect_handle = -1;
            record.event_handle = -1;
        }
    };
    {
        ThreadLib::MutexGuard lock(m_mutexDevice);
        end(m_mapDevice);
    }
    ThreadLib::MutexGuard lock(m_mutexStopDevice);
    end(m_mapStopDevice);
}

int CServiceObject::InitService()
{
    QdInitClientSDK();
    return 0;
}

int CServiceObject::UnInitService()
{
    QdClientSDKCleanup();
    return 0;
}

int CServiceObject::ConnectDatabase(const char* ip, int port, const char* user, const char* password,
                                    const char* database)
{
    if (m_pSystemInfo == nullptr)
        return -1;
    // Store takes the same mutex, so the connection is not replaced in the middle of a write.
    ThreadLib::MutexGuard lock(m_mutexStore);
    return m_pSystemInfo->ConnectDatabase(ip, port, user, password, database);
}

void CServiceObject::DisConnectDatabase()
{
    if (m_pSystemInfo == nullptr)
        return;
    ThreadLib::MutexGuard lock(m_mutexStore);
    m_pSystemInfo->DisConnectDatabase();
}

int CServiceObject::SetEventCallback(QdAlarmEventCallback callback, void* user)
{
    // Function and user pointer change under one lock, so a pass never pairs a new function with
    // an old pointer. A pass already under way keeps the pair it copied, so the old user pointer
    // can still be used after this returns.
    ThreadLib::MutexGuard lock(m_mutexCallback);
    m_pEventCallback = callback;
    m_pCallbackUser = user;
    return 0;
}

int CServiceObject::MainThread(void* param)
{
    // The thread object takes a plain function, so the engine travels through param; a null param
    // makes the pass a no-op.
    if (param != nullptr)
        static_cast<CServiceObject*>(param)->RunMainPass();
    return 0;
}

int CServiceObject::WriteDataBaseThread(void* param)
{
    if (param != nullptr)
        static_cast<CServiceObject*>(param)->RunDatabasePass();
    return 0;
}

int CServiceObject::EventCallbackThread(void* param)
{
    if (param != nullptr)
        static_cast<CServiceObject*>(param)->RunCallbackPass();
    return 0;
}

// Pending stops run before new tasks start, so a device stopped and added
// again between two passes has its old task ended and never its new one.
void CServiceObject::RunMainPass()
{
    const long long now = CurrentClock().Seconds();
    // The first pass only sets the base time and logs no counts. The comparison is strict: with a
    // base of 100, a pass at 110 stays quiet and one at 111 logs and becomes the new base.
    if (!m_countTimeSet) {
        m_countTime = now;
        m_countTimeSet = true;
    }
    const bool countLines = now - m_countTime > kCountLineSeconds;
    DeviceMap toStart;
    DeviceMap connected;
    {
        ThreadLib::MutexGuard lock(m_mutexDevice);
        if (countLines)
            Jw_Write_Log(600, "MainThread", "Current all device count: %d", static_cast<int>(m_mapDevice.size()));
        CollectDevices(toStart, connected);
    }
    CarryOutStops(connected);
    StartTasks(toStart);
    if (countLines) {
        m_countTime = now;
        Jw_Write_Log(600, "MainThread", "Current connected device count: %d", static_cast<int>(connected.size()));
    }
    SubscribeChannels(connected);
}

// Under m_mutexDevice.
void CServiceObject::CollectDevices(DeviceMap& toStart, DeviceMap& connected)
{
    // Devices with a task under way (status 0, task_status 1) land in neither map. The maps get
    // copies because StopAlarm may move the watched record away as soon as the lock is released.
    for (auto& entry : m_mapDevice) {
        _devic_connect_info& record = *entry.second;
        if (record.status == 0 && record.task_status == 0) {
            toStart.emplace(entry.first, CopyDeviceRecord(record));
            // Set under the same lock as the check, so the next pass does not start a second task
            // for this device. StartTasks puts it back to 0 if the pool refuses.
            record.task_status = 1;
        } else if (record.status == 1) {
            connected.emplace(entry.first, CopyDeviceRecord(record));
        }
    }
}

void CServiceObject::CarryOutStops(const DeviceMap& connected)
{
    DeviceMap stoppedDevices;
    ChannelMap stoppedChannels;
    {
        // Devices are taken before channels. StopAlarm queues the channels before the device, so
        // when a device is taken here, the channels stopped by the same call are already there for
        // the second swap. Stops queued later wait for the next pass.
        ThreadLib::MutexGuard lock(m_mutexStopDevice);
        stoppedDevices.swap(m_mapStopDevice);
    }
    {
        ThreadLib::MutexGuard lock(m_mutexStopChannel);
        stoppedChannels.swap(m_mapStopChannel);
    }
    for (auto& entry : stoppedChannels) {
        _channel_connect_info& channel = *entry.second;
        const std::string deviceGuid = ChannelDeviceGuidOf(*channel.channel_param);
        // The event handle belongs to the device, which may still be connected or may be stopping
        // in this same pass, so both maps are searched, the connected one first. Without an owner
        // there is no subscription to remove, but a deleted channel still has its event
        // information cleared below.
        const _devic_connect_info* owner = nullptr;
        auto live = connected.find(deviceGuid);
        if (live != connected.end())
            owner = live->second.get();
        auto stopped = stoppedDevices.find(deviceGuid);
        if (owner == nullptr && stopped != stoppedDevices.end())
            owner = stopped->second.get();
        if (owner != nullptr) {
            Jw_Write_Log(600, "MainThread", "****************QdSdkDelEventParam:%s:%s *********************\n",
                         deviceGuid.c_str(), entry.first.c_str());
            QdSdkDelEventParam(owner->event_handle, owner->device_param.get(), 1, channel.channel_param.get(), 1);
        }
        if (channel.status == 3) {
            Jw_Write_Log(600, "MainThread", "****************DelChannelEventInfo:%s:%s *********************\n",
                         deviceGuid.c_str(), entry.first.c_str());
            DelChannelEventInfo(entry.first);
        }
    }
    // Devices come after channels because removing a channel's subscription uses the device's
    // event handle, which must still be open. FinishTask finds the task by the device GUID, the
    // key StartTasks gave to RunTask.
    for (auto& entry : stoppedDevices) {
        Jw_Write_Log(600, "MainThread", "****************StopEvent:%s*********************\n", entry.first.c_str());
        StopEvent(entry.second.get());
        m_pThreadPool->FinishTask(entry.first);
    }
}

void CServiceObject::StartTasks(DeviceMap& toStart)
{
    for (auto& entry : toStart) {
        auto task = std::make_unique<CStartEventTask>(this);
        // The task copies what it needs from the record, so toStart can be cleared while tasks are
        // running.
        task->SetDeviceConnectInfo(entry.second.get());
        if (m_pThreadPool->RunTask(entry.first, task) == 0)
            continue;
        // Refused: the device becomes eligible again on the next pass.
        Jw_Write_Log(300, "MainThread", "connection task of %s refused by the pool; tried again on the next pass",
                     entry.first.c_str());
        ThreadLib::MutexGuard lock(m_mutexDevice);
        // Looked up again because no lock was held since CollectDevices, and the host may have
        // stopped the device meanwhile.
        auto watched = m_mapDevice.find(entry.first);
        if (watched != m_mapDevice.end() && watched->second->task_status == 1)
            watched->second->task_status = 0;
    }
    toStart.clear();
}

void CServiceObject::SubscribeChannels(const DeviceMap& connected)
{
    for (const auto& entry : connected) {
        const _devic_connect_info& device = *entry.second;
        // Taken per device and kept during the SDK call: the multimap holds raw pointers into
        // m_mapChannel, and StopAlarm needs this mutex to take a record out.
        ThreadLib::MutexGuard lock(m_mutexChannel);
        auto range = m_mapDeviceChannel.equal_range(entry.first);
        for (auto it = range.first; it != range.second; ++it) {
            _channel_connect_info& channel = *it->second;
            if (channel.status != 0)
                continue;
            Jw_Write_Log(600, "MainThread", "****************QdSdkAddEventParam:%s:%s *********************\n",
                         entry.first.c_str(), ChannelGuidOf(*channel.channel_param).c_str());
            // Status moves to 1 only when the SDK accepts the subscription. A refused channel
            // stays at 0 and is tried again on the next pass.
            if (QdSdkAddEventParam(device.event_handle, device.device_param.get(), 1, channel.channel_param.get(), 1) ==
                0)
                channel.status = 1;
        }
    }
}

// Events that came in while a pass stored are taken in the same pass (a
// few rounds at most, so that teardown never waits long), instead of
// waiting out the idle.
void CServiceObject::RunDatabasePass()
{
    for (int round = 0; round < kDatabaseRounds; ++round) {
        if (!StoreQueued())
            return;
    }
}

// A store that fails while the database cannot be used stays queued, in
// order, for the next pass; one the database refuses is dropped with a line.
// False when nothing was queued or the rest was kept.
bool CServiceObject::StoreQueued()
{
    EventQueue work;
    {
        ThreadLib::MutexGuard lock(m_mutexDataBase);
        work.swap(m_queDataBase);
    }
    if (m_pSystemInfo == nullptr || work.empty())
        return false;
    // Works from the front and pops an event only once it is settled. With A, B and C queued and B
    // returning -1, A is gone, B and C go back through KeepForDatabase, and the false result ends
    // the rounds of this pass.
    while (!work.empty()) {
        QueuedEvent& event = work.front();
        const int request = event.alarm()->state != 0 ? kAlarmBegin : kAlarmEnd;
        const int stored = Store(request, event);
        if (stored < 0)
            break;
        if (stored > 0) {
            Jw_Write_Log(300, "WriteDataBaseThread", "alarm %s of channel %s (request %d) refused; dropped",
                         qd::readText(event.alarm()->alarmGuid).c_str(),
                         qd::readText(event.alarm()->channelGuid).c_str(), request);
        } else {
            m_stored.fetch_add(1);
        }
        // Only a real store clears the flag; a refused event shows that the database answers, not
        // that storing works.
        if (stored == 0 && m_storeFailing) {
            m_storeFailing = false;
            Jw_Write_Log(300, "WriteDataBaseThread", "alarm storing works again");
        }
        work.pop_front();
    }
    if (work.empty())
        return true;
    KeepForDatabase(work);
    return false;
}

int CServiceObject::Store(int request, const QueuedEvent& event)
{
    __tagQdEventInfo info = event.view();
    ThreadLib::MutexGuard lock(m_mutexStore);
    if (m_pSystemInfo->SetEventParam(request, &info, 1) >= 0)
        return 0;
    // The write alone cannot tell a bad event from a lost database, so a read follows a failed
    // write. If the read fails too, the event is worth keeping; if it works, the event itself was
    // refused.
    return m_pSystemInfo->LoadSystemInfo() < 0 ? -1 : 1;
}

void CServiceObject::KeepForDatabase(EventQueue& unstored)
{
    // Logged once per outage, not on every pass; StoreQueued clears the flag after the next good
    // store.
    if (!m_storeFailing) {
        m_storeFailing = true;
        Jw_Write_Log(300, "WriteDataBaseThread", "configuration database unusable; %d alarm events kept for the next pass",
                     static_cast<int>(unstored.size()));
    }
    size_t dropped = 0;
    {
        ThreadLib::MutexGuard lock(m_mutexDataBase);
        // The unstored events are older than whatever came in meanwhile.
        for (auto it = m_queDataBase.begin(); it != m_queDataBase.end(); ++it)
            unstored.push_back(std::move(*it));
        // Trims from the front, where the oldest events are. With 3 unstored events and 99,999
        // newer ones the total is 100,002, so the 2 oldest go.
        while (unstored.size() > kDatabaseBacklog) {
            unstored.pop_front();
            ++dropped;
        }
        m_queDataBase.swap(unstored);
    }
    if (dropped > 0)
        Jw_Write_Log(300, "WriteDataBaseThread", "alarm backlog full; %d oldest events dropped", static_cast<int>(dropped));
}

void CServiceObject::RunCallbackPass()
{
    EventQueue work;
    QdAlarmEventCallback callback = nullptr;
    void* user = nullptr;
    {
        ThreadLib::MutexGuard lock(m_mutexCallback);
        // Queue, function and user pointer are taken together, and the lock is released before any
        // call to the host.
        work.swap(m_queCallback);
        callback = m_pEventCallback;
        user = m_pCallbackUser;
    }
    for (QueuedEvent& event : work) {
        if (event.type() == qd::alarm_service_event::Alarm) {
            // Without a callback an alarm is discarded here, while status events are still
            // processed because they also update the device record.
            if (callback == nullptr)
                continue;
            Jw_Write_Log(600, "EventCallbackThread", "[%s] EventInfoCallback qd_event_type_alarm\n",
                         qd::readText(event.alarm()->channelGuid).c_str());
            __tagQdEventInfo info = event.view();
            callback(&info, 1, 0, user);
        } else if (event.type() == qd::alarm_service_event::ChannelStatus) {
            DeliverStatus(event, callback, user);
        }
    }
}

// Turns one device status into one host call per watched channel, rewriting channel_guid in the
// same event before each call. Events of a device no longer watched are dropped.
void CServiceObject::DeliverStatus(QueuedEvent& event, QdAlarmEventCallback callback, void* user)
{
    __tagQdOnlineStatus& status = *event.status();
    const std::string deviceGuid = qd::readText(status.device_guid);
    {
        ThreadLib::MutexGuard lock(m_mutexDevice);
        if (m_mapDevice.find(deviceGuid) == m_mapDevice.end())
            return;
    }
    // The GUIDs are copied so that the host callback runs without m_mutexChannel held.
    std::vector<std::string> channels;
    {
        ThreadLib::MutexGuard lock(m_mutexChannel);
        auto range = m_mapDeviceChannel.equal_range(deviceGuid);
        for (auto it = range.first; it != range.second; ++it)
            channels.push_back(ChannelGuidOf(*it->second->channel_param));
    }
    for (const std::string& channel : channels) {
        qd::writeText(status.channel_guid, channel);
        if (callback != nullptr) {
            __tagQdEventInfo info = event.view();
            callback(&info, 1, 0, user);
        }
    }
    // Done after the calls and even without channels or a callback, because the engine's own
    // device state depends on it.
    if (status.status == qd::alarm_service_event::StatusOffline)
        SetDeviceOffline(deviceGuid);
}

} // namespace alarm_service
