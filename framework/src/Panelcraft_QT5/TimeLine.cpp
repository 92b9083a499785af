/*
 * Shows a time scale that can be dragged, zoomed and played, with recordings below it and an
 * optional selection. The position is held twice: _middleTime is the time under the middle line,
 * _xOffset the same point in pixels from _originTime, and the scale's precision, in milliseconds
 * per pixel, converts between them. Dragging, inertia and border scrolling change the pixels
 * through setXOffset; playback, quick buttons and callers change the time through
 * setMiddleDateTime_helper. Both paths update the other value, place the selection and emit
 * dateTimeChanged. Painting reads this state and questions the data manager under its lock.
 */
#include "TimeLine.h"

#include "TimeLineCalendar.h"
#include "TimeLineDataMgrBase.h"
#include "TimeLineGroovePass.h"
#include "TimeLineHandlePanel.h"
#include "TimeLineMiddleLabels.h"
#include "TimeLinePoints.h"
#include "TimeLineSelection.h"
#include "TimeSelectHandle.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <limits>

// Visible span for each range index, from 5 minutes to 28 days. The last entry, 2419200000, does
// not fit a 32-bit int, so calculations with these values must stay in qint64.
const qint64 TimeLine::TimeRangeMiliseconds[TimeLine::TimeRangeCount] = {
    300000LL,   600000LL,    1200000LL,   3600000LL,   7200000LL,   14400000LL,   28800000LL,   43200000LL,
    57600000LL, 72000000LL, 86400000LL, 172800000LL, 345600000LL, 604800000LL, 1209600000LL, 2419200000LL,
};

const qint64 TimeLine::TimePrecision[TimeLine::TimeRangeCount] = {
    10000LL,   15000LL,   30000LL,   120000LL,  300000LL,  300000LL,   600000LL,    900000LL,
    1800000LL, 1800000LL, 1800000LL, 3600000LL, 7200000LL, 14400000LL, 43200000LL, 43200000LL,
};

namespace {
const int kInertiaTickMs = 40;
const int kBorderTickMs = 25;
const int kPlayTickMs = 40;
const int kBorderStep = 20;
const int kGrooveTop = 30;

// Timeline milliseconds per play tick, by speed. A tick comes every 40 ms, so entry 3 (40) runs in
// real time, entry 0 (5) at an eighth of it and entry 7 (640) at sixteen times.
const qint64 kPlayStepMs[8] = {5, 10, 20, 40, 80, 160, 320, 640};

qint64 playStep(int speed)
{
    // A speed outside the table plays in real time, which also keeps the index in bounds.
    if (speed < 0 || speed > 7)
        return 40;
    return kPlayStepMs[speed];
}

}  // namespace

TimeLine::TimeLine(QWidget* parent)
    : QWidget(parent)
{
    // Gives the scale a usable divisor until a resize supplies the real width: 300000 / 1000 is
    // 300 ms per pixel.
    _scale.setPrecision(TimeRangeMiliseconds[0] / 1000);
    _originTime = QDateTime::currentDateTime();
    _middleTime = _originTime;

    _inertiaTimer = new QTimer(this);
    _borderTimer = new QTimer(this);
    _playTimer = new QTimer(this);
    connect(_inertiaTimer, &QTimer::timeout, this, &TimeLine::onTimerInertia);
    connect(_borderTimer, &QTimer::timeout, this, &TimeLine::onTimerTouchBorder);
    connect(_playTimer, &QTimer::timeout, this, &TimeLine::onTimerPlay);

    setMinimumHeight(60);

    _labels = std::make_unique<TimeLineMiddleLabels>(this, this);
    layoutMiddleLabels();
    _calendar = std::make_unique<TimeLineCalendar>(this);

    _selection = std::make_unique<TimeLineSelection>(this);
    TimeSelectHandle* left = _selection->leftHandle();
    connect(left, &TimeSelectHandle::dragMoving, this, &TimeLine::onLeftSelectHandleDragMoving);
    connect(left, &TimeSelectHandle::dragMoveStart, this, &TimeLine::onSelectHandleDragMoveStart);
    connect(left, &TimeSelectHandle::dragMoveEnd, this, &TimeLine::onSelectHandleDragMoveEnd);
    TimeSelectHandle* right = _selection->rightHandle();
    connect(right, &TimeSelectHandle::dragMoving, this, &TimeLine::onRightSelectHandleDragMoving);
    connect(right, &TimeSelectHandle::dragMoveStart, this, &TimeLine::onSelectHandleDragMoveStart);
    connect(right, &TimeSelectHandle::dragMoveEnd, this, &TimeLine::onSelectHandleDragMoveEnd);
    connect(_selection->leftButton(), &QPushButton::clicked, this, &TimeLine::onLeftQuickBtnClicked);
    connect(_selection->rightButton(), &QPushButton::clicked, this, &TimeLine::onRightQuickBtnClicked);

    // Has to come after _selection is created, because it hides it.
    setSelectMode(false);
}

