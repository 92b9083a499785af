// Record searches through the shared-data client object over the client
// SDK and its server test plug-in, answered within the call or from the
// plug-in's threads.
#include "LmLogic.h"
#include "LmTestSupport.h"
#include "RecordMgr.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

using namespace lm_test;
using sdk_test::When;

namespace {

// Sorted, so a comparison with the expected names does not depend on the order in which the
// channels were searched.
std::vector<std::string> searchedChannels(sdk_test::TestPluginControl& plugin)
{
    std::vector<std::string> out;
    for (const sdk_test::PluginCall& call : plugin.calls()) {
        if (call.entry == "QdSearchRecord")
            out.push_back(call.text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the order of the calls and the whole entries, for tests that check start and stop as well
// as the channel.
std::vector<sdk_test::PluginCall> searches(sdk_test::TestPluginControl& plugin)
{
    std::vector<sdk_test::PluginCall> out;
    for (const sdk_test::PluginCall& call : plugin.calls()) {
        if (call.entry == "QdSearchRecord")
            out.push_back(call);
    }
    return out;
}

// The channels of a view over the test content.
struct View {
    explicit View(int count)
    {
        for (int i = 1; i <= count; ++i)
            records.push_back(channel("ch-" + std::to_string(i), "dev-1", "Cam " + std::to_string(i)));
        // The pointers are taken in a second pass because push_back may move the records while the
        // vector grows, which would leave earlier addresses dangling.
        for (auto& record : records)
            pointers.push_back(&record);
    }
    std::vector<__tagQdChannelParam> records;
    std::vector<__tagQdChannelParam*> pointers;
};

// Counts the change signals in the thread that stores the result.
struct Changes {
    explicit Changes(RecordMgr* mgr)
    {
        QObject::connect(mgr, &RecordMgr::recordDataChangeded, mgr, [this] { ++value; }, Qt::DirectConnection);
    }
    int count() const { return value.load(); }
    // Raised in the thread that emits the signal and read by the test's thread, hence atomic. The
    // connected lambda holds this object's address, so the last signal must have come before the
    // object goes.
    std::atomic<int> value{0};
};

// A query as the time line makes it, bracketed by the manager's lock.
template <typename Query>
auto locked(RecordMgr* mgr, Query query)
{
    mgr->lock();
    // The answer is taken by value before the unlock. A query that needs a field of a found record
    // reads it inside the lambda, while the lock is held.
    auto answer = query();
    mgr->unlock();
    return answer;
}

// Sets TZ for the test's time, back to the pinned zone after.
class Zone {
public:
    // TZ must be set already, since a std::string cannot be built from the null that getenv gives
    // otherwise. The value is copied because setenv may invalidate getenv's pointer.
    explicit Zone(const char* tz) : m_previous(std::getenv("TZ"))
    {
        setenv("TZ", tz, 1);
        // Makes the C library take up the changed TZ.
        tzset();
    }
    ~Zone()
    {
        setenv("TZ", m_previous.c_str(), 1);
        tzset();
    }

private:
    std::string m_previous;
};

class LmRecordSearch : public ::testing::Test {
protected:
    // Runs when the test body's locals, the world and the view among them, are already destroyed.
    void TearDown() override { LmLogic::ReleaseInstance(); }
};

const uint32_t kEnd = 1700000000;

} // namespace

TEST_F(LmRecordSearch, SearchesThirtyCalendarDaysAndSkipsChannelsSearchedAlready)
{
    yq_test::ClientWorld world(yq_test::content(3), true);
    ASSERT_TRUE(world.loggedIn());
    // Every search is answered within the plug-in's call, on the SDK's
    // search thread, with the same pieces; each channel keeps all of them
    // under its own GUID.
    world.server().setRecords({piece("ch-1", kEnd - 7200, kEnd - 3600), piece("ch-1", kEnd - 1800, kEnd)},
                              When::Inside);
    View view(3);
    RecordMgr* mgr = lmRecordMgr();
    mgr->setChannelPtrVector(&view.pointers);
    Changes changed(mgr);

    const QDateTime t = QDateTime::fromSecsSinceEpoch(kEnd);
    // Drops the calls recorded so far, so that only those of the next search are counted.
    world.server().clearCalls();
    EXPECT_TRUE(mgr->searchRecord(&t));
    ASSERT_TRUE(yq_test::waitFor([&] { return changed.count() == 3; }));
    std::vector<sdk_test::PluginCall> calls = searches(world.server());
    ASSERT_EQ(3u, calls.size());
    // 1700000000 - 30 * 86400 = 1697408000. This holds only in a zone without a clock change in
    // those days; one would shift the start.
    EXPECT_EQ(kEnd - 30u * 86400u, calls[0].start);
    EXPECT_EQ(kEnd, calls[0].stop);
    EXPECT_EQ(0, calls[0].type) << "zeros beside the two times and the word at byte 8";
    // kEnd - 1 lies in the second piece, kEnd - 1800 to kEnd, so that piece's start is expected.
    EXPECT_EQ(kEnd - 1800,
              locked(mgr, [&] { return mgr->find("ch-3", kEnd - 1, RecordMgr::FindContaining)->data.StartTime; }));

    // Within 60 s of the last stop every channel is skipped.
    world.server().clearCalls();
    const QDateTime soon = t.addSecs(60);
    EXPECT_FALSE(mgr->searchRecord(&soon));
    EXPECT_TRUE(searchedChannels(world.server()).empty());
    // One second past the limit: 60 s is refused and 61 s is searched, which pins the boundary
    // from both sides.
    const QDateTime later = t.addSecs(61);
    EXPECT_TRUE(mgr->searchRecord(&later));
    ASSERT_TRUE(yq_test::waitFor([&] { return changed.count() == 6; }));
    EXPECT_EQ((std::vector<std::string>{"ch-1", "ch-2", "ch-3"}), searchedChannels(world.server()));

    // A channel whose result held nothing is searched again.
    world.server().setRecords({}, When::Inside);
    // An empty result emits no signal to wait for, so the debug lines of addRecord() show that all
    // three results were handled. The capture has to exist before the search starts.
    DebugLines lines;
    const QDateTime far = t.addDays(1);
    mgr->searchRecord(&far);
    ASSERT_TRUE(yq_test::waitFor([&] { return lines.matching("addRecord()").size() == 3; }));
    EXPECT_EQ(6, changed.count()) << "empty results announce nothing";
    // The empty result also replaced the pieces stored earlier, so nothing is found where a piece
    // was before.
    EXPECT_EQ(nullptr, locked(mgr, [&] { return mgr->find("ch-1", kEnd - 1, RecordMgr::FindFirst); }));
    changed.value = 0;
    world.server().clearCalls();
    world.server().setRecords({piece("ch-2", kEnd - 100, kEnd)}, When::Inside);
    // This time is a day before the last search's stop, yet all three channels are searched,
    // because their last results were empty.
    EXPECT_TRUE(mgr->searchRecord(&t));
    ASSERT_TRUE(yq_test::waitFor([&] { return changed.count() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"ch-1", "ch-2", "ch-3"}), searchedChannels(world.server()));
}

TEST_F(LmRecordSearch, ThirtyDaysAreCalendarDaysInLocalTime)
{
    yq_test::ClientWorld world(yq_test::content(1), true);
    ASSERT_TRUE(world.loggedIn());
    world.server().setRecords({}, When::Inside);
    View view(1);
    RecordMgr* mgr = lmRecordMgr();
    mgr->setChannelPtrVector(&view.pointers);
    struct Row {
        const char* tz;
        QDate date;
        int64_t shortBy;
    };
    // Berlin moves its clocks forward on 29 March 2026: those 30 days are
    // an hour short. CST-8 has no daylight saving.
    for (const Row& row : {Row{"Europe/Berlin", QDate(2026, 4, 10), 3600}, Row{"Europe/Berlin", QDate(2026, 2, 10), 0},
                           Row{"CST-8", QDate(2026, 4, 10), 0}}) {
        // Must come before the QDateTime below, whose local noon is turned into seconds by the
        // zone in force.
        Zone zone(row.tz);
        world.server().clearCalls();
        const QDateTime t(row.date, QTime(12, 0));
        mgr->searchRecord(&t);
        ASSERT_TRUE(yq_test::waitFor([&] { return searches(world.server()).size() == 1; })) << row.tz;
        std::vector<sdk_test::PluginCall> calls = searches(world.server());
        EXPECT_EQ(static_cast<uint32_t>(t.toSecsSinceEpoch()), calls[0].stop);
        // For 10 April in Berlin, noon is 10:00 UTC, while noon on 11 March is 11:00 UTC: the span
        // is 2592000 - 3600 = 2588400 s.
        EXPECT_EQ(static_cast<int64_t>(calls[0].stop) - 30 * 86400 + row.shortBy, static_cast<int64_t>(calls[0].start))
            << row.tz << " " << row.date.toString().toStdString();
    }
}

TEST_F(LmRecordSearch, ResultsFromTheSdkThreadsMeetTheTimeLinesQuestions)
{
    yq_test::ClientWorld world(yq_test::content(4), true);
    ASSERT_TRUE(world.loggedIn());
    std::vector<__tagQdRecordElementParam> pieces;
    // Gives 144 pieces of 590 s with gaps of 10 s between them; the last runs from kEnd - 600 to
    // kEnd - 10.
    for (uint32_t start = kEnd - 86400; start < kEnd; start += 600)
        pieces.push_back(piece("ch-1", start, start + 590));
    world.server().setRecords(pieces, When::Later);
    View view(4);
    RecordMgr* mgr = lmRecordMgr();
    mgr->setChannelPtrVector(&view.pointers);
    // The time line's questions below take no channel argument, so one is selected first.
    mgr->setSelectedChannel(view.pointers[1]);
    Changes changed(mgr);

    for (int round = 0; round < 5; ++round) {
        // Each round moves on by an hour, well past the 60 s within which a channel is skipped, so
        // all four are searched again.
        const QDateTime t = QDateTime::fromSecsSinceEpoch(kEnd + round * 3600);
        ASSERT_TRUE(mgr->searchRecord(&t));
        // Time-line passes while the answers arrive.
        const int expected = 4 * (round + 1);
        // The condition itself does the work: each poll asks under the lock while other threads
        // may be storing results. The answers are ignored here.
        const bool arrived = yq_test::waitFor([&] {
            mgr->lock();
            auto type = static_cast<__enumQdRecordType>(0);
            auto mode = static_cast<__enumQdRecordMode>(0);
            // The odd step of 7 makes s alternate between odd and even, so both values of the last
            // argument are used.
            for (uint32_t s = kEnd - 3600; s < kEnd; s += 7)
                mgr->recordTypeAtThisTime(type, mode, s, (s & 1) != 0);
            mgr->hasRecordInTimeRange(QDateTime::fromSecsSinceEpoch(kEnd - 100), QDateTime::fromSecsSinceEpoch(kEnd));
            mgr->unlock();
            return changed.count() == expected;
        });
        ASSERT_TRUE(arrived) << round;
    }
    auto type = static_cast<__enumQdRecordType>(0);
    auto mode = static_cast<__enumQdRecordMode>(0);
    // kEnd - 15 is inside the last piece, which ends at kEnd - 10; kEnd - 5 below is in the gap
    // after it.
    EXPECT_TRUE(locked(mgr, [&] { return mgr->recordTypeAtThisTime(type, mode, kEnd - 15, true); }));
    EXPECT_FALSE(locked(mgr, [&] { return mgr->recordTypeAtThisTime(type, mode, kEnd - 5, false); }));
}

TEST_F(LmRecordSearch, AResultForADeletedManagerIsDropped)
{
    yq_test::ClientWorld world(yq_test::content(2), true);
    ASSERT_TRUE(world.loggedIn());
    world.server().setRecords({piece("ch-1", kEnd - 600, kEnd)}, When::Later);
    View view(2);
    DebugLines lines;

    // Deleted before the answers come.
    for (int round = 0; round < 5; ++round) {
        // Fetched anew in each round, because unInit() at the end of the round deletes the
        // manager.
        RecordMgr* mgr = lmRecordMgr();
        mgr->setChannelPtrVector(&view.pointers);
        const QDateTime t = QDateTime::fromSecsSinceEpoch(kEnd + round);
        ASSERT_TRUE(mgr->searchRecord(&t));
        LmLogic::instance()->unInit();
    }
    // Five rounds of two channels give ten callbacks, which arrive even though their managers are
    // gone.
    ASSERT_TRUE(yq_test::waitFor([&] { return lines.matching("searchRecordResultCallback()").size() == 10; }));
    // One such line is enough, so an answer that came in before its manager's deletion does not
    // fail the test.
    EXPECT_FALSE(lines.matching("RecordMgr invalid").empty());

    // Deleted while an answer is being stored: the deletion waits for it.
    View one(1);
    RecordMgr* mgr = lmRecordMgr();
    mgr->setChannelPtrVector(&one.pointers);
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
    // The direct connection runs this slot in the storing thread, and its sleep keeps the store
    // open for 100 ms.
    QObject::connect(
        mgr, &RecordMgr::recordDataChangeded, mgr,
        [&] {
            ++entered;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++left;
        },
        Qt::DirectConnection);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(kEnd + 3600);
    ASSERT_TRUE(mgr->searchRecord(&t));
    // Only once the slot has been entered does the deletion below meet a store in progress.
    ASSERT_TRUE(yq_test::waitFor([&] { return entered.load() > 0; }));
    LmLogic::instance()->unInit();
    EXPECT_EQ(1, entered.load());
    // Had unInit() returned without waiting, the slot would still be asleep and this count 0.
    EXPECT_EQ(1, left.load());
}
