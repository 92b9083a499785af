// The week schedule text of a recording profile, read and written: the week
// is 2016 five-minute slots from Monday 00:00, a period is "(start,end)" in
// slots, periods are joined by ";" day by day, and "(0,0)" is an empty week.
// Only the week editor and its tests read and write it on the client; the
// text comes from the configuration database, so the reader takes anything
// and never gives more blocks than a day can hold.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QVector>

#include <array>

// A period of the week in slots; end > start, both within one day.
struct WeekPeriod {
    int start = 0;
    int end = 0;

    bool operator==(const WeekPeriod& other) const { return start == other.start && end == other.end; }
};

// A period of one day as its times "HH:MM" ("24:00" ends the day).
struct WeekBlock {
    QString start;
    QString end;
};

using WeekPeriods = std::array<QVector<WeekPeriod>, 7>;
using WeekBlocks = std::array<QVector<WeekBlock>, 7>;

class YQMANAGEMENT_EXPORT WeekScheduleText {
public:
    static constexpr int kDays = 7;
    static constexpr int kSlotsPerDay = 288;
    static constexpr int kSlotsPerWeek = 2016;
    // A day of one-slot periods; the reader takes no more for a day.
    static constexpr int kMaxPeriodsPerDay = 288;
    // The profile record's text field less its terminator.
    static constexpr int kMaxLength = 2047;

    // The periods of a text, day by day in text order. "New" is an empty
    // week; reading stops after a (0,0) or (0,2016) part, the latter filling
    // every day. Parts without a comma, with a negative slot, with an end
    // not after the start or crossing midnight are dropped; a slot that is
    // not a number counts as 0.
    static WeekPeriods read(const QString& text);
    // The two numbers of a part "a,b" (pieces after the second ignored);
    // false without a comma.
    static bool readPart(const QString& part, int* a, int* b);
    // The times of a period as the day receiving it shows them; false when
    // it gives no block ((0,0), or not a period of one day).
    static bool periodTimes(int a, int b, QString* start, QString* end);

    // The periods of a day in block order, "(s,e)" joined by ";"; blocks
    // whose end is not after their start are left out (a "(0,0)" would end
    // reading of the whole week).
    static QString writeDay(int day, const QVector<WeekBlock>& blocks);
    // The days' texts joined by ";", "(0,0)" for an empty week.
    static QString join(const std::array<QString, 7>& days);
    static QString write(const WeekBlocks& week);
    // "s,e" of two times on the day, without parentheses.
    static QString period(int day, const QString& start, const QString& end);

    // HH × 60 + MM of "HH:MM" (first and last two characters).
    static int minutesOf(const QString& time);
    static int slotOf(int day, const QString& time);
    // "HH:MM" of minutes from the start of a day (0 to 1440).
    static QString timeOf(int minutes);
};
