// Calendar, the two pickers, the sliders and the paging range.
#include "CSlidingRange.h"
#include "Calendar.h"
#include "CalendarPicker.h"
#include "FlexibleSlider.h"
#include "MySlider.h"
#include "PanelcraftTestSupport.h"
#include "TwoCalendarPicker.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimeEdit>

#include <ctime>

#include <gtest/gtest.h>

using namespace panelcraft_test;

namespace {

// Gives a local date-time; the default of 8:30 serves the tests that look only at the date.
QDateTime at(int y, int m, int d, QTime t = QTime(8, 30, 0))
{
    return QDateTime(QDate(y, m, d), t);
}

// Finds the calendar's inner widgets by object name, so a renamed widget leaves a null pointer
// here. The pointers belong to the calendar and must not be used after it is gone.
struct CalendarParts {
    explicit CalendarParts(Calendar& c)
        : days(c.findChild<QTableWidget*>("dayTableWidget"))
        , months(c.findChild<QTableWidget*>("monthTableWidget"))
        , years(c.findChild<QTableWidget*>("yearTableWidget"))
        , left(c.findChild<QPushButton*>("leftArrowBtn"))
        , right(c.findChild<QPushButton*>("rightArrowBtn"))
        , view(c.findChild<QPushButton*>("viewSwitchBtn"))
    {
    }
    QTableWidget* days;
    QTableWidget* months;
    QTableWidget* years;
    QPushButton* left;
    QPushButton* right;
    QPushButton* view;
};

// A calendar without a chosen day gives a null QDate, which compares unequal to each real date a
// test expects.
QDate selected(Calendar& c)
{
    QDateTime dt;
    if (!c.GetCurSelDateTime(dt))
        return QDate();
    return dt.date();
}

}  // namespace

// ---- calendar --------------------------------------------------------------

// The weekday headers never run into each other: in the calendar's fixed
// width, in the skin's 12 px, every name is cut to the same letters, the
// whole name its tip; in a font small enough they are whole and have none.
TEST(Calendar, WeekdayHeadersFitTheirColumnsAllCutAlike)
{
    const QStringList names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (const int pixels : {6, 12}) {
        SCOPED_TRACE(pixels);
        Calendar calendar(true);
        calendar.setStyleSheet(QStringLiteral("QWidget { font-size: %1px; }").arg(pixels));
        calendar.show();
        // Showing the calendar and running the event loop applies the style sheet and lays out the
        // columns; before that the font metrics and column widths read below would not be the
        // final ones.
        QCoreApplication::processEvents();
        CalendarParts parts(calendar);
        const QFontMetrics metrics = parts.days->horizontalHeader()->fontMetrics();
        int letters = -1;
        for (int c = 0; c < 7; ++c) {
            const QTableWidgetItem* item = parts.days->horizontalHeaderItem(c);
            ASSERT_NE(nullptr, item);
            EXPECT_TRUE(names[c].startsWith(item->text())) << item->text().toStdString();
            // The 8 px taken off keep a cut name clear of the column's edges, so that neighbouring
            // names stay apart.
            EXPECT_LE(metrics.horizontalAdvance(item->text()), parts.days->columnWidth(c) - 8);
            EXPECT_EQ(item->toolTip(), item->text() == names[c] ? QString() : names[c]);
            // The first column has nothing to compare with, as letters is still -1; each later one
            // must match the column before it, which makes all seven equal.
            if (letters >= 0) {
                EXPECT_EQ(letters, item->text().size()) << "every name cut alike";
            }
            letters = item->text().size();
        }
        // Holds in both directions: at 6 px the names keep their three letters, and at 12 px they
        // must have been cut.
        EXPECT_EQ(pixels == 6, letters == 3);
    }
}

TEST(Calendar, WeekdayAndMonthLengthMatchQDateForTheWholeRange)
{
    Calendar calendar(false);
    CalendarParts parts(calendar);
    for (int year = 1989; year <= 2048; ++year) {
        for (int month = 1; month <= 12; ++month) {
            QDateTime dt = at(year, month, 1);
            ASSERT_TRUE(calendar.SetCurSelDateTime(dt));
            int firstCell = -1;
            int filled = 0;
            // The table has six rows of seven days, enough for 31 days after up to six blank cells
            // (37 cells).
            for (int i = 0; i < 42; ++i) {
                const QTableWidgetItem* cell = parts.days->item(i / 7, i % 7);
                if (cell->text().isEmpty())
                    continue;
                if (filled == 0)
                    firstCell = i;
                // Ties each number to its place: with the 1st in cell 3, cell 10 must read 8.
                EXPECT_EQ(cell->text().toInt(), i - firstCell + 1);
                EXPECT_TRUE(cell->flags() & Qt::ItemIsEnabled);
                ++filled;
            }
            const QDate date(year, month, 1);
            // QDate counts Monday as 1 up to Sunday as 7, while the columns start with Sunday at
            // 0. The remainder maps 7 to 0: 1 January 1989, a Sunday, belongs in cell 0.
            EXPECT_EQ(firstCell, date.dayOfWeek() % 7) << year << "-" << month;
            EXPECT_EQ(filled, date.daysInMonth()) << year << "-" << month;
            // The 1st was selected above, so the table's current cell must be the first filled
            // one.
            EXPECT_EQ(parts.days->currentRow() * 7 + parts.days->currentColumn(), firstCell);
        }
    }
}

