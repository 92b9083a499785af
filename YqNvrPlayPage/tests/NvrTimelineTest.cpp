// The recorder time line at 1320 pixels over the real record manager and
// a grid of sixteen fake tiles: its scale and offsets, the pieces, the play
// markers and the headers it paints, clicks, drags and their inertia, row
// scrolling and the time-selection handles.
#include "NvrWorld.h"

#include <NvrTimeline.h>

#include <Artefacts.h>
#include <PaintedText.h>
#include <ScopedLocalZone.h>

#include <PlayView.h>
#include <TimeSelectHandle.h>
#include <VideoWndInfo.h>

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace nvr_test;

namespace {

const QColor kGroove(10, 10, 10);
const QColor kHeader(20, 20, 20);
const QColor kMask(0, 0, 200);
const QColor kNormal(255, 160, 152);
const QColor kAlarm(255, 0, 0);
const QColor kType2(0, 240, 0);
const QColor kType5(0, 128, 0);
// The middle of the skin's play marker.
const QColor kMarker(80, 170, 255);

// Top of the window row r (0..3).
int rowTop(int r)
{
    return 36 + 24 * r;
}

// A time line whose processor clock the test sets.
class ClockedTimeline : public NvrTimeline
{
public:
    clock_t clockNow = 0;

protected:
    clock_t processorClock() const override { return clockNow; }
};

class Timeline : public ::testing::Test {
protected:
    Timeline() : m_world(sixteenCells()) {}

    void SetUp() override
    {
        m_world.open("grid");
        ASSERT_EQ(16, m_world.view->numToShow());
        m_world.view->setSyncControl(false);
        m_line = std::make_unique<ClockedTimeline>();
        m_line->setDataGrooveBkColor(kGroove);
        m_line->setHeaderBkColor(kHeader);
        m_line->setTickMaskColor(QColor(200, 200, 200));
        m_line->setHeaderTextColor(Qt::white);
        m_line->setSemitransparentLayerColor(kMask);
        m_line->resize(1320, NvrTimeline::kHeight);
        m_line->show();
        m_line->setDateTime(QDateTime(kDay, QTime(15, 0)));
        m_line->init(YQ::PlayBackTab, YQ::NormalState, m_world.view);
        QObject::connect(m_line.get(), &NvrTimeline::selectedWndIndexChanged, m_world.view,
                         &PlayView::setSelectedWndIndex);
    }
    void TearDown() override
    {
        m_line->unInit(nullptr);
        m_line.reset();
        YqLogic::ReleaseInstance();
    }

    RecordMgr* records() { return yqRecordMgr(m_world.view); }
    YQ::_VIDEO_WND_INFO* info(int cell) { return m_world.view->getVideoWndInfo(cell); }
    QImage paint()
    {
        QImage image(m_line->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        m_line->render(&image);
        return image;
    }
    QPushButton* button(const char* name) { return m_line->findChild<QPushButton*>(name); }
    TimeSelectHandle* handle(const char* name) { return m_line->findChild<TimeSelectHandle*>(name); }

    void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void move(QPoint pos, bool held = false) { mouse(m_line.get(), QEvent::MouseMove, pos, held ? Qt::LeftButton : Qt::NoButton); }
    void press(QPoint pos) { mouse(m_line.get(), QEvent::MouseButtonPress, pos, Qt::LeftButton); }
    void release(QPoint pos) { mouse(m_line.get(), QEvent::MouseButtonRelease, pos, Qt::NoButton); }
    void click(QPoint pos)
    {
        move(pos);
        press(pos);
        release(pos);
    }
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(600, 60), QPointF(m_line->mapToGlobal(QPoint(600, 60))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_line.get(), &event);
    }
    // The seeks cell received, as times.
    std::vector<QDateTime> seeks(int cell)
    {
        std::vector<QDateTime> times;
        for (const FakeWnd::Received& r : m_world.tileIn(cell)->received) {
            if (r.type == YQ::NotifySeekTime)
                times.push_back(r.time);
        }
        return times;
    }

