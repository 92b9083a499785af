// The record holder and the record manager: finding pieces around a time,
// the time line's questions, and results arriving from foreign threads
// while a time line paints from the manager.
#include "ClientWorld.h"
#include "RecordMgr.h"
#include "YqLogic.h"

#include <TimeLine.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <atomic>
#include <random>
#include <thread>

using namespace yq_test;

namespace {

// Tests the store of recorded pieces behind a view: who owns a thumbnail, which piece is found
// around a time, what a time line is told, and how results from other threads come in. A result
// enters through the library's callback on the calling thread and is taken up later on the GUI
// thread, which then emits recordDataChangeded. The fixture's store therefore waits for that
// signal before a test asks anything. Times are seconds since the epoch, and the random tests use
// fixed seeds and compare the manager with a plain scan.
std::vector<QdRecordElementParam> pieces(const std::vector<std::pair<uint32_t, uint32_t>>& spans)
{
    std::vector<QdRecordElementParam> list;
    for (const auto& span : spans)
        list.emplace_back(piece("ch-1", span.first, span.second));
    return list;
}

// A null result becomes 0 and 0, which the example table uses for "nothing found"; none of its
// pieces starts at 0.
std::pair<uint32_t, uint32_t> spanOf(const QdRecordElementParam* p)
{
    return p != nullptr ? std::make_pair(p->data.StartTime, p->data.StopTime) : std::make_pair(0u, 0u);
}

// The find rules written out as a scan over the whole list.
const QdRecordElementParam* linearFind(std::vector<QdRecordElementParam>& list, unsigned int t, RecordMgr::FindType type)
{
    // Time 0 finds nothing for any type, not even for the first or last piece, which otherwise
    // ignore the time.
    if (list.empty() || t == 0)
        return nullptr;
    const size_t n = list.size();
    if (type == RecordMgr::FindFirst)
        return &list.front();
    if (type == RecordMgr::FindLast)
        return &list.back();
    if (type == RecordMgr::FindNext && t < list.front().data.StartTime)
        return &list.front();
    // A result of 1 means the time is at or past the piece's stop. With pieces 100 to 200 and 300
    // to 400, time 450 gives the last one as the previous.
    if (type == RecordMgr::FindPrevious && list.back().isTimeInRecord(t) == 1)
        return &list.back();
    for (size_t k = 0; k < n; ++k) {
        if (list[k].isTimeInRecord(t) != 0)
            continue;
        if (type == RecordMgr::FindContaining)
            return &list[k];
        // Inside a piece the neighbour is wanted, not the piece itself, except at the ends of the
        // list: with 100 to 200 as the first piece, time 150 gets that same piece back.
        if (type == RecordMgr::FindPrevious)
            return &list[k > 0 ? k - 1 : 0];
        return &list[k + 1 < n ? k + 1 : k];
    }
    if (type == RecordMgr::FindContaining)
        return nullptr;
    if (type == RecordMgr::FindPrevious) {
        // From here the time lies in a gap or outside the list. The test comes before the
        // decrement, so the unsigned counter runs from n - 1 down to 0 and the loop ends without
        // using a wrapped value.
        for (size_t k = n; k-- > 0;) {
            if (list[k].data.StopTime <= t)
                return &list[k];
        }
        // Nothing ends before the time, so the first piece stands in for a previous one; a time of
        // 50 before a piece from 100 to 200 gives that piece.
        return &list.front();
    }
    for (size_t k = 0; k < n; ++k) {
        if (list[k].data.StartTime > t)
            return &list[k];
    }
    // Nothing starts later, so the last piece is the answer. Time 400 with a last piece of 300 to
    // 400 ends here, as the stop second is no longer inside it.
    return &list.back();
}

// Hands a result to the manager as the shared-data library does, from the
// calling thread.
void deliver(RecordMgr* mgr, const std::string& channelGuid, const std::vector<__tagQdRecordElementParam>& elements)
{
    __tagQdRecordParam result;
    qd::zeroFill(result);
    qd::writeText(result.ChannelGuid, channelGuid);
    result.flag = 1;
    result.count = static_cast<int32_t>(elements.size());
    // This array is gone when deliver returns, while the manager handles the result later on the
    // GUI thread; whatever is kept must have been copied inside the callback.
    std::vector<__tagQdRecordElementParam> copy = elements;
    // An empty result is passed as a null pointer with a count of 0, which is not the same as the
    // null result tried further down.
    result.elements = copy.empty() ? nullptr : copy.data();
    searchRecordResultCallback(&result, mgr);
}

// A manager for one view with channels ch-1 to ch-3 and none of them selected. m_channels holds
// pointers into m_records, so m_records must not grow once they are taken.
class Manager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mgr = yqRecordMgr(&m_view);
        for (int i = 1; i <= 3; ++i)
            m_records.push_back(channel("ch-" + std::to_string(i), "dev-1", "Cam " + std::to_string(i)));
        // A second loop, because push_back in the first may move the records and leave earlier
        // pointers dangling.
        for (auto& record : m_records)
            m_channels.push_back(&record);
        m_mgr->setChannelPtrVector(&m_channels);
    }
    // Drops the shared YqLogic object so that the next test starts afresh. It runs while m_view
    // and the channel lists still exist, since members are destroyed after TearDown.
    void TearDown() override { YqLogic::ReleaseInstance(); }

    void store(const std::string& channelGuid, const std::vector<__tagQdRecordElementParam>& elements)
    {
        // The spy is connected before the delivery so that the signal cannot slip past it. Exactly
        // one signal is expected for each result, however many pieces it has.
        QSignalSpy changed(m_mgr, &RecordMgr::recordDataChangeded);
        deliver(m_mgr, channelGuid, elements);
        ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    }

    QObject m_view;
    RecordMgr* m_mgr = nullptr;
    std::vector<QD_CHANNEL_PARAM> m_records;
    std::vector<QD_CHANNEL_PARAM*> m_channels;
};

} // namespace

