// The alarm service against simulated devices through the client SDK and
// the device protocol plug-in, storing into a scratch database: the world
// a server host gives it, with the host played by the test.
#pragma once

#include "AlarmTestSupport.h"

#include <DeviceSim.h>
#include <Logsmith/Logsmith.h>
#include <MariaDbFixture.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace alarm_test {

// Shared by the simulator's settings and the device record, so the two agree; the final check also
// searches the log for it.
constexpr const char* kDevicePassword = "Kq7xPw3z";

// One stored alarm as text; an empty end means the alarm is still open.
struct AlarmRow {
    std::string guid;
    std::string channel;
    std::string begin;
    std::string end;
};

// Holds everything one live test needs. The usual order is to add devices, call Open, then Watch
// their channels and Raise alarms, and to compare what the host saw with the stored rows. Release
// may be called early; the destructor calls it anyway.
class LiveWorld {
public:
    explicit LiveWorld(double speed, const testing_support::MariaDbSettings& server = testing_support::mariaDbSettings())
        : m_fast(speed), m_clock(&m_fast), m_db(server)
    {
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's file.
        m_ini = testing_support::workDir() + "/alarm_live_" + std::to_string(getpid()) + ".ini";
        std::ofstream out(m_ini);
        const std::string bin = testing_support::binDir() + "/";
        out << "[plugins]\ndevice=" << bin << "libZULAccess.so\nserver=" << bin
            << "libsdk_test_plugin_server.so\np2p=" << bin << "libsdk_test_plugin_p2p.so\ndisplay=" << bin
            << "libsdk_test_display.so\n";
        // Closing flushes the text, so the file is complete before the environment variable points
        // to it.
        out.close();
        setenv("QDCLIENTSDK_CONFIG", m_ini.c_str(), 1);
        // The hook captures this object, so it has to be removed before the log members go away.
        // It appends under the lock that LogContains also takes.
        Logsmith::SetCaptureHook([this](int, const std::string& function, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(function + ": " + text);
        });
    }

    ~LiveWorld()
    {
        // The service goes first, while the simulators, the database, the clock and the log hook
        // are all still there for it to use as it shuts down.
        Release();
        Logsmith::SetCaptureHook(nullptr);
        unsetenv("QDCLIENTSDK_CONFIG");
        std::remove(m_ini.c_str());
    }
    LiveWorld(const LiveWorld&) = delete;
    LiveWorld& operator=(const LiveWorld&) = delete;

    bool DatabaseReady() const { return m_db.ready(); }
    testing_support::ScratchDatabase& Database() { return m_db; }

    // The returned reference stays valid as more devices are added, because the map holds pointers
    // and the simulator itself does not move. Adding the same GUID again destroys the earlier
    // simulator and leaves its reference dangling.
    devicesim::DeviceSim& AddDevice(const std::string& guid)
    {
        devicesim::DeviceSettings settings;
        settings.password = kDevicePassword;
        auto sim = std::make_unique<devicesim::DeviceSim>(settings);
        sim->Start(0);
        devicesim::DeviceSim& added = *sim;
        m_devices[guid] = std::move(sim);
        return added;
    }

