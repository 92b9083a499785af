/*
 * Turns repeated alarm reports into one start and one end event per address and channel. Reports
 * wait in a queue; each pass of the thread drains it, opens or refreshes alarms, then closes those
 * that have gone quiet. Subscriptions, open alarms and the queue have a lock each, and a further
 * mutex is held around the host's callback. Where locks nest, the order is open alarms,
 * subscriptions, callback; taking them the other way round could deadlock.
 */
#include "CZulEvent.h"

#include <qd/QdEvents.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace netaccess_zul {

std::unique_ptr<CZulEvent> CZulEvent::m_alarminstance;
int CZulEvent::m_nInstanceRef = 0;
ThreadLib::ThreadMutex CZulEvent::m_instance_mutex;
std::atomic<CZulEvent::Clock> CZulEvent::m_clock{nullptr};

// Each call has to be matched by one ReleaseObject, as the pointer stays valid only while the
// count is above zero.
CZulEvent* CZulEvent::GetObject()
{
    ThreadLib::MutexGuard guard(m_instance_mutex);
    if (!m_alarminstance) {
        m_alarminstance.reset(new CZulEvent());
        m_alarminstance->startEvent();
    }
    ++m_nInstanceRef;
    return m_alarminstance.get();
}

int CZulEvent::ReleaseObject()
{
    ThreadLib::MutexGuard guard(m_instance_mutex);
    // A release without a holder does nothing, so the count cannot go negative.
    if (m_nInstanceRef <= 0)
        return 0;
    if (--m_nInstanceRef == 0 && m_alarminstance) {
        m_alarminstance->stopEvent();
        m_alarminstance.reset();
    }
    return 0;
}

void CZulEvent::SetClock(Clock clock)
{
    m_clock.store(clock);
}

time_t CZulEvent::Now()
{
    // Loaded once, so the pointer tested is the pointer called even if SetClock runs in between.
    Clock clock = m_clock.load();
    return clock != nullptr ? clock() : time(nullptr);
}

CZulEvent::~CZulEvent()
{
    stopEvent();
    ClearQueue();
}

int CZulEvent::startEvent()
{
    SetExit(false);
    CreateThread(true, 1048576);
    return 0;
}

int CZulEvent::stopEvent()
{
    DestroyThread();
    return 0;
}

std::string CZulEvent::CreateDevMapKey(const std::string& address, int channel)
{
    return address + "+" + std::to_string(channel);
}