TEST(Calendar, SelectionOutsideTheRangeIsRefused)
{
    Calendar calendar(true);
    QDateTime start = at(2010, 5, 6, QTime(1, 2, 3));
    ASSERT_TRUE(calendar.SetCurSelDateTime(start));
    // The day before the range, the day after it and an invalid date-time; the check below shows
    // that a refusal also leaves the earlier selection and its time of day intact.
    for (QDateTime outside : {at(1988, 12, 31), at(2049, 1, 1), QDateTime()})
        EXPECT_FALSE(calendar.SetCurSelDateTime(outside));
    QDateTime read;
    ASSERT_TRUE(calendar.GetCurSelDateTime(read));
    EXPECT_EQ(read, start);
}

TEST(Calendar, YearPagesFollowTheSelection)
{
    Calendar calendar(false);
    CalendarParts parts(calendar);
    QDateTime june2001 = at(2001, 6, 15);
    calendar.SetCurSelDateTime(june2001);
    EXPECT_EQ(parts.view->text(), "2001-6");
    // The view button climbs from days to months to years, and its text narrows to the year and
    // then shows the span of the page of years.
    parts.view->click();
    EXPECT_EQ(parts.view->text(), "2001");
    parts.view->click();
    EXPECT_EQ(parts.view->text(), "2001-2012");
    // Pages hold twelve years counted from 1989, so 2001 opens the second page, 1989 + 12, and is
    // its first cell.
    EXPECT_EQ(parts.years->item(0, 0)->text(), "2001");
    parts.left->click();
    EXPECT_EQ(parts.view->text(), "1989-2000");
    parts.left->click();  // no whole page before 1989
    EXPECT_EQ(parts.view->text(), "1989-2000");
    // A year click goes back to the month view, a month click to the days.
    emit parts.years->cellClicked(2, 3);
    EXPECT_EQ(parts.view->text(), "2000");
    // Row 1, column 0 is index 4, the fifth month. The 15th chosen at the start survives both the
    // year and the month click.
    emit parts.months->cellClicked(1, 0);
    EXPECT_EQ(parts.view->text(), "2000-5");
    EXPECT_EQ(selected(calendar), QDate(2000, 5, 15));

    // Left arrow on January 2025 of the day view pages back to 2013..2024.
    QDateTime jan2025 = at(2025, 1, 10);
    calendar.SetCurSelDateTime(jan2025);
    parts.left->click();
    EXPECT_EQ(parts.view->text(), "2024-12");
    // The page of years must move along even though the day view is the one on show: 2025 opens
    // its own page, 2024 closes the one before.
    EXPECT_EQ(parts.years->item(0, 0)->text(), "2013");
}

TEST(Calendar, ArrowsStopAtTheEndsOfTheRange)
{
    Calendar calendar(false);
    CalendarParts parts(calendar);
    QDateTime first = at(1989, 1, 5);
    calendar.SetCurSelDateTime(first);
    // January 1989 is the first month of the range, so the click must change neither month nor
    // day.
    parts.left->click();
    EXPECT_EQ(selected(calendar), QDate(1989, 1, 5));
    QDateTime jan1990 = at(1990, 1, 5);
    calendar.SetCurSelDateTime(jan1990);
    // A step back from January crosses into the year before and still lands inside the range.
    parts.left->click();
    EXPECT_EQ(selected(calendar), QDate(1989, 12, 5));
    EXPECT_EQ(parts.view->text(), "1989-12");
    QDateTime last = at(2048, 12, 5);
    calendar.SetCurSelDateTime(last);
    parts.right->click();
    EXPECT_EQ(selected(calendar), QDate(2048, 12, 5));
    // The month view reaches 2047 at the highest.
    parts.view->click();
    parts.right->click();
    EXPECT_EQ(parts.view->text(), "2048");
}

