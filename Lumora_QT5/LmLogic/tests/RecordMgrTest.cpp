// The record manager without searches: choosing pieces, the time line's
// questions, storing results and the rule that skips channels searched
// already.
#include "LmTestSupport.h"
#include "RecordMgr.h"

#include <QSignalSpy>

#include <random>

using namespace lm_test;

namespace {

// Three pieces of 100 seconds with gaps of 100 between them: 100 to 200, 300 to 400 as an alarm of
// type 2, and 500 to 600. The expected numbers in the tests below rest on these times.
std::vector<__tagQdRecordElementParam> threePieces(const std::string& guid = "ch-1")
{
    return {piece(guid, 100, 200), piece(guid, 300, 400, QD_RECORD_MODE_ALARM, 2), piece(guid, 500, 600)};
}

// The result only borrows the array of the by-value parameter, which ends with this call. Later
// lookups therefore work on what the manager itself kept.
void store(RecordMgr& mgr, const std::string& guid, std::vector<__tagQdRecordElementParam> pieces)
{
    __tagQdRecordParam r = result(guid, pieces);
    mgr.addRecord(&r);
}

// Start of the chosen piece, 0 for none.
unsigned startOf(const QdRecordElementParam* piece)
{
    // 0 can stand for no piece because no piece in these tests starts at 0.
    return piece != nullptr ? piece->data.StartTime : 0;
}

// What a plain scan over the list chooses.
const QdRecordElementParam* scan(std::vector<QdRecordElementParam>& list, unsigned t, RecordMgr::FindType type)
{
    // Time 0 means no time at all, so even FindFirst and FindLast, which otherwise ignore the
    // time, give nothing.
    if (list.empty() || t == 0)
        return nullptr;
    if (type == RecordMgr::FindFirst)
        return &list.front();
    if (type == RecordMgr::FindLast)
        return &list.back();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].isTimeInRecord(t) != 0)
            continue;
        if (type == RecordMgr::FindContaining)
            return &list[i];
        // Inside a piece the neighbour is taken, held at the ends of the list: with the three
        // pieces, previous from 150 stays at 100 and next from 550 stays at 500.
        if (type == RecordMgr::FindPrevious)
            return &list[i > 0 ? i - 1 : 0];
        return &list[i + 1 < list.size() ? i + 1 : i];
    }
    if (type == RecordMgr::FindContaining)
        return nullptr;
    if (type == RecordMgr::FindPrevious) {
        // In a gap the last piece that ends before the time wins. Starting from the front covers a
        // time before the whole list: 50 gives the piece at 100.
        const QdRecordElementParam* last = &list.front();
        for (auto& p : list) {
            if (p.isTimeInRecord(t) == 1)
                last = &p;
        }
        return last;
    }
    for (auto& p : list) {
        if (p.isTimeInRecord(t) == -1)
            return &p;
    }
    // Past the last piece there is no next one, so the last is returned: 700 gives the piece at
    // 500.
    return &list.back();
}

} // namespace

TEST(LmRecordMgr, FindChoosesAroundTheTimeAsTheTableSays)
{
    RecordMgr mgr;
    store(mgr, "ch-1", threePieces());
    struct Row {
        unsigned t;
        RecordMgr::FindType type;
        unsigned start;
    };
    // The stop second does not belong to a piece: 200 is contained in none, although the first
    // piece runs from 100 to 200.
    const Row table[] = {
        {350, RecordMgr::FindContaining, 300}, {350, RecordMgr::FindPrevious, 100}, {350, RecordMgr::FindNext, 500},
        {250, RecordMgr::FindContaining, 0},   {250, RecordMgr::FindPrevious, 100}, {250, RecordMgr::FindNext, 300},
        {450, RecordMgr::FindPrevious, 300},   {450, RecordMgr::FindNext, 500},     {50, RecordMgr::FindPrevious, 100},
        {50, RecordMgr::FindNext, 100},        {700, RecordMgr::FindNext, 500},     {700, RecordMgr::FindPrevious, 500},
        {150, RecordMgr::FindPrevious, 100},   {550, RecordMgr::FindNext, 500},     {200, RecordMgr::FindContaining, 0},
        {1, RecordMgr::FindFirst, 100},        {1, RecordMgr::FindLast, 500},
    };
    for (const Row& row : table)
        EXPECT_EQ(row.start, startOf(mgr.find("ch-1", row.t, row.type))) << row.t << " type " << row.type;
    for (int type = 0; type <= 4; ++type)
        EXPECT_EQ(nullptr, mgr.find("ch-1", 0, static_cast<RecordMgr::FindType>(type))) << type;
    EXPECT_EQ(nullptr, mgr.find("ch-9", 350, RecordMgr::FindFirst));
    EXPECT_EQ(nullptr, mgr.find(nullptr, 350, RecordMgr::FindFirst));

    // An empty piece holds its own second and nothing else.
    std::vector<QdRecordElementParam> point{QdRecordElementParam(piece("ch-1", 150, 150))};
    EXPECT_EQ(150u, startOf(RecordMgr::find(point, 150, RecordMgr::FindContaining)));
    EXPECT_EQ(nullptr, RecordMgr::find(point, 149, RecordMgr::FindContaining));
    EXPECT_EQ(nullptr, RecordMgr::find(point, 151, RecordMgr::FindContaining));
}