std::string CZulEvent::Time2ShortStr(long time)
{
    if (time == 0)
        return "00000000000000";
    time_t t = static_cast<time_t>(time);
    tm local{};
    localtime_r(&t, &local);
    char text[32];
    // The tm structure counts years from 1900 and months from 0, hence the two corrections.
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

int CZulEvent::AddAlarmList(const std::string& address, int channel, const std::string& deviceGuid,
                            const std::string& channelGuid, QdEventCallback callback, void* user)
{
    if (callback == nullptr)
        return 0;
    std::string key = CreateDevMapKey(address, channel);
    ThreadLib::WriteGuard guard(m_subscriptionLock);
    // The first subscription for a key wins; to change its callback or user pointer, delete it
    // first.
    if (m_subscriptions.count(key) == 0)
        m_subscriptions[key] = __EventDeviceData{deviceGuid, channelGuid, channel, callback, user};
    return 0;
}

// Leaves an alarm that is already open in its list; if the key has no subscription when it runs
// out, AlarmEnding removes it without an event.
int CZulEvent::DelAlarmList(const std::string& address, int channel)
{
    std::string key = CreateDevMapKey(address, channel);
    ThreadLib::WriteGuard guard(m_subscriptionLock);
    auto it = m_subscriptions.find(key);
    if (it != m_subscriptions.end()) {
        // Waits for an event callback that is running.
        ThreadLib::MutexGuard callbackGuard(m_callbackMutex);
        m_subscriptions.erase(it);
    }
    return 0;
}

int CZulEvent::DelAlarmListAll(const std::string& address)
{
    // The plus sign ends the address, so removing "dev1" matches "dev1+0" but not "dev10+0".
    std::string prefix = address + "+";
    ThreadLib::WriteGuard guard(m_subscriptionLock);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            ThreadLib::MutexGuard callbackGuard(m_callbackMutex);
            it = m_subscriptions.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

int CZulEvent::InputDataToQueue(std::unique_ptr<__EventInfo> report)
{
    if (!report)
        return 0;
    ThreadLib::WriteGuard guard(m_queueLock);
    m_queue.push_back(std::move(report));
    return 0;
}

std::unique_ptr<__EventInfo> CZulEvent::OutputDataFromQueue()
{
    ThreadLib::WriteGuard guard(m_queueLock);
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<__EventInfo> report = std::move(m_queue.front());
    m_queue.pop_front();
    return report;
}

int CZulEvent::ClearQueue()
{
    ThreadLib::WriteGuard guard(m_queueLock);
    m_queue.clear();
    return 0;
}

bool CZulEvent::FindSubscription(const std::string& key, __EventDeviceData& found)
{
    ThreadLib::ReadGuard guard(m_subscriptionLock);
    auto it = m_subscriptions.find(key);
    if (it == m_subscriptions.end() || it->second.callback == nullptr)
        return false;
    // Copied out so that the subscription lock is free again before the callback runs.
    found = it->second;
    return true;
}

void CZulEvent::Report(const __EventDeviceData& subscription, int type, int state, time_t now)
{
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    qd::writeText(alarm.channelGuid, subscription.channelGuid);
    qd::writeText(alarm.deviceGuid, subscription.deviceGuid);
    alarm.value156 = 0;
    alarm.alarmType = type;
    alarm.value164 = 1;
    alarm.state = state;
    // Only one of the two times is filled; the other stays zeroed.
    if (state == 1)
        qd::writeText(alarm.beginTime, Time2ShortStr(static_cast<long>(now)));
    else
        qd::writeText(alarm.endTime, Time2ShortStr(static_cast<long>(now)));
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = qd::plugin_event::Alarm;
    // Points at a local variable, so the host must copy whatever it needs before its callback
    // returns.
    event.data = &alarm;
    ThreadLib::MutexGuard guard(m_callbackMutex);
    subscription.callback(&event, 1, 0, subscription.user);
}

int CZulEvent::AlarmCallback()
{
    while (std::unique_ptr<__EventInfo> report = OutputDataFromQueue()) {
        if (report->type != __EventInfo::kAlarmType || !report->body)
            continue;
        // The first element of the body is the channel number, which makes the key the same as the
        // one AddAlarmList stored.
        std::string key = CreateDevMapKey(report->device, report->body[0]);
        time_t now = Now();
        bool open = false;
        {
            ThreadLib::WriteGuard guard(m_openAlarmLock);
            for (__EventAlarmExt& alarm : m_openAlarms) {
                if (alarm.key == key && alarm.type == __EventInfo::kAlarmType) {
                    // Refreshing needs no subscription: it only moves the time from which the
                    // quiet period is counted.
                    alarm.lastReport = now;
                    open = true;
                }
            }
        }
        if (open)
            continue;
        __EventDeviceData subscription;
        // Checked before the alarm is opened. A report for an unsubscribed channel leaves no
        // trace, so a later subscriber still gets a start event from the next report.
        if (!FindSubscription(key, subscription))
            continue;
        {
            ThreadLib::WriteGuard guard(m_openAlarmLock);
            m_openAlarms.push_back(__EventAlarmExt{report->type, now, key});
        }
        Report(subscription, report->type, 1, now);
    }
    return 0;
}

int CZulEvent::AlarmEnding()
{
    ThreadLib::WriteGuard guard(m_openAlarmLock);
    time_t now = Now();
    for (size_t i = 0; i < m_openAlarms.size();) {
        const __EventAlarmExt& alarm = m_openAlarms[i];
        // With a last report at 100, the alarm stays open at 109 and ends at 110. The end event
        // carries the time of this check, not that of the last report.
        if (now - alarm.lastReport < kEndAfterSeconds) {
            ++i;
            continue;
        }
        __EventDeviceData subscription;
        if (FindSubscription(alarm.key, subscription))
            Report(subscription, alarm.type, 0, now);
        // The reference into the vector is invalid from here on, so this comes last. The next
        // alarm moves into place i, which is why i is not advanced.
        m_openAlarms.erase(m_openAlarms.begin() + static_cast<long>(i));
    }
    return 0;
}

int CZulEvent::OpenAlarms()
{
    ThreadLib::ReadGuard guard(m_openAlarmLock);
    return static_cast<int>(m_openAlarms.size());
}

void CZulEvent::Repetition()
{
    // Runs before AlarmEnding so that a report still waiting in the queue extends its alarm
    // instead of arriving just after it was ended.
    AlarmCallback();
    AlarmEnding();
    Ide();
}

void CZulEvent::Ide()
{
    // The pause between passes: a new report can wait about 100 ms before it is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace netaccess_zul
