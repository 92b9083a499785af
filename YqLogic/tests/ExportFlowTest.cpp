// The export queue end to end: the client SDK, its test plug-in standing in
// for the server that downloads the clip, and the real display bridge
// writing the files, which ffprobe reads back.
#include "ClientWorld.h"
#include "ExportModel.h"
#include "ExportTaskNumDecorator.h"
#include "ModelCheck.h"
#include "YqLogic.h"

#include <MessageIconWidget.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

using namespace yq_test;

namespace {

sdk_test::SdkOptions realBridge()
{
    sdk_test::SdkOptions options;
    options.display = sdk_test::realDisplayPath();
    return options;
}

const YQ::_EXPORT_TASK* taskAt(ExportModel& model, int row)
{
    return static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
}

std::vector<int> states(ExportModel& model)
{
    std::vector<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(taskAt(model, row)->State);
    return out;
}

double clipSeconds()
{
    const auto frames = display_test::accessUnits(display_test::readFile(sdk_test::clipPath()), false).size();
    return static_cast<double>(frames) / 25.0;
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

// Progress values of each row as the model reported them.
struct Progress {
    explicit Progress(ExportModel& model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex&) {
            const int row = from.row();
            if (row < 0 || row >= m_model.rowCount())
                return;
            seen[taskAt(m_model, row)].push_back(m_model.data(m_model.index(row, 4)).toUInt());
        });
    }
    std::map<const YQ::_EXPORT_TASK*, std::vector<uint32_t>> seen;

private:
    ExportModel& m_model;
};

class ExportFlow : public ::testing::Test {
protected:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

} // namespace