TEST(LmRecordMgr, FindAgreesWithAScanOnRandomSortedLists)
{
    // The fixed seed makes each run build the same lists, so the round, time and type in a failure
    // message are enough to repeat it.
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round) {
        std::vector<QdRecordElementParam> list;
        unsigned t = 1 + random() % 20;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            // About a quarter of the pieces are empty, the others last 1 to 30 seconds.
            const unsigned length = random() % 4 == 0 ? 0 : 1 + random() % 30;
            list.emplace_back(piece("ch", t, t + length));
            // Keeps the list sorted and free of overlap, with at least one second after each stop.
            // A piece from 5 to 15 is followed by one that starts between 16 and 40.
            t += length + 1 + random() % 25;
        }
        // Covers time 0, the stretch before the first piece, each second of the pieces and gaps,
        // and a few seconds past the end.
        for (unsigned probe = 0; probe <= t + 5; ++probe) {
            for (int type = 0; type <= 4; ++type) {
                const auto choice = static_cast<RecordMgr::FindType>(type);
                // Compares addresses within one list, so the very same element must be chosen, not
                // just one with equal times.
                ASSERT_EQ(scan(list, probe, choice), RecordMgr::find(list, probe, choice))
                    << "round " << round << " t " << probe << " type " << type;
            }
        }
    }
}

