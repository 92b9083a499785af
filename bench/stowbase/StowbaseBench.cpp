// Batch and single inserts and the paged alarm search through the service
// object, each beside the same statements sent with plain Connector/C calls.
// Needs a server: start one with testing/mariadb/mariadb-fixture.sh (or
// scripts/db) and point WARDEX_DB_INI at its settings file.
#include "Stowbase.h"

#include <benchmark/benchmark.h>
#include <mariadb/mysql.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace stowbase;

namespace {

const char* const kBenchDb = "wardex_bench";

struct Settings {
    std::string host = "127.0.0.1";
    unsigned int port = 34144;
    std::string user = "tarvel";
    std::string password;
};

Settings readSettings()
{
    const char* path = std::getenv("WARDEX_DB_INI");
    std::ifstream in(path != nullptr ? path : WARDEX_DEFAULT_DB_INI);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    Settings s;
    if (values.count("host"))
        s.host = values["host"];
    if (values.count("port"))
        s.port = static_cast<unsigned int>(std::stoul(values["port"]));
    if (values.count("user"))
        s.user = values["user"];
    s.password = values["password"];
    return s;
}

const Settings& settings()
{
    static const Settings s = readSettings();
    return s;
}

MYSQL* rawConnection()
{
    static MYSQL* connection = nullptr;
    if (connection != nullptr)
        return connection;
    connection = mysql_init(nullptr);
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const Settings& s = settings();
    if (mysql_real_connect(connection, s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr, s.port, nullptr,
                           CLIENT_FOUND_ROWS) == nullptr) {
        std::fprintf(stderr, "cannot connect to %s:%u\n", s.host.c_str(), s.port);
        std::exit(1);
    }
    return connection;
}

void raw(const std::string& sql)
{
    MYSQL* c = rawConnection();
    if (mysql_real_query(c, sql.data(), sql.size()) != 0) {
        std::fprintf(stderr, "statement failed (error %u)\n", mysql_errno(c));
        std::exit(1);
    }
    if (mysql_field_count(c) > 0)
        mysql_free_result(mysql_store_result(c));
}

std::string rawLiteral(const std::string& value)
{
    std::string out(value.size() * 2 + 1, '\0');
    unsigned long n = mysql_real_escape_string(rawConnection(), &out[0], value.data(), value.size());
    out.resize(n);
    return "'" + out + "'";
}

// Schema in a fresh database; the service object on it.
Stowbase& service()
{
    static Stowbase* s = nullptr;
    if (s != nullptr)
        return *s;
    raw(std::string("DROP DATABASE IF EXISTS ") + kBenchDb);
    raw(std::string("CREATE DATABASE ") + kBenchDb + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    raw(std::string("USE ") + kBenchDb);
    std::ifstream schema(WARDEX_SCHEMA_FILE);
    std::string line, statement;
    while (std::getline(schema, line)) {
        if (line.empty() || line.rfind("--", 0) == 0)
            continue;
        statement += line + "\n";
        if (line.back() == ';') {
            raw(statement);
            statement.clear();
        }
    }
    const Settings& st = settings();
    DB_CONNECTION_PROPERTY p(st.host, static_cast<int>(st.port), st.user, st.password, kBenchDb, 5, 60, true, true);
    if (Stowbase::Initialize(p) != 1) {
        std::fprintf(stderr, "service object did not connect\n");
        std::exit(1);
    }
    s = Stowbase::GetStowbaseObject();
    return *s;
}

std::vector<T_Device> devices(int count)
{
    std::vector<T_Device> out(count);
    for (int i = 0; i < count; ++i) {
        T_Device& d = out[i];
        d.Guid = "device-" + std::to_string(i);
        d.ServerGuid = "server-1";
        d.Mac = "00:11:22:33:44:55";
        d.DisplayName = "Camera 'lobby' " + std::to_string(i);
        d.IPAddress = "192.0.2." + std::to_string(i % 250);
        d.HttpPort = 80;
        d.UserName = "admin";
        d.Password = "pa\\ss'" + std::to_string(i);
        d.ChannelCount = 4;
    }
    return out;
}

std::string rawDeviceInsert(const std::vector<T_Device>& list)
{
    MYSQL* c = rawConnection();
    const char* idQuery = "select max(Id) as Id from device";
    mysql_real_query(c, idQuery, std::strlen(idQuery));
    MYSQL_RES* result = mysql_store_result(c);
    int base = 0;
    if (result != nullptr) {
        MYSQL_ROW row = mysql_fetch_row(result);
        if (row != nullptr && row[0] != nullptr)
            base = std::atoi(row[0]);
        mysql_free_result(result);
    }
    std::string sql = "insert into device (Guid, ServerGuid, Mac, DriverKey, DisplayName, IPAddress, HttpPort, FtpPort, "
                      "DefaultHttpPort, DefaultFtpPort, State, UserName, Password, Com1Driver, Com2Driver, Browsable, "
                      "VenderType, DeviceType, DriverType, ChannelCount, Id) values ";
    for (size_t i = 0; i < list.size(); ++i) {
        const T_Device& d = list[i];
        sql += i == 0 ? "(" : ",(";
        sql += rawLiteral(d.Guid) + ", " + rawLiteral(d.ServerGuid) + ", " + rawLiteral(d.Mac) + ", " +
               rawLiteral(d.DriverKey) + ", " + rawLiteral(d.DisplayName) + ", " + rawLiteral(d.IPAddress) + ", " +
               std::to_string(d.HttpPort) + ", " + std::to_string(d.FtpPort) + ", " + std::to_string(d.DefaultHttpPort) +
               ", " + std::to_string(d.DefaultFtpPort) + ", " + std::to_string(d.State) + ", " + rawLiteral(d.UserName) +
               ", " + rawLiteral(d.Password) + ", " + rawLiteral(d.Com1Driver) + ", " + rawLiteral(d.Com2Driver) + ", " +
               std::to_string(d.Browsable) + ", " + std::to_string(d.VenderType) + ", " + std::to_string(d.DeviceType) +
               ", " + std::to_string(d.DriverType) + ", " + std::to_string(d.ChannelCount) + ", " +
               std::to_string(++base) + ")";
    }
    return sql + ";";
}

void BM_DeviceBatch_Stowbase(benchmark::State& state)
{
    Stowbase& s = service();
    std::vector<T_Device> list = devices(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE device");
        state.ResumeTiming();
        if (s.InsertDevice(list.data(), static_cast<int>(list.size())) != 0)
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeviceBatch_Raw(benchmark::State& state)
{
    service();
    std::vector<T_Device> list = devices(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE device");
        state.ResumeTiming();
        raw(rawDeviceInsert(list));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

T_AlarmInfo alarm(int n, const std::string& channel)
{
    T_AlarmInfo a;
    a.Guid = "alarm-" + std::to_string(n);
    a.DeviceGuid = "device-1";
    a.ChannelGuid = channel;
    a.AlarmLevel = 1;
    a.AlarmMethod = 2;
    a.BeginTime = "2026-01-01 10:00:00";
    a.EndTime = "2026-01-01 10:05:00";
    a.AlarmContent = "motion on 'lobby'";
    a.AlarmSource = "device";
    return a;
}

std::string rawAlarmInsert(const T_AlarmInfo& a)
{
    return "insert into alarminfo (Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime, "
           "AlarmContent, AlarmSource) values (" +
           rawLiteral(a.Guid) + ", " + rawLiteral(a.DeviceGuid) + ", " + rawLiteral(a.ChannelGuid) + ", " +
           std::to_string(a.AlarmLevel) + ", " + std::to_string(a.AlarmMethod) + ", " + rawLiteral(a.BeginTime) + ", " +
           rawLiteral(a.EndTime) + ", " + rawLiteral(a.AlarmContent) + ", " + rawLiteral(a.AlarmSource) + ");";
}

const int kSingleAlarms = 10000;

void BM_AlarmSingles_Stowbase(benchmark::State& state)
{
    Stowbase& s = service();
    std::vector<T_AlarmInfo> alarms;
    for (int i = 0; i < kSingleAlarms; ++i)
        alarms.push_back(alarm(i, "single"));
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE alarminfo");
        state.ResumeTiming();
        for (const T_AlarmInfo& a : alarms) {
            if (s.InsertAlarmInfo(a) != 0)
                state.SkipWithError("insert failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSingleAlarms);
}

void BM_AlarmSingles_Raw(benchmark::State& state)
{
    service();
    std::vector<T_AlarmInfo> alarms;
    for (int i = 0; i < kSingleAlarms; ++i)
        alarms.push_back(alarm(i, "single"));
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE alarminfo");
        state.ResumeTiming();
        for (const T_AlarmInfo& a : alarms)
            raw(rawAlarmInsert(a));
    }
    state.SetItemsProcessed(state.iterations() * kSingleAlarms);
}

const int kMatching = 100000;

void seedAlarms()
{
    static bool seeded = false;
    if (seeded)
        return;
    service();
    raw("TRUNCATE TABLE alarminfo");
    for (int start = 0; start < kMatching; start += 5000) {
        std::string sql = "insert into alarminfo (Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, "
                          "EndTime, AlarmContent, AlarmSource) values ";
        for (int i = start; i < start + 5000; ++i) {
            T_AlarmInfo a = alarm(i, i % 2 == 0 ? "chA" : "chB");
            sql += (i == start ? "(" : ",(") + rawLiteral(a.Guid) + ", 'device-1', " + rawLiteral(a.ChannelGuid) +
                   ", 1, 2, '2026-01-01 10:00:00', '2026-01-01 10:05:00', 'motion', 'device')";
        }
        raw(sql);
    }
    seeded = true;
}

void BM_AlarmPage_Stowbase(benchmark::State& state)
{
    seedAlarms();
    Stowbase& s = service();
    T_Channel channels[2];
    channels[0].Guid = "chA";
    channels[1].Guid = "chB";
    T_SearchAlarmParam request;
    request.AlarmLevel = 1;
    request.AlarmMethod = 2;
    request.BeginTime = "2026-01-01 10:00:00";
    request.EndTime = "2026-01-01 10:05:00";
    request.FirstRow = 50000;
    request.LastRow = 50049;
    request.ChannelList.count = 2;
    request.ChannelList.items = channels;
    for (auto _ : state) {
        int total = 0;
        T_AlarmInfoList* page = s.QueryAlarmInfo(&request, total);
        if (page == nullptr || page->count != 50 || total != kMatching)
            state.SkipWithError("wrong page");
        s.ReleaseAlarmInfoList(page);
    }
}

void BM_AlarmPage_CountAndLimit_Raw(benchmark::State& state)
{
    seedAlarms();
    const std::string where = " from alarminfo where (ChannelGuid = 'chA' or ChannelGuid = 'chB') and AlarmLevel = 1 "
                              "and AlarmMethod = '2' and BeginTime = '2026-01-01 10:00:00' and EndTime = "
                              "'2026-01-01 10:05:00'";
    for (auto _ : state) {
        raw("select count(*)" + where);
        raw("select Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime, AlarmContent, "
            "AlarmSource, SN" +
            where + " order by SN limit 50 offset 50000");
    }
}

}  // namespace

BENCHMARK(BM_DeviceBatch_Stowbase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceBatch_Raw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlarmSingles_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AlarmSingles_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AlarmPage_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlarmPage_CountAndLimit_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
