// The export queue without a device behind it: cutting ranges, task
// records, file names, the queue going on past failures, deleting rows
// around the exporting one, and the table. The queue over the client SDK
// is in the client SDK tests.
#include "ClientWorld.h"
#include "ExportModel.h"
#include "ExportTaskNumDecorator.h"
#include "ModelCheck.h"

#include <MessageIconWidget.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace yq_test;

namespace {

// The task pointer is taken from column 5, because not every column's index carries one: column 4
// gives null. It points at the model's own task, so fetch it again after rows are deleted rather
// than keeping it.
const YQ::_EXPORT_TASK* taskAt(ExportModel& model, int row)
{
    return static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
}

// Lists each row's start and stop in row order, so one comparison checks how a range was cut, how
// many pieces came out and in which order they were queued.
std::vector<std::pair<uint32_t, uint32_t>> ranges(ExportModel& model)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.emplace_back(taskAt(model, row)->StartTime, taskAt(model, row)->StopTime);
    return out;
}

// The expected states are written as plain numbers in the tests below: 1 is waiting, 2 exporting,
// 4 cancelled and 5 ended with an error.
std::vector<int> states(ExportModel& model)
{
    std::vector<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(taskAt(model, row)->State);
    return out;
}

// 2024-01-02 03:04:05 in the tests' zone (8 hours east of UTC).
constexpr uint32_t kLocal20240102030405 = 1704135845;

} // namespace

TEST(ExportModel, RangesAreCutIntoPiecesOfAtMost1800SecondsPerChannel)
{
    // Declared before the models, so it is destroyed after them and the client is still there
    // while a model goes away.
    ClientWorld world;
    QTemporaryDir dir;
    const QDateTime b = QDateTime::fromSecsSinceEpoch(kLocal20240102030405);
    const uint32_t s = kLocal20240102030405;
    // Arrays rather than string literals, because the model takes its channel guids as non-const
    // char pointers.
    char ch1[] = "ch-1";
    char ch2[] = "ch-2";
    struct Row {
        int seconds;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    };
    // Both ends of a piece are inclusive seconds, so the next one starts a second after the last
    // stop. With 1801 seconds the first piece ends at s + 1800 and the second holds the single
    // second s + 1801. With 5402 the starts are s, s + 1801 and s + 3602. An empty range still
    // gives one piece, while a stop before the start gives none.
    const std::vector<Row> table = {
        {1800, {{s, s + 1800}}},
        {1801, {{s, s + 1800}, {s + 1801, s + 1801}}},
        {3600, {{s, s + 1800}, {s + 1801, s + 3600}}},
        {5402, {{s, s + 1800}, {s + 1801, s + 3601}, {s + 3602, s + 5402}}},
        {0, {{s, s}}},
        {-1, {}},
    };
    for (const Row& row : table) {
        // A fresh model for each case, so its rows start at 0 and no earlier case's tasks are
        // listed with them.
        ExportModel model;
        model.createExportTasks(std::vector<char*>{ch1}, b, b.addSecs(row.seconds), "t", dir.path());
        EXPECT_EQ(row.expected, ranges(model)) << row.seconds;
    }

    ExportModel model;
    ModelCheck check(&model);
    // The spy records only what is emitted after it is made, so it has to stand before the tasks
    // are created.
    QSignalSpy counts(&model, &ExportModel::exportTaskNumChanged);
    model.createExportTasks(std::vector<char*>{ch1, ch2}, b, b.addSecs(3600), "Evening", dir.path());
    ASSERT_EQ(4, model.rowCount());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{s, s + 1800}, {s + 1801, s + 3600}, {s, s + 1800},
                                                          {s + 1801, s + 3600}}),
              ranges(model));
    // The pieces are grouped by channel: rows 0 and 1 are the two halves of the first channel's
    // hour, rows 2 and 3 those of the second.
    EXPECT_EQ("ch-1", qd::readText(taskAt(model, 1)->ChannelParam.guid));
    EXPECT_EQ("ch-2", qd::readText(taskAt(model, 2)->ChannelParam.guid));
    std::vector<int> reported;
    for (const QList<QVariant>& args : counts)
        reported.push_back(args.at(0).toInt());
    // One signal for each task added, with the count so far. The task already exporting is still
    // counted, otherwise the numbers would lag behind the rows.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), reported);
    // The first started while the others were being added.
    EXPECT_EQ((std::vector<int>{2, 1, 1, 1}), states(model));
    const YQ::_EXPORT_TASK* first = taskAt(model, 0);
    EXPECT_EQ(2, first->TaskType);
    // Two records form the way to the channel: the server comes first and the device behind it
    // second, so their order in DeviceParam matters.
    EXPECT_EQ(2, first->DeviceCount);
    EXPECT_EQ(QD_DEVICE_TYPE_SERVER, first->DeviceParam[0].deviceType);
    EXPECT_EQ("dev-1", qd::readText(first->DeviceParam[1].guid));
    EXPECT_EQ(4, model.exportTaskNum());
    EXPECT_EQ(0, check.failures());
}