TEST(LmRecordMgr, TimeLineQuestionsFollowTheChannelsOfTheView)
{
    RecordMgr mgr;
    store(mgr, "ch-1", threePieces());
    store(mgr, "ch-2", {piece("ch-2", 250, 280, QD_RECORD_MODE_NORMAL, 3)});
    store(mgr, "ch-3", {piece("ch-3", 900, 950)});

    // The range questions look at every stored channel.
    struct Range {
        unsigned begin, end;
        bool has;
    };
    // The end of a range is left out, like the stop of a piece. Hence 0 to 100 misses the piece
    // that starts at 100, and 600 to 700 misses the one that stops at 600, while 599 to 700 shares
    // one second with it.
    for (const Range& r : {Range{210, 290, true}, Range{600, 700, false}, Range{0, 100, false},
                           Range{599, 700, true}, Range{950, 990, false}, Range{940, 990, true}})
        EXPECT_EQ(r.has, mgr.hasRecordInTimeRange(QDateTime::fromSecsSinceEpoch(r.begin),
                                                  QDateTime::fromSecsSinceEpoch(r.end)))
            << r.begin << "-" << r.end;

    // Both are filled in by the question. They start at 0 so that the type 2 and the alarm mode
    // seen below must come from the piece found.
    auto type = static_cast<__enumQdRecordType>(0);
    auto mode = static_cast<__enumQdRecordMode>(0);
    EXPECT_FALSE(mgr.recordTypeAtThisTime(type, mode, 350, false)) << "no channel list";
    EXPECT_TRUE(mgr.recordTypeAtThisTime(type, mode, 350, "ch-1")) << "a named channel needs no list";
    EXPECT_EQ(2, static_cast<int>(type));
    EXPECT_EQ(QD_RECORD_MODE_ALARM, mode);

    std::vector<__tagQdChannelParam> records = {channel("ch-2", "d", "Two"), channel("ch-1", "d", "One")};
    // The null entry in the middle has to be skipped. The view points into the records vector,
    // which must therefore not grow while the manager uses it.
    std::vector<__tagQdChannelParam*> view = {&records[0], nullptr, &records[1]};
    mgr.setChannelPtrVector(&view);
    EXPECT_FALSE(mgr.recordTypeAtThisTime(type, mode, 350, true)) << "nothing selected";
    EXPECT_FALSE(mgr.findRecordTime(QDateTime::fromSecsSinceEpoch(350), RecordMgr::FindNext).isValid());
    mgr.setSelectedChannel(&records[0]);
    // With true only the selected channel counts. ch-2 has just 250 to 280, so 350 fails although
    // ch-1 holds an alarm then, while 260 succeeds with type 3.
    EXPECT_FALSE(mgr.recordTypeAtThisTime(type, mode, 350, true));
    EXPECT_TRUE(mgr.recordTypeAtThisTime(type, mode, 260, true));
    EXPECT_EQ(3, static_cast<int>(type));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(250), mgr.findRecordTime(QDateTime::fromSecsSinceEpoch(100), RecordMgr::FindNext));

    // Any channel of the view; ch-3 is not in it.
    for (bool bracketed : {false, true}) {
        // The questions are asked once without and once between lock() and unlock(), with the same
        // answers. A question that waited for a lock its own thread already holds would hang in
        // the second round.
        if (bracketed)
            mgr.lock();
        EXPECT_TRUE(mgr.recordTypeAtThisTime(type, mode, 550, false));
        EXPECT_EQ(QD_RECORD_MODE_NORMAL, mode);
        EXPECT_FALSE(mgr.recordTypeAtThisTime(type, mode, 920, false));
        EXPECT_TRUE(mgr.recordTypeAtThisTime(type, mode, 920, "ch-3"));
        EXPECT_TRUE(mgr.recordTypeAtThisTime(type, mode, 270, true));
        if (bracketed)
            mgr.unlock();
    }

    // The start of the last piece, not its stop; without a GUID the first
    // channel of the view in key order.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(500), mgr.aDateTimeHavingRecord("ch-1"));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(900), mgr.aDateTimeHavingRecord("ch-3"));
    EXPECT_FALSE(mgr.aDateTimeHavingRecord("ch-9").isValid());
    // The view lists ch-2 first, but ch-1 comes first by key, so the answer is 500 and not 250.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(500), mgr.aDateTimeHavingRecord(nullptr));

    EXPECT_TRUE(RecordMgr::isChannelInVector("ch-2", &view));
    EXPECT_FALSE(RecordMgr::isChannelInVector("ch-3", &view));
    EXPECT_FALSE(RecordMgr::isChannelInVector(nullptr, &view));
    EXPECT_FALSE(RecordMgr::isChannelInVector("ch-2", nullptr));
}

