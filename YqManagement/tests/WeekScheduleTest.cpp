// The week schedule text through the week editor: texts as the database
// holds them (and as anyone may have written them) read onto the seven
// days and written back, and one period put on a day or on every day.
#include "StorageTestSupport.h"

#include <CLabel.h>
#include <CScale.h>
#include <CScheduleSet.h>
#include <WeekScheduleText.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// "Mon 08:00-12:00, Tue 01:00-02:00" in day order, blocks in list order.
QString blocksOf(const CScheduleSet& week)
{
    // Index 0 is Monday, as in scale(); the which argument of the three-argument setSchedule()
    // counts differently, with 1 for Monday and 0 for every day.
    const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList out;
    for (int day = 0; day < 7; ++day) {
        for (const CLabel* block : week.scale(day)->blocks())
            out << QStringLiteral("%1 %2-%3").arg(days[day], block->startTime(), block->endTime());
    }
    // A week without blocks gives an empty string, which is what the rows with empty blocks
    // compare with.
    return out.join(QStringLiteral(", "));
}

QString everyDay(const QString& period)
{
    QStringList out;
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
        out << QStringLiteral("%1 %2").arg(day, period);
    return out.join(QStringLiteral(", "));
}

// The form in which a whole week is written back: one full day of 288 five-minute slots per part,
// so Tuesday is (288,576) and the week ends at 7 * 288 = 2016.
const char kFullWeek[] = "(0,288);(288,576);(576,864);(864,1152);(1152,1440);(1440,1728);(1728,2016)";

} // namespace

TEST(WeekSchedule, TextsReadOntoTheDaysAndWrittenBack)
{
    // Each row gives a text, the blocks expected from it and the text written back. A number
    // counts five-minute slots from Monday 00:00: in (300,312), 300 - 288 = 12 slots, so Tuesday
    // 01:00 to 02:00. A part across midnight such as (280,300) is dropped, though (0,2016) fills
    // all days. (0,0) ends the reading, so a part after it is lost. Days are written in week
    // order, blocks within a day in the order read, overlaps unmerged. A number that cannot be
    // read or is too large counts as 0, so (x,12) becomes (0,12), while a part with a negative
    // number is dropped.
    const struct {
        const char* text;
        QString blocks;
        const char* written;
    } rows[] = {
        {"(0,2016)", everyDay("00:00-24:00"), kFullWeek},
        {"(96,144);(0,0);(300,312)", "Mon 08:00-12:00", "(96,144)"},
        {"(0,2016);(96,144)", everyDay("00:00-24:00"), kFullWeek},
        {"(276,288)", "Mon 23:00-24:00", "(276,288)"},
        {"(288,300)", "Tue 00:00-01:00", "(288,300)"},
        {"(280,300)", "", "(0,0)"},
        {"(2000,2020)", "", "(0,0)"},
        {"(300,312);(96,108)", "Mon 08:00-09:00, Tue 01:00-02:00", "(96,108);(300,312)"},
        {"(96,144);(120,168)", "Mon 08:00-12:00, Mon 10:00-14:00", "(96,144);(120,168)"},
        {"(1728,2016);(96,144);(1000,1012)", "Mon 08:00-12:00, Thu 11:20-12:20, Sun 00:00-24:00",
         "(96,144);(1000,1012);(1728,2016)"},
        {"New", "", "(0,0)"},
        {"(0,0)", "", "(0,0)"},
        {"new", "", "(0,0)"},
        {"", "", "(0,0)"},
        // What no writer of the system produces.
        {"(96,144);(x,12)", "Mon 08:00-12:00, Mon 00:00-01:00", "(96,144);(0,12)"},
        {"(96,99999999999);(99999999999,12)", "Mon 00:00-01:00", "(0,12)"},
        {"(-12,12);(96,108)", "Mon 08:00-09:00", "(96,108)"},
        {"(144,96);(96,96);(300,312)", "Tue 01:00-02:00", "(300,312)"},
        {"(96 144);(300,312)", "Tue 01:00-02:00", "(300,312)"},
        {"(96,108);;(300,312)", "Mon 08:00-09:00, Tue 01:00-02:00", "(96,108);(300,312)"},
        {"(+96,108);( 300,312)", "Mon 00:00-09:00", "(0,108)"},
        {"(96,108,5000);(300,312", "Mon 08:00-09:00, Tue 01:00-02:00", "(96,108);(300,312)"},
        {"96,108;300;312", "Mon 08:00-09:00", "(96,108)"},
    };
    // One object serves all rows, so the rows also check that setSchedule() replaces the earlier
    // week: (280,300) must leave it empty although the row before put a block on Tuesday.
    CScheduleSet week(nullptr);
    for (const auto& row : rows) {
        // Puts the row's text into a failure message, since the expectations share their source
        // lines across the rows.
        SCOPED_TRACE(row.text);
        week.setSchedule(QString::fromLatin1(row.text));
        EXPECT_EQ(blocksOf(week), row.blocks);
        EXPECT_EQ(week.getSchedule(), QString::fromLatin1(row.written));
    }
}

