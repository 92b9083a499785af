// Time line, its variants and its interaction: zoom arithmetic, ticks, the
// recording grooves against a recording data source, selection, playback,
// dragging with inertia and the buffered variants' rebuild rhythm.
#include "CalendarPicker.h"
#include "MemBufferTimeLine.h"
#include "PanelcraftTestSupport.h"
#include "ScopedLocalZone.h"
#include "SimpleTimeLine.h"
#include "TimeLine.h"
#include "TimeSelectHandle.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>

using namespace panelcraft_test;

namespace {

// Local time on a whole hour, so it falls on a tick at the shortest range. Tests that need a
// middle time between ticks add odd milliseconds to it.
const QDateTime kMiddle(QDate(2026, 3, 14), QTime(10, 0, 0));

// Stores what the paint hooks receive and then forwards to the real drawing, so one paint can be
// checked both by its calls and by its pixels.
class ProbeTimeLine : public TimeLine
{
public:
    struct Tick {
        int x;
        QDateTime dt;
    };
    struct Point {
        int x;
        int y;
        int type;
        int mode;
    };

    std::vector<Tick> ticks;
    std::vector<Point> points;
    // Stands still until a test moves it. The drag tests treat 2500 of it as one unit of 2.5 ms
    // when they work out a flick's speed.
    clock_t fakeClock = 0;

    ProbeTimeLine()
    {
        setStyleSheet(timeLineStyle());
    }

    using TimeLine::onLeftSelectHandleDragMoving;
    using TimeLine::onRightSelectHandleDragMoving;
    using TimeLine::onTimerInertia;
    using TimeLine::onTimerPlay;
    using TimeLine::onTimerTouchBorder;

    // The timer slots made public above are called directly by the tests, so no test has to wait
    // for real time; this tells whether the play timer would be running.
    bool playTimerRunning() const { return isPlayTimerActive(); }

    // The qualified call skips the override below, so a tick drawn this way does not enter ticks.
    void drawTickOn(QPainter& painter, const QDateTime& dt) { TimeLine::drawOneTickMark(100, 0, dt, painter); }

    // Clearing first makes ticks and points describe this paint alone, as earlier paints may have
    // filled them. The image needs the fill because a new QImage has undefined content.
    QImage grab()
    {
        ticks.clear();
        points.clear();
        QImage image(size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        render(&image);
        return image;
    }

    // Looks the child up by object name at any depth and gives null when no child of that type has
    // the name.
    template <typename T>
    T* part(const char* name)
    {
        return findChild<T*>(QString::fromLatin1(name));
    }

protected:
    void drawOneTickMark(const int& x, const int& y, const QDateTime& dt, QPainter& painter) override
    {
        ticks.push_back({x, dt});
        TimeLine::drawOneTickMark(x, y, dt, painter);
    }
    void drawRecordDataPoint(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode, QPen& pen,
                             QPainter& painter) override
    {
        points.push_back({x, y, static_cast<int>(type), static_cast<int>(mode)});
        TimeLine::drawRecordDataPoint(x, y, type, mode, pen, painter);
    }
    // Puts the drag's speed measurement under the test's control instead of the load of the
    // machine.
    clock_t processorClock() const override { return fakeClock; }
};

// The size is set before the range because milliseconds per pixel depend on both: range 0 over
// 1000 px gives 300. At the default height of 60 the two grooves lie at y 34 and 50. The middle
// time comes last, so spies made afterwards do not see the set-up.
std::unique_ptr<ProbeTimeLine> makeTimeLine(int width, int range = 0, int height = 60)
{
    auto tl = std::make_unique<ProbeTimeLine>();
    tl->resize(width, height);
    tl->show();
    tl->updateTimeRange(range);
    tl->setMiddleDateTime(kMiddle);
    return tl;
}

// The clock unit, in milliseconds, within which the ticks of a range repeat: a minute for ranges 0
// to 2, an hour for 3 to 10 and a day from 11 on.
qint64 unitOfStep(int range)
{
    if (range <= 2)
        return 60000;
    if (range <= 10)
        return 3600000;
    return 86400000;
}

}  // namespace

// ---- zoom and position -----------------------------------------------------

TEST(TimeLineZoom, PixelPrecisionFollowsRangeAndWidth)
{
    // The precision is the span divided by the width, cut to a whole number. Range 3 spans an
    // hour, so 3600000 / 700 = 5142.86 becomes 5142; range 15 spans 28 days, so 2419200000 / 1000
    // = 2419200.
    struct Case {
        int width;
        int range;
        int precision;
    } cases[] = {{1000, 0, 300}, {1000, 15, 2419200}, {1920, 10, 45000}, {700, 3, 5142}};
    for (const Case& c : cases) {
        auto tl = makeTimeLine(c.width, c.range);
        EXPECT_EQ(tl->pixelPrecision(), c.precision) << c.width << " px, range " << c.range;
    }
}

// A step that left a remainder in its unit would put ticks on uneven clock times after the first
// hour or day.
TEST(TimeLineZoom, EveryTickStepDividesItsClockUnitAndSpan)
{
    for (int i = 0; i < TimeLine::TimeRangeCount; ++i) {
        EXPECT_EQ(unitOfStep(i) % TimeLine::TimePrecision[i], 0) << i;
        EXPECT_EQ(TimeLine::TimeRangeMiliseconds[i] % TimeLine::TimePrecision[i], 0) << i;
    }
}

TEST(TimeLineZoom, OutOfTableRangesAndBadPrecisionsAreIgnored)
{
    auto tl = makeTimeLine(1000, 4);
    const int before = tl->pixelPrecision();
    // The valid indexes end at 15, so 16 and -1 are the nearest values outside on either side.
    tl->updateTimeRange(16);
    tl->updateTimeRange(-1);
    EXPECT_EQ(tl->timeRangeIndex(), 4);
    EXPECT_EQ(tl->pixelPrecision(), before);

    // Precision is a style-sheet property; zero or negative must not divide.
    tl->setProperty("pixelPrecision", 0);
    // The same bad value comes in by three routes: the property system, the setter and the style
    // sheet. The last takes effect through polishing, which is why ensurePolished() runs before
    // the check.
    tl->setPixelPrecision(-5);
    tl->setStyleSheet(QString(timeLineStyle()) + " TimeLine { qproperty-pixelPrecision: 0; }");
    tl->ensurePolished();
    EXPECT_EQ(tl->pixelPrecision(), before);
    // A selection, an off-grid middle time and a paint run the conversions between time and
    // pixels, where a stored zero would divide.
    tl->setSelectMode(true);
    tl->setMiddleDateTime(kMiddle.addSecs(77));
    EXPECT_FALSE(tl->grab().isNull());
}

TEST(TimeLineZoom, InvalidMiddleTimeChangesNothing)
{
    auto tl = makeTimeLine(1000);
    // Made after the set-up, so the signal count starts at zero for the call under test.
    QSignalSpy changed(tl.get(), &TimeLine::dateTimeChanged);
    tl->setMiddleDateTime(QDateTime());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tl->middleDateTime(), kMiddle);
}