TEST(LmRecordMgr, AlarmRangeQuestionsSeeAlarmsAnywhereInTheSpan)
{
    RecordMgr mgr;
    // ch-1 holds an alarm over [300, 400); ch-2 an empty alarm piece at 700;
    // ch-3 (not in the view) an alarm over [900, 950).
    store(mgr, "ch-1", threePieces());
    store(mgr, "ch-2", {piece("ch-2", 250, 280), piece("ch-2", 700, 700, QD_RECORD_MODE_ALARM)});
    store(mgr, "ch-3", {piece("ch-3", 900, 950, QD_RECORD_MODE_ALARM)});
    std::vector<__tagQdChannelParam> records = {channel("ch-1", "d", "One"), channel("ch-2", "d", "Two")};
    std::vector<__tagQdChannelParam*> view = {&records[0], &records[1]};
    EXPECT_FALSE(mgr.alarmInTimeRange(0, 2000, false)) << "no channel list";
    mgr.setChannelPtrVector(&view);
    // The first expected value of each row below therefore speaks of ch-2 alone, whose only alarm
    // is the empty piece at 700.
    mgr.setSelectedChannel(&records[1]);

    struct Row {
        unsigned begin, end;
        bool selected, anyInView;
    };
    // A span that only straddles an alarm, without a sampled second in it,
    // counts; the stop second is not covered; an empty or reversed span
    // holds nothing.
    const Row table[] = {
        {0, 1000, true, true},    {250, 301, false, true}, {399, 420, false, true}, {400, 420, false, false},
        {690, 701, true, true},   {701, 800, false, false}, {700, 700, false, false}, {420, 300, false, false},
        {900, 950, false, false},
    };
    for (bool bracketed : {false, true}) {
        if (bracketed)
            mgr.lock();
        // From 250 to 301 shares only second 300 with the alarm of ch-1, which is enough, while
        // 400 to 420 begins at its stop and finds nothing. From 690 to 701 takes in second 700, so
        // the empty piece counts; 701 to 800 misses it. From 900 to 950 only ch-3 has an alarm,
        // and it is outside the view.
        for (const Row& r : table) {
            EXPECT_EQ(r.selected, mgr.alarmInTimeRange(r.begin, r.end, true)) << r.begin << "-" << r.end;
            EXPECT_EQ(r.anyInView, mgr.alarmInTimeRange(r.begin, r.end, false)) << r.begin << "-" << r.end;
        }
        if (bracketed)
            mgr.unlock();
    }
    EXPECT_TRUE(mgr.alarmInTimeRange(940, 990, "ch-3")) << "a named channel needs no list";
    EXPECT_FALSE(mgr.alarmInTimeRange(0, 2000, "ch-9"));
    // The cast picks the overload that takes a GUID, so null is tried as a channel name and not as
    // the flag.
    EXPECT_FALSE(mgr.alarmInTimeRange(0, 2000, static_cast<const char*>(nullptr)));

    // A new result replaces the channel's alarms.
    store(mgr, "ch-1", {piece("ch-1", 100, 200)});
    // The alarm from 300 to 400 came with the earlier result and must not linger once the
    // channel's pieces are replaced.
    EXPECT_FALSE(mgr.alarmInTimeRange(300, 400, "ch-1"));
}

TEST(LmRecordMgr, ResultsReplaceTheChannelsPiecesAndOddResultsAreSafe)
{
    RecordMgr mgr;
    QSignalSpy changed(&mgr, &RecordMgr::recordDataChangeded);
    DebugLines lines;
    store(mgr, "ch-1", threePieces());
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ((std::vector<std::string>{"addRecord(),guid:ch-1,count:3"}), lines.matching("addRecord()"));

    // No pieces: the channel is emptied and nothing is announced.
    store(mgr, "ch-1", {});
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ(nullptr, mgr.find("ch-1", 150, RecordMgr::FindFirst));

    // A count of 0 or less, or no array, empties as well.
    std::vector<__tagQdRecordElementParam> pieces = threePieces();
    for (int32_t count : {0, -5}) {
        // Filled again in each round, so that the emptiness found afterwards is the work of the
        // odd count and not of the round before.
        store(mgr, "ch-1", threePieces());
        __tagQdRecordParam r = result("ch-1", pieces);
        r.count = count;
        mgr.addRecord(&r);
        EXPECT_EQ(nullptr, mgr.find("ch-1", 150, RecordMgr::FindFirst)) << count;
    }
    store(mgr, "ch-1", threePieces());
    __tagQdRecordParam noArray = result("ch-1", pieces);
    // The count still says 3, so the missing array must be noticed before the pieces are read.
    noArray.elements = nullptr;
    mgr.addRecord(&noArray);
    EXPECT_EQ(nullptr, mgr.find("ch-1", 150, RecordMgr::FindFirst));

    // Pieces naming another channel stay under the result's channel.
    store(mgr, "ch-1", threePieces("ch-7"));
    // The result's own GUID decides where pieces are filed, so they are found under ch-1 and no
    // entry for ch-7 appears.
    EXPECT_EQ(300u, startOf(mgr.find("ch-1", 350, RecordMgr::FindContaining)));
    EXPECT_EQ(nullptr, mgr.find("ch-7", 350, RecordMgr::FindContaining));

    // A GUID that fills its field is read within it.
    std::vector<__tagQdRecordElementParam> one = {piece("x", 10, 20)};
    __tagQdRecordParam full = result("", one);
    // Leaves no terminating zero in the field. Reading up to a zero would run into the members
    // behind it, so the length must be bounded by the field: the key comes out as 48 letters.
    std::memset(full.ChannelGuid, 'g', sizeof(full.ChannelGuid));
    mgr.addRecord(&full);
    EXPECT_NE(nullptr, mgr.find(std::string(48, 'g').c_str(), 15, RecordMgr::FindContaining));

    mgr.addRecord(nullptr);
    EXPECT_EQ(1u, lines.matching("addRecord(),*searchresult NULL").size());
}