TimeLine::~TimeLine()
{
    if (_playTimer->isActive())
        _playTimer->stop();
}

// ---- zoom and position ----------------------------------------------------

void TimeLine::updateTimeRange(int range)
{
    if (range < 0 || range >= TimeRangeCount)
        return;
    _scale.setRangeIndex(range);
    setPixelPrecision_helper();
}

int TimeLine::pixelPrecision() const
{
    // Clamped because the precision can exceed an int: the 28-day range on a widget one pixel wide
    // gives 2419200000, above the limit of 2147483647.
    return static_cast<int>(qMin<qint64>(_scale.precision(), std::numeric_limits<int>::max()));
}

void TimeLine::setPixelPrecision(int precision)
{
    applyPixelPrecision(precision);
}

void TimeLine::applyPixelPrecision(qint64 precision)
{
    // The precision divides every position computation; a style sheet may
    // set any number, so values below one millisecond per pixel are ignored.
    if (precision < 1) {
        qDebug("setPixelPrecision() precision:%lld ignored.", static_cast<long long>(precision));
        return;
    }
    _scale.setPrecision(precision);
    // Zooming keeps the middle time and recomputes the pixels. A middle 60 s after the origin is
    // at offset 200 with 300 ms per pixel and at 120 with 500.
    adjustXOffset();
    adjustSelection();
    repaint();
}

void TimeLine::setPixelPrecision_helper()
{
    // Without a width there is nothing to divide by, so the old precision stays until a resize
    // brings one.
    const int w = width();
    if (w <= 0)
        return;
    // Whole milliseconds only: 300000 over 700 pixels gives 428, so the pixels cover 299600 ms,
    // slightly less than the range.
    applyPixelPrecision(TimeRangeMiliseconds[_scale.rangeIndex()] / w);
}

void TimeLine::adjustXOffset()
{
    // The division drops any part of a pixel: 60300 ms at 500 ms per pixel is offset 120.
    // _middleTime itself keeps its exact value.
    _xOffset = _originTime.msecsTo(_middleTime) / _scale.precision();
}

// Moves the view by pixels; a larger x means a later time. Dragging, inertia and border scrolling
// all pass through here, so they report the new time in the same way.
void TimeLine::setXOffset(long long x)
{
    _xOffset = x;
    adjustMiddleDateTime();
    adjustSelection();
}

void TimeLine::adjustMiddleDateTime()
{
    // Always counted from the origin, not from the previous middle time, so many small steps add
    // up no rounding error. The result lies on a whole pixel: offset 121 at 500 ms is 60.5 s after
    // the origin.
    _middleTime = _originTime.addMSecs(_xOffset * _scale.precision());
    emit dateTimeChanged(_middleTime, false);
    update();
}

void TimeLine::setMiddleDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) {
        qDebug("setMiddleDateTime() dt:%s invalid.", qPrintable(dt.toString(Qt::TextDate)));
        return;
    }
    setMiddleDateTime_helper(dt, true);
}

// Sets the exact time and derives the pixels from it. reset is only passed on to listeners: true
// for a jump (a caller's time, a quick button, playback starting over), false for a normal play
// step.
void TimeLine::setMiddleDateTime_helper(const QDateTime& dt, bool reset)
{
    _middleTime = dt;
    adjustXOffset();
    adjustSelection();
    update();
    emit dateTimeChanged(_middleTime, reset);
}