TEST(TimeLineZoom, DragReturnsAnOffGridMiddleTimeToWholePixels)
{
    auto tl = makeTimeLine(1000);  // 300 ms per pixel
    // Setting a time keeps it exactly, even between two pixels; the drag is what moves it to the
    // grid. Dragging one pixel to the left raises the offset by one, towards later times.
    auto dragOnePixel = [&](const QDateTime& from) {
        tl->setMiddleDateTime(from);
        EXPECT_EQ(tl->middleDateTime(), from);
        const qint64 x = tl->xOffset();
        sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
        sendMove(tl.get(), QPoint(499, 40), true);
        sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(499, 40));
        EXPECT_EQ(tl->xOffset(), x + 1);
        return tl->middleDateTime();
    };
    const QDateTime a = dragOnePixel(kMiddle.addMSecs(1234));
    const QDateTime b = dragOnePixel(kMiddle.addMSecs(50));
    // Both land on the grid of whole pixels counted from one origin.
    EXPECT_EQ(a.msecsTo(b) % 300, 0);
    // One pixel of drag adds 300 ms, so the result should lie near 1534 ms after the middle.
    // Snapping may shift it by less than one further pixel.
    EXPECT_LT(qAbs(kMiddle.addMSecs(1234 + 300).msecsTo(a)), 300);
}

// ---- ticks -----------------------------------------------------------------

TEST(TimeLineTicks, TicksFallOnWholeStepsAndCoverTheWidth)
{
    // One range with minute steps, two with hour steps and one with day steps, so each branch of
    // unitOfStep() is used.
    for (int range : {0, 3, 10, 15}) {
        auto tl = makeTimeLine(1000, range);
        // An offset of 4321 ms puts the middle between ticks, so the first tick on either side has
        // to be found by rounding.
        tl->setMiddleDateTime(kMiddle.addMSecs(4321));
        tl->grab();
        const qint64 step = TimeLine::TimePrecision[range];
        const qint64 precision = tl->pixelPrecision();
        std::map<qint64, int> seen;
        int minX = 1 << 30;
        int maxX = -(1 << 30);
        for (const auto& tick : tl->ticks) {
            const QTime tod = tick.dt.time();
            // The tick's position inside its clock unit in milliseconds; with a minute unit,
            // 10:07:30.000 gives 30000.
            const qint64 inUnit = unitOfStep(range) == 60000 ? tod.second() * 1000 + tod.msec()
                                  : unitOfStep(range) == 3600000
                                      ? (tod.minute() * 60 + tod.second()) * 1000 + tod.msec()
                                      : tod.msecsSinceStartOfDay();
            EXPECT_EQ(inUnit % step, 0) << "range " << range << " tick " << tick.dt;
            // Keyed by instant, so a tick reached from both sides of the middle is counted twice
            // and caught below.
            ++seen[tick.dt.toMSecsSinceEpoch()];
            // Each tick carries less than one pixel of error per tick from the middle.
            const qint64 exact = 500 + tl->middleDateTime().msecsTo(tick.dt) / precision;
            const qint64 ticksAway = qAbs(tl->middleDateTime().msecsTo(tick.dt)) / step + 1;
            EXPECT_LE(qAbs(exact - tick.x), ticksAway) << "range " << range;
            minX = qMin(minX, tick.x);
            maxX = qMax(maxX, tick.x);
        }
        for (const auto& entry : seen)
            EXPECT_EQ(entry.second, 1) << "tick drawn twice, range " << range;
        EXPECT_GE(minX, -9);
        EXPECT_LT(maxX, 1010);
        // Ticks are one step apart, so a larger gap at an edge would mean a missing tick. At range
        // 15 the 12 h step is 43200000 / 2419200, or 17 px.
        EXPECT_LE(minX, step / precision) << "range " << range;
        EXPECT_GE(maxX, 1000 - step / precision) << "range " << range;
    }
}

// Over a clock change in the user's zone each tick reads the local clock at
// its own instant, on its own column, and no tick repeats.
TEST(TimeLineTicks, TicksReadTheLocalClockAcrossAClockChange)
{
    // A named object, so that it lives until the end of the test; a temporary would be destroyed
    // at the end of this statement.
    ScopedLocalZone zone("Europe/Berlin");
    // Berlin changes its clocks at 01:00 UTC on both dates. In spring the local hour from 02:00 to
    // 03:00 is missing, in autumn it occurs twice.
    const QDateTime springChange(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
    const QDateTime autumnChange(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    for (const QDateTime& change : {springChange, autumnChange}) {
        for (int range : {3, 9, 10, 13, 15}) {
            auto tl = makeTimeLine(1920, range);
            // Half an hour past the change keeps it in view left of the middle, so ticks on both
            // sides of it are drawn.
            tl->setMiddleDateTime(change.addSecs(1800).toLocalTime());
            tl->grab();
            ASSERT_FALSE(tl->ticks.empty());
            std::map<qint64, int> seen;
            for (const auto& tick : tl->ticks) {
                const QDateTime local = tick.dt.toLocalTime();
                // A tick that carried the offset of the middle time across the change would show a
                // clock time one hour off; converting it to local time exposes that.
                EXPECT_EQ(tick.dt.time(), local.time()) << "range " << range << " tick " << local;
                EXPECT_EQ(tick.dt.date(), local.date()) << "range " << range << " tick " << local;
                EXPECT_EQ(tick.x, 960 + tl->middleDateTime().msecsTo(tick.dt) / tl->pixelPrecision());
                // Instants are compared, not clock readings: in autumn two ticks may both read
                // 02:00 without being a repeat.
                EXPECT_EQ(++seen[tick.dt.toMSecsSinceEpoch()], 1) << "range " << range << " tick " << local;
            }
        }
    }
}

TEST(TimeLineTicks, AMiddleTimeOnATickDrawsItOnceAtTheMiddle)
{
    auto tl = makeTimeLine(1000, 0);
    tl->grab();
    int atMiddle = 0;
    // The ticks run outward from the middle, so a middle that is itself a tick could be drawn by
    // both directions or by neither.
    for (const auto& tick : tl->ticks) {
        if (tick.dt == kMiddle) {
            ++atMiddle;
            EXPECT_EQ(tick.x, 500);
        }
    }
    EXPECT_EQ(atMiddle, 1);
}

TEST(TimeLineTicks, NarrowWidgetWithSubPixelStepsStillFinishesItsPaint)
{
    // 20 px at the 28-day range gives 120960000 ms per pixel, more than the
    // 12 h step: the ticks stop advancing on screen.
    auto tl = makeTimeLine(20, 15);
    tl->grab();
    // One step covers 43200000 / 120960000 = 0.36 px, which is zero in whole pixels. A loop that
    // waited for its column to leave the widget would not end, so the count is held to 80.
    EXPECT_LE(tl->ticks.size(), 2u * (20 + 20));
}

TEST(TimeLineTicks, LengthAndLabelFollowTheRangeTable)
{
    // The table shows three kinds of tick: labelled ones are 10 long, the intermediate ones
    // without text are 20, and the remaining ones are 5.
    struct Case {
        int range;
        QDateTime dt;
        int length;
        QString label;
    } cases[] = {
        {0, QDateTime(QDate(2026, 3, 14), QTime(10, 7, 0)), 10, "10:07"},
        {0, QDateTime(QDate(2026, 3, 14), QTime(10, 7, 30)), 20, ""},
        {0, QDateTime(QDate(2026, 3, 14), QTime(10, 7, 10)), 5, ""},
        {2, QDateTime(QDate(2026, 3, 14), QTime(10, 8, 0)), 10, "10:08"},
        {2, QDateTime(QDate(2026, 3, 14), QTime(10, 9, 0)), 20, ""},
        {3, QDateTime(QDate(2026, 3, 14), QTime(10, 20, 0)), 10, "10:20"},
        {3, QDateTime(QDate(2026, 3, 14), QTime(10, 22, 0)), 5, ""},
        {4, QDateTime(QDate(2026, 3, 14), QTime(10, 45, 0)), 20, ""},
        {8, QDateTime(QDate(2026, 3, 14), QTime(11, 0, 0)), 20, ""},
        {8, QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0)), 10, "12:00"},
        {11, QDateTime(QDate(2026, 3, 14), QTime(6, 0, 0)), 20, ""},
        {13, QDateTime(QDate(2026, 3, 14), QTime(4, 0, 0)), 5, ""},
        // From two days on, midnight ticks carry the date.
        {11, QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)), 10, "03-14"},
        {11, QDateTime(QDate(2026, 3, 14), QTime(4, 0, 0)), 10, "04:00"},
        {12, QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)), 10, "03-15"},
        {13, QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)), 10, "03-14"},
        {13, QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0)), 10, "12:00"},
        {10, QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)), 10, "00:00"},
        // March has 31 days: odd days carry the label; April (30): even days.
        {14, QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)), 10, "03-15"},
        {14, QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)), 20, ""},
        {15, QDateTime(QDate(2026, 4, 14), QTime(0, 0, 0)), 10, "04-14"},
        {15, QDateTime(QDate(2026, 4, 14), QTime(12, 0, 0)), 5, ""},
    };
    for (const Case& c : cases) {
        auto tl = makeTimeLine(1000, c.range);
        // A fresh device per case, so the line and text lists hold a single tick. The painter's
        // inner scope ends the painting before they are read.
        RecordingDevice device;
        {
            QPainter painter(&device);
            tl->drawTickOn(painter, c.dt);
        }
        ASSERT_EQ(device.engine.lines.size(), 1) << c.dt.toString().toStdString();
        EXPECT_EQ(device.engine.lines[0].length(), c.length) << c.range << " " << c.dt.toString().toStdString();
        // Joining the list lets one comparison cover both outcomes: no text drawn gives an empty
        // string, as the unlabelled cases expect.
        EXPECT_EQ(device.engine.texts.join(""), c.label) << c.range << " " << c.dt.toString().toStdString();
    }
}

