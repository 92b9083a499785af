// Load of the alarm service against a running MariaDB server (settings from
// the file named by WARDEX_DB_INI, default: the test fixture's).
//
// Watch: 256 simulated devices of 4 channels on loopback through the client
// SDK and the device protocol plug-in; the time from StartAlarm until every
// channel is subscribed, the threads and memory that takes, then one alarm
// on every channel: stored begins per second and the p99 from the device's
// push to the host callback.
//
// Intake: alarm reports handed to SdkEventCallback as fast as it takes them,
// until the database thread has stored every one, beside a plain loop of
// the same 1101/1102 calls on the same server; and the p99 from
// SdkEventCallback to the host callback.
#include <DeviceSim.h>
#include <MariaDbFixture.h>
#include <ServiceObject.h>

#include <benchmark/benchmark.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using alarm_service::CServiceObject;

// The test is against nullptr, so a variable that is set but empty still counts as set; the
// default ini is used when the variable is missing altogether.
testing_support::MariaDbSettings serverSettings()
{
    const char* ini = std::getenv("WARDEX_DB_INI");
    return testing_support::mariaDbSettings(ini != nullptr ? ini : WARDEX_DEFAULT_DB_INI);
}

// Has to run before InitService, so that the config variable is in place when the service comes
// up. The process id in the file name keeps two benchmark processes from overwriting each other's
// file, while repetitions inside one process rewrite the same one.
void useSdkWithPlugin()
{
    static std::string path = testing_support::workDir() + "/alarm_bench_" + std::to_string(getpid()) + ".ini";
    std::ofstream out(path);
    out << "[plugins]\ndevice=" << testing_support::binDir() << "/libZULAccess.so\n";
    // Closing flushes the text to the file before its path is published through the environment.
    out.close();
    setenv("QDCLIENTSDK_CONFIG", path.c_str(), 1);
}

// Finds the line of /proc/self/status that begins with key and reads the number behind it: atol
// skips the blanks and stops at the unit, so "VmRSS: 2048 kB" gives 2048. Memory values are
// therefore in kB. A key that is not found gives 0.
long processValue(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    }
    return 0;
}

// Takes its own copy because it sorts. The index is cut off, not rounded: for 1024 values and p =
// 0.99 it is 0.99 * 1023 = 1012.77, so values[1012] is returned, with eleven values above it.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

// The host: the arrival time of every alarm begin, by channel or sequence.
struct Arrivals {
    // Guards byChannel and latencies, which the callback fills while the benchmark thread may be
    // reading them.
    std::mutex mutex;
    std::map<std::string, Clock::time_point> byChannel;
    std::vector<double> latencies;  // intake: seconds from the report
    std::atomic<int> alarms{0};
    // Intake: slot n - 1 holds the hand-in time of report n. It is sized before the callback is
    // registered, so it does not reallocate under a reader. Watch leaves it empty.
    std::vector<Clock::time_point> sent;

    static int Callback(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* self = static_cast<Arrivals*>(user);
        if (event->type != qd::alarm_service_event::Alarm)
            return 0;
        const auto* alarm = static_cast<const __tagQdAlarmData*>(event->data);
        // Taken before the lock, so waiting for the mutex does not count as latency.
        auto now = Clock::now();
        std::lock_guard<std::mutex> lock(self->mutex);
        self->alarms.fetch_add(1);
        // emplace keeps the first arrival: a second begin on the same channel does not move the
        // time.
        if (alarm->state != 0)
            self->byChannel.emplace(qd::readText(alarm->channelGuid), now);
        uint32_t sequence = 0;
        // The intake loop puts its report number into these reserved bytes. Numbers start at 1, so
        // 0 means that none was set; number 1 belongs to sent[0]. The upper bound also drops
        // everything in the watch benchmark, where sent is empty.
        std::memcpy(&sequence, alarm->reserved220, sizeof(sequence));
        if (sequence > 0 && sequence <= self->sent.size())
            self->latencies.push_back(std::chrono::duration<double>(now - self->sent[sequence - 1]).count());
        return 0;
    }
};

