// The alarm manager's bounded list and the alarm table over it.
#include "AlarmMgr.h"
#include "AlarmModel.h"
#include "LmTestSupport.h"
#include "ModelCheck.h"

#include <QSignalSpy>
#include <QSize>

using namespace lm_test;

namespace {

// Fields not written here stay zero. The record carries GUIDs but no names, so a test that expects
// names needs a client world that knows "ch-1" and "dev-1".
__tagQdAlarmData alarm(int number, const std::string& channelGuid = "ch-1", const std::string& device = "dev-1")
{
    __tagQdAlarmData a;
    qd::zeroFill(a);
    a.alarmNumber = number;
    a.alarmType = 4;
    qd::writeText(a.channelGuid, channelGuid);
    qd::writeText(a.deviceGuid, device);
    qd::writeText(a.beginTime, "20260301101500");
    return a;
}

} // namespace

TEST(LmAlarmMgr, KeepsTheLast200InOrderAndAnnouncesEveryAddition)
{
    AlarmMgr mgr;
    QSignalSpy changed(&mgr, &AlarmMgr::alarmDataChanged);
    DebugLines lines;
    for (int i = 0; i < 250; ++i) {
        const __tagQdAlarmData a = alarm(i, "ch-" + std::to_string(i));
        mgr.addAlarm(&a);
    }
    EXPECT_EQ(250, changed.count());
    const std::vector<__tagQdAlarmData>& held = *mgr.alarmDatas();
    ASSERT_EQ(200u, held.size());
    // 250 additions against a limit of 200 push out the oldest 50, so held[0] is alarm 50 and
    // held[199] is alarm 249.
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ(static_cast<int>(50 + i), held[i].alarmNumber) << i;
    const std::vector<std::string> logged = lines.matching("addAlarm(),");
    ASSERT_EQ(250u, logged.size());
    EXPECT_EQ("addAlarm(),size:0,guid:ch-0,type:4", logged[0]);
    // The logged size is the one before the addition: 0 for the first alarm, and 200 for the
    // 201st, which finds the list full.
    EXPECT_EQ("addAlarm(),size:200,guid:ch-200,type:4", logged[200]);

    // A null alarm is dropped before both the log line and the signal, so neither count moves.
    mgr.addAlarm(nullptr);
    EXPECT_EQ(250, changed.count());
    EXPECT_EQ(250u, lines.matching("addAlarm(),").size());
}

TEST(LmAlarmModel, ShowsTheStoredVectorWithHeadersAndFixedFlags)
{
    yq_test::ClientWorld world;
    AlarmModel model;
    yq_test::ModelCheck check(&model);
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(6, model.columnCount());

    AlarmMgr mgr;
    for (int i = 1; i <= 3; ++i) {
        const __tagQdAlarmData a = alarm(i);
        mgr.addAlarm(&a);
    }
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setAlarmData(mgr.alarmDatas());
    EXPECT_EQ(1, reset.count());
    EXPECT_EQ(3, model.rowCount());
    // A table has no child rows, so asking below a valid cell gives 0 even with three alarms
    // stored.
    EXPECT_EQ(0, model.rowCount(model.index(0, 0)));

    // The cells show what their headers name.
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(1, model.data(first).toInt());
    EXPECT_EQ("Unsettled", model.data(model.index(0, 1)).toString());
    EXPECT_EQ(4, model.data(model.index(0, 2)).toInt());
    EXPECT_TRUE(model.data(model.index(0, 3)).toString().startsWith("20260301101500"));
    EXPECT_EQ("Front door", model.data(model.index(0, 4)).toString());
    EXPECT_EQ("Cam 1", model.data(model.index(0, 5)).toString());
    EXPECT_FALSE(model.data(first, Qt::DecorationRole).isValid());

    // More alarms show once the vector is stored again.
    const __tagQdAlarmData fourth = alarm(4);
    mgr.addAlarm(&fourth);
    model.setAlarmData(mgr.alarmDatas());
    EXPECT_EQ(4, model.rowCount());
    // Null is ignored rather than taken as an empty list: the resets stay at the two from the real
    // vectors, and the four rows remain.
    model.setAlarmData(nullptr);
    EXPECT_EQ(2, reset.count());
    EXPECT_EQ(4, model.rowCount());

    EXPECT_EQ("Processing Status", model.headerData(1, Qt::Horizontal).toString());
    // 0x84 is Qt::AlignCenter, that is AlignHCenter (0x04) with AlignVCenter (0x80).
    EXPECT_EQ(0x84, model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    EXPECT_EQ(QSize(150, 30), model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Columns run from 0 to 5, so 6 is the first one outside.
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
    for (int role : {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::SizeHintRole})
        EXPECT_FALSE(model.headerData(1, Qt::Vertical, role).isValid()) << role;

    // 0x21 is ItemIsSelectable (0x01) with ItemIsEnabled (0x20). Without ItemIsEditable the cells
    // are read-only, which is why setData below must refuse and leave the value at 1.
    EXPECT_EQ(0x21, static_cast<int>(model.flags(first)));
    EXPECT_EQ(0x21, static_cast<int>(model.flags(model.index(3, 5))));
    EXPECT_FALSE(model.setData(first, 7));
    EXPECT_EQ(1, model.data(first).toInt());
    EXPECT_EQ(0, check.failures());
}