    // Must come before Watch, WatchChannels and Service, which use the service pointer without
    // testing it. The database is connected before the callback is registered.
    void Open()
    {
        m_service = alarm_service::CQdAlarmService::GetInstence();
        const auto& s = m_db.settings();
        m_service->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(), s.password.c_str(),
                                   m_db.name().c_str());
        m_service->SetEventCallback(&HostLog::Callback, &host);
    }

    void Release()
    {
        // Makes a second call harmless, such as the destructor's after a test has already released
        // the service.
        if (m_service == nullptr)
            return;
        m_service->DisConnectDatabase();
        alarm_service::CQdAlarmService::ReleaseInstence();
        m_service = nullptr;
    }

    alarm_service::CQdAlarmService& Service() { return *m_service; }

    // Device "d1" and number 2 give "d1-ch2". Tests need the same text to find the channel's
    // events.
    static std::string ChannelGuid(const std::string& device, int number)
    {
        return device + "-ch" + std::to_string(number);
    }

    // Takes the port from the running simulator, so the device must have been added: at() throws
    // for an unknown GUID. The password replaces the one that Device fills in.
    __tagQdDeviceParam DeviceRecord(const std::string& guid)
    {
        __tagQdDeviceParam device = Device(guid, "127.0.0.1", m_devices.at(guid)->Port());
        qd::writeText(device.password, kDevicePassword);
        return device;
    }

    // Sends the device together with its channels in one call. The arrays are locals and last only
    // until it returns.
    void Watch(const std::string& guid, const std::vector<int>& numbers)
    {
        __tagQdDeviceParam device = DeviceRecord(guid);
        std::vector<__tagQdChannelParam> channels;
        for (int n : numbers)
            channels.push_back(Channel(ChannelGuid(guid, n), guid, n));
        m_service->StartAlarm(&device, 1, channels.data(), static_cast<int>(channels.size()));
    }

    // Starts or stops single channels without sending a device record, unlike Watch.
    void WatchChannels(const std::string& guid, const std::vector<int>& numbers, bool start)
    {
        std::vector<__tagQdChannelParam> channels;
        for (int n : numbers)
            channels.push_back(Channel(ChannelGuid(guid, n), guid, n));
        if (start)
            m_service->StartAlarm(nullptr, 0, channels.data(), static_cast<int>(channels.size()));
        else
            m_service->DelAlarm(nullptr, 0, channels.data(), static_cast<int>(channels.size()));
    }

    // The body is eight bytes with the channel number in the first and zeros after it, so the
    // number has to fit in one byte.
    static void Raise(devicesim::DeviceSim& sim, int number)
    {
        std::vector<char> body(8, 0);
        body[0] = static_cast<char>(number);
        sim.PushAlarm(body);
    }

    // The last status the host was given for the channel (0: none yet).
    int ShownStatus(const std::string& channel)
    {
        // Goes through all status events in order of arrival, so a later one overwrites an earlier
        // one.
        int status = 0;
        for (const HostEvent& e : host.Of(302)) {
            if (e.channel() == channel)
                status = e.status.status;
        }
        return status;
    }

    // Online, and still online a while later.
    bool StaysOnline(const std::string& channel, std::chrono::milliseconds timeout)
    {
        // Takes two samples 1.5 seconds apart; a drop that recovers between them goes unseen. If
        // the second sample fails, polling goes on until the deadline, and a sample begun just
        // before it can overrun the timeout by that pause.
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (ShownStatus(channel) == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                if (ShownStatus(channel) == 1)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Matches the state exactly; Alarms(0) gives the ends.
    std::vector<HostEvent> Alarms(int state)
    {
        std::vector<HostEvent> out;
        for (const HostEvent& e : host.Of(300)) {
            if (e.alarm.state == state)
                out.push_back(e);
        }
        return out;
    }

    // Reads through the fixture's admin access rather than the service, so it shows what was
    // really stored. Without a result set the list is empty.
    std::vector<AlarmRow> Rows()
    {
        std::vector<AlarmRow> rows;
        stowaccess::ResultSet* rs = m_db.admin().Query(
            m_db.name(), "SELECT Guid, ChannelGuid, BeginTime, EndTime FROM alarminfo ORDER BY SN");
        while (rs != nullptr && rs->next()) {
            AlarmRow row;
            rs->getString("Guid", row.guid);
            rs->getString("ChannelGuid", row.channel);
            rs->getString("BeginTime", row.begin);
            rs->getString("EndTime", row.end);
            rows.push_back(row);
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return rows;
    }

    // The count must match exactly: with three rows stored, AllEnded(2) is false even if all three
    // have ended. It reads the table afresh each time, which suits polling with eventually.
    bool AllEnded(size_t count)
    {
        std::vector<AlarmRow> rows = Rows();
        if (rows.size() != count)
            return false;
        for (const AlarmRow& row : rows) {
            if (row.end.empty())
                return false;
        }
        return true;
    }

    // Searches each line as "function: text", so a match may also lie in the function name.
    bool LogContains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (const std::string& line : m_log) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    HostLog host;

private:
    // The order of these members matters: the clock is built before the holder that installs it,
    // and destruction in reverse removes it from the service before it dies.
    FastClock m_fast;
    ClockInstall m_clock;
    testing_support::ScratchDatabase m_db;
    std::string m_ini;
    std::map<std::string, std::unique_ptr<devicesim::DeviceSim>> m_devices;
    alarm_service::CQdAlarmService* m_service = nullptr;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// Every begin the host saw has one end with its GUID and begin time, after
// it, and one ended row in the database; no GUID is stored twice. An alarm
// closed by deleting its channel ends in the database only.
inline void ExpectPairedAndStored(LiveWorld& world, const std::set<std::string>& deleted = {})
{
    // Works on one snapshot of the events and reads the rows afterwards, so call it once the
    // alarms have settled; one that begins in between would show up as a mismatch.
    std::vector<HostEvent> alarms = world.host.Of(300);
    std::string seen;
    for (const HostEvent& e : alarms)
        seen += e.channel() + " " + std::to_string(e.alarm.state) + " " + e.alarmGuid() + "\n";
    SCOPED_TRACE("alarms the host saw:\n" + seen);
    std::map<std::string, int> begins;
    std::map<std::string, int> ends;
    std::map<std::string, std::string> beginTimes;
    for (const HostEvent& e : alarms) {
        if (e.alarm.state != 0) {
            ++begins[e.alarmGuid()];
            beginTimes[e.alarmGuid()] = e.beginTime();
        } else {
            // The events are walked in order of arrival, so a begin counted by now came earlier.
            // An end that arrives first finds a count of 0 and fails.
            EXPECT_EQ(begins.count(e.alarmGuid()), 1u) << "an end after its begin: " << e.alarmGuid();
            EXPECT_EQ(e.beginTime(), beginTimes[e.alarmGuid()]);
            ++ends[e.alarmGuid()];
        }
    }
    for (const auto& entry : begins) {
        EXPECT_EQ(entry.second, 1) << entry.first;
        // The set holds alarm GUIDs, not channel GUIDs. For a GUID in it the host must have seen
        // no end; for the others exactly one. A missing entry reads as 0.
        EXPECT_EQ(ends[entry.first], deleted.count(entry.first) != 0 ? 0 : 1) << "one end for " << entry.first;
    }
    std::vector<AlarmRow> rows = world.Rows();
    std::set<std::string> stored;
    for (const AlarmRow& row : rows) {
        // insert reports false in second when the GUID is already there, which exposes a duplicate
        // row.
        EXPECT_TRUE(stored.insert(row.guid).second) << "stored twice: " << row.guid;
        EXPECT_EQ(begins.count(row.guid), 1u) << "a row the host never saw: " << row.guid;
        EXPECT_FALSE(row.end.empty()) << row.guid;
        EXPECT_EQ(row.begin, beginTimes[row.guid]);
    }
    // The rows were checked to be distinct and known to the host, so equal sizes also prove that
    // no begin is missing from the database.
    EXPECT_EQ(rows.size(), begins.size());
    // Neither the device password nor the database password may appear in the captured log.
    EXPECT_FALSE(world.LogContains(kDevicePassword));
    EXPECT_FALSE(world.LogContains(world.Database().settings().password));
}

} // namespace alarm_test
