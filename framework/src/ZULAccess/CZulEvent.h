// Device alarms as start and end events. The protocol has no message for
// the end of an alarm: every alarm push counts as "the alarm still lasts".
// One process-wide object, shared by every device: the first report for a
// subscribed channel opens an alarm and sends the start event, later
// reports keep it open, and 10 s without a report end it with an end event.
// Every event comes from the object's one thread, one call at a time.
#pragma once

#include "EventRecords.h"

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace netaccess_zul {

class CZulEvent : public ThreadLib::Thread {
public:
    // Seconds since 1970; time() unless a test sets another.
    using Clock = time_t (*)();
    static constexpr int kEndAfterSeconds = 10;

    // One more holder; the first makes the instance and starts its thread.
    static CZulEvent* GetObject();
    // One holder less; the last stops the thread and destroys the instance.
    static int ReleaseObject();
    // The clock alarm times are read from (null: time()).
    static void SetClock(Clock clock);

    int startEvent();
    int stopEvent();

    // Subscribes (address, channel) unless it is subscribed already; a null
    // callback subscribes nothing.
    int AddAlarmList(const std::string& address, int channel, const std::string& deviceGuid,
                     const std::string& channelGuid, QdEventCallback callback, void* user);
    int DelAlarmList(const std::string& address, int channel);
    int DelAlarmListAll(const std::string& address);

    int InputDataToQueue(std::unique_ptr<__EventInfo> report);
    std::unique_ptr<__EventInfo> OutputDataFromQueue();
    int ClearQueue();

    int AlarmCallback();
    int AlarmEnding();
    void Repetition() override;
    void Ide();

    // Alarms open now (what the tests read back).
    int OpenAlarms();

    static std::string CreateDevMapKey(const std::string& address, int channel);
    // Local time as 14 digits "yyyymmddhhmmss"; 0 gives fourteen zeros.
    static std::string Time2ShortStr(long time);

    ~CZulEvent() override;

private:
    CZulEvent() = default;

    static time_t Now();
    // Sends a start (state 1) or end (state 0) event, callback mutex held.
    void Report(const __EventDeviceData& subscription, int type, int state, time_t now);
    bool FindSubscription(const std::string& key, __EventDeviceData& found);

    std::map<std::string, __EventDeviceData> m_subscriptions;
    std::vector<__EventAlarmExt> m_openAlarms;
    ThreadLib::ReadWriteMutex m_subscriptionLock;
    ThreadLib::ReadWriteMutex m_openAlarmLock;
    ThreadLib::ThreadMutex m_callbackMutex;
    ThreadLib::ReadWriteMutex m_queueLock;
    std::deque<std::unique_ptr<__EventInfo>> m_queue;

    static std::unique_ptr<CZulEvent> m_alarminstance;
    static int m_nInstanceRef;
    static ThreadLib::ThreadMutex m_instance_mutex;
    static std::atomic<Clock> m_clock;
};

}  // namespace netaccess_zul