// COUNT(*) yields a row even for an empty table, so an empty answer means the query failed and
// becomes -1. The wait loop in the watch benchmark treats -1 like a count that is still too low
// and asks again until its time limit.
int alarmRows(testing_support::ScratchDatabase& db, bool ended)
{
    std::string count = db.scalar(std::string("SELECT COUNT(*) AS n FROM alarminfo") + (ended ? " WHERE EndTime <> ''" : ""), "n");
    if (count.empty())
        std::fprintf(stderr, "row count query failed\n");
    return count.empty() ? -1 : std::atoi(count.c_str());
}

// The reported time is the subscribing alone, through SetIterationTime; what the pushed alarms
// show goes into counters. The simulators and parameter records are built before the loop and stay
// outside that time.
void BM_WatchManyDevices(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    constexpr int kChannels = 4;
    testing_support::ScratchDatabase db(serverSettings());
    if (!db.ready()) {
        state.SkipWithError("no database server");
        return;
    }
    useSdkWithPlugin();
    std::vector<std::unique_ptr<devicesim::DeviceSim>> sims;
    // The plug-in tells devices apart by address: one loopback address each.
    auto addressOf = [](int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); };
    for (int i = 0; i < devices; ++i) {
        devicesim::DeviceSettings settings;
        settings.listenAddress = addressOf(i);
        sims.push_back(std::make_unique<devicesim::DeviceSim>(settings));
        if (!sims.back()->Start(0)) {
            state.SkipWithError("a simulated device did not start");
            return;
        }
    }
    std::vector<__tagQdDeviceParam> records;
    std::vector<__tagQdChannelParam> channels;
    for (int i = 0; i < devices; ++i) {
        __tagQdDeviceParam d;
        qd::zeroFill(d);
        qd::writeText(d.guid, "dev-" + std::to_string(i));
        d.vendor = static_cast<__enumQdVenderType>(13);
        d.deviceType = static_cast<__enumQdDeviceType>(201);
        qd::writeText(d.address, addressOf(i));
        // The port is read back from the running simulator, so the simulators have to be started
        // before the records are built.
        d.port = d.port2 = sims[i]->Port();
        qd::writeText(d.userName, "admin");
        qd::writeText(d.password, "123456");
        records.push_back(d);
        for (int c = 0; c < kChannels; ++c) {
            __tagQdChannelParam ch;
            qd::zeroFill(ch);
            // The same "dev-3-ch2" pattern is rebuilt as the key when alarms are pushed; the two
            // must match or the latencies find no partner.
            qd::writeText(ch.guid, "dev-" + std::to_string(i) + "-ch" + std::to_string(c));
            qd::writeText(ch.deviceGuid, "dev-" + std::to_string(i));
            ch.number = c;
            channels.push_back(ch);
        }
    }
    // Read after the simulators have started, so their threads and memory are part of the baseline
    // and not of the difference.
    const long threadsBefore = processValue("Threads:");
    const long rssBefore = processValue("VmRSS:");
    for (auto _ : state) {
        CServiceObject::InitService();
        // Declared outside the engine's block, so it outlives the engine that holds its address as
        // the callback's user pointer.
        Arrivals host;
        {
            CServiceObject engine;
            const auto& s = db.settings();
            engine.ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(), s.password.c_str(),
                                   db.name().c_str());
            engine.SetEventCallback(&Arrivals::Callback, &host);
            auto start = Clock::now();
            engine.StartAlarm(records.data(), devices, channels.data(), static_cast<int>(channels.size()));
            // Stops at the first channel whose status is not yet 1, so a poll early in the
            // start-up costs few calls.
            auto allSubscribed = [&] {
                for (const auto& ch : channels) {
                    if (engine.GetChannelStatus(qd::readText(ch.guid)) != 1)
                        return false;
                }
                return true;
            };
            // When the 120 s run out, the loop just ends and subscribed_s shows about 120. The 20
            // ms sleep is also the resolution of the result.
            while (!allSubscribed() && Clock::now() - start < std::chrono::seconds(120))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const double subscribed = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(subscribed);
            state.counters["subscribed_s"] = subscribed;
            state.counters["threads_added"] = static_cast<double>(processValue("Threads:") - threadsBefore);
            // VmRSS is in kB, so dividing by 1024 gives MiB.
            state.counters["rss_added_MiB"] = static_cast<double>(processValue("VmRSS:") - rssBefore) / 1024.0;

            // One alarm on every channel.
            std::map<std::string, Clock::time_point> pushed;
            auto pushStart = Clock::now();
            for (int i = 0; i < devices; ++i) {
                for (int c = 0; c < kChannels; ++c) {
                    std::vector<char> body(8, 0);
                    // The first byte of the body names the channel, 0 to 3, on the device that
                    // pushes.
                    body[0] = static_cast<char>(c);
                    // Stamped before the push, so the arrival cannot be earlier than the stamp.
                    pushed["dev-" + std::to_string(i) + "-ch" + std::to_string(c)] = Clock::now();
                    sims[i]->PushAlarm(body);
                }
            }
            const int total = devices * kChannels;
            // For 256 devices this waits for 1024 rows. storeTime thus includes up to one 50 ms
            // sleep and the count query itself.
            while (alarmRows(db, false) < total && Clock::now() - pushStart < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double storeTime = std::chrono::duration<double>(Clock::now() - pushStart).count();
            std::vector<double> latencies;
            {
                // Callbacks may still be running here: the wait above was for stored rows, not for
                // deliveries.
                std::lock_guard<std::mutex> lock(host.mutex);
                for (const auto& entry : host.byChannel) {
                    auto sent = pushed.find(entry.first);
                    if (sent != pushed.end())
                        latencies.push_back(std::chrono::duration<double>(entry.second - sent->second).count());
                }
            }
            state.counters["begins_stored"] = alarmRows(db, false);
            state.counters["begins_delivered"] = static_cast<double>(latencies.size());
            state.counters["stored_per_s"] = alarmRows(db, false) / storeTime;
            state.counters["push_to_host_p99_s"] = percentile(latencies, 0.99);
            engine.DisConnectDatabase();
        }
        // The waits count the entire table, so rows left over from one iteration would end the
        // next one's wait too early.
        db.admin().Execute(db.name(), "DELETE FROM alarminfo");
    }
}
BENCHMARK(BM_WatchManyDevices)->Arg(16)->Arg(256)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// With 20000 reports this makes 200 rounds over the channels, begins and ends by turns: 10000
// begins and 10000 ends.
constexpr int kIntakeChannels = 100;

