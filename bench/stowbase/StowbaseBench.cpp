// Batch and single inserts, the paged alarm search, a 10,000-cell view saved
// and read back, a mixed map batch and logins through the service object,
// each beside the same statements sent with plain Connector/C calls.
// Needs a server: start one with testing/mariadb/mariadb-fixture.sh (or
// scripts/db) and point WARDEX_DB_INI at its settings file.
#include "IdRule.h"
#include "Stowbase.h"

#include <benchmark/benchmark.h>
#include <mariadb/mysql.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace stowbase;

namespace {

// Times the Stowbase service object against hand-written SQL carrying the same rows over one plain
// connection. service() comes first everywhere: its first call rebuilds the bench database, loads
// the schema, connects the object and leaves the plain connection on that database, so raw
// benchmarks call it even when they ignore its result. Builder functions such as devices() and
// mapBatch() give both sides equal data. Write benchmarks empty or reseed their tables with the
// timer paused, while alarms for paging and users for logins are seeded once per process.
const char* const kBenchDb = "wardex_bench";

// These defaults hold for host, port and user when the settings file has no such key; the password
// has no default of its own.
struct Settings {
    std::string host = "127.0.0.1";
    unsigned int port = 34144;
    std::string user = "tarvel";
    std::string password;
};

// A file that cannot be opened yields no lines, so the defaults apply. Keys and values are not
// trimmed: "host = x" is stored under "host " and not found. When a key is repeated, the last one
// wins.
Settings readSettings()
{
    const char* path = std::getenv("WARDEX_DB_INI");
    std::ifstream in(path != nullptr ? path : WARDEX_DEFAULT_DB_INI);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may contain more of them: "password=a=b" gives
        // "a=b".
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
    // No test for the key is needed: the map's operator[] returns an empty string when it is
    // absent.
    s.password = values["password"];
    return s;
}

const Settings& settings()
{
    static const Settings s = readSettings();
    return s;
}

// Opens the connection on first use and keeps it for the life of the process. Failure exits, so
// callers need no null test. Session state such as the chosen database and named locks therefore
// carries over from one statement to the next.
MYSQL* rawConnection()
{
    static MYSQL* connection = nullptr;
    if (connection != nullptr)
        return connection;
    connection = mysql_init(nullptr);
    // The character set must be chosen before connecting; rawLiteral's escaping then follows it.
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const Settings& s = settings();
    // No database is named because service() has yet to create it. CLIENT_FOUND_ROWS makes an
    // update report the rows it matched, not only those it changed.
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
    // A result set must be fetched in full before the next statement, or the client library
    // refuses that one as out of sync. Statements without columns have nothing to fetch.
    if (mysql_field_count(c) > 0)
        mysql_free_result(mysql_store_result(c));
}

std::string rawLiteral(const std::string& value)
{
    // Escaping can double each byte and adds a terminator, hence 2n + 1. For a'b the buffer has 7
    // bytes, the escaped text a\'b takes 4, and resize cuts the rest before the quotes go on.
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
    // Each process starts from an empty schema, so whatever an earlier run left in this database
    // is dropped.
    raw(std::string("DROP DATABASE IF EXISTS ") + kBenchDb);
    raw(std::string("CREATE DATABASE ") + kBenchDb + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    // The plain connection stays on this database from here on; the later raw statements name
    // their tables without it.
    raw(std::string("USE ") + kBenchDb);
    std::ifstream schema(WARDEX_SCHEMA_FILE);
    std::string line, statement;
    while (std::getline(schema, line)) {
        if (line.empty() || line.rfind("--", 0) == 0)
            continue;
        statement += line + "\n";
        // A statement ends only where a line's last character is ';'. A blank or comment after the
        // semicolon would join it to the next statement, and text after the last semicolon is
        // never sent.
        if (line.back() == ';') {
            raw(statement);
            statement.clear();
        }
    }
    const Settings& st = settings();
    DB_CONNECTION_PROPERTY p(st.host, static_cast<int>(st.port), st.user, st.password, kBenchDb, 5, 60, true, true);
    // The object connects only after the schema is loaded, so its tables exist by then. Any result
    // other than 1 counts as failure.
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

int rawLargestId(const std::string& table)
{
    MYSQL* c = rawConnection();
    const std::string idQuery = "select max(Id) as Id from " + table;
    mysql_real_query(c, idQuery.data(), idQuery.size());
    MYSQL_RES* result = mysql_store_result(c);
    // On an empty table max(Id) still returns one row, holding NULL. The base then stays 0 and the
    // first new row gets Id 1.
    int base = 0;
    if (result != nullptr) {
        MYSQL_ROW row = mysql_fetch_row(result);
        if (row != nullptr && row[0] != nullptr)
            base = std::atoi(row[0]);
        mysql_free_result(result);
    }
    return base;
}

// Builds one statement for the whole list. The values must follow the order of the 21 named
// columns, with the Id last, counted up from the largest in the table. The list must not be empty,
// or the statement would have no rows.
std::string rawDeviceInsert(const std::vector<T_Device>& list)
{
    int base = rawLargestId("device");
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
        // Emptying the table outside the timed part gives each round the same start: no rows, and
        // Ids from 1.
        raw("TRUNCATE TABLE device");
        state.ResumeTiming();
        if (s.InsertDevice(list.data(), static_cast<int>(list.size())) != 0)
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeviceBatch_Raw(benchmark::State& state)
{
    // Called for its side effect: without it the plain connection would have no database chosen
    // and no tables.
    service();
    std::vector<T_Device> list = devices(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE device");
        state.ResumeTiming();
        // Both the query for the largest Id and the building of the SQL text fall inside the timed
        // part.
        raw(rawDeviceInsert(list));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Only the Guid depends on n. The other fields match the search in the paging benchmarks, so the
// channel alone splits the rows.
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
    // The alarms are built before the loop, so only the inserts are timed.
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
        // Each alarm is its own statement and so its own round trip, 10,000 per round, matching
        // the single InsertAlarmInfo calls.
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
    // Twenty statements of 5000 rows keep each one's length bounded. The inner loop writes full
    // blocks, so kMatching must stay a multiple of 5000, or more rows than that would be inserted
    // and the total check would fail.
    for (int start = 0; start < kMatching; start += 5000) {
        std::string sql = "insert into alarminfo (Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, "
                          "EndTime, AlarmContent, AlarmSource) values ";
        for (int i = start; i < start + 5000; ++i) {
            // Even numbers go to chA and odd ones to chB, 50,000 each, so a search has to cover
            // both channels to find all the rows.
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
    // Both ends are included: 50000 to 50049 is 50 rows, the same page as the raw query's limit 50
    // offset 50000.
    request.FirstRow = 50000;
    request.LastRow = 50049;
    request.ChannelList.count = 2;
    // The list only points at the local array, which must live as long as the request is used.
    request.ChannelList.items = channels;
    for (auto _ : state) {
        int total = 0;
        T_AlarmInfoList* page = s.QueryAlarmInfo(&request, total);
        // The null test has to come first. total is the number of all matching rows, not of the
        // rows on this page.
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
        // The total needs a query of its own, because the page query's limit hides how many rows
        // match.
        raw("select count(*)" + where);
        raw("select Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime, AlarmContent, "
            "AlarmSource, SN" +
            where + " order by SN limit 50 offset 50000");
    }
}

// The statements of a numbered insert, as the service object sends them.
void rawNumbered(const std::string& table, const std::function<std::string(int)>& build)
{
    const std::string lock = rawLiteral(IdRule::lockName(kBenchDb, table));
    raw("select 1 from dual where get_lock(" + lock + ", 0) = 1");
    // The largest Id is read between taking and releasing the lock, and build numbers its rows
    // from base + 1. Reading it earlier would let another writer using the same lock take those
    // Ids in between. A named lock belongs to its connection, so the release must go over the same
    // one.
    raw(build(rawLargestId(table)));
    raw("do release_lock(" + lock + ")");
}

const int kCells = 10000;

// All cells share one view Guid, so a single query reads back the whole batch. ItemNumber repeats
// after 64 cells; the Guid stays unique.
std::vector<T_ViewItem> viewCells()
{
    std::vector<T_ViewItem> out(kCells);
    for (int i = 0; i < kCells; ++i) {
        out[i].Guid = "cell-" + std::to_string(i);
        out[i].ViewInfoGuid = "view-1";
        out[i].DisplayName = "Lobby 'east' \\ " + std::to_string(i);
        out[i].ItemNumber = i % 64;
        out[i].ViewItemType = 1;
    }
    return out;
}

void BM_ViewCells_Stowbase(benchmark::State& state)
{
    Stowbase& s = service();
    std::vector<T_ViewItem> cells = viewCells();
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE viewitem");
        state.ResumeTiming();
        if (s.InsertViewItem(cells.data(), kCells) != 0)
            state.SkipWithError("insert failed");
        // Reading back is timed together with the insert, as in the raw version.
        T_ViewItemList* back = s.QueryViewItem("view-1");
        if (back == nullptr || back->count != kCells)
            state.SkipWithError("query failed");
        s.ReleaseViewItemList(back);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_ViewCells_Raw(benchmark::State& state)
{
    service();
    std::vector<T_ViewItem> cells = viewCells();
    MYSQL* c = rawConnection();
    for (auto _ : state) {
        state.PauseTiming();
        raw("TRUNCATE TABLE viewitem");
        state.ResumeTiming();
        rawNumbered("viewitem", [&](int base) {
            std::string sql = "insert into viewitem (Guid, ViewInfoGuid, DisplayName, ItemNumber, ViewItemType, Id) values ";
            for (int i = 0; i < kCells; ++i) {
                const T_ViewItem& v = cells[i];
                sql += (i == 0 ? "(" : ",(") + rawLiteral(v.Guid) + ", " + rawLiteral(v.ViewInfoGuid) + ", " +
                       rawLiteral(v.DisplayName) + ", " + std::to_string(v.ItemNumber) + ", " +
                       std::to_string(v.ViewItemType) + ", " + std::to_string(base + i + 1) + ")";
            }
            return sql + ";";
        });
        // Ids were given in list order, so ordering by Id returns the cells as they were inserted.
        // The query does not go through raw(), which would discard the rows.
        const std::string query = "select Guid, ViewInfoGuid, DisplayName, ItemNumber, ViewItemType, Id from viewitem "
                                  "where ViewInfoGuid = 'view-1' order by Id";
        mysql_real_query(c, query.data(), query.size());
        MYSQL_RES* result = mysql_store_result(c);
        // The row count is known here because mysql_store_result has already brought over the
        // whole result.
        std::vector<T_ViewItem> back(mysql_num_rows(result));
        for (T_ViewItem& v : back) {
            MYSQL_ROW row = mysql_fetch_row(result);
            // The lengths belong to the row just fetched and must be asked for again after each
            // fetch. They let the strings be copied without searching for a terminator.
            unsigned long* lengths = mysql_fetch_lengths(result);
            v.Guid.assign(row[0], lengths[0]);
            v.ViewInfoGuid.assign(row[1], lengths[1]);
            v.DisplayName.assign(row[2], lengths[2]);
            v.ItemNumber = std::atoi(row[3]);
            v.ViewItemType = std::atoi(row[4]);
        }
        mysql_free_result(result);
        if (back.size() != static_cast<size_t>(kCells))
            state.SkipWithError("query failed");
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

const int kMaps = 1000;

// A third each of new, changed and deleted maps; the changed and deleted
// ones are in the table before every round, with two items per deleted map.
std::vector<T_EMapInfo> mapBatch()
{
    std::vector<T_EMapInfo> out(kMaps);
    for (int i = 0; i < kMaps; ++i) {
        T_EMapInfo& m = out[i];
        m.MapGuid = "map-" + std::to_string(i);
        m.UserGuid = "user-1";
        m.MapType = i % 2;
        m.MapName = "Floor 'B' " + std::to_string(i);
        m.Gis_CenterCityName = "Hangzhou";
        m.Gis_Pos_X = "120.15";
        m.Gis_Pos_Y = "30.28";
        m.Gis_Zoom = 12;
        m.Customize_Image_Path = "\\\\srv\\maps\\floor" + std::to_string(i) + ".png";
        m.Customize_Image_Size = 1024;
        // 0 is new, 1 changed and 2 deleted. For 1000 maps that makes 334, 333 and 333.
        m.EditState = i % 3;
    }
    return out;
}

void seedMaps(const std::vector<T_EMapInfo>& maps)
{
    raw("TRUNCATE TABLE mapinfo");
    raw("TRUNCATE TABLE mapitemparam");
    std::string sql = "insert into mapinfo (MapGuid, UserGuid, MapName, Id) values ";
    std::string items = "insert into mapitemparam (Guid, MapInfoGuid, Id) values ";
    int id = 0;
    for (const T_EMapInfo& m : maps) {
        // New maps must not be in the table yet. Because id counts only the rows kept, id == 1
        // marks the first row, the one without a leading comma.
        if (m.EditState == 0)
            continue;
        ++id;
        sql += (id == 1 ? "(" : ",(") + rawLiteral(m.MapGuid) + ", 'user-1', 'old', " + std::to_string(id) + ")";
        // Two items per seeded map, numbered 2 * id and 2 * id + 1: map 1 gets 2 and 3, map 2 gets
        // 4 and 5, so no Id repeats.
        items += (id == 1 ? "(" : ",(") + rawLiteral(m.MapGuid + "-a") + ", " + rawLiteral(m.MapGuid) + ", " +
                 std::to_string(2 * id) + "),(" + rawLiteral(m.MapGuid + "-b") + ", " + rawLiteral(m.MapGuid) + ", " +
                 std::to_string(2 * id + 1) + ")";
    }
    raw(sql);
    raw(items);
}

void BM_MapBatch_Stowbase(benchmark::State& state)
{
    Stowbase& s = service();
    std::vector<T_EMapInfo> maps = mapBatch();
    for (auto _ : state) {
        state.PauseTiming();
        seedMaps(maps);
        state.ResumeTiming();
        // The whole list goes to each call. The || chain keeps the order and stops at the first
        // failure: insert and update must return 0, while the deletes must return a positive
        // value.
        if (s.InsertEMapInfo(maps.data(), kMaps) != 0 || s.UpdateEMapInfo(maps.data(), kMaps) != 0 ||
            s.DeleteEMapInfo(maps.data(), kMaps) <= 0 || s.DeleteEMapItemInfo(maps.data(), kMaps) <= 0)
            state.SkipWithError("batch failed");
    }
    state.SetItemsProcessed(state.iterations() * kMaps);
}

// Yields the 13 values in the order of kRawMapColumns, without the Id, which the caller appends. A
// column added to one must be added to the other and to the update clause in BM_MapBatch_Raw.
std::string rawMapRow(const T_EMapInfo& m, unsigned int now)
{
    return rawLiteral(m.MapGuid) + ", " + rawLiteral(m.UserGuid) + ", " + rawLiteral(m.ParentMapGuid) + ", " +
           std::to_string(m.MapType) + ", " + rawLiteral(m.MapName) + ", " + rawLiteral(m.Gis_CenterCityName) + ", " +
           rawLiteral(m.Gis_Pos_X) + ", " + rawLiteral(m.Gis_Pos_Y) + ", " + std::to_string(m.Gis_Zoom) + ", " +
           rawLiteral(m.Customize_Image_Path) + ", " + std::to_string(m.Customize_Image_Size) + ", " +
           std::to_string(m.Customize_Image_Type) + ", " + std::to_string(now);
}

const char* const kRawMapColumns = "MapGuid, UserGuid, ParentMapGuid, MapType, MapName, Gis_CenterCityName, Gis_Pos_X, "
                                   "Gis_Pos_Y, Gis_Zoom, Customize_Image_Path, Customize_Image_Size, "
                                   "Customize_Image_Type, LastTime";

void BM_MapBatch_Raw(benchmark::State& state)
{
    service();
    std::vector<T_EMapInfo> maps = mapBatch();
    // Id is left out of this list, so a row whose MapGuid exists keeps its Id and the one proposed
    // in the insert is dropped.
    const std::string onDuplicate =
        " on duplicate key update UserGuid = values(UserGuid), ParentMapGuid = values(ParentMapGuid), MapType = "
        "values(MapType), MapName = values(MapName), Gis_CenterCityName = values(Gis_CenterCityName), Gis_Pos_X = "
        "values(Gis_Pos_X), Gis_Pos_Y = values(Gis_Pos_Y), Gis_Zoom = values(Gis_Zoom), Customize_Image_Path = "
        "values(Customize_Image_Path), Customize_Image_Size = values(Customize_Image_Size), Customize_Image_Type = "
        "values(Customize_Image_Type), LastTime = values(LastTime)";
    for (auto _ : state) {
        state.PauseTiming();
        seedMaps(maps);
        state.ResumeTiming();
        const unsigned int now = static_cast<unsigned int>(std::time(nullptr));
        // The new maps, then the changed ones keeping their Ids.
        for (int wanted = 0; wanted < 2; ++wanted) {
            // wanted is compared with EditState, so the first round sends the new maps and the
            // second the changed ones. The second reads the largest Id afresh, after the new maps
            // are in.
            rawNumbered("mapinfo", [&](int base) {
                std::string sql = std::string("insert into mapinfo (") + kRawMapColumns + ", Id) values ";
                int rows = 0;
                for (const T_EMapInfo& m : maps) {
                    if (m.EditState != wanted)
                        continue;
                    ++rows;
                    // The 666 seeded maps hold Ids 1 to 666, so the first new map gets 667 and the
                    // last 1000. The changed maps then propose 1001 and up.
                    sql += (rows == 1 ? "(" : ",(") + rawMapRow(m, now) + ", " + std::to_string(base + rows) + ")";
                }
                return wanted == 0 ? sql + ";" : sql + onDuplicate + ";";
            });
        }
        std::string deleteMaps = "delete from mapinfo where ";
        std::string deleteItems = "delete from mapitemparam where ";
        bool first = true;
        for (const T_EMapInfo& m : maps) {
            if (m.EditState != 2)
                continue;
            // Joins the Guids with or: MapGuid = 'map-2' or MapGuid = 'map-5', and so on. At least
            // one deleted map is needed, or the statement would end after "where".
            deleteMaps += (first ? "MapGuid = " : " or MapGuid = ") + rawLiteral(m.MapGuid);
            deleteItems += (first ? "MapInfoGuid = " : " or MapInfoGuid = ") + rawLiteral(m.MapGuid);
            // Cleared only after both statements have used it, since each needs its first
            // condition without the "or".
            first = false;
        }
        raw(deleteMaps);
        raw(deleteItems);
    }
    state.SetItemsProcessed(state.iterations() * kMaps);
}

// Logins of a known name, an unknown name and a name twenty accounts share.
void seedUsers()
{
    static bool seeded = false;
    if (seeded)
        return;
    Stowbase& s = service();
    raw("TRUNCATE TABLE userinfo");
    T_UserInfo user;
    user.Password = "secret";
    user.UserName = "known";
    user.Guid = "known";
    s.InsertUser(user);
    // The same object is reused, so the shared accounts also get the password "secret"; only their
    // Guids differ.
    user.UserName = "shared";
    for (int i = 0; i < 20; ++i) {
        user.Guid = "shared-" + std::to_string(i);
        s.InsertUser(user);
    }
    seeded = true;
}

void BM_Login(benchmark::State& state)
{
    seedUsers();
    Stowbase& s = service();
    // The benchmark argument indexes this array, so the values passed to Arg must stay between 0
    // and 2.
    const char* names[] = {"known", "unknown", "shared"};
    const std::string name = names[state.range(0)];
    // No seeded account has the password "wrong", so even for known and shared names this is the
    // path of a refused login.
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Login(name, "wrong"));
}

}  // namespace

// Real time is used because most of the wait is on the server, which this process's CPU time would
// not show.
BENCHMARK(BM_DeviceBatch_Stowbase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceBatch_Raw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Three rounds of 10,000 single inserts are fixed here, so the library does not choose the count
// itself.
BENCHMARK(BM_AlarmSingles_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AlarmSingles_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The paging benchmarks must stay after the single inserts. Those empty alarminfo, and
// seedAlarms() fills it only once, so in the other order a page query would find the wrong rows.
BENCHMARK(BM_AlarmPage_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlarmPage_CountAndLimit_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ViewCells_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewCells_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapBatch_Stowbase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapBatch_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments 0, 1 and 2 select the known, the unknown and the shared name.
BENCHMARK(BM_Login)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
