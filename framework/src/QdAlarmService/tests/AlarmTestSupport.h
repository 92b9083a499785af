// What the alarm service tests share: clocks on the service's seam, a host
// that records what the service hands it, and device, channel and alarm
// records.
#pragma once

#include <QdAlarmService.h>
#include <ServiceClock.h>
#include <ServiceObject.h>

#include <qd/QdEvents.h>
#include <qd/QdRecords.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace alarm_test {

// Seconds move only when the test says; every wait is a hundredth of its
// nominal length, so loops spin quickly between the test's steps.
class ManualClock : public alarm_service::ServiceClock {
public:
    // Returns the stored value unchanged until Advance adds to it, so two reads without an Advance
    // between them are equal.
    long long Seconds() override { return m_now.load(); }
    // The nominal wait is in milliseconds and the result in microseconds: 500 becomes 5000 us,
    // which is 5 ms of real waiting.
    std::chrono::microseconds RealDelay(unsigned long ms) override { return std::chrono::microseconds(ms * 10); }
    void Advance(long long seconds) { m_now.fetch_add(seconds); }

private:
    // Atomic, so a test can advance the time while another thread is reading it.
    std::atomic<long long> m_now{1800000000};
};

// Time runs `speed` times faster than the wall clock, waits as much shorter.
class FastClock : public alarm_service::ServiceClock {
public:
    // The speed must be above zero, because RealDelay divides by it.
    explicit FastClock(double speed)
        : m_speed(speed), m_base(static_cast<long long>(std::time(nullptr))), m_start(std::chrono::steady_clock::now())
    {
    }
    // The wall clock is read once, as the base; progress comes from the steady clock, so setting
    // the system time during a test changes nothing. At speed 60, 2.5 real seconds add 150.
    long long Seconds() override
    {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        return m_base + static_cast<long long>(elapsed * m_speed);
    }
    // Shrinks a wait by the factor that Seconds runs ahead, so both stay in proportion. At speed
    // 60 a wait of 3000 ms becomes 50000 us, or 50 ms.
    std::chrono::microseconds RealDelay(unsigned long ms) override
    {
        return std::chrono::microseconds(static_cast<long long>(ms * 1000.0 / m_speed));
    }

private:
    double m_speed;
    long long m_base;
    std::chrono::steady_clock::time_point m_start;
};

// Installs a clock for the life of the holder.
class ClockInstall {
public:
    // Only the pointer is handed over, so the clock must outlive this holder. The destructor sets
    // null rather than the clock installed before, so holders do not nest.
    explicit ClockInstall(alarm_service::ServiceClock* clock) { alarm_service::SetServiceClock(clock); }
    ~ClockInstall() { alarm_service::SetServiceClock(nullptr); }
    ClockInstall(const ClockInstall&) = delete;
    ClockInstall& operator=(const ClockInstall&) = delete;
};

// Polls on the caller's thread with 5 ms between tries, so the predicate must bear being run many
// times.
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last try after the deadline catches a condition that came true during the final sleep;
    // it also means a zero timeout still tests once.
    return pred();
}

// One recorded call. Only the record that matches the type is filled; the other stays zeroed.
struct HostEvent {
    int type = 0;
    int count = 0;
    int reserved = -1;
    __tagQdAlarmData alarm{};
    __tagQdOnlineStatus status{};

    std::string alarmGuid() const { return qd::readText(alarm.alarmGuid); }
    // Each kind of event carries its channel in its own record, so the type decides which one is
    // read. Any type other than Alarm reads the status record.
    std::string channel() const
    {
        return type == qd::alarm_service_event::Alarm ? qd::readText(alarm.channelGuid) : qd::readText(status.channel_guid);
    }
    std::string beginTime() const { return qd::readText(alarm.beginTime); }
};

// The host: copies every event it is handed (the service's record lives
// only during the call).
class HostLog {
public:
    // Static, so it fits a plain function pointer; the log travels in the user argument and must
    // live as long as the callback is registered.
    static int Callback(__tagQdEventInfo* event, int count, int reserved, void* user)
    {
        auto* log = static_cast<HostLog*>(user);
        HostEvent copy;
        copy.type = event->type;
        copy.count = count;
        copy.reserved = reserved;
        // The copy is made by value before returning. An event without data is still logged, with
        // its record left zeroed.
        if (event->type == qd::alarm_service_event::Alarm && event->data != nullptr)
            std::memcpy(&copy.alarm, event->data, sizeof(copy.alarm));
        if (event->type == qd::alarm_service_event::ChannelStatus && event->data != nullptr)
            std::memcpy(&copy.status, event->data, sizeof(copy.status));
        // A late event is counted and also stored, so a test can look at what arrived after Close.
        if (log->m_closed.load())
            log->m_late.fetch_add(1);
        std::lock_guard<std::mutex> lock(log->m_mutex);
        log->m_events.push_back(copy);
        return 0;
    }

    // Hands out a copy made under the lock, so the caller can walk it while further events come
    // in.
    std::vector<HostEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Filters a snapshot and keeps the order of arrival. It must not take the mutex itself, since
    // Events locks it and the mutex is not recursive.
    std::vector<HostEvent> Of(int type)
    {
        std::vector<HostEvent> out;
        for (const HostEvent& e : Events()) {
            if (e.type == type)
                out.push_back(e);
        }
        return out;
    }
    // Empties the events only; the closed flag and the late count stay as they are.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // From now on every call counts as late.
    void Close() { m_closed.store(true); }
    int Late() const { return m_late.load(); }

private:
    std::mutex m_mutex;
    std::vector<HostEvent> m_events;
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_late{0};
};

// The record is zeroed first, so the fields not set here hold zero rather than stack contents. One
// port value fills both port fields.
inline __tagQdDeviceParam Device(const std::string& guid, const std::string& address = "10.9.0.1", int port = 6858)
{
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, guid);
    device.vendor = static_cast<__enumQdVenderType>(13);
    device.deviceType = static_cast<__enumQdDeviceType>(201);
    qd::writeText(device.address, address);
    device.port = port;
    device.port2 = port;
    qd::writeText(device.userName, "admin");
    qd::writeText(device.password, "123456");
    device.channelCount = 4;
    return device;
}

inline __tagQdChannelParam Channel(const std::string& guid, const std::string& deviceGuid, int number = 0)
{
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, guid);
    qd::writeText(channel.deviceGuid, deviceGuid);
    channel.number = number;
    return channel;
}

// The state decides where the time goes: a non-zero state writes it as the begin time, while state
// 0 writes it as the end time and leaves the begin time empty.
inline __tagQdAlarmData Alarm(const std::string& channel, const std::string& device, int state,
                              const std::string& begin = "20261215120000")
{
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    qd::writeText(alarm.channelGuid, channel);
    qd::writeText(alarm.deviceGuid, device);
    alarm.alarmType = 4;
    alarm.value164 = 1;
    alarm.state = state;
    if (state != 0)
        qd::writeText(alarm.beginTime, begin);
    else
        qd::writeText(alarm.endTime, begin);
    return alarm;
}

} // namespace alarm_test