// Every zoom at the two common screen widths: each tick on the pixel column
// of its own time (middle column + milliseconds from the middle / pixel
// precision), as the grooves and the handles place theirs.
TEST(TimeLineTicks, EveryTickStandsOnTheColumnOfItsOwnTime)
{
    for (int width : {1280, 1920}) {
        for (int range = 0; range < TimeLine::TimeRangeCount; ++range) {
            auto tl = makeTimeLine(width, range);
            // 7777 ms is not a whole number of pixels or steps, so rounding errors in placing
            // ticks have a chance to show.
            tl->setMiddleDateTime(kMiddle.addMSecs(7777));
            tl->grab();
            ASSERT_FALSE(tl->ticks.empty());
            // Keeping the largest error gives one failure for a width and range instead of one for
            // each misplaced tick.
            int worst = 0;
            for (const auto& tick : tl->ticks) {
                const qint64 exact = width / 2 + tl->middleDateTime().msecsTo(tick.dt) / tl->pixelPrecision();
                worst = qMax(worst, static_cast<int>(qAbs(exact - tick.x)));
            }
            EXPECT_EQ(worst, 0) << "width " << width << " range " << range;
        }
    }
}

namespace {

// The tick labels a paint draws, with their boxes, without the child labels.
void paintScale(ProbeTimeLine& tl, RecordingDevice& device)
{
    // The default render flags also include DrawChildren, so they have to be given explicitly
    // here. The middle labels are checked through their own geometry instead.
    tl.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

}  // namespace

// Spans of two days and more show dates on the scale; no two labels touch,
// also where two month-end days in a row carry one; none runs under the
// middle date and time.
TEST(TimeLineTicks, DatesOnTheScaleAndLabelsNeverTouch)
{
    // A month end in view: 28 Feb and 1 Mar both carry a label by the day rule.
    const QDateTime monthEnd(QDate(2026, 3, 1), QTime(3, 0, 0));
    for (int width : {1280, 1920}) {
        for (int range = 0; range < TimeLine::TimeRangeCount; ++range) {
            auto tl = makeTimeLine(width, range);
            // February has 28 days, so its even days are labelled, while March labels odd ones.
            // That puts 28 February and 1 March, a single day apart, next to each other.
            tl->setMiddleDateTime(range >= 14 ? monthEnd : kMiddle);
            RecordingDevice device;
            paintScale(*tl, device);
            const auto& boxes = device.engine.textBoxes;
            ASSERT_FALSE(boxes.isEmpty()) << "range " << range;
            bool dates = false;
            for (int i = 0; i < boxes.size(); ++i) {
                // Dates are written like "03-14" and times like "10:07", so the hyphen tells them
                // apart.
                dates = dates || device.engine.texts[i].contains('-');
                for (int j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(boxes[i].adjusted(-1, 0, 1, 0).intersects(boxes[j]))
                        << "range " << range << " width " << width << ": " << device.engine.texts[i] << " and "
                        << device.engine.texts[j];
            }
            EXPECT_EQ(dates, range >= 11) << "range " << range;

            const QLabel* date = tl->part<QLabel>("dateLabel");
            const QLabel* time = tl->part<QLabel>("timeLabel");
            // Measures the text and not the label: the date is taken to end at its label's right
            // edge and the time to start at its label's left edge, both less the margin. A label
            // wider than its text therefore causes no false overlap.
            const int left = date->geometry().right() - date->margin() -
                             date->fontMetrics().horizontalAdvance(date->text());
            const int right = time->x() + time->margin() + time->fontMetrics().horizontalAdvance(time->text());
            for (int i = 0; i < boxes.size(); ++i)
                EXPECT_TRUE(boxes[i].right() < left || boxes[i].left() > right)
                    << "range " << range << ": " << device.engine.texts[i] << " under the middle labels";
        }
    }
}

TEST(TimeLineTicks, MiddleLabelsAreWideEnoughForTheirTextInAnyFont)
{
    // The font is changed after the time line has been laid out, so widths worked out for the
    // first font would be too small for the larger ones.
    for (int pointSize : {9, 12, 16}) {
        auto tl = makeTimeLine(1280, 10);
        QFont font = tl->font();
        font.setPointSize(pointSize);
        tl->setFont(font);
        tl->grab();
        for (const char* name : {"dateLabel", "timeLabel"}) {
            const QLabel* label = tl->part<QLabel>(name);
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin();
            EXPECT_GE(label->contentsRect().width() + 2 * label->margin(), needed)
                << name << " at " << pointSize << " pt: " << label->text();
        }
        // Still flanking the middle line.
        EXPECT_EQ(tl->part<QLabel>("dateLabel")->geometry().right(), 640 - 3);
        // QRect::right() is the last column inside, so the date ends at 637 and the time begins at
        // 642. Columns 638 to 641 stay free around the middle line at 640.
        EXPECT_EQ(tl->part<QLabel>("timeLabel")->x(), 640 + 2);
    }
}

// ---- recording grooves -----------------------------------------------------

TEST(TimeLineGrooves, QueriesRunInColumnOrderBetweenLockAndUnlock)
{
    auto tl = makeTimeLine(10, 0);  // 30000 ms per pixel
    FakeDataSource source;
    const unsigned int middle = static_cast<unsigned int>(kMiddle.toSecsSinceEpoch());
    // The current channel records only from the middle on.
    source.answer = [&](unsigned int second, bool currentOnly) {
        if (currentOnly && second >= middle)
            return RecordAnswer{1, 1};
        if (!currentOnly)
            return RecordAnswer{2, 1};
        return RecordAnswer{};
    };
    tl->setTimeLineDataMgr(&source);
    tl->grab();

    ASSERT_GE(source.calls.size(), 3u);
    EXPECT_EQ(source.calls.front().kind, "lock");
    EXPECT_EQ(source.calls[1].kind, "range");
    EXPECT_EQ(source.calls.back().kind, "unlock");
    // Five columns of 30000 ms lie on either side of the middle, so the asked range is 150000 ms
    // each way.
    EXPECT_EQ(source.rangeBegin, kMiddle.addMSecs(-150000));
    EXPECT_EQ(source.rangeEnd, kMiddle.addMSecs(150000));

    // half = 5; i runs 0..6; right column then left column.
    std::vector<std::pair<std::string, unsigned int>> expected;
    // The right side samples the far end of its step and the left side the near end: at i = 0
    // these are the middle plus 30 s and the middle itself. The other channels are asked only
    // after the current one has nothing, which here happens for the left columns from i = 1 on.
    for (int i = 0; i <= 6; ++i) {
        const unsigned int right = middle + (i + 1) * 30;
        const unsigned int left = middle - i * 30;
        expected.push_back({"current", right});
        if (right < middle)
            expected.push_back({"any", right});
        expected.push_back({"current", left});
        if (left < middle)
            expected.push_back({"any", left});
    }
    // The column questions, in order (the alarm questions of each column
    // come beside them and are checked on their own).
    std::vector<std::pair<std::string, unsigned int>> actual;
    // Starts after lock and range and stops before unlock. The rfind at position 0 tests whether
    // the kind begins with "alarm".
    for (size_t i = 2; i + 1 < source.calls.size(); ++i) {
        if (source.calls[i].kind.rfind("alarm", 0) != 0)
            actual.push_back({source.calls[i].kind, source.calls[i].second});
    }
    EXPECT_EQ(actual, expected);

    // Upper groove shows the current channel, the lower one falls back.
    const int y1 = 34;
    const int y2 = 50;
    // Two grooves, two sides and seven steps make 28 points. Columns without a record count too,
    // because the hook is called for them as well.
    ASSERT_EQ(tl->points.size(), 2u * 2u * 7u);
    for (const auto& p : tl->points) {
        if (p.y == y1)
            EXPECT_EQ(p.type, p.x >= 5 ? 1 : 0) << p.x;
        else if (p.y == y2)
            EXPECT_EQ(p.type, p.x >= 5 ? 1 : 2) << p.x;
        else
            ADD_FAILURE() << "point off the grooves at y " << p.y;
    }
}

// Twenty alarms of 30 s each spread over the view: at every zoom each one is
// drawn in the upper half of both grooves, in a column whose span holds it,
// however far apart the columns' sampled seconds lie.
TEST(TimeLineGrooves, EveryAlarmInViewIsDrawnAtEveryZoom)
{
    // In seconds since the epoch, with end exclusive.
    struct Alarm {
        unsigned int begin;
        unsigned int end;
    };
    // At range 10 one column spans 67.5 s and at range 15 it spans 31.5 minutes, both longer than
    // an alarm. Sampling a single second per column would miss most of them.
    for (int range : {10, 13, 14, 15}) {
        auto tl = makeTimeLine(1280, range);
        const qint64 middle = kMiddle.toSecsSinceEpoch();
        const qint64 span = TimeLine::TimeRangeMiliseconds[range] / 1000;
        std::vector<Alarm> alarms;
        for (int a = 0; a < 20; ++a) {
            // Spreads the alarms evenly from the left edge. At range 10 the span is 86400 s, so
            // they are 4320 s apart; the last begins 39877 s after the middle, still inside the
            // right half of 43200 s.
            const unsigned int begin = static_cast<unsigned int>(middle - span / 2 + (a * span) / 20 + 997);
            alarms.push_back({begin, begin + 30});
        }
        FakeDataSource source;
        // Like a record store: the second under an alarm answers "alarm",
        // every other second nothing.
        source.answer = [&](unsigned int second, bool) {
            for (const Alarm& alarm : alarms) {
                if (second >= alarm.begin && second < alarm.end)
                    return RecordAnswer{1, 2};
            }
            return RecordAnswer{};
        };
        source.alarm = [&](unsigned int begin, unsigned int end, bool) {
            for (const Alarm& alarm : alarms) {
                // Overlap of two half-open spans: an alarm 100 to 130 meets a column 129 to 160,
                // but not one from 130 to 160.
                if (alarm.begin < end && begin < alarm.end)
                    return true;
            }
            return false;
        };
        tl->setTimeLineDataMgr(&source);
        tl->grab();
        const qint64 precision = tl->pixelPrecision();
        for (int groove : {34, 50}) {
            int shown = 0;
            for (const Alarm& alarm : alarms) {
                bool drawn = false;
                for (const auto& p : tl->points) {
                    // Mode 2 marks an alarm; points of the other modes and the other groove say
                    // nothing about this one.
                    if (p.y != groove || p.mode != 2)
                        continue;
                    // The seconds of the column the point stands in.
                    const qint64 k = p.x - 640;
                    // With 67500 ms per column, k = 1 covers seconds 67 to 135 after the middle
                    // and k = -1 the 67 seconds before it. The end is kept at least one second
                    // past the start, so that a column shorter than a second is not empty.
                    const qint64 from = k >= 0 ? middle + (k * precision) / 1000 : middle - (-k * precision) / 1000;
                    const qint64 to = qMax(from + 1, middle + ((k + 1) * precision) / 1000);
                    drawn = drawn || (alarm.begin < to && from < alarm.end);
                }
                shown += drawn ? 1 : 0;
            }
            // The count is taken per groove, so an alarm shown in one groove cannot hide its
            // absence from the other.
            EXPECT_EQ(shown, 20) << "range " << range << " groove at y " << groove;
        }
    }
}

TEST(TimeLineGrooves, NothingInViewMeansNoColumnQueries)
{
    auto tl = makeTimeLine(200, 0);
    // The base class is used as it is, to check that a source without overrides leads to no
    // points.
    TimeLineDataMgrBase base;
    tl->setTimeLineDataMgr(&base);
    tl->grab();
    EXPECT_TRUE(tl->points.empty());

    FakeDataSource source;
    source.range = [](const QDateTime&, const QDateTime&) { return false; };
    tl->setTimeLineDataMgr(&source);
    tl->grab();
    // An exact count: unlock still follows when the range question is answered with no, and no
    // alarm or column question slips in between.
    ASSERT_EQ(source.calls.size(), 3u);
    EXPECT_EQ(source.calls[0].kind, "lock");
    EXPECT_EQ(source.calls[1].kind, "range");
    EXPECT_EQ(source.calls[2].kind, "unlock");
}

TEST(TimeLineGrooves, ColoursByTypeAndMode)
{
    auto tl = makeTimeLine(400, 0, 60);  // 750 ms per pixel
    FakeDataSource source;
    const qint64 middle = kMiddle.toSecsSinceEpoch();
    // Right of the middle: 30 px bands of type 1, 2, 5 and alarm recordings.
    source.answer = [&](unsigned int second, bool) {
        // Questions come in whole seconds and one second is 1.33 px: second 23 gives pixel 30 and
        // so the second band. The probes below lie at band centres, 15 px from an edge, where this
        // rounding does not matter.
        const qint64 px = (static_cast<qint64>(second) - middle) * 1000 / 750;
        if (px <= 0 || px >= 120)
            return RecordAnswer{};
        const int band = static_cast<int>(px / 30);
        // The last band pairs mode 2 with type 9, which has no colour of its own in this test, to
        // show that the mode alone makes it red.
        const RecordAnswer bands[4] = {{1, 1}, {2, 1}, {5, 1}, {9, 2}};
        return bands[band];
    };
    tl->setTimeLineDataMgr(&source);
    const QImage image = tl->grab();
    const int y1 = 34;
    // Type 1 and alarms are probed 2 px above the groove's centre, types 2 and 5 the same distance
    // below it, because each kind fills just its own half.
    struct Probe {
        int x;
        int y;
        QColor colour;
    } probes[] = {
        {200 + 15, y1 - 2, QColor(255, 160, 152)},
        {200 + 45, y1 + 2, QColor(0, 240, 0)},
        {200 + 75, y1 + 2, QColor(0, 128, 0)},
        {200 + 105, y1 - 2, QColor(255, 0, 0)},
        {200 + 15, y1 + 3, QColor(60, 60, 60)},   // lower half of the groove stays empty for type 1
        {100, y1, QColor(60, 60, 60)},            // nothing recorded left of the middle
    };
    for (const Probe& p : probes)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
}

namespace {

// The grooves as drawn a point at a time with the point pen, in the pass's
// column order: what the gathered drawing must look like.
class OnePointAtATimeTimeLine : public TimeLine
{
public:
    OnePointAtATimeTimeLine() { setStyleSheet(timeLineStyle()); }

protected:
    void drawRecordDataPoint(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode, QPen& pen,
                             QPainter& painter) override
    {
        const int t = static_cast<int>(type);
        const int m = static_cast<int>(mode);
        QColor color;
        int dy = -2;
        // The alarm mode is tested before the type, so {9, 2} turns red although type 9 has no
        // branch. {1, 1} is drawn above the centre, {2, 1} and {5, 1} below it, and {0, 0} draws
        // nothing.
        if (m == 2) {
            color = QColor(255, 0, 0);
        } else if (m == 1 && t == 1) {
            color = QColor(255, 160, 152);
        } else if (m == 1 && (t == 2 || t == 5)) {
            color = t == 2 ? QColor(0, 240, 0) : QColor(0, 128, 0);
            dy = 2;
        } else {
            return;
        }
        // Only the colour changes; the width and cap of the caller's pen are kept, since they
        // decide how far neighbouring points overlap.
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawPoint(x, y + dy);
    }
};

}  // namespace

// Bands a few pixels wide of every colour on both sides of the middle, where
// the pass runs outward and overlapping points of neighbouring columns
// cover each other, with alarms inside columns and the lower groove falling
// back to other channels.
TEST(TimeLineGrooves, GatheredPointsLookLikePointsDrawnOneByOne)
{
    const qint64 middle = kMiddle.toSecsSinceEpoch();
    FakeDataSource source;
    auto bandAt = [middle](unsigned int second) {
        // Range 10 over 1920 px gives 45000 ms per pixel, so this is the column's distance from
        // the middle. Adding 1000 keeps it positive down to the left edge at about -960, as %
        // would otherwise give negative indexes.
        const qint64 px = (static_cast<qint64>(second) - middle) * 1000 / 45000;
        return (px + 1000) % 23;
    };
    source.answer = [&](unsigned int second, bool currentOnly) {
        const qint64 band = bandAt(second);
        // Both tables are indexed by the same kind. Where the current channel has {0, 0} the other
        // one answers {1, 2}, so the fallback puts an alarm in the lower groove alone.
        const RecordAnswer current[] = {{1, 1}, {2, 1}, {5, 1}, {9, 2}, {0, 0}};
        const RecordAnswer any[] = {{5, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 2}};
        const int kind = static_cast<int>(band % 5);
        return currentOnly ? current[kind] : any[kind];
    };
    // True in bands 3, 10 and 17 of 23, mostly in columns whose own sample is not an alarm, so the
    // alarm question has to override the sampled record there.
    source.alarm = [&](unsigned int begin, unsigned int, bool) { return bandAt(begin) % 7 == 3; };
    auto gathered = makeTimeLine(1920, 10);
    // Set up step by step like makeTimeLine() does it; size, range, middle time and source must
    // match, or the images would differ for reasons other than the drawing.
    OnePointAtATimeTimeLine single;
    single.resize(1920, 60);
    single.show();
    single.updateTimeRange(10);
    single.setMiddleDateTime(kMiddle);
    gathered->setTimeLineDataMgr(&source);
    single.setTimeLineDataMgr(&source);
    const QImage image = gathered->grab();
    QImage expected(single.size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    single.render(&expected);
    ASSERT_EQ(image.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // Two images without any records would also be equal. 1920 columns in two grooves make at
    // least 3840 points, so this bound shows that the pass really ran.
    EXPECT_GT(gathered->points.size(), 3000u);
}

// ---- selection -------------------------------------------------------------

TEST(TimeLineSelection, NewSelectionSpans120PixelsRightOfTheMiddle)
{
    auto tl = makeTimeLine(1000, 0);
    tl->setSelectMode(true);
    EXPECT_EQ(tl->timeLineLeftHandleTime(), kMiddle);
    // 120 px at 300 ms each is 36 s, so the new selection ends at 10:00:36.
    EXPECT_EQ(tl->timeLineRightHandleTime(), kMiddle.addMSecs(120 * 300));
    auto* leftQuick = tl->part<QPushButton>("leftQuickBtn");
    auto* rightQuick = tl->part<QPushButton>("rightQuickBtn");
    // isVisibleTo() asks whether the button would show inside the time line, independent of
    // whether the window itself is on screen.
    EXPECT_FALSE(leftQuick->isVisibleTo(tl.get()));
    EXPECT_FALSE(rightQuick->isVisibleTo(tl.get()));

    // Turning the mode off and on starts a new selection at the middle time again.
    tl->setSelectMode(false);
    tl->setSelectMode(true);
    EXPECT_EQ(tl->timeLineLeftHandleTime(), kMiddle);
}

TEST(TimeLineSelection, HandleBeyondTheRightEdgeShowsItsQuickButtonAndNoShade)
{
    auto tl = makeTimeLine(1000, 0);
    tl->setSelectMode(true);
    tl->setTimeLineLeftHandleTime(kMiddle.addSecs(-60));   // 200 px left of the middle
    tl->setTimeLineRightHandleTime(kMiddle.addSecs(3600));  // far right: its button shows at once
    auto* rightQuick = tl->part<QPushButton>("rightQuickBtn");
    EXPECT_TRUE(rightQuick->isVisibleTo(tl.get()));
    // The button covers columns 979 to 994, which leaves 5 px to the right edge.
    EXPECT_EQ(rightQuick->geometry(), QRect(1000 - 21, 5, 16, 16));

    const QImage image = tl->grab();
    const QColor shade(0, 0, 250);
    // The left handle stands at x 300, so column 100 lies outside the selection and is shaded.
    // Columns 600 and 990 are inside it, because the right handle is 12000 px away from the
    // middle.
    EXPECT_EQ(QColor(image.pixel(100, 42)), shade);
    EXPECT_NE(QColor(image.pixel(990, 42)), shade);
    EXPECT_NE(QColor(image.pixel(600, 42)), shade);

    QSignalSpy changed(tl.get(), &TimeLine::dateTimeChanged);
    rightQuick->click();
    ASSERT_EQ(changed.count(), 1);
    // The click centres the view on the handle's own time, and the second argument, the reset
    // flag, is true because this is a jump.
    EXPECT_EQ(changed[0][0].toDateTime(), kMiddle.addSecs(3600));
    EXPECT_TRUE(changed[0][1].toBool());
}

// Dragging a handle of a 60-pixel time line: the panel's texts lie inside the
// widget, one line apart, with their times in full.
TEST(TimeLineSelection, HandleDragPanelFitsTheWidgetWithTimesInFull)
{
    // The 456 ms show up in the dragged handle's own text, while the panel leaves them out. 65 s
    // later gives 15:03:08 and a span of 0:01:05.
    const QDateTime start(QDate(2026, 3, 14), QTime(15, 2, 3, 456));
    for (const char* which : {"left", "right"}) {
        auto tl = makeTimeLine(1280, 3);
        tl->setMiddleDateTime(start);
        tl->setSelectMode(true);
        tl->setTimeLineRightHandleTime(start.addSecs(65));
        auto handles = tl->findChildren<TimeSelectHandle*>();
        ASSERT_EQ(handles.size(), 2);
        // findChildren() lists children in their stacking order, so this choice relies on the left
        // handle coming before the right one.
        TimeSelectHandle* handle = handles[std::string(which) == "left" ? 0 : 1];
        // The panel is drawn while a handle is held, so the paint has to happen between the press
        // and the release.
        sendMouse(handle, QEvent::MouseButtonPress, QPoint(2, 10));
        RecordingDevice device;
        tl->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        sendMouse(handle, QEvent::MouseButtonRelease, QPoint(2, 10));

        const QStringList wanted = {handle->dateTime().toString("HH:mm:ss.zzz"), "Start", "15:02:03", "End",
                                    "15:03:08", "Span", "0:01:05"};
        std::vector<QRectF> lines;
        for (const QString& text : wanted) {
            // The search is for the full string; a text shortened with an ellipsis would not be
            // found.
            const int at = device.engine.texts.indexOf(text);
            ASSERT_GE(at, 0) << which << ": no text " << text << " in " << device.engine.texts.join("|");
            const QRectF box = device.engine.textBoxes[at];
            EXPECT_GE(box.top(), 0) << which << " " << text;
            EXPECT_LE(box.bottom(), 60) << which << " " << text;
            EXPECT_GE(box.left(), 0) << which << " " << text;
            EXPECT_LE(box.right(), 1280) << which << " " << text;
            // Only the three captions are collected, since a caption and its value share a line
            // and would fail the order check below.
            if (text == "Start" || text == "End" || text == "Span")
                lines.push_back(box);
        }
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_LE(lines[i].bottom(), lines[i + 1].top()) << which << ": panel lines touch";
    }
}

TEST(TimeLineSelection, HandlesCannotCrossAndScrollAtTheBorders)
{
    auto tl = makeTimeLine(1000, 0);
    tl->setSelectMode(true);
    const QDateTime leftTime = tl->timeLineLeftHandleTime();
    // Left handle dragged past the right handle's right edge: refused.
    tl->onLeftSelectHandleDragMoving(200, 0);
    EXPECT_EQ(tl->timeLineLeftHandleTime(), leftTime);
    // A move inside the allowed span shifts its time by dx pixels.
    tl->onLeftSelectHandleDragMoving(10, 0);
    EXPECT_EQ(tl->timeLineLeftHandleTime(), leftTime.addMSecs(10 * 300));
    // The right handle may not pass the left handle's left edge.
    const QDateTime rightTime = tl->timeLineRightHandleTime();
    // The right handle stands at 620 and would land at 320, left of the other one at 510.
    tl->onRightSelectHandleDragMoving(-300, 0);
    EXPECT_EQ(tl->timeLineRightHandleTime(), rightTime);

    // Near the left border the view scrolls 20 px per tick toward earlier
    // times while the handles keep their times.
    const qint64 x = tl->xOffset();
    // From 510 this leads beyond the left border, which starts the border scrolling; the calls
    // below stand for two ticks of its timer, 20 px or 6 s each.
    tl->onLeftSelectHandleDragMoving(-600, 0);
    tl->onTimerTouchBorder();
    tl->onTimerTouchBorder();
    EXPECT_EQ(tl->xOffset(), x - 40);
    EXPECT_EQ(tl->timeLineLeftHandleTime(), leftTime.addMSecs(10 * 300));
    // Near the right border it scrolls the other way.
    tl->onRightSelectHandleDragMoving(600, 0);
    tl->onTimerTouchBorder();
    // One tick to the right takes back 20 of the 40 px scrolled before.
    EXPECT_EQ(tl->xOffset(), x - 20);
}

// ---- playback --------------------------------------------------------------

TEST(TimeLinePlay, StepsFollowTheSpeedTable)
{
    // The step doubles with the index from 5 ms at 0, so index 6 gives 5 * 64 = 320. The value 42
    // lies outside the table and gets the step of index 3, 40 ms.
    const std::pair<int, qint64> speeds[] = {{0, 5}, {1, 10}, {2, 20}, {3, 40}, {4, 80},
                                             {5, 160}, {6, 320}, {7, 640}, {42, 40}};
    for (const auto& s : speeds) {
        auto tl = makeTimeLine(1000, 0);
        tl->setPlaySpeed(static_cast<TimeLine::TimeLineSpeed>(s.first));
        tl->setPlayControlType(TimeLine::ControlPlayForward);
        tl->onTimerPlay();
        EXPECT_EQ(kMiddle.msecsTo(tl->middleDateTime()), s.second) << "speed " << s.first;
        // A tick backwards by the same step must land exactly where the forward one began, so
        // rounding to pixels may not enter playback.
        tl->setPlayControlType(TimeLine::ControlPlayBackward);
        tl->onTimerPlay();
        EXPECT_EQ(tl->middleDateTime(), kMiddle) << "speed " << s.first;
    }
}

TEST(TimeLinePlay, LoopsInsideTheSelectionWithAReset)
{
    auto tl = makeTimeLine(1000, 0);
    tl->setSelectMode(true);
    // The left handle stands at the middle from the start of the selection, so the loop is 100 ms
    // long, two and a half steps at normal speed.
    tl->setTimeLineRightHandleTime(kMiddle.addMSecs(100));
    tl->setPlaySpeed(TimeLine::SpeedNormal);
    tl->setPlayControlType(TimeLine::ControlPlayForward);
    EXPECT_TRUE(tl->playTimerRunning());
    QSignalSpy changed(tl.get(), &TimeLine::dateTimeChanged);
    tl->onTimerPlay();  // +40
    tl->onTimerPlay();  // +80
    tl->onTimerPlay();  // +120 passes the right handle: back to the left one
    ASSERT_EQ(changed.count(), 3);
    // The flag separates ordinary steps from jumps: false for the first two, true when the loop
    // starts again.
    EXPECT_FALSE(changed[0][1].toBool());
    EXPECT_FALSE(changed[1][1].toBool());
    EXPECT_EQ(changed[2][0].toDateTime(), kMiddle);
    EXPECT_TRUE(changed[2][1].toBool());

    // Playback now stands on the left handle, so one step back would be 40 ms before it and wraps
    // at once.
    tl->setPlayControlType(TimeLine::ControlPlayBackward);
    changed.clear();
    tl->onTimerPlay();  // before the left handle: jump to the right one
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toDateTime(), kMiddle.addMSecs(100));
    EXPECT_TRUE(changed[0][1].toBool());
}

TEST(TimeLinePlay, TimerRunsOnlyWhilePlayingWithASpeed)
{
    auto tl = makeTimeLine(1000, 0);
    tl->setPlaySpeed(TimeLine::SpeedNone);
    tl->setPlayControlType(TimeLine::ControlPlayForward);
    // Play without a speed does not start the timer, and setting a speed afterwards does not start
    // it either. The play command has to be given again.
    EXPECT_FALSE(tl->playTimerRunning());
    tl->setPlaySpeed(TimeLine::SpeedNormal);
    EXPECT_FALSE(tl->playTimerRunning());
    tl->setPlayControlType(TimeLine::ControlPlayForward);
    EXPECT_TRUE(tl->playTimerRunning());
    // 7 is no known control type; it is ignored and leaves the running timer alone.
    tl->setPlayControlType(static_cast<TimeLine::TimeLineControlType>(7));
    EXPECT_TRUE(tl->playTimerRunning());
    tl->setPlayControlType(TimeLine::ControlPause);
    EXPECT_FALSE(tl->playTimerRunning());
}

// ---- dragging and inertia --------------------------------------------------

TEST(TimeLineDrag, DragMovedOnlyPastTheDeadZone)
{
    // 3 px is the largest distance still inside the dead zone and 4 the smallest outside it, tried
    // in both directions.
    for (int distance : {3, -3, 4, -4}) {
        auto tl = makeTimeLine(1000, 0);
        QSignalSpy moved(tl.get(), &TimeLine::dragMoved);
        sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
        for (int step = 1; step <= qAbs(distance); ++step)
            sendMove(tl.get(), QPoint(500 + (distance > 0 ? step : -step), 40), true);
        if (qAbs(distance) > 3) {
            // Ten more moves in the same drag check that the signal comes once per drag and not
            // once per move.
            for (int extra = 1; extra <= 10; ++extra)
                sendMove(tl.get(), QPoint(500 + distance + (distance > 0 ? extra : -extra), 40), true);
        }
        sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(500, 40));
        EXPECT_EQ(moved.count(), qAbs(distance) > 3 ? 1 : 0) << distance;
    }
}

TEST(TimeLineDrag, FlickCoastsWithDecayingSpeedOnTheProcessorClock)
{
    auto tl = makeTimeLine(1000, 0);
    QSignalSpy stopped(tl.get(), &TimeLine::dragMovingStop);
    tl->fakeClock = 1000;
    // The press takes the clock at 1000. The release at 11000 makes 10000 / 2500 = 4 units, and 40
    // px over 4 units is a speed of 10.
    sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
    sendMove(tl.get(), QPoint(460, 40), true);  // 40 px to the left: later times
    tl->fakeClock = 1000 + 10000;              // 4 units of 2.5 ms: speed 10
    const qint64 start = tl->xOffset();
    sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(460, 40));
    // The release has to leave the stop signal to the end of the coasting.
    EXPECT_EQ(stopped.count(), 0);

    std::vector<qint64> steps;
    qint64 last = tl->xOffset();
    // The speed drops by one before each step, which gives 9 down to 1, together 45 px. Twelve
    // ticks are more than the nine needed, so a second stop signal or a late step would show up.
    for (int tick = 0; tick < 12; ++tick) {
        tl->onTimerInertia();
        if (tl->xOffset() != last)
            steps.push_back(tl->xOffset() - last);
        last = tl->xOffset();
    }
    EXPECT_EQ(steps, (std::vector<qint64>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // start was read before the release, so this also shows that letting go does not move the view
    // by itself.
    EXPECT_EQ(tl->xOffset(), start + 45);
    EXPECT_EQ(stopped.count(), 1);
}

TEST(TimeLineDrag, PressWhileCoastingStopsAndSlowDragStopsAtRelease)
{
    auto tl = makeTimeLine(1000, 0);
    QSignalSpy stopped(tl.get(), &TimeLine::dragMovingStop);
    tl->fakeClock = 0;
    sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
    sendMove(tl.get(), QPoint(470, 40), true);
    tl->fakeClock = 2500;  // one unit: speed 30
    sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(470, 40));
    // After one tick the speed of 30 is far from used up, so the next press meets a time line
    // still in motion.
    tl->onTimerInertia();
    EXPECT_EQ(stopped.count(), 0);
    sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
    // The press ends the coasting and sends its stop signal at once, before a new drag begins.
    EXPECT_EQ(stopped.count(), 1);

    // A slow drag (no processor time passed) stops at the release.
    sendMove(tl.get(), QPoint(490, 40), true);
    // The clock has not moved since the press, so no time has passed to divide by; the drag must
    // end without coasting.
    sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(490, 40));
    EXPECT_EQ(stopped.count(), 2);
    // A release without movement emits nothing.
    sendMouse(tl.get(), QEvent::MouseButtonPress, QPoint(500, 40));
    sendMouse(tl.get(), QEvent::MouseButtonRelease, QPoint(500, 40));
    EXPECT_EQ(stopped.count(), 2);
}

// ---- calendar drop-down ---------------------------------------------------

TEST(TimeLineCalendar, DropsDownFromTheLabelsAndCommitsAJump)
{
    auto tl = makeTimeLine(1000, 0);
    QSignalSpy aboutToShow(tl.get(), &TimeLine::calendarAboutToShow);
    QSignalSpy hidden(tl.get(), &TimeLine::calendarHaveBeenHidden);
    QSignalSpy changed(tl.get(), &TimeLine::dateTimeChanged);
    auto* dateLabel = tl->part<QLabel>("dateLabel");
    // The calendar is made when it first drops down.
    EXPECT_EQ(tl->findChild<CalendarPicker*>(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // Sends its own event because sendMouse() derives the global position from the widget, and
    // here the global position alone decides where the calendar opens.
    auto pressAt = [&](const QPoint& global) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(dateLabel, &press);
    };
    pressAt(QPoint(100, 50));
    auto* picker = tl->findChild<CalendarPicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // The offscreen platform may add a small window frame offset.
    EXPECT_NEAR(picker->pos().x(), 100, 2);
    EXPECT_NEAR(picker->pos().y(), 50, 2);
    EXPECT_EQ(aboutToShow.count(), 1);
    picker->hide();
    EXPECT_EQ(hidden.count(), 1);

    // Near the bottom of the screen it opens upward by its own height.
    pressAt(QPoint(100, screen.height() - 40));
    EXPECT_NEAR(picker->pos().y(), screen.height() - 40 - picker->height(), 2);

    // Confirming centres the time line on the chosen day with a reset.
    auto* days = picker->findChild<QTableWidget*>("dayTableWidget");
    // The 1st stands in row 0, column 0, so row 2 of that column is 1 + 2 * 7 = 15.
    emit days->cellClicked(2, 0);  // 15 March 2026 (the 1st is a Sunday)
    for (QPushButton* b : picker->findChildren<QPushButton*>()) {
        if (b->text() == "Go to")
            b->click();
    }
    ASSERT_GE(changed.count(), 1);
    // The last signal is read because the confirmation may send more than one. The date is
    // replaced while 10:00 is kept as the time of day.
    EXPECT_EQ(changed.last()[0].toDateTime(), QDateTime(QDate(2026, 3, 15), kMiddle.time()));
    EXPECT_TRUE(changed.last()[1].toBool());
    EXPECT_EQ(tl->middleDateTime().date(), QDate(2026, 3, 15));
}

// ---- buffered variants -----------------------------------------------------

namespace {

// Counts how often a buffered variant redraws its buffer and forwards the call. The base depends
// on the template parameter, so its members need this-> or Base:: to be found.
template <typename Base>
class CountingTimeLine : public Base
{
public:
    int rebuilds = 0;

    CountingTimeLine() { this->setStyleSheet(timeLineStyle()); }

    QImage grab()
    {
        QImage image(this->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        this->render(&image);
        return image;
    }

protected:
    void drawMemRecrodDataPixmap(const QRect& rect) override
    {
        ++rebuilds;
        Base::drawMemRecrodDataPixmap(rect);
    }
};

}  // namespace

TEST(MemBufferTimeLine, RebuildsEveryPaintWhenStoppedAndEvery25thWhilePlaying)
{
    CountingTimeLine<MemBufferTimeLine> tl;
    tl.resize(300, 60);
    tl.show();
    tl.setMiddleDateTime(kMiddle);
    FakeDataSource source;
    tl.setTimeLineDataMgr(&source);
    // Showing the widget and setting the time may already have painted, so the count starts again
    // here.
    tl.rebuilds = 0;
    for (int i = 0; i < 3; ++i)
        tl.grab();
    EXPECT_EQ(tl.rebuilds, 3);

    tl.setPlayControlType(TimeLine::ControlPlayForward);
    std::vector<int> rebuiltAt;
    // 60 paints hold at least two rebuilds 25 apart wherever the count begins. The loop does not
    // return to the event loop, so the play timer cannot fire and move the view between paints.
    for (int paint = 0; paint < 60; ++paint) {
        const int before = tl.rebuilds;
        tl.grab();
        if (tl.rebuilds != before)
            rebuiltAt.push_back(paint);
    }
    ASSERT_GE(rebuiltAt.size(), 2u);
    // Only the distances are checked, as the paint with the first rebuild depends on the paints
    // before it.
    for (size_t i = 1; i < rebuiltAt.size(); ++i)
        EXPECT_EQ(rebuiltAt[i] - rebuiltAt[i - 1], 25);
    tl.setPlayControlType(TimeLine::ControlStop);
}

TEST(MemBufferTimeLine, BufferShowsTheSameColumnsAsTheDirectPass)
{
    FakeDataSource source;
    const qint64 middle = kMiddle.toSecsSinceEpoch();
    source.answer = [&](unsigned int second, bool) {
        return static_cast<qint64>(second) > middle ? RecordAnswer{2, 1} : RecordAnswer{};
    };
    CountingTimeLine<MemBufferTimeLine> tl;
    tl.resize(300, 60);
    tl.show();
    tl.setMiddleDateTime(kMiddle);
    tl.setTimeLineDataMgr(&source);
    const QImage image = tl.grab();
    // y 36 is 2 px below the centre of the upper groove, where type 2 is drawn. Column 200 lies
    // right of the middle at 150, and column 100 left of it shows an empty groove.
    EXPECT_EQ(QColor(image.pixel(200, 36)), QColor(0, 240, 0));
    EXPECT_EQ(QColor(image.pixel(100, 36)), QColor(60, 60, 60));
}

// The simple time line at its own minimum height has no recording area:
// nothing is buffered, nothing asked, nothing warned about.
TEST(SimpleTimeLine, NoRecordingAreaMeansNoBufferNoQueriesAndNoWarnings)
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture.
    // The assignment below starts again from zero when the test is repeated in one process.
    static int warnings = 0;
    warnings = 0;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            ++warnings;
    });
    SimpleTimeLine tl;
    tl.setStyleSheet(timeLineStyle());
    tl.resize(400, 25);
    tl.show();
    FakeDataSource source;
    tl.setTimeLineDataMgr(&source);
    QImage image(tl.size(), QImage::Format_ARGB32);
    tl.render(&image);
    // Playing takes the other path of the buffer's rebuild rhythm, so the missing area is painted
    // in both states.
    tl.setPlayControlType(TimeLine::ControlPlayForward);
    tl.render(&image);
    // The handler applies to the whole process, so it is put back before the checks; no ASSERT
    // stands earlier that could leave the test with it still installed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
    // Not even lock or range is asked, unlike a view with a recording area where the range
    // question is answered with no.
    EXPECT_TRUE(source.calls.empty()) << source.calls.size() << " calls";
}