QDateTime TimeLine::timeLineLeftTime() const
{
    // Half the range on either side of the middle, taken from the table and not from width times
    // precision, so rounding of the precision does not shift the edges.
    return _middleTime.addMSecs(-TimeRangeMiliseconds[_scale.rangeIndex()] / 2);
}

QDateTime TimeLine::timeLineRightTime() const
{
    return _middleTime.addMSecs(TimeRangeMiliseconds[_scale.rangeIndex()] / 2);
}

void TimeLine::resizeEvent(QResizeEvent*)
{
    // The labels come first because the new precision repaints at once, and the tick labels are
    // kept clear of the middle labels' text.
    layoutMiddleLabels();
    setPixelPrecision_helper();
}

void TimeLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layoutMiddleLabels();
    QWidget::changeEvent(event);
}

void TimeLine::layoutMiddleLabels()
{
    _labels->layout(width());
}

QLabel* TimeLine::dateLabel() const
{
    return _labels->dateLabel();
}

QLabel* TimeLine::timeLabel() const
{
    return _labels->timeLabel();
}

// ---- selection ------------------------------------------------------------

void TimeLine::setSelectMode(bool bSelectMode)
{
    _selectMode = bSelectMode;
    if (bSelectMode)
        _selection->start(geometry(), _middleTime, _scale.precision());
    else
        _selection->hide();
    // Relies on _selectMode being set above: adjustSelection does nothing when the mode is off.
    adjustSelection();
    update();
}

QDateTime TimeLine::timeLineLeftHandleTime() const
{
    return _selection->leftHandle()->dateTime();
}

QDateTime TimeLine::timeLineRightHandleTime() const
{
    return _selection->rightHandle()->dateTime();
}

void TimeLine::setTimeLineLeftHandleTime(const QDateTime& dt)
{
    _selection->leftHandle()->setDateTime(dt);
    adjustSelection();
    update();
}

void TimeLine::setTimeLineRightHandleTime(const QDateTime& dt)
{
    _selection->rightHandle()->setDateTime(dt);
    adjustSelection();
    update();
}

void TimeLine::adjustSelection()
{
    if (!_selectMode)
        return;
    _selection->place(width(), _middleTime, _scale.precision());
}

bool TimeLine::isDateTimeOutOfSelectedArea(const QDateTime& dt)
{
    // Without a selection no time counts as outside, so playback never jumps back.
    if (!_selectMode)
        return false;
    return _selection->excludes(dt);
}

// ---- painting ------------------------------------------------------------

void TimeLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all(0, 0, width(), height());
    painter.fillRect(all, _bkColor);
    drawTickMarks(all, painter);
    QRect data = all;
    data.setTop(all.top() + kGrooveTop);
    drawRecordData(data, painter);
    // The mask goes over the grooves but under the middle line and the dragged handle's time,
    // which are painted after it.
    drawMask(data, painter);
    drawMiddleDateTime(painter);
    drawDraggingTime(painter);
}

void TimeLine::drawTickMarks(const QRect& rect, QPainter& painter)
{
    painter.setPen(_tickMaskColor);
    painter.drawLine(0, rect.y(), rect.width(), rect.y());
    // Labels already drawn in this paint, and the middle labels' text: a
    // label that would touch one of them is left out (its tick stays).
    const QFontMetrics passMetrics = painter.fontMetrics();
    _tickLabels.begin(_labels->textRect(), &passMetrics);
    _scale.walkTicks(_middleTime, rect.width(), width(),
                     [&](int x, const QDateTime& t) { drawOneTickMark(x, rect.y(), t, painter); });
    // begin() was given the address of passMetrics, which lives only in this function, so the pass
    // has to be closed before returning.
    _tickLabels.end();
}

void TimeLine::drawOneTickMark(const int& x, const int& y, const QDateTime& dt, QPainter& painter)
{
    bool labelled = false;
    const int length = _scale.tickLength(dt, labelled);
    painter.drawLine(x, y, x, y + length);
    if (!labelled)
        return;
    const QString text = _scale.tickLabel(dt);
    const bool date = _scale.isDateLabel(text);
    // Centred on the tick in the painter's font.
    const QFontMetrics metrics = _tickLabels.metrics() != nullptr ? *_tickLabels.metrics() : painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text);
    const int baseline = y + (date ? 23 : 21);
    // The text box that is checked for overlap: a text 40 wide on a tick at x 100 covers 80 to
    // 120. Date labels sit two pixels lower than the others.
    const QRect box(x - textWidth / 2, baseline - metrics.ascent(), textWidth, metrics.height());
    if (!_tickLabels.admit(box))
        return;
    painter.drawText(box.x(), baseline, text);
}

