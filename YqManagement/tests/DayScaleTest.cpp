// One day's scale at a fixed size (520 x 60: 480 pixels for 24 hours, three
// minutes a pixel), driven with the mouse events a person's drags give: new
// blocks, merging, moves against both ends, deleting, and a resize.
#include "StorageTestSupport.h"

#include <CLabel.h>
#include <CScale.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The scale leaves 20 pixels free at each side: 00:00 lies at x 20 and 24:00 at x 500. A position
// converts as (x - 20) * 3 minutes, so 180 gives 480 minutes, or 08:00.
const int kWidth = 520;
const int kHeight = 60;
const int kY = 40;

// Sends one event straight to the widget and returns after it is handled, so results can be
// checked at once. x and y are in the target's own coordinates. held is the state after the event:
// a press includes its button, a release leaves it out.
void mouse(QWidget* target, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held, int y = kY)
{
    const QPoint at(x, y);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A left-button drag from one x to another, through a point between.
void drag(QWidget* target, int from, int to, int y = kY)
{
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, y);
    mouse(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, y);
    mouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, y);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, y);
}

// Lists the blocks in the order blocks() gives them, not sorted by time. QRect::right() is the
// last pixel inside, so a block ending at 12:00 (x 260) reads x180..259.
QString blocksOf(const CScale& scale)
{
    QStringList out;
    for (const CLabel* block : scale.blocks()) {
        const QRect r = block->geometry();
        out << QStringLiteral("%1-%2 x%3..%4").arg(block->startTime(), block->endTime()).arg(r.left()).arg(r.right());
    }
    return out.join(QStringLiteral(", "));
}

class DayScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scale.resize(kWidth, kHeight);
        m_scale.show();
    }

    CScale m_scale{0, nullptr};
};

} // namespace

