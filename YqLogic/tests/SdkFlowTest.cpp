// The client logic over the real client SDK and its test plug-ins: device
// connections, record searches through the logged-in client object, the
// record list and its thumbnails.
#include "ClientWorld.h"
#include "ConnectDeviceThread.h"
#include "ModelCheck.h"
#include "RecordFindModel.h"
#include "RecordMgr.h"
#include "RecordPicLoader.h"
#include "YqLogic.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>

Q_DECLARE_METATYPE(const QDateTime*)

using namespace yq_test;

namespace {

// The client's content plus a camera reached directly (the device route).
CClientContent withDirectCamera()
{
    CClientContent c = content(3);
    __tagQdDeviceParam direct = sdk_test::deviceRecord(13, 201, "10.0.9.2", "dev-d");
    qd::writeText(direct.name, "Yard");
    c.devices.push_back(direct);
    c.channels.push_back(channel("ch-d", "dev-d", "Yard 1"));
    return c;
}

std::vector<sdk_test::PluginCall> callsOf(sdk_test::TestPluginControl& plugin, const std::string& entry)
{
    std::vector<sdk_test::PluginCall> out;
    for (const sdk_test::PluginCall& call : plugin.calls()) {
        if (call.entry == entry)
            out.push_back(call);
    }
    return out;
}

std::vector<std::string> searchedChannels(sdk_test::TestPluginControl& plugin)
{
    std::vector<std::string> out;
    for (const sdk_test::PluginCall& call : callsOf(plugin, "QdSearchRecord"))
        out.push_back(call.text);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> jpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class SdkFlow : public ::testing::Test {
protected:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

} // namespace

TEST_F(SdkFlow, ConnectThreadHandsBothRecordsToTheSdkAndKeepsTheHandle)
{
    ClientWorld world(content(), true);
    ConnectDeviceThread thread;
    EXPECT_EQ(-1, thread.getConnectHandle());
    __tagQdDeviceParam devices[3] = {sdk_test::serverRecord(), sdk_test::deviceRecord(13, 201, "10.0.8.1"),
                                     sdk_test::deviceRecord(13, 201, "10.0.8.2")};
    EXPECT_EQ(-1, thread.connectDevice(devices, 3));
    EXPECT_EQ(-1, thread.connectDevice(nullptr, 1));
    EXPECT_EQ(-1, thread.connectDevice(devices, 0));
    QSignalSpy finished(&thread, &QThread::finished);
    world.server().clearCalls();
    ASSERT_EQ(0, thread.connectDevice(devices, 2));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    const int handle = thread.getConnectHandle();
    EXPECT_GT(handle, 0);
    std::vector<sdk_test::PluginCall> connects = callsOf(world.server(), "QdConnectDevice");
    ASSERT_FALSE(connects.empty());
    EXPECT_EQ(2, connects.back().count);
    QdSdkDisConnectDevice(handle);
    // Started again for the next connection.
    world.server().setResult("QdConnectDevice", -1);
    ASSERT_EQ(0, thread.connectDevice(devices, 1));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    EXPECT_LE(thread.getConnectHandle(), 0);
}

TEST_F(SdkFlow, SearchesAskForTheRangeAndSkipChannelsEndingWithinAMinute)
{
    ClientWorld world(content(3), true);
    ASSERT_TRUE(world.loggedIn());
    const uint32_t end = 1700000000;
    // Every search is answered with the same pieces; each channel keeps its
    // own. ch-3 has none.
    world.server().setRecords({piece("ch-1", end - 7200, end - 3600), piece("ch-1", end - 1800, end),
                               piece("ch-2", end - 900, end - 100)},
                              sdk_test::When::Later);
    QObject view;
    RecordMgr* mgr = yqRecordMgr(&view);
    std::vector<QD_CHANNEL_PARAM> records = {channel("ch-1", "dev-1", "Cam 1"), channel("ch-2", "dev-1", "Cam 2"),
                                             channel("ch-3", "dev-1", "Cam 3")};
    std::vector<QD_CHANNEL_PARAM*> channels = {&records[0], &records[1], &records[2]};
    mgr->setChannelPtrVector(&channels);
    qRegisterMetaType<const QDateTime*>();
    QSignalSpy changed(mgr, &RecordMgr::recordDataChangeded);

    const QDateTime t = QDateTime::fromSecsSinceEpoch(end);
    world.server().clearCalls();
    ASSERT_TRUE(mgr->searchRecord(&t));
    ASSERT_TRUE(waitFor([&] { return changed.count() == 3; }));
    std::vector<sdk_test::PluginCall> searches = callsOf(world.server(), "QdSearchRecord");
    ASSERT_EQ(3u, searches.size());
    EXPECT_EQ(end - 30u * 86400u, searches[0].start);
    EXPECT_EQ(end, searches[0].stop);
    EXPECT_EQ(QD_RECORD_MODE_ALL, searches[0].type);
    EXPECT_EQ((std::vector<std::string>{"ch-1", "ch-2", "ch-3"}), searchedChannels(world.server()));
    // The signal names the range of the request, read on the GUI thread.
    const auto* start = changed.last().at(0).value<const QDateTime*>();
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(t.addDays(-30), *start);
    ASSERT_NE(nullptr, mgr->find("ch-2", end - 500, RecordMgr::FindContaining));
    EXPECT_EQ("Cam 2", mgr->find("ch-2", end - 500, RecordMgr::FindContaining)->recordName());
    EXPECT_EQ(nullptr, mgr->find("ch-3", end - 500, RecordMgr::FindFirst));

    // ch-1 ends at `end`, ch-2 at end - 100, ch-3 has nothing stored.
    struct Row {
        int offset;
        std::vector<std::string> searched;
    };
    const std::vector<Row> table = {
        {1, {"ch-2", "ch-3"}},  {60, {"ch-2", "ch-3"}}, {61, {"ch-1", "ch-2", "ch-3"}},
        {-40, {"ch-3"}},        {-60, {"ch-3"}},        {-61, {"ch-1", "ch-3"}},
    };
    for (const Row& row : table) {
        world.server().clearCalls();
        const QDateTime again = QDateTime::fromSecsSinceEpoch(end + row.offset);
        changed.clear();
        mgr->searchRecord(&again);
        // The answers store the same pieces again: the ends stay. Each
        // search runs on its own SDK thread, so the plug-in sees them in
        // any order.
        ASSERT_TRUE(waitFor([&] { return changed.count() == static_cast<int>(row.searched.size()); }));
        spin(50);
        EXPECT_EQ(row.searched, searchedChannels(world.server())) << row.offset;
    }

    // A day in one record mode: midnight to 23:59:59 local time.
    world.server().clearCalls();
    const QDateTime day(QDate(2024, 1, 2), QTime(15, 30));
    mgr->searchNvrRecord(&day, QD_RECORD_MODE_ALARM);
    ASSERT_TRUE(waitFor([&] { return !callsOf(world.server(), "QdSearchRecord").empty(); }));
    searches = callsOf(world.server(), "QdSearchRecord");
    EXPECT_EQ(static_cast<uint32_t>(QDateTime(QDate(2024, 1, 2), QTime(0, 0)).toSecsSinceEpoch()),
              searches.back().start);
    EXPECT_EQ(1704211199u, searches.back().stop) << "2024-01-02 23:59:59 at UTC+8";
    EXPECT_EQ(QD_RECORD_MODE_ALARM, searches.back().type);
}

TEST_F(SdkFlow, RecordListFillsFromSearchesAndTakesThumbnailsOncePerRow)
{
    ClientWorld world(withDirectCamera(), true);
    ASSERT_TRUE(world.loggedIn());
    const std::vector<uint8_t> picture = jpeg();
    std::vector<__tagQdRecordElementParam> found = {
        piece("ch-1", 1700000000, 1700000600), piece("ch-d", 1700000600, 1700001200),
        piece("ch-1", 1700001200, 1700001800), piece("ch-d", 1700001800, 1700002400),
        piece("ch-1", 0, 1700000000),          piece("ch-1", 1700009000, 1700008000), // no time, reversed
    };
    for (auto& element : found)
        element.PictureInfo.PictureSize = 4096;
    world.server().setRecords(found, sdk_test::When::Later);
    world.server().setPicture(picture, static_cast<int>(picture.size()) + 100000); // claims more than it has
    world.sdk().plugin(TestRoute::Device).setPicture(picture, static_cast<int>(picture.size()));

    RecordFindModel* model = yqRecordFindModel();
    ModelCheck check(model);
    QSignalSpy finished(model, &RecordFindModel::setRecordsFinished);
    QD_SEARCH_RECORD_PARAM request;
    qd::zeroFill(request);
    request.startTime = 1699990000;
    request.stopTime = 1700090000;
    std::vector<QD_CHANNEL_PARAM> channels = {channel("ch-1", "dev-1", "Cam 1"), channel("ch-2", "dev-1", "Cam 2")};
    model->searchRecords(&channels, &request);
    EXPECT_EQ("__rec_list_finding__", model->data(model->index(0, 0)).toString());
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    spin(50);
    // Two channels answered with four sound pieces each.
    ASSERT_EQ(10, model->rowCount());
    EXPECT_EQ("__rec_list_head__", model->data(model->index(0, 0)).toString());
    EXPECT_EQ("__rec_list_tail__", model->data(model->index(9, 0)).toString());
    EXPECT_EQ("ch-1_1700000000.dav", model->data(model->index(1, 0)).toString());
    for (int row = 1; row <= 8; ++row) {
        auto* holder = static_cast<QdRecordElementParam*>(model->index(row, 0).internalPointer());
        ASSERT_NE(nullptr, holder);
        EXPECT_EQ(row, holder->data.Index);
        EXPECT_EQ(model, holder->model);
    }
    auto* first = static_cast<QdRecordElementParam*>(model->index(1, 0).internalPointer());
    EXPECT_EQ("Cam 1", first->recordName());
    EXPECT_EQ(1, finished.count());
    EXPECT_EQ(Qt::NoItemFlags, model->flags(model->index(0, 0)));
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled, model->flags(model->index(1, 0)));

    // Drawing the rows asks for their thumbnails; they gather into batches
    // of one channel each, served by that channel's device.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    world.server().clearCalls();
    world.sdk().plugin(TestRoute::Device).clearCalls();
    for (int row = 1; row <= 8; ++row) {
        auto* holder = static_cast<QdRecordElementParam*>(model->index(row, 0).internalPointer());
        EXPECT_TRUE(holder->previewImage().isNull());
    }
    ASSERT_TRUE(waitFor([&] { return changed.count() == 8; }));
    spin(300);
    EXPECT_EQ(8, changed.count()) << "each row once";
    std::vector<sdk_test::PluginCall> serverBatches = callsOf(world.server(), "QdDownloadPicture2");
    std::vector<sdk_test::PluginCall> deviceBatches =
        callsOf(world.sdk().plugin(TestRoute::Device), "QdDownloadPicture2");
    ASSERT_EQ(1u, serverBatches.size());
    ASSERT_EQ(1u, deviceBatches.size());
    EXPECT_EQ(4, serverBatches[0].count);
    EXPECT_EQ(4, deviceBatches[0].count);
    // The server claims more than the buffer it was given: the length stops
    // at the 4096 bytes the piece asked for. Odd rows are ch-1 (behind the
    // server), even rows ch-d (the device).
    for (int row = 1; row <= 8; ++row) {
        auto* holder = static_cast<QdRecordElementParam*>(model->index(row, 0).internalPointer());
        const int expected = row % 2 == 1 ? 4096 : static_cast<int>(picture.size());
        EXPECT_EQ(expected, holder->data.PictureInfo.PictureSize) << row;
        EXPECT_FALSE(holder->previewImage().isNull()) << row;
    }
    // A thumbnail for a row that has one is ignored.
    changed.clear();
    model->setRecordPicBuffer(2, "xyz", 3);
    EXPECT_EQ(0, changed.count());

    // A second search adds its pieces after those of the first.
    model->searchRecords(&channels[0], &request);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    spin(50);
    EXPECT_EQ(14, model->rowCount());
    EXPECT_EQ("__rec_list_head__", model->data(model->index(0, 0)).toString());
    EXPECT_EQ(0, check.failures());
}

TEST_F(SdkFlow, ModelChangeDropsTheBatchAndLogOutMidBatchIsClean)
{
    ClientWorld world(withDirectCamera(), true);
    ASSERT_TRUE(world.loggedIn());
    std::vector<__tagQdRecordElementParam> found = {piece("ch-1", 1700000000, 1700000600),
                                                    piece("ch-1", 1700000600, 1700001200)};
    for (auto& element : found)
        element.PictureInfo.PictureSize = 4096;
    world.server().setRecords(found, sdk_test::When::Later);
    world.server().setPicture(jpeg(), 600);
    RecordFindModel* model = yqRecordFindModel();
    QSignalSpy finished(model, &RecordFindModel::setRecordsFinished);
    QD_SEARCH_RECORD_PARAM request;
    qd::zeroFill(request);
    QD_CHANNEL_PARAM one = channel("ch-1", "dev-1", "Cam 1");
    model->searchRecords(&one, &request);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    spin(50);
    ASSERT_EQ(4, model->rowCount());

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    auto* holder = static_cast<QdRecordElementParam*>(model->index(1, 0).internalPointer());
    holder->previewImage();
    // Another list takes over while the batch gathers: the batch is dropped.
    RecordFindModel other(false);
    yqRecordPicLoader()->setModel(&other);
    ASSERT_TRUE(waitFor([&] { return !callsOf(world.server(), "QdDownloadPicture2").empty(); }));
    spin(300);
    EXPECT_EQ(0, changed.count());

    // Log-out while a batch is on its way: the loader goes first and hands
    // its batch to the list before the list goes.
    world.server().clearCalls();
    holder = static_cast<QdRecordElementParam*>(model->index(2, 0).internalPointer());
    holder->previewImage();
    // Waited for without the event loop: the batch stays undelivered.
    ASSERT_TRUE(sdk_test::eventually([&] { return !callsOf(world.server(), "QdDownloadPicture2").empty(); }));
    YqLogic::instance()->unInit();
    EXPECT_NE(nullptr, yqRecordPicLoader());
}