TEST(SimpleTimeLine, OneGrooveForTheChannelAndNoneWithoutSource)
{
    CountingTimeLine<SimpleTimeLine> tl;
    tl.resize(200, 40);
    tl.show();
    tl.setMiddleDateTime(kMiddle);
    QImage image = tl.grab();
    // Without a source the groove's background is not painted; with one that has no records it is,
    // as the next paint shows.
    EXPECT_NE(QColor(image.pixel(50, 34)), QColor(60, 60, 60));

    FakeDataSource source;
    tl.setTimeLineDataMgr(&source);
    image = tl.grab();
    EXPECT_EQ(QColor(image.pixel(50, 34)), QColor(60, 60, 60));
    ASSERT_GT(source.count("guid"), 0);
    for (const auto& call : source.calls) {
        if (call.kind == "guid") {
            // Before a channel is set the source is asked with a null pointer, so a data source
            // for this widget has to accept one.
            EXPECT_EQ(call.guid, nullptr);
        }
    }
    EXPECT_EQ(source.count("current") + source.count("any"), 0);

    // Static storage keeps the pointer valid for as long as the time line may use it.
    static const char guid[] = "channel-7";
    tl.setChannelGUID(guid);
    source.calls.clear();
    tl.grab();
    ASSERT_GT(source.count("guid"), 0);
    // Index 2 is the first question after lock and range. The comparison is by address, which
    // shows that the pointer is passed on as it was given and its text is not copied.
    EXPECT_EQ(source.calls[2].guid, guid);
}