TEST_F(DayScale, DragsEitherWayMakeOneSnappedBlockAndShortOnesNone)
{
    // The text counts in five-minute steps: 08:00 is 480 / 5 = 96 and 24:00 is 288. A drag that
    // ends past the scale is held to it, so 510 gives 24:00. x 499 is minute 1437, which snaps to
    // 23:55; that time is drawn back at 20 + 1435 / 3 = 498, so the last pixel is 497.
    const struct {
        int from;
        int to;
        int y;
        QString blocks;
        const char* text;
    } rows[] = {
        {180, 260, kY, "08:00-12:00 x180..259", "(96,144)"},
        {260, 180, kY, "08:00-12:00 x180..259", "(96,144)"},
        {20, 510, kY, "00:00-24:00 x20..499", "(0,288)"},
        {420, 515, kY, "20:00-24:00 x420..499", "(240,288)"},
        {499, 5, kY, "00:00-23:55 x20..497", "(0,287)"},
        // Both ends snap to 08:05; a click moves nowhere.
        {181, 182, kY, "", ""},
        {180, 180, kY, "", ""},
        // Outside the drawing area nothing starts.
        {10, 260, kY, "", ""},
        {500, 180, kY, "", ""},
        {180, 260, 20, "", ""},
        {180, 260, kHeight - 5, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2 at y %3").arg(row.from).arg(row.to).arg(row.y).toStdString());
        // The rows share one scale; without this, blocks from one row would show up in the next or
        // merge with its own.
        m_scale.clearInfo();
        drag(&m_scale, row.from, row.to, row.y);
        EXPECT_EQ(blocksOf(m_scale), row.blocks);
        EXPECT_EQ(m_scale.getSchedule(), QString::fromLatin1(row.text));
    }
}

TEST_F(DayScale, OtherButtonsDrawNothing)
{
    mouse(&m_scale, QEvent::MouseButtonPress, 180, Qt::RightButton, Qt::RightButton);
    mouse(&m_scale, QEvent::MouseMove, 260, Qt::NoButton, Qt::RightButton);
    mouse(&m_scale, QEvent::MouseButtonRelease, 260, Qt::RightButton, Qt::NoButton);
    mouse(&m_scale, QEvent::MouseButtonPress, 180, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    mouse(&m_scale, QEvent::MouseButtonRelease, 260, Qt::LeftButton, Qt::RightButton);
    EXPECT_TRUE(m_scale.blocks().isEmpty());
}

TEST_F(DayScale, OverlappingBlocksMeltAndTouchingOnesStayTwo)
{
    drag(&m_scale, 180, 220);
    drag(&m_scale, 200, 260);
    EXPECT_EQ(blocksOf(m_scale), "08:00-12:00 x180..259");
    drag(&m_scale, 100, 190);
    EXPECT_EQ(blocksOf(m_scale), "04:00-12:00 x100..259") << "the new block takes the outer times";

    m_scale.clearInfo();
    drag(&m_scale, 180, 200);
    // The second block starts exactly where the first ends, at 09:00 (x 200). A shared edge is no
    // overlap.
    drag(&m_scale, 200, 220);
    EXPECT_EQ(blocksOf(m_scale), "08:00-09:00 x180..199, 09:00-10:00 x200..219");
    EXPECT_EQ(m_scale.getSchedule(), "(96,108);(108,120)");
}

TEST_F(DayScale, AMovedBlockStopsAtBothEndsKeepingItsWidth)
{
    drag(&m_scale, 180, 220);
    CLabel* block = m_scale.blocks().first();
    // The positions are relative to the block, which itself moves during a drag. Just one move
    // event is sent, so dx is the whole shift from where the block stood at the press.
    const auto moveBy = [&](int dx) {
        mouse(block, QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton, 5);
        mouse(block, QEvent::MouseMove, 5 + dx, Qt::NoButton, Qt::LeftButton, 5);
        mouse(block, QEvent::MouseButtonRelease, 5 + dx, Qt::LeftButton, Qt::NoButton, 5);
    };
    moveBy(-1000);
    EXPECT_EQ(blocksOf(m_scale), "00:00-02:00 x20..59");
    EXPECT_EQ(m_scale.getSchedule(), "(0,24)");
    moveBy(1000);
    EXPECT_EQ(blocksOf(m_scale), "22:00-24:00 x460..499");
    EXPECT_EQ(m_scale.getSchedule(), "(264,288)");
    moveBy(-60);
    EXPECT_EQ(blocksOf(m_scale), "19:00-21:00 x400..439");

    // Dropped onto another block, it melts into it.
    drag(&m_scale, 180, 220);
    // From x 400 to 170: the block covers 170..209, the other one 180..219, and together they make
    // 170..219.
    moveBy(-230);
    EXPECT_EQ(blocksOf(m_scale), "07:30-10:00 x170..219");
}

TEST_F(DayScale, ANarrowBlockMovedOntoOneTimeIsLeftOutOfTheText)
{
    m_scale.setSchedule(QStringLiteral("96,97"));
    CLabel* block = m_scale.blocks().first();
    ASSERT_EQ(block->width(), 1) << "five minutes are narrower than two pixels here";
    // Looks for two neighbouring positions that snap to one time, as 181 and 182 do for 08:05. The
    // edges of this block are one pixel apart, so with its left edge there, start and end become
    // equal.
    int x = 20;
    while (x < kWidth - 21 && m_scale.getPosToTime(x) != m_scale.getPosToTime(x + 1))
        ++x;
    ASSERT_LT(x, kWidth - 21) << "no place where both ends snap alike";
    mouse(block, QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton, 5);
    // Puts the left edge at x. No release follows, so the checks below see the block in the middle
    // of the drag.
    mouse(block, QEvent::MouseMove, x - block->x(), Qt::NoButton, Qt::LeftButton, 5);
    EXPECT_EQ(block->startTime(), block->endTime());
    EXPECT_EQ(m_scale.getSchedule(), "");
}

TEST_F(DayScale, DeleteFromTheMenuRemovesTheBlock)
{
    drag(&m_scale, 180, 220);
    drag(&m_scale, 300, 340);
    QPointer<CLabel> first = m_scale.blocks().first();
    first->deleteAction()->trigger();
    EXPECT_EQ(blocksOf(m_scale), "14:00-16:00 x300..339");
    // No event loop runs here, so deferred deletes are delivered by hand. The block has left
    // blocks() before this, but the object itself may live until now, hence the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(m_scale.getSchedule(), "(168,192)");
}

TEST_F(DayScale, AResizePlacesEveryBlockByItsTimesAgain)
{
    drag(&m_scale, 180, 260);
    drag(&m_scale, 20, 60);
    m_scale.resize(1000, 80);
    QCoreApplication::processEvents();
    // 960 pixels a day now: 08:00 at 340, 12:00 at 500, 02:00 at 100.
    EXPECT_EQ(blocksOf(m_scale), "08:00-12:00 x340..499, 00:00-02:00 x20..99");
    EXPECT_EQ(m_scale.blocks().first()->geometry().top(), 25);
    EXPECT_EQ(m_scale.blocks().first()->geometry().bottom(), 75);
    // The text keeps the order in which the blocks were drawn, so 08:00 comes before 00:00.
    EXPECT_EQ(m_scale.getSchedule(), "(96,144);(0,24)");
}

TEST_F(DayScale, EveryPositionGivesATimeOnTheGrid)
{
    for (int x = -5; x <= kWidth + 5; ++x) {
        const QString time = m_scale.getPosToTime(x);
        const int minutes = time.left(2).toInt() * 60 + time.right(2).toInt();
        ASSERT_EQ(minutes % 5, 0) << x << " " << time.toStdString();
        ASSERT_LE(minutes, 1440) << x;
    }
    EXPECT_EQ(m_scale.getPosToTime(kWidth - 20), "24:00");
    EXPECT_EQ(m_scale.getPosToTime(kWidth - 21), "23:55");
    EXPECT_EQ(m_scale.getPosToTime(0), "00:00");
    EXPECT_EQ(m_scale.getTimeToPos("24:00"), kWidth - 20);
}

// The short ticks mark the quarters of each hour between its line and the
// next; left of 00:00 the scale draws nothing in their row.
TEST_F(DayScale, QuarterTicksLieBetweenTheHourLines)
{
    const QImage image = m_scale.grab().toImage();
    const int tickRow = 42;
    const QRgb white = qRgb(255, 255, 255);
    for (int hour = 0; hour < 24; ++hour) {
        for (int quarter = 1; quarter <= 3; ++quarter) {
            // An hour is 20 pixels, so a quarter is 5: hour 0 is checked at 25, 30 and 35, hour 23
            // at 485, 490 and 495.
            const int x = 20 + hour * 20 + quarter * 5;
            // Setting the alpha bits on the pixel leaves only its colour to compare.
            EXPECT_EQ(white, image.pixel(x, tickRow) | 0xff000000u) << "hour " << hour << " quarter " << quarter;
        }
    }
    for (int x = 0; x < 19; ++x)
        EXPECT_NE(white, image.pixel(x, tickRow) | 0xff000000u) << "x " << x;
}