TEST(LmRecordMgr, ChannelsEndingWithinAMinuteOfTheRequestCountAsSearched)
{
    RecordMgr mgr;
    store(mgr, "ch-1", threePieces());  // last stop 600
    store(mgr, "ch-2", {});
    __tagQdChannelParam one = channel("ch-1", "d", "One");
    __tagQdChannelParam two = channel("ch-2", "d", "Two");
    __tagQdChannelParam unknown = channel("ch-9", "d", "Nine");
    __tagQdChannelParam blank = channel("", "d", "Blank");
    __tagQdSearchRecordParam request;
    qd::zeroFill(request);
    struct Row {
        uint32_t stop;
        bool searched;
    };
    // A channel counts as searched when the requested stop is at most 60 seconds past its last
    // stop, here 600. So 660 is still covered and 661 is not; an earlier stop gives a negative
    // difference and is covered too.
    for (const Row& row : {Row{600, true}, Row{660, true}, Row{661, false}, Row{100, true}, Row{0, true}}) {
        request.stopTime = row.stop;
        EXPECT_EQ(row.searched, mgr.isChannelSearched(&one, &request)) << row.stop;
    }
    request.stopTime = 600;
    // An entry without pieces has no last stop to compare with, so the channel is treated like an
    // unknown one and may be searched again.
    EXPECT_FALSE(mgr.isChannelSearched(&two, &request)) << "an empty entry";
    EXPECT_FALSE(mgr.isChannelSearched(&unknown, &request));
    EXPECT_TRUE(mgr.isChannelSearched(&blank, &request)) << "an empty GUID is never searched";
    // The difference is a signed 32-bit number: far past wraps to negative.
    request.stopTime = 600u + 0x80000000u;
    // The difference is 0x80000000, which reads as -2147483648 in signed 32 bits and so falls
    // below the limit of 60.
    EXPECT_TRUE(mgr.isChannelSearched(&one, &request));

    // No channel list: no search at all.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1700000000);
    // The time itself is an ordinary one, so the refusal comes from the missing channel list.
    EXPECT_FALSE(mgr.searchRecord(&t));
}

// The callback gets its manager as an untyped pointer and must find it among the living ones
// before using it. Results for null or for a deleted manager are dropped with a log line, and the
// return value is 0 either way.
TEST(LmRecordMgr, TheCallbackDropsResultsForManagersThatAreGone)
{
    DebugLines lines;
    std::vector<__tagQdRecordElementParam> pieces = threePieces();
    __tagQdRecordParam r = result("ch-1", pieces);
    EXPECT_EQ(0, RecordMgr::searchRecordResultCallback(&r, nullptr));
    EXPECT_EQ(1u, lines.matching("RecordMgr invalid").size());

    auto mgr = std::make_unique<RecordMgr>();
    EXPECT_TRUE(mgr->isInstanceValid(mgr.get()));
    EXPECT_FALSE(mgr->isInstanceValid(nullptr));
    EXPECT_EQ(0, RecordMgr::searchRecordResultCallback(&r, mgr.get()));
    EXPECT_EQ(300u, startOf(mgr->find("ch-1", 350, RecordMgr::FindContaining)));
    // The address is copied before the manager is deleted and serves afterwards only as a value to
    // compare.
    void* gone = mgr.get();
    mgr.reset();
    // The address of a deleted manager: dropped without touching it.
    EXPECT_EQ(0, RecordMgr::searchRecordResultCallback(&r, gone));
    EXPECT_EQ(2u, lines.matching("RecordMgr invalid").size());
    // Each of the three calls is logged, including the two that were dropped; only those two add
    // an invalid line.
    EXPECT_EQ(3u, lines.matching("searchRecordResultCallback()").size());
}