TEST_F(ExportFlow, TasksRunInOrderWithRisingProgressAndWriteTheClip)
{
    ClientWorld world(content(2), true, realBridge());
    ASSERT_TRUE(world.loggedIn());
    QTemporaryDir dir;
    ExportModel model;
    ModelCheck check(&model);
    Progress progress(model);
    ExportTaskNumDecorator badge(new QWidget);
    QObject::connect(&model, &ExportModel::exportTaskNumChanged, &badge,
                     &ExportTaskNumDecorator::onExportTaskNumChanged);
    auto* icon = badge.findChild<MessageIconWidget*>();
    char ch1[] = "ch-1";
    char ch2[] = "ch-2";
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(1704135845); // 2024-01-02 03:04:05 here
    world.server().setRecords({piece("ch-1", 1704135845 - 60, 1704135845 + 3600)}, sdk_test::When::Later);
    model.createExportTasks(std::vector<char*>{ch1, ch2}, begin, begin.addSecs(1801), "Night", dir.path());
    ASSERT_EQ(4, model.rowCount());
    EXPECT_EQ("4", icon->message());

    std::vector<std::vector<int>> seenStates;
    ASSERT_TRUE(waitFor(
        [&] {
            std::vector<int> now = states(model);
            if (seenStates.empty() || seenStates.back() != now)
                seenStates.push_back(now);
            return model.exportTaskNum() == 0;
        },
        60000));
    // One at a time, in order.
    for (const std::vector<int>& step : seenStates) {
        int exporting = 0;
        bool waitingSeen = false;
        for (int state : step) {
            exporting += state == YQ::ExportingState ? 1 : 0;
            EXPECT_FALSE(waitingSeen && state != YQ::WaitingState) << "a later task ran first";
            waitingSeen = waitingSeen || state == YQ::WaitingState;
        }
        EXPECT_LE(exporting, 1);
    }
    EXPECT_EQ((std::vector<int>{3, 3, 3, 3}), states(model));
    EXPECT_EQ("0", icon->message());

    for (int row = 0; row < 4; ++row) {
        const YQ::_EXPORT_TASK* task = taskAt(model, row);
        EXPECT_EQ(task->StopTime, task->CurrentTime) << "ends with the stop time";
        const std::vector<uint32_t>& values = progress.seen[task];
        ASSERT_FALSE(values.empty());
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << row;
        EXPECT_EQ(task->StopTime - task->StartTime, values.back());
        const std::string path = task->FullFileName.toStdString();
        ASSERT_TRUE(QFileInfo::exists(task->FullFileName)) << path;
        EXPECT_EQ("h264", display_test::probe(path, "codec_name"));
        EXPECT_NEAR(clipSeconds(), std::stod(display_test::probe(path, "duration")), 0.1) << path;
    }
    EXPECT_EQ(dir.path() + "/Cam 1/20240102030405_20240102033405.mov", taskAt(model, 0)->FullFileName);
    EXPECT_EQ(dir.path() + "/Cam 1/20240102033406_20240102033406.mov", taskAt(model, 1)->FullFileName);
    EXPECT_EQ(dir.path() + "/Cam 2/20240102030405_20240102033405.mov", taskAt(model, 2)->FullFileName);
    // Every connection was closed again.
    EXPECT_EQ(callsOf(world.server(), "QdDownloadRecord").size(), callsOf(world.server(), "QdDownloadStop").size());
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFlow, StreamEventsEndTheTaskWithTheirErrorAndTheNextStarts)
{
    ClientWorld world(content(2), true, realBridge());
    ASSERT_TRUE(world.loggedIn());
    QTemporaryDir dir;
    ExportModel model;
    ModelCheck check(&model);
    char ch1[] = "ch-1";
    world.server().setRecords({piece("ch-1", 1700000000, 1700000600)}, sdk_test::When::Later);
    // A refused download: event 10.
    world.server().setResult("QdDownloadRecord", -1);
    model.createOnePlatformTask("refused", dir.path(), ch1, 1700000000, 1700000600);
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 0)->State == YQ::ErrorState; }));
    EXPECT_EQ(YQ::OpenStreamError, taskAt(model, 0)->ErrorType);
    world.server().setResult("QdDownloadRecord", 65536);

    // The connection closed under the export (before its first progress
    // tick): event 3. The download falls silent after a few frames, so
    // that it is still running when the event comes, however late.
    world.server().clearCalls();
    world.server().setDownloadFrameLimit(5);
    model.createOnePlatformTask("closed", dir.path(), ch1, 1700000000, 1700000600);
    model.createOnePlatformTask("next", dir.path(), ch1, 1700000000, 1700000004);
    ASSERT_TRUE(waitFor([&] { return !callsOf(world.server(), "QdDownloadRecord").empty(); }));
    ASSERT_EQ(YQ::ExportingState, taskAt(model, 1)->State);
    // The running download keeps its limit; the next one, which starts
    // once this one ends, has none.
    world.server().setDownloadFrameLimit(-1);
    world.server().fireEvent(qd::plugin_event::DeviceOffline, {});
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 1)->State == YQ::ErrorState; }))
        << "state " << taskAt(model, 1)->State << " error " << taskAt(model, 1)->ErrorType;
    EXPECT_EQ(YQ::ConnectionCloseError, taskAt(model, 1)->ErrorType);
    // The next task is not ended by the closed connection's event.
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 2)->State != YQ::WaitingState; }));
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 2)->State != YQ::ExportingState; }, 20000));
    EXPECT_EQ(YQ::FinishedState, taskAt(model, 2)->State);
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFlow, CancelWhileConnectingAndLogOutDuringAnExportEndCleanly)
{
    ClientWorld world(content(2), true, realBridge());
    ASSERT_TRUE(world.loggedIn());
    QTemporaryDir dir;
    ExportModel* model = yqExportModel();
    char ch1[] = "ch-1";
    char ch2[] = "ch-2";
    world.server().setRecords({piece("ch-1", 1700000000, 1700000600)}, sdk_test::When::Later);
    model->createOnePlatformTask("first", dir.path(), ch1, 1700000000, 1700000600);
    model->createOnePlatformTask("second", dir.path(), ch2, 1700000000, 1700000600);
    // Straight away: the connection attempt is still under way.
    model->cancelTask(0, true);
    EXPECT_EQ(YQ::CancelState, taskAt(*model, 0)->State);
    EXPECT_EQ(YQ::ExportingState, taskAt(*model, 1)->State);
    EXPECT_FALSE(QFileInfo::exists(taskAt(*model, 0)->FullFileName));

    // Log out while the second exports.
    ASSERT_TRUE(waitFor([&] { return !callsOf(world.server(), "QdDownloadRecord").empty(); }));
    YqLogic::instance()->unInit();
    const size_t disconnects = callsOf(world.server(), "QdDisConnectDevice").size();
    spin(300);
    EXPECT_EQ(disconnects, callsOf(world.server(), "QdDisConnectDevice").size()) << "nothing runs on after log-out";
    EXPECT_EQ(0, yqExportModel()->rowCount());
}