void TimeLine::updateMiddleLabels()
{
    _labels->showTime(_middleTime);
}

void TimeLine::drawMiddleDateTime(QPainter& painter)
{
    const int cx = width() / 2;
    painter.save();
    painter.setPen(QPen(QBrush(_middleLineGradient), 4));
    painter.drawLine(cx, 5, cx, 60);
    painter.restore();
    // The labels take their text during painting, so whoever changes _middleTime only has to
    // request a repaint.
    updateMiddleLabels();
}

void TimeLine::drawRecordData(const QRect& rect, QPainter& painter)
{
    // A recording area without height (a widget lower than the scale) shows
    // nothing: no grooves, no questions to the source.
    if (rect.height() <= 0 || rect.width() <= 0)
        return;
    painter.save();
    QPen groovePen(QBrush(_dataGrooveBkColor), 8, Qt::SolidLine);
    QPen pointPen(QBrush(QColor(255, 0, 0)), 4, Qt::SolidLine);
    const int y1 = rect.y() + 4;
    // With the area starting at y 30 the grooves are centred on 34 and 50. At 8 pixels thick the
    // lower one ends at 54, inside the minimum height of 60.
    const int y2 = rect.y() + 20;
    painter.setPen(groovePen);
    painter.drawLine(0, y1, rect.width(), y1);
    painter.drawLine(0, y2, rect.width(), y2);
    if (_dataMgr == nullptr) {
        painter.restore();
        return;
    }
    // Held over the range question and the whole pass, so all answers are read under one lock. An
    // early return added below would have to unlock first.
    _dataMgr->lock();
    if (_dataMgr->hasRecordInTimeRange(timeLineLeftTime(), timeLineRightTime())) {
        const qint64 middle = static_cast<qint64>(_middleTime.toSecsSinceEpoch());
        const int half = rect.width() / 2;
        const bool alarmsToFind = alarmQuestionsNeeded(middle, half);
        const clock_t started = processorClock();
        // Thousands of points with a pen change each cost more than all the
        // questions: they are gathered and drawn by colour. Antialiased
        // points do not cover whole pixels and are drawn one by one.
        TimeLinePoints points(pointPen.width());
        if (!painter.testRenderHint(QPainter::Antialiasing))
            _points = &points;
        TimeLineGroovePass::run(*_dataMgr, _scale, middle, half, y1, y2, alarmsToFind,
                                [&](int x, int y, __enumQdRecordType type, __enumQdRecordMode mode) {
                                    drawRecordDataPoint(x, y, type, mode, pointPen, painter);
                                });
        // The pointer refers to a local object, so it is cleared before that object goes away;
        // drawRecordDataPoint then paints directly again.
        _points = nullptr;
        points.draw(painter);
        // One report per process, shared by all instances. The figure is in clock() ticks, not
        // seconds.
        static bool reported = false;
        if (!reported) {
            reported = true;
            qDebug("draw record time:%f", static_cast<double>(processorClock() - started));
        }
    }
    painter.restore();
    _dataMgr->unlock();
}

TimeLine::ColumnSpan TimeLine::columnSpan(qint64 middleSecond, int half, int x) const
{
    // The column's second is the one it is asked about; its span runs to the
    // next column's second (at least one second).
    const TimeLineScale::Seconds seconds = _scale.columnSeconds(middleSecond, half, x);
    ColumnSpan span;
    span.begin = seconds.begin;
    span.end = seconds.end;
    return span;
}

bool TimeLine::alarmQuestionsNeeded(qint64 middleSecond, int half, const char* channelGuid, bool perChannel) const
{
    // Dereferences _dataMgr without a check, so callers must have ruled out null, as
    // drawRecordData does.
    return TimeLineGroovePass::alarmQuestionsNeeded(*_dataMgr, _scale, middleSecond, half, channelGuid, perChannel);
}