TEST(ExportModel, PieceTasksReachACloudCameraDirectly)
{
    ClientWorld world;
    QTemporaryDir dir;
    std::vector<QdRecordElementParam> pieces;
    pieces.emplace_back(piece("ch-p", 1700000000, 1700000600));
    pieces.emplace_back(piece("ch-1", 1700001000, 1700001600));
    uint8_t thumbnail[3] = {1, 2, 3};
    // Only the second piece gets a picture, so its task can show that the record is taken over
    // without the pointer to these bytes.
    pieces[1].data.PictureInfo.PictureData = new uint8_t[3];
    std::memcpy(pieces[1].data.PictureInfo.PictureData, thumbnail, 3);
    pieces[1].data.PictureInfo.PictureSize = 3;
    ExportModel model;
    model.createExportTasks(pieces, "Pieces", dir.path());
    ASSERT_EQ(2, model.rowCount());
    const YQ::_EXPORT_TASK* cloud = taskAt(model, 0);
    // Tasks made from pieces have type 1, where those cut from a range have type 2. The piece's
    // own start and stop become the task's, with no cutting.
    EXPECT_EQ(1, cloud->TaskType);
    EXPECT_EQ(1, cloud->DeviceCount) << "looked up again with room for one";
    EXPECT_EQ("dev-p2p", qd::readText(cloud->DeviceParam[0].guid));
    EXPECT_EQ(1700000000u, cloud->StartTime);
    EXPECT_EQ(1700000600u, cloud->StopTime);
    const YQ::_EXPORT_TASK* behind = taskAt(model, 1);
    EXPECT_EQ(2, behind->DeviceCount);
    EXPECT_EQ(nullptr, behind->RecordParam.PictureInfo.PictureData) << "the thumbnail stays the holder's";
    EXPECT_EQ(1700001000u, behind->RecordParam.StartTime);
}

TEST(ExportModel, FileNamesStayInsideTheSavePath)
{
    QTemporaryDir dir;
    const QString save = dir.path() + "/exports"; // no trailing separator
    struct Row {
        std::string channelName;
        QString folder;
    };
    // Slashes, backslashes and control characters each become an underscore. Dots may stay inside
    // a longer name, since without a separator they no longer climb, but a name that is just "."
    // or ".." is replaced whole. An empty name adds no folder level, and letters outside ASCII are
    // kept.
    const std::vector<Row> table = {
        {"Cam 1", "Cam 1"}, {"../../etc", ".._.._etc"}, {"..", "_"}, {".", "_"},
        {"a\\b/c", "a_b_c"}, {"tab\there", "tab_here"}, {"", ""}, {"Tür 2", "Tür 2"},
    };
    for (const Row& row : table) {
        // The channel name has to be in the content before the client world is built from it, so
        // each case gets a world of its own.
        CClientContent data = content(1);
        qd::writeText(data.channels[0].name, row.channelName);
        ClientWorld world(data);
        ExportModel model;
        char guid[] = "ch-1";
        model.createOnePlatformTask("Name", save, guid, kLocal20240102030405, kLocal20240102030405 + 1800);
        const QString folder = row.folder.isEmpty() ? save + "/" : save + "/" + row.folder + "/";
        // The file name is the start and stop in local time: 1800 seconds after 03:04:05 is
        // 03:34:05. The separator missing from the save path is put in by the model.
        EXPECT_EQ(folder + "20240102030405_20240102033405.mov", taskAt(model, 0)->FullFileName)
            << row.channelName;
        EXPECT_TRUE(QDir(folder).exists()) << row.channelName;
    }
    EXPECT_FALSE(QDir(dir.path() + "/etc").exists());
}