TEST(QdRecordElementParam, ThumbnailBytesAreOwnedCopiedAndFreed)
{
    __tagQdRecordElementParam element = piece("ch-1", 100, 200);
    uint8_t foreign[4] = {1, 2, 3, 4};
    // Points at the stack. An element frees its own bytes, so taking this pointer over would end
    // in freeing memory that was never allocated; the constructor keeps the size but not the
    // pointer.
    element.PictureInfo.PictureData = foreign;
    element.PictureInfo.PictureSize = 4;
    QdRecordElementParam adopted(element);
    EXPECT_EQ(nullptr, adopted.data.PictureInfo.PictureData) << "an SDK pointer is never adopted";
    EXPECT_EQ(4, adopted.data.PictureInfo.PictureSize);
    QdRecordElementParam fromNull(static_cast<const QD_RECORD_ELEMENT_PARAM*>(nullptr));
    EXPECT_EQ(0u, fromNull.data.StopTime);

    QdRecordElementParam owner(element);
    // Allocated with new[] because the element takes ownership and frees it.
    owner.data.PictureInfo.PictureData = new uint8_t[4]{9, 8, 7, 6};
    // A made-up address that is only compared, never followed.
    owner.model = reinterpret_cast<QAbstractItemModel*>(0x10);
    owner.checked = true;
    qd::writeText(owner.name, "Cam 1");
    {
        // The copy is destroyed at the end of this block. If it shared the owner's bytes, the
        // check after the block would read freed memory.
        QdRecordElementParam copy(owner);
        EXPECT_EQ(owner.model, copy.model);
        ASSERT_NE(owner.data.PictureInfo.PictureData, copy.data.PictureInfo.PictureData);
        EXPECT_EQ(0, std::memcmp(owner.data.PictureInfo.PictureData, copy.data.PictureInfo.PictureData, 4));
    }
    EXPECT_EQ(6, owner.data.PictureInfo.PictureData[3]) << "the original survives its copy";
    QdRecordElementParam assigned;
    assigned = owner;
    // Assignment differs from copy construction here: the model pointer stays behind, while the
    // check mark, the name and a copy of the bytes come along.
    EXPECT_EQ(nullptr, assigned.model);
    EXPECT_TRUE(assigned.checked);
    EXPECT_EQ("Cam 1", assigned.recordName());
    ASSERT_NE(nullptr, assigned.data.PictureInfo.PictureData);
    owner.clear();
    EXPECT_EQ(nullptr, owner.data.PictureInfo.PictureData);
    EXPECT_EQ(7, assigned.data.PictureInfo.PictureData[2]);
    // Assigning to itself must not free the bytes before they are copied.
    assigned = assigned;
    EXPECT_EQ(7, assigned.data.PictureInfo.PictureData[2]);
}