    grid_test::GridWorld m_world;
    std::unique_ptr<ClockedTimeline> m_line;
};

QDateTime local(int h, int m = 0, int s = 0, int dayOffset = 0)
{
    return QDateTime::fromSecsSinceEpoch(at(h, m, s, dayOffset));
}

} // namespace

TEST_F(Timeline, ScalesSpanTwelveStepsOfTheWidthAndLimitTheOffset)
{
    struct Case {
        NvrTimeline::MinTickMarksType type;
        int precision;
        int maxOffset;
        unsigned spanSeconds;
    };
    const Case cases[] = {
        {NvrTimeline::Hours2, 72000, 0, 86400},       {NvrTimeline::Hour1, 36000, 1200, 43200},
        {NvrTimeline::Minutes30, 18000, 3600, 21600}, {NvrTimeline::Minutes15, 9000, 8400, 10800},
        {NvrTimeline::Minutes10, 6000, 13200, 7200},  {NvrTimeline::Minutes5, 3000, 27600, 3600},
    };
    EXPECT_EQ(QRect(90, 36, 1230, 96), m_line->dataGrooveRect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_line->setMinTickMarksType(c.type);
        EXPECT_EQ(c.precision, m_line->pixelPrecision());
        EXPECT_EQ(c.maxOffset, m_line->maxXOffset());
        EXPECT_EQ(at(0), m_line->leftDateTime());
        EXPECT_EQ(c.spanSeconds, m_line->rightDateTime() - m_line->leftDateTime());
        EXPECT_FALSE(button("moveLeftBtn")->isVisible());
        EXPECT_EQ(c.maxOffset > 0, button("moveRightBtn")->isVisible());
        m_line->setXOffset(c.maxOffset + 50);
        EXPECT_EQ(c.maxOffset, m_line->xOffset()) << "kept within the day";
        EXPECT_EQ(at(24), m_line->rightDateTime()) << "the right edge ends the day";
        EXPECT_EQ(c.maxOffset > 0, button("moveLeftBtn")->isVisible());
        EXPECT_FALSE(button("moveRightBtn")->isVisible());
        m_line->setXOffset(-5);
        EXPECT_EQ(0, m_line->xOffset());
    }
}

TEST_F(Timeline, ZoomKeepsTheLeftEdgeAndTheWidestScaleReturnsToTheDaysStart)
{
    m_line->setMinTickMarksType(NvrTimeline::Hour1);
    m_line->setXOffset(600);
    EXPECT_EQ(at(6), m_line->leftDateTime());
    button("zoomInBtn")->click();
    EXPECT_EQ(NvrTimeline::Minutes30, m_line->minTickMarksType());
    EXPECT_EQ(1200, m_line->xOffset());
    EXPECT_EQ(at(6), m_line->leftDateTime());

    // From a late left edge, zooming out leaves the offset above the new
    // maximum until the next scroll.
    m_line->setMinTickMarksType(NvrTimeline::Minutes5);
    m_line->setXOffset(27600);
    EXPECT_EQ(at(23), m_line->leftDateTime());
    button("zoomOutBtn")->click();
    EXPECT_EQ(13800, m_line->xOffset());
    EXPECT_EQ(13200, m_line->maxXOffset());
    EXPECT_EQ(at(23), m_line->leftDateTime());
    m_line->setXOffset(m_line->xOffset());
    EXPECT_EQ(13200, m_line->xOffset());

    for (int i = 0; i < 6; ++i)
        button("zoomOutBtn")->click();
    EXPECT_EQ(NvrTimeline::Hours2, m_line->minTickMarksType());
    EXPECT_EQ(0, m_line->xOffset());
    EXPECT_EQ(at(0), m_line->leftDateTime());
    for (int i = 0; i < 8; ++i)
        button("zoomInBtn")->click();
    EXPECT_EQ(NvrTimeline::Minutes5, m_line->minTickMarksType());
}