TEST(ExportModel, ExportsOfTheSameRangeGetFileNamesOfTheirOwn)
{
    ClientWorld world;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Cam 1/";
    const QString base = folder + "20240102030405_20240102033405";
    // A file left by an earlier run takes its name too.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile earlier(base + "_2.mov");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    ExportModel model;
    char guid[] = "ch-1";
    // Three tasks with the same channel and range all want the same base name, so just the suffix
    // can keep them apart.
    for (int i = 0; i < 3; ++i)
        model.createOnePlatformTask("Same", dir.path(), guid, kLocal20240102030405, kLocal20240102030405 + 1800);
    // No SDK runs here: each task fails once it has its name.
    ASSERT_TRUE(waitFor([&] { return model.exportTaskNum() == 0; }, 5000));
    // The first task keeps the plain name and the second gets _1, although the first has already
    // ended with an error by the time of this check.
    EXPECT_EQ(base + ".mov", taskAt(model, 0)->FullFileName);
    EXPECT_EQ(base + "_1.mov", taskAt(model, 1)->FullFileName);
    // The third would be _2, but that file is already on the disk, so the number moves on to _3.
    // Both the other tasks and the folder have to be looked at.
    EXPECT_EQ(base + "_3.mov", taskAt(model, 2)->FullFileName);
}

TEST(ExportModel, FailuresEndTheirTaskAndTheQueueGoesOn)
{
    ClientWorld world;
    QTemporaryDir dir;
    // A plain file standing where a folder is needed makes creating anything below it fail,
    // whatever rights the tests run with.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportModel model;
    ModelCheck check(&model);
    char known[] = "ch-1";
    char unknown[] = "ch-none";
    // A folder that cannot be made, a channel the client cannot resolve, and
    // a device that does not answer (no SDK runs here).
    model.createOnePlatformTask("path", dir.path() + "/file/below", known, 1000, 2000);
    model.createOnePlatformTask("unresolved", dir.path(), unknown, 1000, 2000);
    model.createOnePlatformTask("unreachable", dir.path(), known, 1000, 2000);
    // The next task starts at once: none is exporting.
    EXPECT_EQ((std::vector<int>{5, 2, 1}), states(model));
    EXPECT_EQ(YQ::CreatePathError, taskAt(model, 0)->ErrorType);
    // Row 0 failed inside the call that added it, but the other two end later, one after the
    // other, so their end has to be waited for.
    ASSERT_TRUE(waitFor([&] { return states(model) == std::vector<int>{5, 5, 5}; }, 5000));
    // A channel that cannot be resolved ends with the same error as a device that does not answer,
    // so the error type does not tell the two apart.
    EXPECT_EQ(YQ::ConnectionCloseError, taskAt(model, 1)->ErrorType);
    EXPECT_EQ(YQ::ConnectionCloseError, taskAt(model, 2)->ErrorType);
    EXPECT_EQ(0, model.exportTaskNum());
    EXPECT_EQ(0, check.failures());
}

TEST(ExportModel, DeletingRowsAroundTheExportingTaskKeepsItsIndex)
{
    ClientWorld world;
    QTemporaryDir dir;
    ExportModel model;
    ModelCheck check(&model);
    // The badge takes the widget it decorates.
    ExportTaskNumDecorator badge(new QWidget);
    QObject::connect(&model, &ExportModel::exportTaskNumChanged, &badge,
                     &ExportTaskNumDecorator::onExportTaskNumChanged);
    auto* icon = badge.findChild<MessageIconWidget*>();
    ASSERT_NE(nullptr, icon);
    char guid[] = "ch-1";
    YQ::_EXPORT_TASK bad;
    bad.TaskName = "bad";
    // No folder can be made under /proc, so this task ends while it is being added and leaves a
    // finished row in front of the exporting one.
    bad.SavePath = "/proc/no-such-folder";
    model.addExportTask(bad);
    model.createOnePlatformTask("B", dir.path(), guid, 1000, 2000);
    model.createOnePlatformTask("C", dir.path(), guid, 1000, 2000);
    ASSERT_EQ((std::vector<int>{5, 2, 1}), states(model));
    // The badge counts the exporting and the waiting task; the failed one is still a row but no
    // longer counts.
    EXPECT_EQ("2", icon->message());
    // Nothing is shown on screen in this test, so isVisible() would be false either way.
    // isHidden() tells whether the icon itself was hidden.
    EXPECT_FALSE(icon->isHidden());

    // The exporting task moves from row 1 to row 0, so the index the model keeps for it must move
    // along. Left at 1, it would name the waiting task.
    model.deleteTask(0); // a row before the exporting one
    ASSERT_EQ((std::vector<int>{2, 1}), states(model));
    EXPECT_EQ("B", taskAt(model, 0)->TaskName);
    // Cancelling keeps the row, in state 4, and starts the waiting task within the same call.
    model.cancelTask(0, true); // the exporting task is row 0 now
    EXPECT_EQ((std::vector<int>{4, 2}), states(model));
    EXPECT_EQ("1", icon->message());
    model.deleteTask(1); // the exporting one itself: cancelled first
    EXPECT_EQ((std::vector<int>{4}), states(model));
    EXPECT_EQ("0", icon->message());
    EXPECT_TRUE(icon->isHidden());
    model.cancelTask(0, true); // cancelled already: nothing
    // Only one row is left, so row 5 is out of range and the call must change nothing.
    model.deleteTask(5);
    EXPECT_EQ((std::vector<int>{4}), states(model));
    EXPECT_EQ(0, check.failures());
}

