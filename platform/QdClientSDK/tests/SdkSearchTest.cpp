// LAN device searches and record searches: when their reports come, how
// many, and what they carry.
#include "SdkTestSupport.h"

#include <atomic>

using namespace sdk_test;

namespace {

// Collects what search callbacks deliver and compares its kinds, order, threads and number with
// what the simulated plug-in was told to report and when: inside the call, later or never. Device
// searches send one report per device and an end, gathered in SearchLog; record searches send a
// single callback with the whole list or null, gathered in RecordLog. Reports come on other
// threads, so each log has a mutex and the tests poll through its locking counters. Once a log is
// complete, a test may lock it and read the fields directly.
struct SearchLog {
    std::mutex mutex;
    std::vector<int> kinds;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    // Optional: points at the test's own handle variable, which the callback samples at each
    // report. While null, nothing is sampled.
    std::atomic<int>* handleSeen = nullptr;
    std::vector<int> handlesAtReport;

    static int callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* log = static_cast<SearchLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->kinds.push_back(result.requestType);
        log->threads.push_back(std::this_thread::get_id());
        // The test's variable starts at 0 and gets the handle when the opening call returns. A
        // report delivered too early would therefore record 0 here and fail the comparison.
        if (log->handleSeen != nullptr)
            log->handlesAtReport.push_back(log->handleSeen->load());
        // The records pointer is read as a network device only for a found report, and only if
        // both pointers are set; an end report adds no name.
        if (result.requestType == dev_req_search_device_found && data != nullptr && data->records != nullptr)
            log->names.push_back(qd::readText(static_cast<__tagQdDeviceNetParam*>(data->records)->name));
        return 0;
    }

    // Takes the mutex itself, so it must not be called by a thread that already holds it; the
    // tests poll it first and lock the log afterwards.
    int ends()
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (int k : kinds)
            n += k == dev_req_search_device_end ? 1 : 0;
        return n;
    }
};

__tagQdDeviceNetParam found(const std::string& name)
{
    __tagQdDeviceNetParam device;
    qd::zeroFill(device);
    device.vendor = QD_VENDER_QUENDRA;
    qd::writeText(device.name, name);
    return device;
}

// The vendor is what tells the searches apart here; the device type is the same for all.
__tagQdDeviceParam filter(int vendor)
{
    __tagQdDeviceParam record;
    qd::zeroFill(record);
    record.vendor = static_cast<__enumQdVenderType>(vendor);
    record.deviceType = QD_DEVICE_TYPE_IPC;
    return record;
}

// Counts over the log as it stands, so calls from earlier steps of the same test are included.
int countCalls(TestPluginControl& plugin, const std::string& entry)
{
    int n = 0;
    for (const PluginCall& call : plugin.calls())
        n += call.entry == entry ? 1 : 0;
    return n;
}

} // namespace

TEST(SdkDeviceSearch, ReportsWaitForTheOpeningCallAndEndOnce)
{
    SdkRun sdk;
    // The plug-in reports inside its start call, before the SDK returns.
    sdk.plugin(TestRoute::Device).setFoundDevices({found("cam-a"), found("cam-b")}, When::Inside);
    SearchLog log;
    // Atomic because the callback threads may read it while the test thread stores the result of
    // the opening call.
    std::atomic<int> handle{0};
    log.handleSeen = &handle;
    __tagQdDeviceParam maker = filter(QD_VENDER_QUENDRA);
    handle = QdSdkOpenSearchDevice(&maker, 0, &SearchLog::callback, &log);
    ASSERT_GT(handle.load(), 0);
    ASSERT_TRUE(eventually([&] { return log.ends() == 1; }));
    EXPECT_EQ(0, QdSdkCloseSearchDevice(handle));
    std::lock_guard<std::mutex> lock(log.mutex);
    // The two 7s are the found reports for cam-a and cam-b, in the order the plug-in gave them,
    // and the 8 is the end.
    EXPECT_EQ((std::vector<int>{7, 7, 8}), log.kinds);
    EXPECT_EQ((std::vector<std::string>{"cam-a", "cam-b"}), log.names);
    for (int seen : log.handlesAtReport)
        EXPECT_EQ(handle.load(), seen) << "a report came before the handle was known";
    // Even though the plug-in reports inside its start call, the caller's callback must not run on
    // the thread that opened the search.
    for (auto thread : log.threads)
        EXPECT_NE(std::this_thread::get_id(), thread);
}