void TimeLine::drawAlarmPoint(int x, int y, QPen& pen, QPainter& painter)
{
    // An alarm is drawn as a record point of mode 2, so its colour and offset come from the same
    // pointStyle lookup as the others.
    drawRecordDataPoint(x, y, static_cast<__enumQdRecordType>(0), static_cast<__enumQdRecordMode>(2), pen, painter);
}

void TimeLine::drawRecordDataPoint(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode, QPen& pen,
                                   QPainter& painter)
{
    QColor color;
    int dy = 0;
    // A combination without a style draws nothing. Otherwise dy moves the point off the groove's
    // centre line as the style asks.
    if (!TimeLineGroovePass::pointStyle(type, mode, color, dy))
        return;
    // While drawRecordData gathers points they are only stored here; the pen and painter stay
    // untouched until the whole batch is drawn.
    if (_points != nullptr) {
        _points->add(x, y + dy, color);
        return;
    }
    pen.setColor(color);
    painter.setPen(pen);
    painter.drawPoint(x, y + dy);
}

void TimeLine::drawMask(const QRect& rect, QPainter& painter)
{
    if (!_selectMode)
        return;
    _selection->paintMask(rect, painter, _semitransparentLayerColor);
}

void TimeLine::drawDraggingTime(QPainter& painter)
{
    TimeSelectHandle* handles[2] = {_selection->leftHandle(), _selection->rightHandle()};
    const TimeLineHandlePanel::Colours colours{_bkColor, _handleTimePanelBkColor, _handleTimePanelForegroundColor};
    for (TimeSelectHandle* handle : handles) {
        // Only a handle being held shows its time. The middle labels are hidden for the length of
        // that drag.
        if (!handle->isVisible() || !handle->isMousePressed())
            continue;
        const TimeLineHandlePanel::Handle dragged{handle->geometry(), handle->dateTime(), handle == handles[0]};
        TimeLineHandlePanel::paint(painter, dragged, handles[0]->dateTime(), handles[1]->dateTime(), size(), colours);
    }
}

clock_t TimeLine::processorClock() const
{
    return ::clock();
}

bool TimeLine::isPlayTimerActive() const
{
    return _playTimer->isActive();
}

// ---- dragging and inertia --------------------------------------------------

void TimeLine::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Catches a view that is still coasting: this ends the earlier movement with dragMovingStop
    // before the new press is recorded.
    stopInertia();
    _drag.press(event->pos(), processorClock());
    event->accept();
}

void TimeLine::mouseMoveEvent(QMouseEvent* event)
{
    if (!_drag.isPressed())
        return;
    _step = _drag.moveTo(event->pos());
    setXOffset(_xOffset + _step);
    if (_drag.takeDragReport())
        emit dragMoved();
    event->accept();
}

void TimeLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    startInertia();
    _step = 0;
    event->accept();
}

void TimeLine::startInertia()
{
    bool moved = false;
    const int speed = _drag.release(processorClock(), moved);
    // No speed means the view stops here, and dragMovingStop is sent only if the press really
    // moved it. With speed, the signal waits until stopInertia ends the coasting.
    if (speed == 0) {
        if (moved)
            emit dragMovingStop();
        return;
    }
    _drag.coast(speed);
    _inertiaTimer->start(kInertiaTickMs);
}

void TimeLine::stopInertia()
{
    // The signal belongs to a coasting that was under way, so an ordinary press on a resting view
    // sends none. The drag report is rearmed in both cases.
    if (_inertiaTimer->isActive()) {
        _inertiaTimer->stop();
        emit dragMovingStop();
    }
    _drag.rearmReport();
}

void TimeLine::onTimerInertia()
{
    const int step = _drag.coastStep();
    // A zero step means the coasting has run out; stopInertia then stops the timer and sends the
    // closing signal.
    if (step == 0) {
        stopInertia();
        return;
    }
    _step = step;
    setXOffset(_xOffset + _step);
}

// ---- handles and quick buttons --------------------------------------------

void TimeLine::onSelectHandleDragMoveStart()
{
    _labels->setVisible(false);
    update();
}

