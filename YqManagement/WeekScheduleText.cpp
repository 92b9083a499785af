/*
 * Converts a week of recording periods between its slot text and clock times. Reading splits the
 * text at semicolons, turns each part into two numbers and files the period under the day that
 * holds it; periodTimes gives such a period as times. Writing goes the other way, from write
 * through writeDay and slotOf to join. The functions keep no state between calls.
 */
#include "WeekScheduleText.h"

#include <QStringList>

#include <climits>

namespace {

// Day offsets of a period's start in minutes, Sunday first.
const int kDayStarts[] = {8640, 7200, 5760, 4320, 2880, 1440};
const int kMinutesPerDay = 1440;

// A decimal integer with an optional minus sign; anything else, a number
// beyond int included, counts as 0.
int number(const QString& piece)
{
    const bool negative = piece.startsWith(QLatin1Char('-'));
    const int from = negative ? 1 : 0;
    if (from >= piece.size())
        return 0;
    // Wider than int, so one more digit cannot overflow it before the range test below.
    qint64 value = 0;
    for (int i = from; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
        if (value > INT_MAX)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

// The day a period belongs to, by the first test that holds; -1 for none.
int dayOf(int a, int b)
{
    // The caller has made sure that a is not negative and b is greater, so the end alone settles
    // day 0. (288,300) then falls on day 1, while (280,300) crosses midnight and fits no day.
    if (b <= WeekScheduleText::kSlotsPerDay)
        return 0;
    for (int day = 1; day < WeekScheduleText::kDays; ++day) {
        const int first = day * WeekScheduleText::kSlotsPerDay;
        if (a >= first && b <= first + WeekScheduleText::kSlotsPerDay)
            return day;
    }
    return -1;
}

void add(WeekPeriods& week, int day, int a, int b)
{
    // Periods beyond the day's limit are dropped without a sign to the caller.
    if (week[day].size() < WeekScheduleText::kMaxPeriodsPerDay)
        week[day].append({a, b});
}

} // namespace

WeekPeriods WeekScheduleText::read(const QString& text)
{
    WeekPeriods week;
    if (text == QLatin1String("New"))
        return week;
    QString bare = text;
    bare.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = bare.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        int a = 0;
        int b = 0;
        if (!readPart(part, &a, &b))
            continue;
        // Must come before the range test, which would skip (0,0) instead of ending the read. A
        // part such as "0,x" ends it too, since "x" counts as 0.
        if (a == 0 && (b == kSlotsPerWeek || b == 0)) {
            for (int day = 0; b != 0 && day < kDays; ++day)
                add(week, day, day * kSlotsPerDay, (day + 1) * kSlotsPerDay);
            break;
        }
        if (a < 0 || b <= a)
            continue;
        const int day = dayOf(a, b);
        if (day >= 0)
            add(week, day, a, b);
    }
    return week;
}

bool WeekScheduleText::readPart(const QString& part, int* a, int* b)
{
    const int comma = part.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const int next = part.indexOf(QLatin1Char(','), comma + 1);
    *a = number(part.left(comma));
    *b = number(part.mid(comma + 1, next < 0 ? -1 : next - comma - 1));
    return true;
}

bool WeekScheduleText::periodTimes(int a, int b, QString* start, QString* end)
{
    // The whole week is shown as one full day; without this case its end of 10080 minutes would
    // fail the test against a day's 1440.
    if (a == 0 && b == kSlotsPerWeek) {
        *start = QStringLiteral("00:00");
        *end = QStringLiteral("24:00");
        return true;
    }
    if (a < 0 || b <= a || b > kSlotsPerWeek)
        return false;
    int t1 = 5 * a;
    int t2 = 5 * b;
    // The starts descend, so the first one not after t1 is the period's day; Monday needs no
    // entry, its offset being 0. (300,312) is 1500 to 1560 minutes, less 1440, and gives "01:00"
    // to "02:00".
    for (int dayStart : kDayStarts) {
        if (t1 >= dayStart) {
            t1 -= dayStart;
            t2 -= dayStart;
            break;
        }
    }
    if (t2 > kMinutesPerDay)
        return false;
    *start = timeOf(t1);
    *end = timeOf(t2);
    return true;
}

QString WeekScheduleText::writeDay(int day, const QVector<WeekBlock>& blocks)
{
    QString text;
    for (const WeekBlock& block : blocks) {
        const int s = slotOf(day, block.start);
        const int e = slotOf(day, block.end);
        if (e <= s)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += QStringLiteral("(%1,%2)").arg(s).arg(e);
    }
    return text;
}

QString WeekScheduleText::join(const std::array<QString, 7>& days)
{
    QString text;
    for (const QString& day : days) {
        if (day.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += day;
    }
    return text.isEmpty() ? QStringLiteral("(0,0)") : text;
}

QString WeekScheduleText::write(const WeekBlocks& week)
{
    std::array<QString, 7> days;
    for (int day = 0; day < kDays; ++day)
        days[day] = writeDay(day, week[day]);
    return join(days);
}

QString WeekScheduleText::period(int day, const QString& start, const QString& end)
{
    return QStringLiteral("%1,%2").arg(slotOf(day, start)).arg(slotOf(day, end));
}

int WeekScheduleText::minutesOf(const QString& time)
{
    return time.left(2).toInt() * 60 + time.right(2).toInt();
}

int WeekScheduleText::slotOf(int day, const QString& time)
{
    // The division drops odd minutes: "01:03" is 63 minutes and slot 12. "08:30" on day 1 is 288 +
    // 102 = 390, and "24:00" gives the first slot of the next day, which serves as an exclusive
    // end.
    return day * kSlotsPerDay + minutesOf(time) / 5;
}

QString WeekScheduleText::timeOf(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
