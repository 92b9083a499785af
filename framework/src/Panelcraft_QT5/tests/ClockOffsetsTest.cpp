// Offsets of a clock read once per stretch: at every instant of walks over
// real clock changes they give what Qt's own conversion gives, for the local
// time and a zone, and they ask the system at most about once a day.
#include "ClockOffsets.h"
#include "PanelcraftTestSupport.h"
#include "ScopedLocalZone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace panelcraft_test;

namespace {

struct ZoneCase {
    const char* zone;
    QDateTime around;  // near one of the zone's clock changes
};

// Spring and autumn changes, a half-hour change, a change at local
// midnight and a zone west of UTC with a half-hour offset.
const ZoneCase kZones[] = {
    {"Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},
    {"Europe/Berlin", QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC)},
    {"Australia/Lord_Howe", QDateTime(QDate(2026, 4, 4), QTime(15, 0), Qt::UTC)},
    {"America/Havana", QDateTime(QDate(2026, 3, 8), QTime(5, 0), Qt::UTC)},
    {"America/St_Johns", QDateTime(QDate(2026, 11, 1), QTime(4, 30), Qt::UTC)},
};

const qint64 kMinute = 60000;
const qint64 kWalk = 3 * 86400000LL;

// Every whole minute within three days of the change and the millisecond
// before each, in the order given.
std::vector<qint64> instants(const QDateTime& around, bool forward)
{
    std::vector<qint64> all;
    const qint64 middle = around.toMSecsSinceEpoch();
    for (qint64 d = -kWalk; d <= kWalk; d += kMinute) {
        all.push_back(middle + d - 1);
        all.push_back(middle + d);
    }
    if (!forward)
        std::reverse(all.begin(), all.end());
    return all;
}

void expectSameClock(const QDateTime& reference, const std::vector<qint64>& walk, const char* zone)
{
    ClockOffsets offsets(reference);
    for (qint64 ms : walk) {
        QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        expected = reference.timeSpec() == Qt::TimeZone ? expected.toTimeZone(reference.timeZone())
                                                        : expected.toLocalTime();
        const QDateTime got = offsets.at(ms);
        ASSERT_EQ(got.toMSecsSinceEpoch(), ms) << zone;
        ASSERT_EQ(got.offsetFromUtc(), expected.offsetFromUtc()) << zone << " at " << expected;
        ASSERT_EQ(got.date(), expected.date()) << zone << " at " << expected;
        ASSERT_EQ(got.time(), expected.time()) << zone << " at " << expected;
    }
}

}  // namespace

TEST(ClockOffsets, EveryInstantReadsAsQtConvertsIt)
{
    for (const ZoneCase& c : kZones) {
        const QDateTime inZone = c.around.toTimeZone(QTimeZone(c.zone));
        ASSERT_TRUE(inZone.timeZone().isValid()) << c.zone;
        ScopedLocalZone local(c.zone);
        const QDateTime inLocal = c.around.toLocalTime();
        for (bool forward : {true, false}) {
            expectSameClock(inZone, instants(c.around, forward), c.zone);
            expectSameClock(inLocal, instants(c.around, forward), c.zone);
        }
        // Jumps back and forth over the change, each a stretch of its own.
        std::vector<qint64> jumps;
        for (qint64 d = 0; d <= kWalk; d += 37 * kMinute + 1) {
            jumps.push_back(c.around.toMSecsSinceEpoch() + d);
            jumps.push_back(c.around.toMSecsSinceEpoch() - d);
        }
        expectSameClock(inLocal, jumps, c.zone);
    }
}

TEST(ClockOffsets, FixedClocksNeverAskAndZonedOnesAtMostOnceADay)
{
    const QDateTime middle(QDate(2026, 3, 14), QTime(10, 0), Qt::UTC);
    for (const QDateTime& fixed : {middle, middle.toOffsetFromUtc(5 * 3600 + 1800)}) {
        ClockOffsets offsets(fixed);
        EXPECT_EQ(offsets.at(middle.toMSecsSinceEpoch()).time(), fixed.time());
        EXPECT_EQ(offsets.systemQuestions(), 0);
    }

    ScopedLocalZone local("Europe/Berlin");
    // 28 days either way from the middle in 12-hour steps, as the widest
    // scale's ticks go, over the spring change.
    ClockOffsets offsets(middle.toLocalTime());
    const qint64 step = 12 * 3600000LL;
    for (int i = 0; i <= 56; ++i)
        offsets.at(middle.toMSecsSinceEpoch() + i * step);
    for (int i = 0; i <= 56; ++i)
        offsets.at(middle.toMSecsSinceEpoch() - i * step);
    // A day's questions at most, and a search for the change's second.
    EXPECT_LE(offsets.systemQuestions(), 28 + 2 * 20);

    // Five minutes around the middle, as the narrowest scale's ticks go.
    ClockOffsets narrow(middle.toLocalTime());
    for (int i = -30; i <= 30; ++i)
        narrow.at(middle.toMSecsSinceEpoch() + i * 10000);
    EXPECT_LE(narrow.systemQuestions(), 3);
}