// Shared by both intake benchmarks, so they store the same data. The state decides which of the
// two time fields is filled; the other stays zeroed.
__tagQdAlarmData intakeAlarm(int channel, int state)
{
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    qd::writeText(alarm.channelGuid, "bench-ch" + std::to_string(channel));
    qd::writeText(alarm.deviceGuid, "bench-dev");
    alarm.alarmType = 4;
    alarm.value164 = 1;
    alarm.state = state;
    qd::writeText(state != 0 ? alarm.beginTime : alarm.endTime, "20261215120000");
    return alarm;
}

void BM_IntakeThroughService(benchmark::State& state)
{
    const int reports = static_cast<int>(state.range(0));
    testing_support::ScratchDatabase db(serverSettings());
    if (!db.ready()) {
        state.SkipWithError("no database server");
        return;
    }
    for (auto _ : state) {
        Arrivals host;
        host.sent.resize(static_cast<size_t>(reports));
        CServiceObject engine;
        const auto& s = db.settings();
        engine.ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(), s.password.c_str(),
                               db.name().c_str());
        engine.SetEventCallback(&Arrivals::Callback, &host);
        // SdkEventCallback is static; this record is how it learns which engine and which device a
        // report belongs to.
        alarm_service::_QD_USER_DATA_ user;
        user.service = &engine;
        qd::writeText(user.device_guid, "bench-dev");
        auto start = Clock::now();
        for (int i = 0; i < reports; ++i) {
            // Begin and end by turns on each channel.
            __tagQdAlarmData alarm = intakeAlarm(i % kIntakeChannels, (i / kIntakeChannels) % 2 == 0 ? 1 : 0);
            uint32_t sequence = static_cast<uint32_t>(i + 1);
            std::memcpy(alarm.reserved220, &sequence, sizeof(sequence));
            // The event and the alarm live for one turn of the loop, so nothing may hold on to
            // their addresses after the call returns.
            __tagQdEventInfo event{};
            event.type = qd::plugin_event::Alarm;
            event.data = &alarm;
            // Written before the report is handed in, so the slot is filled by the time the
            // callback looks it up, and the latency includes the call itself.
            host.sent[static_cast<size_t>(i)] = Clock::now();
            CServiceObject::SdkEventCallback(&event, 1, 0, &user);
        }
        // The clock runs until the queue is drained, not just until the last report is accepted.
        while (engine.StoredCount() < static_cast<size_t>(reports) && Clock::now() - start < std::chrono::seconds(300))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        // Waits for the host callbacks after the iteration time is set, so late deliveries do not
        // lower stored_per_s.
        while (host.alarms.load() < reports && Clock::now() - start < std::chrono::seconds(300))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.counters["stored_per_s"] = reports / elapsed;
        state.counters["rows_ended"] = alarmRows(db, true);
        state.counters["delivered"] = host.alarms.load();
        {
            // The callback raises alarms and adds its latency under one hold of this mutex. Once
            // the count is complete, taking the mutex therefore also waits for the last latency.
            std::lock_guard<std::mutex> lock(host.mutex);
            state.counters["report_to_host_p99_s"] = percentile(host.latencies, 0.99);
        }
        engine.DisConnectDatabase();
        db.admin().Execute(db.name(), "DELETE FROM alarminfo");
    }
}