TEST(QdRecordElementParam, TimeInRecord)
{
    QdRecordElementParam p(piece("ch-1", 100, 200));
    QdRecordElementParam empty(piece("ch-1", 300, 300));
    // The start second belongs to a piece and the stop second does not: 199 is inside 100 to 200,
    // and 200 is already after it.
    const std::vector<std::pair<unsigned int, int>> table = {{99, -1}, {100, 0}, {199, 0}, {200, 1}, {500, 1}};
    for (const auto& row : table)
        EXPECT_EQ(row.second, p.isTimeInRecord(row.first)) << row.first;
    // A piece with equal start and stop still covers its start second, so 300 is inside and 301 is
    // after.
    EXPECT_EQ(0, empty.isTimeInRecord(300));
    EXPECT_EQ(1, empty.isTimeInRecord(301));
    EXPECT_EQ(-1, empty.isTimeInRecord(299));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(100), p.startTime());
}

TEST(RecordMgrFind, ExamplesAroundGapsAndEnds)
{
    using F = RecordMgr::FindType;
    struct Row {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        unsigned int t;
        F type;
        std::pair<uint32_t, uint32_t> expected;
    };
    const std::vector<std::pair<uint32_t, uint32_t>> two = {{100, 200}, {300, 400}};
    const std::vector<std::pair<uint32_t, uint32_t>> five = {{100, 200}, {300, 400}, {500, 600}, {700, 800},
                                                             {900, 1000}};
    // Inside a piece the search moves to the neighbour, and in a gap it takes the nearest piece on
    // that side. Time 750 lies in 700 to 800, so the next is 900 to 1000; time 650 lies in a gap,
    // so the previous is 500 to 600.
    const std::vector<Row> table = {
        {two, 250, F::FindNext, {300, 400}},      {two, 250, F::FindPrevious, {100, 200}},
        {two, 350, F::FindPrevious, {100, 200}},  {two, 350, F::FindNext, {300, 400}},
        {two, 50, F::FindNext, {100, 200}},       {two, 50, F::FindPrevious, {100, 200}},
        {two, 450, F::FindPrevious, {300, 400}},  {two, 150, F::FindContaining, {100, 200}},
        {two, 250, F::FindContaining, {0, 0}},    {two, 150, F::FindPrevious, {100, 200}},
        {two, 400, F::FindNext, {300, 400}},      {two, 250, F::FindFirst, {100, 200}},
        {two, 250, F::FindLast, {300, 400}},      {five, 450, F::FindPrevious, {300, 400}},
        {five, 450, F::FindNext, {500, 600}},     {five, 250, F::FindNext, {300, 400}},
        {five, 650, F::FindPrevious, {500, 600}}, {five, 750, F::FindNext, {900, 1000}},
        {five, 950, F::FindPrevious, {700, 800}},
    };
    for (const Row& row : table) {
        std::vector<QdRecordElementParam> list = pieces(row.list);
        EXPECT_EQ(row.expected, spanOf(RecordMgr::find(list, row.t, row.type)))
            << "t " << row.t << " type " << row.type << " of " << row.list.size();
    }
    std::vector<QdRecordElementParam> list = pieces(two);
    for (F type : {F::FindContaining, F::FindPrevious, F::FindNext, F::FindFirst, F::FindLast})
        EXPECT_EQ(nullptr, RecordMgr::find(list, 0, type));
    std::vector<QdRecordElementParam> none;
    EXPECT_EQ(nullptr, RecordMgr::find(none, 150, F::FindFirst));
}