// On the day the clocks go forward the two-hour ticks read the local
// clock at their own instants: 02:00 does not exist, so the tick two hours
// after midnight reads 03:00 and the next falls back on the even hours.
TEST_F(Timeline, TicksReadTheLocalClockOnTheDayOfAClockChange)
{
    QStringList ticks;
    {
        ScopedLocalZone zone("Europe/Berlin");
        m_line->setDateTime(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
        for (const QString& text : paintedItems(m_line.get())) {
            if (text.size() == 5 && text[2] == ':')
                ticks << text;
        }
    }
    ASSERT_GE(ticks.size(), 4) << ticks.join(' ').toStdString();
    EXPECT_EQ(ticks.mid(0, 4), QStringList({"00:00", "03:00", "04:00", "06:00"})) << ticks.join(' ').toStdString();
}

TEST_F(Timeline, TooNarrowForTwelveStepsKeepsThePrecisionAndStillPaints)
{
    m_line->resize(132, NvrTimeline::kHeight);
    EXPECT_EQ(7200000, m_line->pixelPrecision()) << "one pixel per step";
    m_line->resize(131, NvrTimeline::kHeight);
    EXPECT_EQ(7200000, m_line->pixelPrecision());
    // A finer scale with the wide precision: its ticks are zero pixels
    // apart, and the paint must still end.
    m_line->setMinTickMarksType(NvrTimeline::Minutes5);
    EXPECT_EQ(7200000, m_line->pixelPrecision());
    paint();
    m_line->resize(0, NvrTimeline::kHeight);
    EXPECT_EQ(7200000, m_line->pixelPrecision());
    paint();
}

TEST_F(Timeline, PiecesAreClippedToTheShownRangeAndColouredByTypeAndMode)
{
    storePieces(records(), "ch-1",
                {yq_test::piece("ch-1", at(23, 0, 0, -1), at(0, 30)),            // from the day before
                 yq_test::piece("ch-1", at(6), at(7), QD_RECORD_MODE_ALARM),
                 yq_test::piece("ch-1", at(10), at(9)),                          // stop before start
                 yq_test::piece("ch-1", at(5, 0, 0, 1), at(6, 0, 0, 1)),         // the next day
                 yq_test::piece("ch-1", at(23, 30), at(1, 0, 0, 1))});           // past the right edge
    storePieces(records(), "ch-2",
                {yq_test::piece("ch-2", at(12), at(13), QD_RECORD_MODE_NORMAL, QD_RECORD_TYPE_2),
                 yq_test::piece("ch-2", at(14), at(15), 0),                      // type 1, no mode: black
                 yq_test::piece("ch-2", at(16), at(17), QD_RECORD_MODE_NORMAL, 0)}); // no type: nothing
    storePieces(records(), "ch-3", {yq_test::piece("ch-3", at(12), at(13), QD_RECORD_MODE_NORMAL, QD_RECORD_TYPE_5)});

    const QImage image = paint();
    struct Sample {
        const char* what;
        int x;
        int y;
        QColor colour;
    };
    // 72 s a pixel, an hour 50 pixels: 00:30 is at x 115, 06:00 at 390, 12:00
    // at 690, 23:30 at 1265.
    const Sample samples[] = {
        {"day before, from x 90", 90, rowTop(0) + 5, kNormal},
        {"day before, to 00:30", 114, rowTop(0) + 5, kNormal},
        {"after 00:30", 116, rowTop(0) + 5, kGroove},
        {"alarm", 400, rowTop(0) + 5, kAlarm},
        {"stop before start", 560, rowTop(0) + 5, kGroove},
        {"past the right edge, to its x", 1289, rowTop(0) + 5, kNormal},
        {"right of the day", 1295, rowTop(0) + 5, kGroove},
        {"the base line stays clear", 400, rowTop(0) + 21, kGroove},
        {"type 2, lower half", 700, rowTop(1) + 15, kType2},
        {"type 2, upper half clear", 700, rowTop(1) + 5, kGroove},
        {"type 1 without mode", 800, rowTop(1) + 5, Qt::black},
        {"no type", 900, rowTop(1) + 5, kGroove},
        {"type 5", 700, rowTop(2) + 15, kType5},
        {"ch-4 has nothing", 700, rowTop(3) + 5, kGroove},
        {"header", 5, rowTop(0) + 2, kHeader},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.colour.rgb(), image.pixel(s.x, s.y)) << QColor(image.pixel(s.x, s.y)).name().toStdString();
    }
    // The next day's piece lies nowhere in view.
    for (int x = 1200; x < 1265; ++x)
        EXPECT_EQ(kGroove.rgb(), image.pixel(x, rowTop(0) + 5)) << x;

    // Scrolled by an hour at the finest scale the day-before piece is gone.
    m_line->setMinTickMarksType(NvrTimeline::Minutes5);
    m_line->setXOffset(1200);
    EXPECT_EQ(kGroove.rgb(), paint().pixel(95, rowTop(0) + 5));
}