void BM_IntakePlainLoop(benchmark::State& state)
{
    const int reports = static_cast<int>(state.range(0));
    testing_support::ScratchDatabase db(serverSettings());
    if (!db.ready()) {
        state.SkipWithError("no database server");
        return;
    }
    CSystemInfo* system = CSystemInfo::CreateInstence();
    const auto& s = db.settings();
    system->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(), s.password.c_str(),
                            db.name().c_str());
    for (auto _ : state) {
        // Remembers the guid of the running alarm per channel, so the end names the row its begin
        // made. Report 5 begins on channel 5 and stores the guid; report 105 is the end on channel
        // 5 and takes it from here.
        std::vector<std::string> open(kIntakeChannels);
        auto start = Clock::now();
        for (int i = 0; i < reports; ++i) {
            const int channel = i % kIntakeChannels;
            const int flag = (i / kIntakeChannels) % 2 == 0 ? 1 : 0;
            __tagQdAlarmData alarm = intakeAlarm(channel, flag);
            if (flag != 0) {
                CSystemInfo::GetGuid(alarm.alarmGuid, sizeof(alarm.alarmGuid));
                open[channel] = alarm.alarmGuid;
            } else {
                qd::writeText(alarm.alarmGuid, open[channel]);
            }
            __tagQdEventInfo event{};
            event.type = 300;
            event.data = &alarm;
            system->SetEventParam(flag != 0 ? 1101 : 1102, &event, 1);
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        state.counters["stored_per_s"] = reports / elapsed;
        state.counters["rows_ended"] = alarmRows(db, true);
        db.admin().Execute(db.name(), "DELETE FROM alarminfo");
    }
    // Disconnects before the instance is released, once all iterations are done with it.
    system->DisConnectDatabase();
    CSystemInfo::ReleaseInstence();
}

// Side by side, one after the other in one run.
BENCHMARK(BM_IntakeThroughService)->Arg(20000)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_IntakePlainLoop)->Arg(20000)->Iterations(1)->Repetitions(3)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