TEST(Calendar, ChangingTheMonthKeepsTheDayInsideIt)
{
    Calendar calendar(false);
    CalendarParts parts(calendar);
    QDateTime jan31 = at(2001, 1, 31);
    calendar.SetCurSelDateTime(jan31);
    // February 2001 has no 31st, so the day drops to the 28th, and the table's current cell must
    // move with it.
    parts.right->click();
    EXPECT_EQ(selected(calendar), QDate(2001, 2, 28));
    EXPECT_EQ(parts.days->currentItem()->text(), "28");

    QDateTime march31 = at(2001, 3, 31);
    calendar.SetCurSelDateTime(march31);
    parts.view->click();
    emit parts.months->cellClicked(0, 3);  // April
    EXPECT_EQ(selected(calendar), QDate(2001, 4, 30));

    // 29 February stays valid when the year view picks a common year.
    QDateTime leap = at(2000, 2, 29);
    calendar.SetCurSelDateTime(leap);
    parts.view->click();
    // In the month view an arrow moves by a whole year, here from February 2000 to February 2001,
    // so the 29th has to become the 28th.
    parts.right->click();
    EXPECT_EQ(selected(calendar), QDate(2001, 2, 28));
}

TEST(Calendar, EmptyCellClearsTheDayUntilOneIsChosen)
{
    Calendar calendar(true);
    CalendarParts parts(calendar);
    QDateTime march = at(2000, 3, 10);  // 1 March 2000 is a Wednesday: cell 3
    calendar.SetCurSelDateTime(march);
    // Cell 2 is the last blank before the 1st, so this click chooses no day.
    emit parts.days->cellClicked(0, 2);
    // An unrelated date marks the output argument: a failed read must return false and leave it as
    // it was.
    QDateTime untouched = at(1999, 9, 9);
    EXPECT_FALSE(calendar.GetCurSelDateTime(untouched));
    EXPECT_EQ(untouched, at(1999, 9, 9));
    emit parts.days->cellClicked(0, 3);
    EXPECT_EQ(selected(calendar), QDate(2000, 3, 1));
}

// ---- pickers ---------------------------------------------------------------

TEST(CalendarPicker, HidesBeforeItCommitsAndStaysOpenWithoutADay)
{
    CalendarPicker picker;
    // Collects the signals in the order they arrive, which separate counters could not show.
    QStringList order;
    QDateTime committed;
    QObject::connect(&picker, &CalendarPicker::aboutToShow, [&] { order << "show"; });
    QObject::connect(&picker, &CalendarPicker::haveBeenHidden, [&] { order << "hidden"; });
    QObject::connect(&picker, &CalendarPicker::dateTimeCommited, [&](const QDateTime& dt) {
        order << "commit";
        committed = dt;
    });
    QDateTime dt = at(2012, 8, 20, QTime(13, 14, 15));
    picker.setDateTime(dt);
    picker.show();
    auto* days = picker.findChild<QTableWidget*>("dayTableWidget");
    auto buttons = picker.findChildren<QPushButton*>();
    QPushButton* ok = nullptr;
    // The button is found by its caption, so a changed or translated "Go to" leaves ok null and
    // stops the test at the assertion.
    for (QPushButton* b : buttons) {
        if (b->text() == "Go to")
            ok = b;
    }
    ASSERT_NE(ok, nullptr);

    // Row 5, column 6 is cell 41. August 2012 fills cells 3 to 33, so the click lands on a blank
    // and the picker has no day to commit.
    emit days->cellClicked(5, 6);  // past the month's last day
    ok->click();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(order, QStringList{"show"});

    // Row 3, column 3 is cell 24; with the 1st in cell 3 that is day 24 - 3 + 1 = 22. The time of
    // day set at the start must come back unchanged.
    emit days->cellClicked(3, 3);  // 22 August 2012 (the 1st is a Wednesday)
    ok->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(order, (QStringList{"show", "hidden", "commit"}));
    EXPECT_EQ(committed, at(2012, 8, 22, QTime(13, 14, 15)));

    // Out-of-range dates leave the calendar as it was.
    QDateTime outside = at(2050, 1, 1);
    picker.setDateTime(outside);
    order.clear();
    picker.show();
    // Commits what the calendar still holds, the 22nd, as the date in 2050 was not taken over.
    ok->click();
    EXPECT_EQ(committed, at(2012, 8, 22, QTime(13, 14, 15)));
}