TEST_F(Timeline, APlayMarkerShowsOnlyForAPositionWithinTheRange)
{
    struct Case {
        const char* what;
        long long position;
        bool playing;
        int markerX; // -1: none in the row
    };
    const Case cases[] = {
        {"noon", at(12), true, 690},
        {"an hour before the day", static_cast<long long>(at(0)) - 3600, true, -1},
        {"fifty days past the range", static_cast<long long>(at(0)) + 50LL * 86400, true, -1},
        {"stopped at noon", at(12), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info(0)->playing = c.playing;
        info(0)->playTime = static_cast<int>(c.position);
        const QImage image = paint();
        int found = -1;
        for (int x = 90; x < 1290 && found < 0; ++x) {
            if (image.pixel(x, rowTop(0) + 5) == kMarker.rgb())
                found = x;
        }
        if (c.markerX < 0) {
            EXPECT_EQ(-1, found);
            continue;
        }
        // The 12 pixels wide marker centred on the position's x.
        EXPECT_GE(found, c.markerX - 6);
        EXPECT_LE(found, c.markerX);
        EXPECT_EQ(kMarker.rgb(), image.pixel(c.markerX, rowTop(0) + 2 + 3));
    }
}

TEST_F(Timeline, RowsNameTheirWindowsAndScrollThroughSixteen)
{
    auto headers = [this] {
        QStringList names;
        for (const QString& item : paintedItems(m_line.get())) {
            if (item.startsWith("WND"))
                names << item;
        }
        return names;
    };
    EXPECT_EQ(QStringList({"WND1", "WND2", "WND3", "WND4"}), headers());
    wheel(-120);
    EXPECT_EQ(0, m_line->firstRowIndex()) << "four windows do not scroll";
    EXPECT_FALSE(button("rowUpBtn")->isVisible());
    EXPECT_FALSE(button("rowDownBtn")->isVisible());

    m_line->setWndCount(16);
    EXPECT_TRUE(button("rowDownBtn")->isVisible());
    m_line->setSelectedWndIndex(15);
    EXPECT_EQ(12, m_line->firstRowIndex());
    EXPECT_EQ(QStringList({"WND13", "WND14", "WND15", "WND16"}), headers());
    EXPECT_TRUE(button("rowUpBtn")->isVisible());
    EXPECT_FALSE(button("rowDownBtn")->isVisible());
    wheel(-120);
    EXPECT_EQ(12, m_line->firstRowIndex()) << "the last four rows are shown";
    m_line->setSelectedWndIndex(2);
    EXPECT_EQ(2, m_line->firstRowIndex());
    wheel(120);
    EXPECT_EQ(1, m_line->firstRowIndex());
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(3, m_line->firstRowIndex());
    m_line->setSelectedWndIndex(16);
    EXPECT_EQ(2, m_line->selectedWndIndex()) << "at most sixteen windows";
}

TEST_F(Timeline, AClickSelectsItsWindowAndSeeksAndATickRowClickOnlySeeks)
{
    QSignalSpy selected(m_line.get(), &NvrTimeline::selectedWndIndexChanged);
    // WND3 at 12:00.
    click(QPoint(690, rowTop(2) + 10));
    ASSERT_EQ(1, selected.count());
    EXPECT_EQ(2, selected.at(0).at(0).toInt());
    EXPECT_EQ(2, m_world.view->getSelectedWndIndex());
    EXPECT_EQ(std::vector<QDateTime>{local(12)}, seeks(2));

    // Scrolled to windows 12..15, the tick row seeks the selected window
    // and selects nothing.
    m_line->setWndCount(16);
    m_line->setSelectedWndIndex(13);
    m_world.view->setSelectedWndIndex(13);
    ASSERT_EQ(12, m_line->firstRowIndex());
    click(QPoint(390, 30));
    EXPECT_EQ(1, selected.count());
    EXPECT_EQ(13, m_line->selectedWndIndex());
    EXPECT_EQ(std::vector<QDateTime>{local(6)}, seeks(13));

    // A row of the scrolled list names its own window.
    click(QPoint(90, rowTop(3) + 10));
    ASSERT_EQ(2, selected.count());
    EXPECT_EQ(15, selected.at(1).at(0).toInt());
    EXPECT_EQ(std::vector<QDateTime>{local(0)}, seeks(15));
}

TEST_F(Timeline, ADragThatComesBackIsAClickAndAQuickDragRunsOnAndSlowsDown)
{
    m_line->setMinTickMarksType(NvrTimeline::Minutes5);
    m_line->setXOffset(1000);
    const QPoint start(690, rowTop(0) + 10);
    move(start);
    press(start);
    move(start + QPoint(30, 0), true);
    EXPECT_EQ(970, m_line->xOffset()) << "dragging right shows earlier times";
    move(start, true);
    release(start);
    EXPECT_EQ(1000, m_line->xOffset());
    EXPECT_EQ(std::vector<QDateTime>{m_line->dateTimeAtPos(690)}, seeks(0)) << "a click";
    yq_test::spin(120);
    EXPECT_EQ(1000, m_line->xOffset()) << "no inertia";

    // 100 pixels in 25 ms of processor time: ten pixels a tick, one less at
    // each tick, 45 pixels in all.
    m_line->clockNow = 1000000;
    press(start);
    move(start - QPoint(100, 0), true);
    m_line->clockNow += 25000;
    release(start - QPoint(100, 0));
    EXPECT_EQ(1100, m_line->xOffset());
    EXPECT_TRUE(yq_test::waitFor([this] { return m_line->xOffset() == 1145; }, 3000)) << m_line->xOffset();
    yq_test::spin(120);
    EXPECT_EQ(1145, m_line->xOffset());
    EXPECT_EQ(1u, seeks(0).size()) << "a drag seeks nothing";

    // The same drag over a whole second runs on not at all.
    press(start);
    move(start - QPoint(100, 0), true);
    m_line->clockNow += 1000000;
    release(start - QPoint(100, 0));
    yq_test::spin(120);
    EXPECT_EQ(1245, m_line->xOffset());
}

TEST_F(Timeline, AHandleHeldAgainstTheLeftBorderScrollsTwentyPixelsATickDownToTheStart)
{
    m_line->setMinTickMarksType(NvrTimeline::Minutes5);
    m_line->setXOffset(100);
    m_line->setTimeSelectMode(true);
    TimeSelectHandle* left = handle("leftSelectHandle");
    ASSERT_TRUE(left->isVisible());
    EXPECT_EQ(QRect(90, 36, 5, 96), left->geometry());
    EXPECT_EQ(m_line->leftEdgeDateTime(), m_line->timeLineLeftHandleTime());
    EXPECT_EQ(m_line->leftEdgeDateTime().addMSecs(120 * 3000), m_line->timeLineRightHandleTime());

    mouse(left, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    mouse(left, QEvent::MouseMove, QPoint(-3, 10), Qt::LeftButton);
    ASSERT_TRUE(yq_test::waitFor([this] { return m_line->xOffset() != 100; }, 1000));
    EXPECT_EQ(80, m_line->xOffset());
    ASSERT_TRUE(yq_test::waitFor([this] { return m_line->xOffset() == 0; }, 1000));
    mouse(left, QEvent::MouseButtonRelease, QPoint(-3, 10), Qt::NoButton);

    // Its time stays; the earlier view moved it right.
    EXPECT_EQ(at(0) + 300, m_line->timeLineLeftHandleTime().toSecsSinceEpoch());
    EXPECT_EQ(90 + 100, left->x());
    m_line->setXOffset(60);
    yq_test::spin(80);
    EXPECT_EQ(60, m_line->xOffset()) << "the drag's end stopped the scrolling";
}

TEST_F(Timeline, ADraggedHandleShowsItsTimeAndTheRangesStartEndAndSpan)
{
    m_line->setTimeSelectMode(true);
    TimeSelectHandle* left = handle("leftSelectHandle");
    TimeSelectHandle* right = handle("rightSelectHandle");
    const QDateTime start(kDay, QTime(9, 5, 3, 40));
    left->setDateTime(start);
    right->setDateTime(start.addSecs(25 * 3600));
    left->move(544, 36);
    right->move(900, 36);
    mouse(left, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    const QStringList items = paintedItems(m_line.get());
    for (const char* text : {"9:5:3.40", "Start", "9:5:3", "End", "10:5:3", "Span", "25:0:0"})
        EXPECT_TRUE(items.contains(text)) << text << " in " << items.join('|').toStdString();
    mouse(left, QEvent::MouseButtonRelease, QPoint(2, 10), Qt::NoButton);
    EXPECT_FALSE(paintedItems(m_line.get()).contains("Span")) << "only while dragged";

    // Outside the range the groove is masked; between the handles it is not.
    const QImage image = paint();
    EXPECT_EQ(kMask.rgb(), image.pixel(300, rowTop(1) + 5));
    EXPECT_EQ(kGroove.rgb(), image.pixel(700, rowTop(1) + 5));
    m_line->setTimeSelectMode(false);
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(kGroove.rgb(), paint().pixel(300, rowTop(1) + 5));

    // In the skin's colours, kept to look at: the left handle dragged to
    // 09:05, the range masked outside the two handles.
    QString qss;
    ASSERT_TRUE(yqSkinMgr()->getQss(qss));
    m_line->setStyleSheet(qss);
    m_line->setTimeSelectMode(true);
    left->setDateTime(start);
    right->setDateTime(start.addSecs(3 * 3600));
    left->move(544, 36);
    right->move(694, 36);
    mouse(left, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    const std::string shot = wardex_testing::Artefacts::path("nvr-timeline-handle-panel.png");
    EXPECT_TRUE(m_line->grab().save(QString::fromStdString(shot))) << shot;
    mouse(left, QEvent::MouseButtonRelease, QPoint(2, 10), Qt::NoButton);
}

TEST_F(Timeline, TheSkinGivesEveryColourProperty)
{
    QString qss;
    ASSERT_TRUE(yqSkinMgr()->getQss(qss));
    NvrTimeline line;
    line.setStyleSheet(qss);
    line.ensurePolished();
    for (const char* property : {"bkColor", "tickMaskColor", "headerBkColor", "headerTextColor", "pointedTimeColor",
                                 "dataGrooveBkColor", "semitransparentLayerColor", "handleTimePanelBkColor",
                                 "handleTimePanelForegroundColor"})
        EXPECT_TRUE(line.property(property).value<QColor>().isValid()) << property;
    EXPECT_FALSE(button("zoomInBtn")->icon().isNull()) << "the skin's pictures";
}