TEST(RecordMgrFind, RandomSortedListsAgreeWithALinearScan)
{
    std::mt19937 random(20);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        // Starts at 1 or later, since time 0 is kept for "no time".
        uint32_t at = 1 + random() % 50;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            // Pieces of 0 to 60 seconds with gaps of 0 to 40 (at least 1
            // after an empty piece, which covers its start second).
            const uint32_t length = random() % 61;
            spans.emplace_back(at, at + length);
            at += length + random() % 41 + (length == 0 ? 1 : 0);
        }
        std::vector<QdRecordElementParam> list = pieces(spans);
        // Tries each second from 0 to a little past the last piece, so the edges of every piece
        // and gap are met without being listed.
        for (unsigned int t = 0; t <= at + 5; ++t) {
            for (int type = 0; type <= 4; ++type) {
                const auto f = static_cast<RecordMgr::FindType>(type);
                // Compares addresses within the same list, so finding another piece with an equal
                // span would fail too.
                ASSERT_EQ(linearFind(list, t, f), RecordMgr::find(list, t, f))
                    << "round " << round << " t " << t << " type " << type;
            }
        }
    }
}

TEST_F(Manager, StoredResultsAnswerThePagesAndTheTimeLine)
{
    store("ch-1", {piece("ch-1", 1000, 1600), piece("ch-1", 2000, 2600, QD_RECORD_MODE_ALARM, QD_RECORD_TYPE_2)});
    // A piece naming another channel stays out of this channel's list.
    store("ch-2", {piece("ch-2", 1500, 1700), piece("ch-9", 100, 200), piece("ch-2", 5000, 5100)});
    store("ch-9", {piece("ch-9", 9000, 9100)}); // not a channel of the view

    auto type = static_cast<__enumQdRecordType>(0);
    auto mode = static_cast<__enumQdRecordMode>(0);
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 1100, true)) << "no selected channel";
    // With true as the last argument only this channel is asked; with false any channel of the
    // view may answer. That is why 1650, in a gap of ch-1, is found only through ch-2.
    m_mgr->setSelectedChannel(m_channels[0]);
    EXPECT_TRUE(m_mgr->recordTypeAtThisTime(type, mode, 2100, true));
    EXPECT_EQ(QD_RECORD_TYPE_2, type);
    EXPECT_EQ(QD_RECORD_MODE_ALARM, mode);
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 1650, true));
    EXPECT_TRUE(m_mgr->recordTypeAtThisTime(type, mode, 1650, false)) << "ch-2 has it";
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 9050, false)) << "ch-9 is not in the view";
    EXPECT_TRUE(m_mgr->recordTypeAtThisTime(type, mode, 9050, "ch-9")) << "asked by name it answers";
    type = static_cast<__enumQdRecordType>(0);
    mode = static_cast<__enumQdRecordMode>(0);
    // A null channel name leaves both output values as they were, which the zeros set just before
    // make visible.
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 1100, static_cast<const char*>(nullptr)));
    EXPECT_EQ(0, type);
    EXPECT_EQ(0, mode);

    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(2000), m_mgr->aDateTimeHavingRecord("ch-1")) << "start, not stop";
    // Without a name the answer is that of ch-1, the selected channel, and not the later 5000 of
    // ch-2.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(2000), m_mgr->aDateTimeHavingRecord(nullptr));
    EXPECT_FALSE(m_mgr->aDateTimeHavingRecord("ch-3").isValid());
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(2000),
              m_mgr->findRecordTime(QDateTime::fromSecsSinceEpoch(1800), RecordMgr::FindNext));
    // Time 1 merely has to differ from 0, as the last piece is found whatever the time.
    ASSERT_NE(nullptr, m_mgr->find("ch-2", 1, RecordMgr::FindLast));
    EXPECT_EQ(5000u, m_mgr->find("ch-2", 1, RecordMgr::FindLast)->data.StartTime);

    // The span of a whole list counts, gaps included.
    auto at = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s); };
    EXPECT_TRUE(m_mgr->hasRecordInTimeRange(at(1700), at(1900)));
    EXPECT_TRUE(m_mgr->hasRecordInTimeRange(at(9050), at(9060))) << "every stored list";
    // ch-2 reaches up to 5100 and ch-9 begins at 9000, so a range that starts exactly on a stop
    // does not touch it.
    EXPECT_FALSE(m_mgr->hasRecordInTimeRange(at(5100), at(8000)));
    // The range ends where ch-1 begins and so misses it. The stray piece from 100 to 200 sent with
    // ch-2's result would turn this true if it had been stored.
    EXPECT_FALSE(m_mgr->hasRecordInTimeRange(at(0), at(1000)));

    // Alarms within a column's span, not only at its sampled second.
    EXPECT_TRUE(m_mgr->alarmInTimeRange(1900, 2001, true));
    EXPECT_FALSE(m_mgr->alarmInTimeRange(1600, 2000, true));
    EXPECT_FALSE(m_mgr->alarmInTimeRange(2600, 3000, false));
    EXPECT_TRUE(m_mgr->alarmInTimeRange(0, 100000, "ch-1"));
    EXPECT_FALSE(m_mgr->alarmInTimeRange(0, 100000, "ch-2"));
    // The same questions must also be answered while the calling thread holds the lock, without
    // blocking on it.
    m_mgr->lock();
    EXPECT_TRUE(m_mgr->alarmInTimeRange(2599, 2600, false));
    EXPECT_TRUE(m_mgr->recordTypeAtThisTime(type, mode, 5050, false));
    EXPECT_TRUE(m_mgr->recordTypeAtThisTime(type, mode, 1550, "ch-2"));
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 1550, "ch-3"));
    m_mgr->unlock();

    // An empty result empties the list and still tells the pages.
    store("ch-1", {});
    EXPECT_EQ(nullptr, m_mgr->find("ch-1", 1100, RecordMgr::FindFirst));
    QSignalSpy changed(m_mgr, &RecordMgr::recordDataChangeded);
    searchRecordResultCallback(nullptr, m_mgr);
    // Runs the event loop for a while, so that a signal queued by mistake would have time to
    // arrive and be counted.
    spin(50);
    EXPECT_EQ(0, changed.count()) << "a null result is only logged";
    m_mgr->setChannelPtrVector(nullptr);
    EXPECT_FALSE(m_mgr->recordTypeAtThisTime(type, mode, 1550, false));
    EXPECT_NE(nullptr, m_mgr->find("ch-2", 1550, RecordMgr::FindContaining)) << "the store is kept";
}