void TimeLine::onSelectHandleDragMoveEnd()
{
    _labels->setVisible(true);
    // A handle released at a border sends no further moves, so without this the view would go on
    // scrolling.
    _borderTimer->stop();
    update();
}

void TimeLine::onLeftSelectHandleDragMoving(int dx, int dy)
{
    followHandleDrag(_selection->dragLeft(dx, dy, _scale.precision()));
}

void TimeLine::onRightSelectHandleDragMoving(int dx, int dy)
{
    followHandleDrag(_selection->dragRight(dx, dy, _scale.precision(), width()));
}

void TimeLine::followHandleDrag(TimeLineSelection::Drag result)
{
    // A handle at a border scrolls the view under it until it leaves.
    if (result == TimeLineSelection::Drag::ScrollEarlier || result == TimeLineSelection::Drag::ScrollLater) {
        // 20 pixels every 25 ms is about 800 pixels a second. The sign gives the direction: a
        // negative step lowers _xOffset and so shows earlier times.
        _step = result == TimeLineSelection::Drag::ScrollEarlier ? -kBorderStep : kBorderStep;
        _borderTimer->start(kBorderTickMs);
        return;
    }
    // Held changes nothing: a border scroll already running goes on, and no repaint is asked for.
    if (result == TimeLineSelection::Drag::Held)
        return;
    _borderTimer->stop();
    update();
}

void TimeLine::onTimerTouchBorder()
{
    setXOffset(_xOffset + _step);
}

void TimeLine::onLeftQuickBtnClicked()
{
    setMiddleDateTime_helper(_selection->leftHandle()->dateTime(), true);
}

void TimeLine::onRightQuickBtnClicked()
{
    setMiddleDateTime_helper(_selection->rightHandle()->dateTime(), true);
}

// ---- calendar drop-down ----------------------------------------------------

bool TimeLine::eventFilter(QObject* watched, QEvent* event)
{
    if (!_labels->isLabel(watched))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FontChange:
        // A font set on the label itself does not reach this widget's changeEvent, so it is caught
        // here.
        layoutMiddleLabels();
        break;
    case QEvent::Enter:
        setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::Leave:
        setCursor(Qt::ArrowCursor);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            dropDownCalendar(mouse->globalPos());
        break;
    }
    default:
        break;
    }
    // Label events are only observed: the base filter returns false, so the label still receives
    // them.
    return QObject::eventFilter(watched, event);
}

void TimeLine::dropDownCalendar(const QPoint& globalPos)
{
    _calendar->dropDown(globalPos, _middleTime);
}

// ---- playback --------------------------------------------------------------

void TimeLine::setPlayControlType(TimeLine::TimeLineControlType type)
{
    if (type < ControlStop || type > ControlPlayForward)
        return;
    _playControlType = type;
    // Stop and pause act alike here: the timer ends and the middle time stays where it is.
    if (type == ControlStop || type == ControlPause) {
        _playTimer->stop();
        return;
    }
    // A running timer is left alone when the direction changes, because onTimerPlay reads the
    // direction afresh on each tick.
    if (_playSpeed != SpeedNone && !_playTimer->isActive())
        _playTimer->start(kPlayTickMs);
}

void TimeLine::setPlaySpeed(TimeLine::TimeLineSpeed speed)
{
    // Read on the next tick, so a change during playback needs no restart. It does not start the
    // timer: that happens only in setPlayControlType.
    _playSpeed = speed;
}

void TimeLine::onTimerPlay()
{
    const int direction =
        _playControlType == ControlPlayForward ? 1 : (_playControlType == ControlPlayBackward ? -1 : 0);
    if (direction == 0)
        return;
    // Backward play subtracts the step: at speed 5 each tick moves the middle time 160 ms earlier.
    const QDateTime t = _middleTime.addMSecs(direction * playStep(_playSpeed));
    // Playing out of the selection starts it over from its other end.
    if (isDateTimeOutOfSelectedArea(t)) {
        TimeSelectHandle* start = direction > 0 ? _selection->leftHandle() : _selection->rightHandle();
        setMiddleDateTime_helper(start->dateTime(), true);
        return;
    }
    setMiddleDateTime_helper(t, false);
}
