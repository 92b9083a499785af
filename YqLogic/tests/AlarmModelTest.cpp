// The alarm table: the 201-row cap, the reset per alarm, names through the
// client object, and the model contract.
#include "AlarmModel.h"
#include "ClientWorld.h"
#include "ModelCheck.h"

#include <QSignalSpy>

using namespace yq_test;

namespace {

// Builds a zeroed alarm record in which only the number, the device and the two times vary. The
// channel is ch-1 and the type 4, which column 2 shows.
__tagQdAlarmData alarm(int number, const std::string& device, const std::string& begin, const std::string& end)
{
    __tagQdAlarmData a;
    qd::zeroFill(a);
    a.alarmNumber = number;
    qd::writeText(a.channelGuid, "ch-1");
    qd::writeText(a.deviceGuid, device);
    a.alarmType = 4;
    qd::writeText(a.beginTime, begin);
    qd::writeText(a.endTime, end);
    return a;
}

// An invalid value also turns into empty text, so "" here stands for both a missing and an empty
// cell.
QString cell(AlarmModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

} // namespace

TEST(AlarmModel, HoldsAtMost201AlarmsOldestGoingFirstAndResetsPerAlarm)
{
    AlarmModel model;
    ModelCheck check(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A null alarm is ignored: it adds no row and causes no reset.
    model.addAlarm(nullptr);
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(0, resets.count());
    for (int n = 1; n <= 201; ++n) {
        // The record is a local that ends with each pass, so the rows read later must come from a
        // copy the model made.
        __tagQdAlarmData a = alarm(n, "dev-1", "20240102030405", "");
        model.addAlarm(&a);
    }
    EXPECT_EQ(201, model.rowCount());
    EXPECT_EQ(201, resets.count());
    __tagQdAlarmData a = alarm(202, "dev-1", "x", "y");
    model.addAlarm(&a);
    EXPECT_EQ(201, model.rowCount());
    // Alarm 202 pushes out number 1, so the rows run from 2 in row 0 to 202 in row 200.
    EXPECT_EQ(2, model.data(model.index(0, 0)).toInt());
    EXPECT_EQ(202, model.data(model.index(200, 0)).toInt());
    ASSERT_EQ(201u, model.alarmDatas().size());
    EXPECT_EQ(2, model.alarmDatas().front()->alarmNumber);
    EXPECT_EQ(0, check.failures());
}

TEST(AlarmModel, CellsWithAndWithoutTheClientObject)
{
    AlarmModel model;
    __tagQdAlarmData known = alarm(7, "dev-1", "20240102030405", "");
    __tagQdAlarmData unknown = alarm(8, "dev-none", "20240102030405", "20240102030500");
    // A device GUID filling its whole field is read within it.
    std::memset(unknown.deviceGuid, 'z', sizeof(unknown.deviceGuid));
    model.addAlarm(&known);
    model.addAlarm(&unknown);
    EXPECT_EQ(6, model.columnCount());
    EXPECT_EQ("", cell(model, 0, 4)) << "no client object: no names";
    {
        // The same cell was empty a moment ago, so names are looked up at each read and not when
        // the alarm is added.
        ClientWorld world;
        EXPECT_EQ(7, model.data(model.index(0, 0)).toInt());
        EXPECT_EQ("Unsettled", cell(model, 0, 1));
        EXPECT_EQ(4, model.data(model.index(0, 2)).toInt());
        // An alarm without an end time keeps the separator, with nothing after it.
        EXPECT_EQ("20240102030405 ~ ", cell(model, 0, 3));
        EXPECT_EQ("Front door", cell(model, 0, 4));
        EXPECT_EQ("Cam 1", cell(model, 0, 5));
        EXPECT_EQ("20240102030405 ~ 20240102030500", cell(model, 1, 3));
        EXPECT_EQ("", cell(model, 1, 4));
        // The channel name is blank too, although the alarm names ch-1 as row 0 does: an unknown
        // device leaves both names empty.
        EXPECT_EQ("", cell(model, 1, 5));
    }
    // Cells cannot be edited: setData reports false and the value stays.
    EXPECT_FALSE(model.setData(model.index(0, 0), 99));
    EXPECT_EQ(7, model.data(model.index(0, 0)).toInt());
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled, model.flags(model.index(0, 3)));
    EXPECT_EQ(static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
              model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt());
    EXPECT_EQ("Alarm Time", model.headerData(3, Qt::Horizontal).toString());
    EXPECT_EQ(QSize(150, 30), model.headerData(3, Qt::Horizontal, Qt::SizeHintRole).toSize());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}