TEST_F(Manager, AlarmRangesAgreeWithAScanOverRandomLists)
{
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<__tagQdRecordElementParam> elements;
        uint32_t t = 1000;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            t += random() % 50;
            const uint32_t stop = t + random() % 60; // empty pieces too
            elements.push_back(piece("ch-1", t, stop, random() % 3 == 0 ? QD_RECORD_MODE_ALARM : QD_RECORD_MODE_NORMAL));
            t = stop;
        }
        store("ch-1", elements);
        for (int probe = 0; probe < 40; ++probe) {
            // t is at least 1000, so the subtraction cannot go below zero. The probes begin
            // between 950 and t + 49, which includes times before the first piece and after the
            // last.
            const uint32_t begin = 950 + random() % (t - 900);
            const uint32_t end = begin + random() % 80;
            bool expected = false;
            for (const auto& e : elements) {
                // An empty piece counts as one second, as in isTimeInRecord, and an empty range
                // with begin equal to end holds nothing.
                const uint32_t until = e.StopTime > e.StartTime ? e.StopTime : e.StartTime + 1;
                expected = expected || (e.RecordMode == QD_RECORD_MODE_ALARM && begin < end && e.StartTime < end &&
                                        until > begin);
            }
            EXPECT_EQ(expected, m_mgr->alarmInTimeRange(begin, end, "ch-1")) << round << " " << begin << " " << end;
        }
    }
}

TEST_F(Manager, HoldersTakeTheChannelNameFromTheClientObject)
{
    // Made before the result is stored: the piece carries only the guid ch-2, so the name "Cam 2"
    // has to be looked up in the client object.
    ClientWorld world;
    store("ch-2", {piece("ch-2", 100, 200)});
    const QdRecordElementParam* found = m_mgr->find("ch-2", 150, RecordMgr::FindContaining);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("Cam 2", found->recordName());
    EXPECT_EQ(nullptr, found->data.PictureInfo.PictureData);
}

