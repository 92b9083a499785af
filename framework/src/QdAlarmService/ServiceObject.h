// The engine of the alarm service: the watch lists, the pending stops, the
// open alarms, the user data of the device connections and the two event
// queues, driven by three worker threads (main, database, host callback).
//
// Lock discipline: each structure has its own mutex (the two channel maps
// share one), no two are ever held at once, and none is held while the host
// callback runs or the client SDK connects a device.
#pragma once

#include "QueuedEvent.h"
#include "WatchRecords.h"

#include <ThreadLib/ThreadMutex.h>
#include <qd/QdRecords.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSystemInfo;

namespace alarm_service {

class CQdThreadPool;
class CThreadObject;

// The host's callback: the event, a count (always 1), a reserved int (0)
// and the host's user pointer.
typedef int (*QdAlarmEventCallback)(__tagQdEventInfo* event, int count, int reserved, void* user);

class CServiceObject {
public:
    // startThreads false leaves the three workers unstarted, so that a
    // caller can run their passes itself; the task pool runs either way.
    explicit CServiceObject(bool startThreads = true);
    ~CServiceObject();
    CServiceObject(const CServiceObject&) = delete;
    CServiceObject& operator=(const CServiceObject&) = delete;

    static int InitService();
    static int UnInitService();

    int ConnectDatabase(const char* ip, int port, const char* user, const char* password, const char* database);
    void DisConnectDatabase();
    int SetEventCallback(QdAlarmEventCallback callback, void* user);

    // One pass of each worker; param is the engine.
    static int MainThread(void* param);
    static int WriteDataBaseThread(void* param);
    static int EventCallbackThread(void* param);

    // The watch list.
    int StartAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m);
    int StopAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m);
    int DelAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m);
    int StopAlarm(__tagQdDeviceParam* devices, int n, __tagQdChannelParam* channels, int m, bool deleteFlag);

    // One device's connection through the client SDK.
    int StartEvent(_devic_connect_info* record);
    int StopEvent(_devic_connect_info* record);
    // At the end: stops the events and ends the connections of every record.
    void EndDeviceHandles();
    int ChangeDeviceStatus(_devic_connect_info* record, int status);
    int ResetChannelStatus(const std::string& deviceGuid);
    // The success report of a connection task: true when the watched record
    // took the task's connection, false when it is not the one to keep
    // (device no longer watched, or connected by another task meanwhile).
    bool RecordConnected(const _devic_connect_info* record);

    // Events of the client SDK.
    static int SdkEventCallback(__tagQdEventInfo* event, int count, int channel, void* user);
    int PushbackOnlineStatus(const std::string& deviceGuid, int online);
    int DelChannelEventInfo(const std::string& channelGuid);
    static int SdkMessageCallback(const __tagQdMessageParam* message, void* user);

    // What the engine holds, for the host's checks and for tests.
    struct DeviceState {
        bool watched = false;
        int status = 0;
        int task_status = 0;
        int connect_handle = -1;
        int event_handle = -1;
    };
    DeviceState GetDeviceState(const std::string& deviceGuid);
    // -1 when the channel is not watched.
    int GetChannelStatus(const std::string& channelGuid);
    size_t PendingDeviceStops();
    size_t PendingChannelStops();
    bool HasOpenAlarm(const std::string& channelGuid);
    size_t QueuedForDatabase();
    // Alarm events stored since the engine started.
    size_t StoredCount() const { return m_stored.load(); }
    int TaskCount();

    // Events kept for the database beyond this are dropped, oldest first.
    static constexpr size_t kDatabaseBacklog = 100000;

private:
    using DeviceMap = std::map<std::string, std::unique_ptr<_devic_connect_info>>;
    using ChannelMap = std::map<std::string, std::unique_ptr<_channel_connect_info>>;
    using EventQueue = std::deque<QueuedEvent>;

    void RunMainPass();
    void CollectDevices(DeviceMap& toStart, DeviceMap& connected);
    void CarryOutStops(const DeviceMap& connected);
    void StartTasks(DeviceMap& toStart);
    void SubscribeChannels(const DeviceMap& connected);
    void RunDatabasePass();
    bool StoreQueued();
    void RunCallbackPass();
    void DeliverStatus(QueuedEvent& event, QdAlarmEventCallback callback, void* user);
    void PairAlarm(__tagQdAlarmData& alarm);
    void QueueAlarm(const __tagQdAlarmData& alarm);
    void CloseOpenAlarms(const std::string& deviceGuid);
    void SetDeviceOffline(const std::string& deviceGuid);
    void KeepForDatabase(EventQueue& unstored);
    // 0 stored; 1 refused by a usable database; -1 the database is unusable.
    int Store(int request, const QueuedEvent& event);

    DeviceMap m_mapDevice;
    std::multimap<std::string, _channel_connect_info*> m_mapDeviceChannel;
    ChannelMap m_mapChannel;
    std::map<std::string, std::unique_ptr<__tagQdAlarmData>> m_mapAlarm;
    std::map<std::string, std::unique_ptr<_QD_USER_DATA_>> m_mapUserData;
    DeviceMap m_mapStopDevice;
    ChannelMap m_mapStopChannel;
    ThreadLib::ThreadMutex m_mutexStopDevice;
    ThreadLib::ThreadMutex m_mutexStopChannel;
    CSystemInfo* m_pSystemInfo = nullptr;
    QdAlarmEventCallback m_pEventCallback = nullptr;
    void* m_pCallbackUser = nullptr;
    std::unique_ptr<CThreadObject> m_pMainThread;
    std::unique_ptr<CThreadObject> m_pWriteDataBaseThread;
    std::unique_ptr<CThreadObject> m_pEventCallbackThread;
    EventQueue m_queDataBase;
    EventQueue m_queCallback;
    ThreadLib::ThreadMutex m_mutexDevice;
    ThreadLib::ThreadMutex m_mutexChannel;
    ThreadLib::ThreadMutex m_mutexAlarm;
    ThreadLib::ThreadMutex m_mutexUserData;
    ThreadLib::ThreadMutex m_mutexDataBase;
    ThreadLib::ThreadMutex m_mutexCallback;
    std::unique_ptr<CQdThreadPool> m_pThreadPool;
    // Held around each use of the database connection: a disconnect by the
    // host frees what a store of the database thread is using.
    ThreadLib::ThreadMutex m_mutexStore;

    // MainThread only: seconds of the last count lines.
    long long m_countTime = 0;
    bool m_countTimeSet = false;
    // WriteDataBaseThread only: a failed store was logged and not yet
    // followed by a good one.
    bool m_storeFailing = false;
    std::atomic<size_t> m_stored{0};
};

} // namespace alarm_service