TEST(WeekSchedule, ThousandsOfPartsGiveADayNoMoreBlocksThanItHasSlots)
{
    QStringList parts;
    // All 5000 parts are the same valid Monday slot, 08:00 to 08:05, so the limit has to come from
    // counting and not from rejecting parts.
    for (int i = 0; i < 5000; ++i)
        parts << QStringLiteral("(96,97)");
    // Tuesday's part stands last: a full Monday must drop its surplus without ending the reading
    // of the text.
    parts << QStringLiteral("(300,312)");
    CScheduleSet week(nullptr);
    week.setSchedule(parts.join(QLatin1Char(';')));
    EXPECT_EQ(week.scale(0)->blocks().size(), WeekScheduleText::kMaxPeriodsPerDay);
    ASSERT_EQ(week.scale(1)->blocks().size(), 1);
    EXPECT_TRUE(week.getSchedule().endsWith(QStringLiteral("(96,97);(300,312)")));
}

TEST(WeekSchedule, ABlockWithoutLengthIsLeftOutOfTheText)
{
    // Written as (0,0) it would end reading and lose Tuesday.
    const QVector<WeekBlock> monday = {{"00:00", "00:00"}, {"08:00", "09:00"}};
    // 08:00 is slot 96 and 09:00 slot 108. The block from 00:00 to 00:00 is skipped, and the one
    // after it is still written.
    EXPECT_EQ(WeekScheduleText::writeDay(0, monday), QStringLiteral("(96,108)"));
    WeekBlocks week;
    week[0] = {{"00:00", "00:00"}};
    week[1] = {{"01:00", "02:00"}};
    // Monday holds nothing but a block without length, so it adds no part at all; Tuesday's 01:00
    // to 02:00 becomes 288 + 12 = 300 to 288 + 24 = 312.
    EXPECT_EQ(WeekScheduleText::write(week), QStringLiteral("(300,312)"));
}

TEST(WeekSchedule, OnePeriodReplacesOneDayOrEveryDay)
{
    CScheduleSet week(nullptr);
    // Monday, Tuesday and Wednesday start with blocks of their own, so the first row shows that a
    // period for every day replaces what was there and does not add to it.
    week.setSchedule(QStringLiteral("(96,108);(300,312);(672,684)"));
    const struct {
        const char* start;
        const char* end;
        int which;
        QString blocks;
        const char* written;
    } rows[] = {
        {"08:00", "12:00", 0, everyDay("08:00-12:00"),
         "(96,144);(384,432);(672,720);(960,1008);(1248,1296);(1536,1584);(1824,1872)"},
        {"07:03", "07:30", 3, "Mon 08:00-12:00, Tue 08:00-12:00, Wed 07:00-07:30, Thu 08:00-12:00, "
                              "Fri 08:00-12:00, Sat 08:00-12:00, Sun 08:00-12:00",
         "(96,144);(384,432);(660,666);(960,1008);(1248,1296);(1536,1584);(1824,1872)"},
        {"22:00", "24:00", 7, "Mon 08:00-12:00, Tue 08:00-12:00, Wed 07:00-07:30, Thu 08:00-12:00, "
                              "Fri 08:00-12:00, Sat 08:00-12:00, Sun 22:00-24:00",
         "(96,144);(384,432);(660,666);(960,1008);(1248,1296);(1536,1584);(1992,2016)"},
        {"01:00", "02:00", 8, "", nullptr},
        {"01:00", "02:00", -1, "", nullptr},
    };
    // The state after the last accepted row, with which a refused row is compared. A refused row
    // therefore needs an accepted one before it.
    QString before;
    QString written;
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(row.start, row.end).arg(row.which).toStdString());
        week.setSchedule(QString::fromLatin1(row.start), QString::fromLatin1(row.end), row.which);
        if (row.written == nullptr) {
            EXPECT_EQ(blocksOf(week), before) << "nothing changes";
            EXPECT_EQ(week.getSchedule(), written);
            continue;
        }
        EXPECT_EQ(blocksOf(week), row.blocks);
        EXPECT_EQ(week.getSchedule(), QString::fromLatin1(row.written));
        before = blocksOf(week);
        written = week.getSchedule();
    }
}
