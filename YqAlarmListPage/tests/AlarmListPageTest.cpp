// The alarm list page over the client's alarm model: rows as alarms come,
// the newest in view, and the model's contract while the page shows it.
#include <AlarmModel.h>
#include <YqAlarmListPage.h>
#include <YqLogic.h>

#include <ModelCheck.h>

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// GoogleTest calls TearDown once, after the last test, when the pages, which are locals of the
// tests, are already destroyed.
class LocatorRelease : public ::testing::Environment {
public:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new LocatorRelease);

void addAlarm(int number)
{
    __tagQdAlarmData alarm;
    // No end time is written after this, so the row's time column reads "20240102030405 ~ " with
    // nothing behind the tilde.
    qd::zeroFill(alarm);
    alarm.alarmNumber = number;
    qd::writeText(alarm.channelGuid, "ch-1");
    qd::writeText(alarm.deviceGuid, "dev-1");
    alarm.alarmType = 4;
    qd::writeText(alarm.beginTime, "20240102030405");
    yqAlarmModel()->addAlarm(&alarm);
}

bool rowVisible(QTableView* table, int row)
{
    // visualRect answers in viewport coordinates, hence the viewport's rect below; a row that
    // shows only partly counts as visible.
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    return cell.isValid() && table->viewport()->rect().intersects(cell);
}

} // namespace

TEST(AlarmListPage, ShowsTheAlarmsAsTheyComeWithTheNewestInView)
{
    yq_test::ModelCheck check(yqAlarmModel());
    YqAlarmListPage page;
    QTableView* table = page.tableView();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(yqAlarmModel(), table->model());
    page.resize(800, 240);
    page.show();

    // The model outlives a single test, so rows are counted from here: with 0 before, alarm 3 is
    // at row 2.
    const int before = yqAlarmModel()->rowCount();
    for (int n = 1; n <= 3; ++n)
        addAlarm(n);
    QApplication::processEvents();
    ASSERT_EQ(before + 3, table->model()->rowCount());
    EXPECT_EQ(3, table->model()->index(before + 2, 0).data().toInt());
    EXPECT_EQ("20240102030405 ~ ", table->model()->index(before + 2, 3).data().toString());

    // More rows than the page can show: the newest stays in view.
    for (int n = 4; n <= 60; ++n) {
        // No events are processed before the check, so the page has to scroll within addAlarm
        // itself.
        addAlarm(n);
        const int last = table->model()->rowCount() - 1;
        ASSERT_TRUE(rowVisible(table, last)) << "after alarm " << n;
    }
    QApplication::processEvents();
    EXPECT_TRUE(rowVisible(table, table->model()->rowCount() - 1));
    // Sixty rows at the default 24 px need 1440 px, far more than the page's 240.
    EXPECT_FALSE(rowVisible(table, 0));
    // The five set widths take 740 of the 800 px; the stretched last column gets the remainder.
    for (int column = 0; column < table->model()->columnCount(); ++column)
        EXPECT_GT(table->columnWidth(column), 40) << column;
    EXPECT_EQ(0, check.failures());
}

TEST(AlarmListPage, ReportsItsPageRecord)
{
    YqAlarmListPage page;
    const YQ::_PageData data = page.pageData();
    EXPECT_EQ(YQ::AlarmListPage, data.pageType);
    EXPECT_EQ("Alarm List", data.name);
    EXPECT_TRUE(data.independentWindow);
    EXPECT_EQ(nullptr, data.viewNode);
}