TEST(SdkDeviceSearch, EveryHandleGetsOneEnd)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    plugin.setFoundDevices({found("cam-c")}, When::Later);
    SearchLog onvif;
    SearchLog first;
    SearchLog second;
    __tagQdDeviceParam other = filter(QD_VENDER_ONVIF);
    __tagQdDeviceParam maker = filter(QD_VENDER_QUENDRA);
    // No plug-in searches ONVIF devices: that handle ends at once.
    int a = QdSdkOpenSearchDevice(&other, 0, &SearchLog::callback, &onvif);
    int b = QdSdkOpenSearchDevice(&maker, 0, &SearchLog::callback, &first);
    int c = QdSdkOpenSearchDevice(&maker, 0, &SearchLog::callback, &second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    EXPECT_TRUE(eventually([&] { return onvif.ends() == 1 && first.ends() == 1 && second.ends() == 1; }));
    for (int h : {a, b, c})
        QdSdkCloseSearchDevice(h);
    // Two handles for the same vendor share one plug-in search, yet each log below holds its own 7
    // and 8.
    EXPECT_EQ(1, countCalls(plugin, "QdStartSearchDevice")) << "one plug-in search serves both";
    EXPECT_EQ((std::vector<int>{8}), onvif.kinds);
    EXPECT_EQ((std::vector<int>{7, 8}), first.kinds);
    EXPECT_EQ((std::vector<int>{7, 8}), second.kinds);

    // A search closed before the plug-in ended it still gets its end, and
    // nothing after the close has returned.
    plugin.setFoundDevices({}, When::Never);
    SearchLog open;
    int d = QdSdkOpenSearchDevice(&maker, 0, &SearchLog::callback, &open);
    EXPECT_EQ(0, QdSdkCloseSearchDevice(d));
    // Checked without waiting: the end must have been delivered by the time the close returned.
    EXPECT_EQ((std::vector<int>{8}), open.kinds);
    // The log still covers the shared search above, so this one stop belongs to the search closed
    // early; closing handles whose search had already ended adds none.
    EXPECT_EQ(1, countCalls(plugin, "QdStopSearchDevice"));
    // A search without a callback is refused, as nobody could receive its end.
    EXPECT_EQ(-1, QdSdkOpenSearchDevice(&maker, 0, nullptr, nullptr));
}

namespace {

struct RecordLog {
    std::mutex mutex;
    int calls = 0;
    bool null = false;
    std::vector<uint32_t> starts;
    std::thread::id thread;

    static int callback(__tagQdRecordParam* records, void* user)
    {
        auto* log = static_cast<RecordLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        ++log->calls;
        log->thread = std::this_thread::get_id();
        log->null = records == nullptr;
        // With null records the loop does not run and starts stays empty. Otherwise each element
        // adds its start time, so the two test records give 1700000000 and 1700001801.
        for (int i = 0; records != nullptr && i < records->count; ++i)
            log->starts.push_back(records->elements[i].StartTime);
        return 0;
    }

    // Locks for itself, like SearchLog::ends, so it is called before the test takes the mutex and
    // not under it.
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

} // namespace

TEST(SdkRecordSearch, OneCallbackOnAnSdkThreadWhateverThePluginDoes)
{
    SdkOptions options;
    // A short limit of 300 ms, so that the search the plug-in never answers ends soon enough for
    // the test to wait for it.
    options.requestTimeoutMs = 300;
    SdkRun sdk(options);
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    __tagQdDeviceParam server = serverRecord();
    int connection = QdSdkConnectDevice(&server, 1);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    __tagQdChannelParam channel = channelRecord("ch-s");
    __tagQdSearchRecordParam search;
    qd::zeroFill(search);
    search.startTime = 1700000000;
    search.stopTime = 1700086400;
    std::vector<__tagQdRecordElementParam> records = {recordElement("ch-s", 1700000000, 1700001800),
                                                      recordElement("ch-s", 1700001801, 1700003600)};
    struct Row {
        const char* name;
        When when;
        int pluginResult;
        bool expectNull;
    };
    // Null stands for both failures: no answer in time and a refusal by the plug-in. The moment of
    // a successful answer makes no difference to what the caller gets.
    const std::vector<Row> rows = {{"answered inside the call", When::Inside, 0, false},
                                   {"answered later", When::Later, 0, false},
                                   {"never answered", When::Never, 0, true},
                                   {"refused", When::Inside, -1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plugin.setRecords(records, row.when);
        plugin.setResult("QdSearchRecord", row.pluginResult);
        RecordLog log;
        // The call gives 1 in every row, even where the plug-in refuses or stays silent: those
        // failures reach the caller through the callback, not the return value.
        EXPECT_EQ(1, QdSdkSearchRecord(connection, &channel, &search, &RecordLog::callback, &log));
        ASSERT_TRUE(eventually([&] { return log.count() == 1; }));
        // The first callback has arrived by now; the pause gives a second one, which would be
        // wrong, the chance to show up in calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(1, log.calls);
        EXPECT_EQ(row.expectNull, log.null);
        EXPECT_NE(std::this_thread::get_id(), log.thread);
        if (!row.expectNull) {
            EXPECT_EQ((std::vector<uint32_t>{1700000000, 1700001801}), log.starts);
        }
    }
    // A search still waiting when its connection closes ends with null
    // before the disconnect returns.
    plugin.setRecords(records, When::Never);
    plugin.setResult("QdSearchRecord", 0);
    RecordLog pending;
    EXPECT_EQ(1, QdSdkSearchRecord(connection, &channel, &search, &RecordLog::callback, &pending));
    QdSdkDisConnectDevice(connection);
    // Read at once, with no polling, as the callback must have run before the disconnect returned.
    EXPECT_EQ(1, pending.count());
    EXPECT_TRUE(pending.null);
    // With the connection gone the search is not accepted at all, so here the failure does show in
    // the return value.
    EXPECT_EQ(-1, QdSdkSearchRecord(connection, &channel, &search, &RecordLog::callback, &pending));
}