// A time range is searched before it is downloaded: without a recording in
// it the task ends at once with "No record" and nothing is downloaded; one
// partly recorded downloads and notes what it left out; the server's own
// answer that it holds nothing ends the task the same way.
TEST_F(ExportFlow, ARangeWithoutRecordingsEndsAtOnceAndAPartlyRecordedOneNotesTheGaps)
{
    ClientWorld world(content(2), true, realBridge());
    ASSERT_TRUE(world.loggedIn());
    QTemporaryDir dir;
    ExportModel model;
    ModelCheck check(&model);
    char ch1[] = "ch-1";
    const uint32_t s = 1700000000;
    world.server().setRecords({piece("ch-1", s - 600, s - 1), piece("ch-1", s + 700, s + 900)}, sdk_test::When::Later);
    model.createOnePlatformTask("empty", dir.path(), ch1, s, s + 600);
    model.createOnePlatformTask("partly", dir.path(), ch1, s + 600, s + 1000);
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 0)->State != YQ::ExportingState; }));
    EXPECT_EQ(YQ::ErrorState, taskAt(model, 0)->State);
    EXPECT_EQ(YQ::NoRecordError, taskAt(model, 0)->ErrorType);
    EXPECT_EQ("No record", model.data(model.index(0, 5), Qt::ToolTipRole).toString());
    EXPECT_FALSE(QFileInfo::exists(taskAt(model, 0)->FullFileName));

    ASSERT_TRUE(waitFor([&] { return taskAt(model, 1)->State == YQ::FinishedState; }, 20000))
        << "state " << taskAt(model, 1)->State << " error " << taskAt(model, 1)->ErrorType;
    using Spans = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ((Spans{{s + 600, s + 699}, {s + 901, s + 1000}}), taskAt(model, 1)->LeftOut);
    EXPECT_TRUE(model.data(model.index(1, 5), Qt::ToolTipRole).toString().startsWith("No record, left out: "));
    // Only the recorded range was asked for.
    const std::vector<sdk_test::PluginCall> downloads = callsOf(world.server(), "QdDownloadRecord");
    ASSERT_EQ(1u, downloads.size());
    EXPECT_EQ(s + 600, downloads[0].start);

    // The server's answer 12 (no record data) comes as event 12.
    world.server().setRecords({piece("ch-1", s, s + 600)}, sdk_test::When::Later);
    world.server().setDownloadFrameLimit(0);
    model.createOnePlatformTask("server empty", dir.path(), ch1, s, s + 600);
    ASSERT_TRUE(waitFor([&] { return callsOf(world.server(), "QdDownloadRecord").size() == 2; }));
    world.server().fireEvent(qd::stream_event::NoVideo, {});
    ASSERT_TRUE(waitFor([&] { return taskAt(model, 2)->State == YQ::ErrorState; }));
    EXPECT_EQ(YQ::NoRecordError, taskAt(model, 2)->ErrorType);
    EXPECT_EQ(0, check.failures());
}