// Where the clocks go forward, 02:00 to 03:00 does not exist. A time chosen
// in that hour commits the first time after it (the picker closes and the
// time line moves), not an invalid date-time that goes nowhere.
TEST(CalendarPicker, ATimeInADaylightSavingGapCommitsTheNextValidTime)
{
    const QByteArray zone = qgetenv("TZ");
    // A zone rule written out in full needs no zone files: clocks go forward on the last Sunday of
    // March at 02:00. The C library picks up the new value at tzset, so the date-times of the
    // cases are built after it.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    // The cases sit on both edges of the gap: 02:00:00 is the first time that does not exist and
    // 01:59:59 the last one before it; 03:00:00 is the first valid one after it and must pass
    // unchanged.
    struct Case {
        QTime chosen;
        QTime committed;
    } cases[] = {
        {QTime(2, 30, 15), QTime(3, 0, 0)},
        {QTime(2, 0, 0), QTime(3, 0, 0)},
        {QTime(3, 0, 0), QTime(3, 0, 0)},
        {QTime(1, 59, 59), QTime(1, 59, 59)},
    };
    for (const Case& c : cases) {
        CalendarPicker picker;
        QDateTime committed;
        QObject::connect(&picker, &CalendarPicker::dateTimeCommited, [&](const QDateTime& dt) { committed = dt; });
        // Starts on another day of the same month, so the change day is reached by the click below
        // together with the chosen time.
        QDateTime start(QDate(2026, 3, 20), QTime(12, 0, 0));
        picker.setDateTime(start);
        picker.show();
        auto* days = picker.findChild<QTableWidget*>("dayTableWidget");
        picker.findChild<QTimeEdit*>("timeEdit")->setTime(c.chosen);
        emit days->cellClicked(4, 0);  // Sunday 29 March 2026 (the 1st is a Sunday)
        for (QPushButton* b : picker.findChildren<QPushButton*>()) {
            if (b->text() == "Go to")
                b->click();
        }
        EXPECT_FALSE(picker.isVisible()) << c.chosen.toString().toStdString();
        ASSERT_TRUE(committed.isValid()) << c.chosen.toString().toStdString();
        EXPECT_EQ(committed, QDateTime(QDate(2026, 3, 29), c.committed)) << c.chosen.toString().toStdString();
    }
    // A null value means TZ was not set before, so it is removed again, not set to nothing; the
    // second tzset makes the old zone count for the tests that follow.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(TwoCalendarPicker, PassesAnEndBeforeTheStartAsChosen)
{
    TwoCalendarPicker picker;
    QSignalSpy committed(&picker, &TwoCalendarPicker::dateTimeCommited);
    QDateTime start = at(2020, 6, 10, QTime(9, 0, 0));
    QDateTime end = at(2020, 6, 1, QTime(7, 0, 0));
    picker.setDateTime(start, end);
    picker.show();
    QPushButton* ok = nullptr;
    for (QPushButton* b : picker.findChildren<QPushButton*>()) {
        if (b->text() == "Go to")
            ok = b;
    }
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_EQ(committed.count(), 1);
    // The spy keeps the arguments by position, start first. The end lies nine days earlier and
    // must be neither swapped nor moved.
    EXPECT_EQ(committed[0][0].toDateTime(), start);
    EXPECT_EQ(committed[0][1].toDateTime(), end);
    EXPECT_FALSE(picker.isVisible());

    // Without a day in one calendar nothing is committed.
    picker.show();
    auto tables = picker.findChildren<QTableWidget*>("dayTableWidget");
    ASSERT_EQ(tables.size(), 2);
    // Both calendars stand in June 2020, so cell 0 is blank in either of them, whichever
    // findChildren lists second.
    emit tables[1]->cellClicked(0, 0);  // June 2020 starts on a Monday
    ok->click();
    // The one commit is the earlier one; the picker has to stay open so that a day can still be
    // chosen.
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(picker.isVisible());
}

// ---- paging range ----------------------------------------------------------

TEST(CSlidingRange, PagesForwardBackAndAdjusts)
{
    // One call on the range and what must hold after it. Steps build on each other, so a row's
    // expected range is also the starting point of the next row.
    struct Step {
        const char* op;
        int arg;
        std::pair<int, int> range;
        bool result;
    };
    // Ten positions from 0 in pages of four, starting at 0 to 3. A plain page down from 4 to 7
    // would need 8 to 11 and is not made, while the adjusting one goes to the last full page, 6 to
    // 9. Going up from there with adjusting gives 2 to 5, then 0 to 3.
    CSlidingRange r(10, 0, 0, 4);
    const Step steps[] = {
        {"down", 0, {4, 7}, true},   {"down", 0, {4, 7}, true},    {"downAdjust", 0, {6, 9}, true},
        {"forward", 1, {6, 9}, true}, {"back", 6, {0, 3}, true},     {"back", 1, {0, 3}, true},
        {"adjust", 8, {6, 9}, true},  {"adjust", 7, {6, 9}, false},  {"adjust", 10, {6, 9}, false},
        {"upAdjust", 0, {2, 5}, true}, {"upAdjust", 0, {0, 3}, true}, {"adjust", 2, {0, 3}, false},
    };
    for (const Step& s : steps) {
        // Calls whose result is not read count as true, which is why their rows say true.
        // AdjustCurRange alone sets it, and gives false for a position already in the range (7) or
        // beyond the last one (10).
        bool result = true;
        // A std::string compares the characters; comparing the char pointers would compare
        // addresses.
        const std::string op = s.op;
        if (op == "down")
            r.PageDown(false);
        else if (op == "downAdjust")
            r.PageDown(true);
        else if (op == "upAdjust")
            r.PageUp(true);
        else if (op == "forward")
            r.Forward(s.arg);
        else if (op == "back")
            r.Back(s.arg);
        else
            result = r.AdjustCurRange(s.arg);
        EXPECT_EQ(r.GetCurrentRange(), s.range) << op << " " << s.arg;
        EXPECT_EQ(result, s.result) << op << " " << s.arg;
    }

    // The calendar's years: 60 positions from 1989 end at 1989 + 60 - 1 = 2048, in pages of
    // twelve.
    CSlidingRange years(60, 1989, 2013, 12);
    EXPECT_EQ(years.GetMaxPos(), 2048);
    EXPECT_EQ(years.GetCurrentRange(), std::make_pair(2013, 2024));
    years.PageUp(false);
    EXPECT_EQ(years.GetCurrentRange(), std::make_pair(2001, 2012));
    years.PageUp(false);
    // The first page is already reached, so this call must change nothing.
    years.PageUp(false);
    EXPECT_EQ(years.GetCurrentRange(), std::make_pair(1989, 2000));
}

// ---- sliders ---------------------------------------------------------------

TEST(FlexibleSlider, ReportsDragDistanceAndSpringsBack)
{
    FlexibleSlider slider(Qt::Horizontal);
    slider.resize(200, 20);
    slider.show();
    QSignalSpy dragging(&slider, &FlexibleSlider::handleDragging);
    slider.setValue(8);
    // The distance counts from the resting value 5, not from the value before: 8 gives direction 1
    // and distance 3, 2 gives direction 0 and distance 3, where a count from 8 would give 6.
    slider.setValue(2);
    emit slider.sliderReleased();
    // Two moves and one release. The jump back to 5 must not add a fourth report.
    ASSERT_EQ(dragging.count(), 3);
    EXPECT_EQ(dragging[0][0].toInt(), 1);
    EXPECT_EQ(dragging[0][1].toInt(), 3);
    EXPECT_EQ(dragging[1][0].toInt(), 0);
    EXPECT_EQ(dragging[1][1].toInt(), 3);
    EXPECT_EQ(dragging[2][0].toInt(), 2);
    EXPECT_EQ(dragging[2][1].toInt(), 0);
    EXPECT_EQ(slider.value(), 5);

    // A press on the groove pages the value, which the slider undoes silently.
    dragging.clear();
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(190, 10));
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(190, 10));
    EXPECT_EQ(slider.value(), 5);
    for (const auto& args : dragging)
        EXPECT_EQ(args[0].toInt(), 2);
}

TEST(MySlider, EndClicksStepByOneAndGrooveClicksDoNothing)
{
    MySlider slider(Qt::Horizontal);
    slider.setRange(0, 10);
    slider.setValue(10);
    slider.resize(200, 20);
    slider.show();
    QSignalSpy changed(&slider, &MySlider::myValueChanged);
    struct Click {
        int x;
        // Each click starts from the value the one before left, with the first already at the
        // maximum. At 200 px wide, x = 20 and x = 180 are just inside the groove and do nothing,
        // while 181 already counts as the right end.
        int value;
    } clicks[] = {{195, 10}, {5, 9}, {20, 9}, {180, 9}, {100, 9}, {181, 10}};
    for (const Click& c : clicks) {
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(c.x, 10));
        sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(c.x, 10));
        EXPECT_EQ(slider.value(), c.value) << "click at " << c.x;
    }
    // Clicks that leave the value alone must not report a change, so only the steps to 9 and back
    // to 10 are counted.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 9);
    EXPECT_EQ(changed[1][0].toInt(), 10);
}