TEST_F(Manager, AResultForADestroyedViewIsDropped)
{
    auto view = std::make_unique<QObject>();
    RecordMgr* doomed = yqRecordMgr(view.get());
    doomed->setChannelPtrVector(&m_channels);
    // Handed over before the view goes, due on the GUI thread after it went
    // (ASan sees any use of the freed manager).
    std::thread library([doomed] { deliver(doomed, "ch-1", {piece("ch-1", 100, 200)}); });
    // The callback has returned by now, but no event loop has run since, so the result is still
    // waiting when the view is destroyed on the next line.
    library.join();
    view.reset();
    spin(50);
    // Arriving after it went: the validity check drops it.
    std::thread late([doomed] { deliver(doomed, "ch-1", {piece("ch-1", 100, 200)}); });
    late.join();
    spin(50);
    // The pointer may be stale by now and serves only as a value to look up.
    EXPECT_FALSE(YqLogic::instance()->isRecordMgrInstanceValid(doomed));
    // The manager of the fixture's own view goes on working after the other one is gone.
    store("ch-1", {piece("ch-1", 100, 200)});
    EXPECT_NE(nullptr, m_mgr->find("ch-1", 150, RecordMgr::FindContaining));
}

TEST_F(Manager, ResultsFromForeignThreadsWhileATimeLinePaints)
{
    ClientWorld world(content(3));
    m_mgr->setSelectedChannel(m_channels[0]);
    TimeLine timeLine;
    timeLine.resize(800, 60);
    timeLine.setTimeLineDataMgr(m_mgr);
    timeLine.updateTimeRange(12);
    // Three days in is 72 hours, and the threads below send 200 hourly pieces from the same base,
    // so the painted time lies well within the data.
    timeLine.setMiddleDateTime(QDateTime::fromSecsSinceEpoch(1700000000 + 3 * 86400));
    QImage image(800, 60, QImage::Format_ARGB32_Premultiplied);
    QSignalSpy changed(m_mgr, &RecordMgr::recordDataChangeded);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::atomic<int> sent{0};
    // Short-lived views come and go while their results are in flight.
    std::vector<std::unique_ptr<QObject>> views;
    std::vector<RecordMgr*> doomed;
    for (int i = 0; i < 3; ++i) {
        views.push_back(std::make_unique<QObject>());
        doomed.push_back(yqRecordMgr(views.back().get()));
    }
    for (int t = 0; t < 3; ++t) {
        // t is captured by value, because the loop changes it while the thread is already running.
        threads.emplace_back([&, t] {
            std::vector<__tagQdRecordElementParam> elements;
            const std::string guid = "ch-" + std::to_string(t + 1);
            for (int round = 0; !stop && round < 200; ++round) {
                elements.clear();
                for (uint32_t p = 0; p < 200; ++p) {
                    // The start moves by one second each round, so every new list differs from the
                    // one it replaces.
                    const uint32_t start = 1700000000 + p * 3600 + static_cast<uint32_t>(round);
                    elements.push_back(piece(guid, start, start + 1800, p % 5 == 0 ? 2 : 1));
                }
                deliver(m_mgr, guid, elements);
                // Goes on being called after the views are cleared at paint 10, so results reach
                // the callback for managers whose view is already gone.
                deliver(doomed[static_cast<size_t>(t)], guid, elements);
                ++sent;
            }
        });
    }
    for (int paint = 0; paint < 60; ++paint) {
        timeLine.render(&image);
        // Results are taken up on this thread, so without this call they would only pile up and
        // each paint would show the same data.
        QCoreApplication::processEvents();
        if (paint == 10)
            views.clear();
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // sent no longer changes once the threads are joined. Each round owes one signal from this
    // manager, and those still queued are delivered while waiting.
    ASSERT_TRUE(waitFor([&] { return changed.count() >= sent.load(); }));
    timeLine.render(&image);
    // The third piece starts at 7200 plus the round, at most 199, and lasts 1800 seconds, so a
    // time 1000 seconds in lies inside it whichever round came last.
    EXPECT_NE(nullptr, m_mgr->find("ch-3", 1700000000 + 7200 + 1000, RecordMgr::FindContaining));
}