TEST(ExportModel, TableCellsAndProgressWithinTheRange)
{
    ExportModel model;
    ModelCheck check(&model);
    YQ::_EXPORT_TASK early;
    early.TaskName = "early";
    early.SavePath = "/proc/no-such-folder"; // ends at once, so nothing runs
    early.StartTime = 1000;
    early.StopTime = 1600;
    early.CurrentTime = 990; // a key frame before the start
    early.CreateTime = 77;
    qd::writeText(early.ChannelParam.name, "Cam 1");
    // The copy keeps the range 1000 to 1600 and the folder that cannot be made, so this row ends
    // at once too.
    YQ::_EXPORT_TASK late = early;
    late.CurrentTime = 1700;
    YQ::_EXPORT_TASK half = early;
    half.CurrentTime = 1300;
    model.addExportTask(early);
    model.addExportTask(late);
    model.addExportTask(half);
    auto cell = [&](int row, int column) { return model.data(model.index(row, column)); };
    // Progress is the current time less the start, held within the range: 990 gives 0 rather than
    // -10, and 1700 gives 600 rather than 700.
    EXPECT_EQ(0u, cell(0, 4).toUInt());
    EXPECT_EQ(600u, cell(1, 4).toUInt());
    EXPECT_EQ(77u, cell(0, 0).toUInt());
    EXPECT_EQ("early", cell(0, 1).toString());
    EXPECT_EQ("Cam 1", cell(0, 2).toString());
    // The names, cut to their columns, are whole in their tips.
    EXPECT_EQ("early", model.data(model.index(0, 1), Qt::ToolTipRole).toString());
    EXPECT_EQ("Cam 1", model.data(model.index(0, 2), Qt::ToolTipRole).toString());
    // Column 3 is the length of the range, 1600 - 1000, which is also the upper limit of the
    // progress in column 4.
    EXPECT_EQ(600u, cell(0, 3).toUInt());
    EXPECT_EQ(YQ::ErrorState, cell(0, 5).toInt());
    EXPECT_EQ(YQ::ErrorState, cell(0, 6).toInt());
    // Only the null is checked here: code that needs the task from an index must not take it from
    // the progress column.
    EXPECT_EQ(nullptr, model.index(0, 4).internalPointer());
    EXPECT_EQ(7, model.columnCount());
    EXPECT_EQ("Progress", model.headerData(4, Qt::Horizontal).toString());
    // Row headers count from 1 and have a space on both sides, so row 2 reads " 3 ".
    EXPECT_EQ(" 3 ", model.headerData(2, Qt::Vertical).toString());
    // Column 6 is editable because deletion goes through setData on it; the progress column lacks
    // that flag.
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled, model.flags(model.index(0, 6)));
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled, model.flags(model.index(0, 4)));
    // Column 6 deletes, a false value and other columns do nothing.
    EXPECT_TRUE(model.setData(model.index(2, 6), false));
    EXPECT_FALSE(model.setData(model.index(2, 3), true));
    EXPECT_EQ(3, model.rowCount());
    // The same call with false was accepted as well but kept the row, so the return value alone
    // does not say that a row was deleted.
    EXPECT_TRUE(model.setData(model.index(2, 6), true));
    EXPECT_EQ(2, model.rowCount());
    model.clearTasks();
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(0, check.failures());
}
