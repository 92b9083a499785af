#include "TimeLine.h"

#include "CalendarPicker.h"
#include "ClockOffsets.h"
#include "TimeLineDataMgrBase.h"
#include "TimeLinePoints.h"
#include "TimeSelectHandle.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <limits>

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
const int kDragDeadZone = 3;
const int kBorderStep = 20;
const int kLeftBorderZone = 3;
const int kRightBorderZone = 2;
const int kHandleWidth = 5;
const int kHandleHeight = 33;
const int kNewSelectionPixels = 120;
const int kGrooveTop = 30;
// Least space between two tick labels, and around the handle drag panel.
const int kTickLabelGap = 4;
const int kPanelPadding = 3;
// Handles far outside the view keep a bounded position: only "left of the
// view" or "right of the view" matters for them.
const qint64 kFarOutside = 1000000;

const qint64 kPlayStepMs[8] = {5, 10, 20, 40, 80, 160, 320, 640};

qint64 playStep(int speed)
{
    if (speed < 0 || speed > 7)
        return 40;
    return kPlayStepMs[speed];
}

int boundedPixel(qint64 value)
{
    return static_cast<int>(qBound(-kFarOutside, value, kFarOutside));
}

}  // namespace

TimeLine::TimeLine(QWidget* parent)
    : QWidget(parent)
{
    _pixelPrecision = TimeRangeMiliseconds[0] / 1000;
    _originTime = QDateTime::currentDateTime();
    _middleTime = _originTime;

    _inertiaTimer = new QTimer(this);
    _borderTimer = new QTimer(this);
    _playTimer = new QTimer(this);
    connect(_inertiaTimer, &QTimer::timeout, this, &TimeLine::onTimerInertia);
    connect(_borderTimer, &QTimer::timeout, this, &TimeLine::onTimerTouchBorder);
    connect(_playTimer, &QTimer::timeout, this, &TimeLine::onTimerPlay);

    setMinimumHeight(60);

    _dateLabel = new QLabel(this);
    _dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _dateLabel->setMargin(5);
    _dateLabel->setObjectName("dateLabel");
    _dateLabel->installEventFilter(this);
    _timeLabel = new QLabel(this);
    _timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _timeLabel->setMargin(5);
    _timeLabel->setObjectName("timeLabel");
    _timeLabel->installEventFilter(this);
    layoutMiddleLabels();

    _leftHandle = new TimeSelectHandle(1, this);
    connect(_leftHandle, &TimeSelectHandle::dragMoving, this, &TimeLine::onLeftSelectHandleDragMoving);
    connect(_leftHandle, &TimeSelectHandle::dragMoveStart, this, &TimeLine::onSelectHandleDragMoveStart);
    connect(_leftHandle, &TimeSelectHandle::dragMoveEnd, this, &TimeLine::onSelectHandleDragMoveEnd);
    _rightHandle = new TimeSelectHandle(0, this);
    connect(_rightHandle, &TimeSelectHandle::dragMoving, this, &TimeLine::onRightSelectHandleDragMoving);
    connect(_rightHandle, &TimeSelectHandle::dragMoveStart, this, &TimeLine::onSelectHandleDragMoveStart);
    connect(_rightHandle, &TimeSelectHandle::dragMoveEnd, this, &TimeLine::onSelectHandleDragMoveEnd);

    _leftQuickBtn = new QPushButton(this);
    setupQuickButton(_leftQuickBtn, tr("Left to Middle"), "leftQuickBtn");
    connect(_leftQuickBtn, &QPushButton::clicked, this, &TimeLine::onLeftQuickBtnClicked);
    _rightQuickBtn = new QPushButton(this);
    setupQuickButton(_rightQuickBtn, tr("Right to Middle"), "rightQuickBtn");
    connect(_rightQuickBtn, &QPushButton::clicked, this, &TimeLine::onRightQuickBtnClicked);

    setSelectMode(false);
}

TimeLine::~TimeLine()
{
    if (_playTimer->isActive())
        _playTimer->stop();
}

void TimeLine::setupQuickButton(QPushButton* button, const QString& toolTip, const char* name)
{
    button->setToolTip(toolTip);
    button->setFixedSize(16, 16);
    button->hide();
    button->setProperty("buttonType", "typeIconBtn");
    button->setObjectName(QString::fromLatin1(name));
}

// ---- zoom and position ----------------------------------------------------

void TimeLine::updateTimeRange(int range)
{
    if (range < 0 || range >= TimeRangeCount)
        return;
    _timeRangeIndex = range;
    setPixelPrecision_helper();
}

int TimeLine::pixelPrecision() const
{
    return static_cast<int>(qMin<qint64>(_pixelPrecision, std::numeric_limits<int>::max()));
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
    _pixelPrecision = precision;
    adjustXOffset();
    adjustSelectHandle();
    adjustQuickBtn();
    repaint();
}

void TimeLine::setPixelPrecision_helper()
{
    const int w = width();
    if (w <= 0)
        return;
    applyPixelPrecision(TimeRangeMiliseconds[_timeRangeIndex] / w);
}

void TimeLine::adjustXOffset()
{
    _xOffset = _originTime.msecsTo(_middleTime) / _pixelPrecision;
}

void TimeLine::setXOffset(long long x)
{
    _xOffset = x;
    adjustMiddleDateTime();
    adjustSelectHandle();
    adjustQuickBtn();
}

void TimeLine::adjustMiddleDateTime()
{
    _middleTime = _originTime.addMSecs(_xOffset * _pixelPrecision);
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

void TimeLine::setMiddleDateTime_helper(const QDateTime& dt, bool reset)
{
    _middleTime = dt;
    adjustXOffset();
    adjustSelectHandle();
    adjustQuickBtn();
    update();
    emit dateTimeChanged(_middleTime, reset);
}

QDateTime TimeLine::timeLineLeftTime() const
{
    return _middleTime.addMSecs(-TimeRangeMiliseconds[_timeRangeIndex] / 2);
}

QDateTime TimeLine::timeLineRightTime() const
{
    return _middleTime.addMSecs(TimeRangeMiliseconds[_timeRangeIndex] / 2);
}

void TimeLine::resizeEvent(QResizeEvent*)
{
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
    // Wide enough for their texts in the font they are drawn with, flanking
    // the middle line two pixels off it.
    const int w = width();
    const int dateWidth = labelWidthFor(_dateLabel, QStringLiteral("0000-00-00"));
    const int timeWidth = labelWidthFor(_timeLabel, QStringLiteral("00:00:00.000"));
    const int height = qMax(25, qMax(_dateLabel->fontMetrics().height(), _timeLabel->fontMetrics().height()) + 10);
    _dateLabel->setFixedWidth(dateWidth);
    _timeLabel->setFixedWidth(timeWidth);
    _dateLabel->setGeometry(w / 2 - 2 - dateWidth, 4, dateWidth, height);
    _timeLabel->setGeometry(w / 2 + 2, 4, timeWidth, height);
}

int TimeLine::labelWidthFor(QLabel* label, const QString& widest)
{
    // Margins on both sides, the frame, and a pixel of slack for rounding.
    return label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() + 2 * label->frameWidth() + 2;
}

QRect TimeLine::middleLabelsTextRect() const
{
    if (!_dateLabel->isVisible() || !_timeLabel->isVisible())
        return QRect();
    const QRect date = _dateLabel->geometry();
    const QRect time = _timeLabel->geometry();
    // The widest texts they show, so that the tick labels around them do not
    // come and go as the time runs.
    const int dateText = _dateLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00"));
    const int timeText = _timeLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
    const int left = date.x() + date.width() - _dateLabel->margin() - dateText;
    const int right = time.x() + _timeLabel->margin() + timeText;
    return QRect(QPoint(left, qMin(date.y(), time.y())),
                 QPoint(right, qMax(date.y() + date.height(), time.y() + time.height()) - 1));
}

// ---- selection ------------------------------------------------------------

void TimeLine::setSelectMode(bool bSelectMode)
{
    _selectMode = bSelectMode;
    if (bSelectMode) {
        const QRect g = geometry();
        _leftHandle->setGeometry(g.width() / 2 + 2, g.height() - kHandleHeight, kHandleWidth, kHandleHeight);
        _leftHandle->setDateTime(_middleTime);
        _leftHandle->show();
        _rightHandle->setGeometry(g.width() / 2 + 2 + kNewSelectionPixels, g.height() - kHandleHeight, kHandleWidth,
                                  kHandleHeight);
        _rightHandle->setDateTime(_middleTime.addMSecs(kNewSelectionPixels * _pixelPrecision));
        _rightHandle->show();
    } else {
        _leftHandle->hide();
        _leftQuickBtn->hide();
        _rightHandle->hide();
        _rightQuickBtn->hide();
    }
    adjustSelectHandle();
    adjustQuickBtn();
    update();
}

QDateTime TimeLine::timeLineLeftHandleTime() const
{
    return _leftHandle->dateTime();
}

QDateTime TimeLine::timeLineRightHandleTime() const
{
    return _rightHandle->dateTime();
}

void TimeLine::setTimeLineLeftHandleTime(const QDateTime& dt)
{
    _leftHandle->setDateTime(dt);
    adjustSelectHandle();
    adjustQuickBtn();
    update();
}

void TimeLine::setTimeLineRightHandleTime(const QDateTime& dt)
{
    _rightHandle->setDateTime(dt);
    adjustSelectHandle();
    adjustQuickBtn();
    update();
}

void TimeLine::adjustSelectHandle()
{
    if (!_selectMode)
        return;
    const int half = width() / 2;
    const QRect l = _leftHandle->geometry();
    const qint64 leftX = half - _leftHandle->dateTime().msecsTo(_middleTime) / _pixelPrecision;
    _leftHandle->setGeometry(boundedPixel(leftX), l.y(), l.width(), l.height());
    const QRect r = _rightHandle->geometry();
    const qint64 rightX = half + _middleTime.msecsTo(_rightHandle->dateTime()) / _pixelPrecision - r.width();
    _rightHandle->setGeometry(boundedPixel(rightX), r.y(), r.width(), r.height());
}

void TimeLine::adjustQuickBtn()
{
    if (!_selectMode)
        return;
    const int w = width();
    const int leftX = _leftHandle->geometry().x();
    if (leftX < 0) {
        _leftQuickBtn->setGeometry(5, 5, 16, 16);
        _leftQuickBtn->show();
    } else if (leftX > w) {
        _leftQuickBtn->setGeometry(w - 42, 5, 16, 16);
        _leftQuickBtn->show();
    } else {
        _leftQuickBtn->hide();
    }
    const int rightX = _rightHandle->geometry().x();
    if (rightX < 0) {
        _rightQuickBtn->setGeometry(26, 5, 16, 16);
        _rightQuickBtn->show();
    } else if (rightX > w) {
        _rightQuickBtn->setGeometry(w - 21, 5, 16, 16);
        _rightQuickBtn->show();
    } else {
        _rightQuickBtn->hide();
    }
}

bool TimeLine::isDateTimeOutOfSelectedArea(const QDateTime& dt)
{
    if (!_selectMode)
        return false;
    return dt > _rightHandle->dateTime() || dt < _leftHandle->dateTime();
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
    drawMask(data, painter);
    drawMiddleDateTime(painter);
    drawDraggingTime(painter);
}

bool TimeLine::nextTickMarkPos(int& dx, qint64& dms, const int& x, const QDateTime& t, const int& backward)
{
    const qint64 step = TimePrecision[_timeRangeIndex];
    const QTime tod = t.time();
    qint64 v = 0;
    if (_timeRangeIndex <= 2)
        v = tod.second() * 1000LL + tod.msec();
    else if (_timeRangeIndex <= 10)
        v = (tod.minute() * 60LL + tod.second()) * 1000LL + tod.msec();
    else
        v = tod.msecsSinceStartOfDay();
    if (!backward) {
        dms = step - (v % step);
        dx = static_cast<int>(dms / _pixelPrecision);
        return x + dx < width() + 10;
    }
    dms = -(v % step);
    if (dms == 0)
        dms = -step;
    dx = static_cast<int>(dms / _pixelPrecision);
    return x + dx >= -9;
}

void TimeLine::drawTickMarks(const QRect& rect, QPainter& painter)
{
    painter.setPen(_tickMaskColor);
    painter.drawLine(0, rect.y(), rect.width(), rect.y());
    // Labels already drawn in this paint, and the middle labels' text: a
    // label that would touch one of them is left out (its tick stays).
    _tickLabelsDrawn.clear();
    _tickLabelsBlocked = middleLabelsTextRect();
    const QFontMetrics passMetrics = painter.fontMetrics();
    _tickPassMetrics = &passMetrics;
    _inTickPass = true;
    // When a tick step is narrower than a pixel the ticks stop advancing on
    // screen; a pass never needs more ticks than there are columns to fill.
    const int maxTicks = rect.width() + 20;
    const int half = rect.width() / 2;
    // The ticks walk in milliseconds since 1970 and read the middle time's
    // clock through offsets asked once per day, not twice per tick.
    ClockOffsets clock(_middleTime);
    const qint64 middle = _middleTime.toMSecsSinceEpoch();
    int dx = 0;
    qint64 dms = 0;
    qint64 ms = middle;
    QDateTime t = clock.at(ms);
    int x = half;
    for (int n = 0; n < maxTicks && nextTickMarkPos(dx, dms, x, t, 0); ++n) {
        ms += dms;
        t = clock.at(ms);
        // Each tick stands on the column of its own time, as the grooves
        // and the handles do; adding up truncated steps would drift.
        x = tickX(half, ms - middle);
        drawOneTickMark(x, rect.y(), t, painter);
    }
    ms = middle + 1;
    t = clock.at(ms);
    x = half;
    for (int n = 0; n < maxTicks && nextTickMarkPos(dx, dms, x, t, 1); ++n) {
        ms += dms;
        t = clock.at(ms);
        x = tickX(half, ms - middle);
        drawOneTickMark(x, rect.y(), t, painter);
    }
    _inTickPass = false;
    _tickPassMetrics = nullptr;
}

int TimeLine::tickX(int half, qint64 msecsFromMiddle) const
{
    return half + boundedPixel(msecsFromMiddle / _pixelPrecision);
}

int TimeLine::tickLength(const QDateTime& dt, bool& labelled) const
{
    const QTime tod = dt.time();
    const int second = tod.second();
    const int minute = tod.minute();
    const int hour = tod.hour();
    bool longTick = false;
    labelled = false;
    switch (_timeRangeIndex) {
    case 0:
    case 1:
        labelled = second == 0;
        longTick = second == 30;
        break;
    case 2:
        labelled = second == 0 && minute % 2 == 0;
        longTick = second == 0 && minute % 2 == 1;
        break;
    case 3:
        labelled = minute % 10 == 0;
        break;
    case 4:
    case 5:
        labelled = minute % 30 == 0;
        longTick = minute % 15 == 0;
        break;
    case 6:
    case 7:
        labelled = minute == 0;
        longTick = minute == 30;
        break;
    case 8:
    case 9:
    case 10:
        labelled = minute == 0 && hour % 2 == 0;
        longTick = minute == 0 && hour % 2 == 1;
        break;
    case 11:
        labelled = hour % 4 == 0;
        longTick = hour % 2 == 0;
        break;
    case 12:
        labelled = hour % 8 == 0;
        longTick = hour % 4 == 0;
        break;
    case 13:
        labelled = hour % 12 == 0;
        break;
    default: {
        const int monthLength = dt.date().daysInMonth();
        const bool oddDay = dt.date().day() % 2 == 1;
        const bool oddLengthMonth = monthLength == 29 || monthLength == 31;
        labelled = hour == 0 && (oddLengthMonth ? oddDay : !oddDay);
        longTick = hour == 0;
        break;
    }
    }
    if (labelled)
        return 10;
    return longTick ? 20 : 5;
}

QString TimeLine::tickLabel(const QDateTime& dt) const
{
    // From two days on the scale spans several days: the midnight ticks
    // carry the date, or the scale would read "00:00 12:00 00:00".
    const QTime tod = dt.time();
    const bool midnight = tod.hour() == 0 && tod.minute() == 0;
    if (_timeRangeIndex >= 14 || (_timeRangeIndex >= 11 && midnight))
        return dt.toString(tr("MM-dd"));
    return dt.toString("HH:mm");
}

void TimeLine::drawOneTickMark(const int& x, const int& y, const QDateTime& dt, QPainter& painter)
{
    bool labelled = false;
    const int length = tickLength(dt, labelled);
    painter.drawLine(x, y, x, y + length);
    if (!labelled)
        return;
    const QString text = tickLabel(dt);
    const bool date = _timeRangeIndex >= 14 || text.contains('-');
    // Centred on the tick in the painter's font.
    const QFontMetrics metrics = _tickPassMetrics != nullptr ? *_tickPassMetrics : painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text);
    const int baseline = y + (date ? 23 : 21);
    const QRect box(x - textWidth / 2, baseline - metrics.ascent(), textWidth, metrics.height());
    if (_inTickPass) {
        const QRect spaced = box.adjusted(-kTickLabelGap, 0, kTickLabelGap, 0);
        if (_tickLabelsBlocked.isValid() && spaced.intersects(_tickLabelsBlocked))
            return;
        for (const QRect& drawn : _tickLabelsDrawn) {
            if (spaced.intersects(drawn))
                return;
        }
        _tickLabelsDrawn.append(box);
    }
    painter.drawText(box.x(), baseline, text);
}

void TimeLine::updateMiddleLabels()
{
    _dateLabel->setText(_middleTime.toString("yyyy-MM-dd"));
    _timeLabel->setText(_middleTime.toString("HH:mm:ss.zzz"));
}

void TimeLine::drawMiddleDateTime(QPainter& painter)
{
    const int cx = width() / 2;
    painter.save();
    painter.setPen(QPen(QBrush(_middleLineGradient), 4));
    painter.drawLine(cx, 5, cx, 60);
    painter.restore();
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
    const int y2 = rect.y() + 20;
    painter.setPen(groovePen);
    painter.drawLine(0, y1, rect.width(), y1);
    painter.drawLine(0, y2, rect.width(), y2);
    if (_dataMgr == nullptr) {
        painter.restore();
        return;
    }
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
        for (int i = 0; i <= half + 1; ++i) {
            const int columns[2] = {half + i + 1, half - i};
            for (int x : columns) {
                const ColumnSpan span = columnSpan(middle, half, x);
                const unsigned int second = static_cast<unsigned int>(span.begin);
                auto type = static_cast<__enumQdRecordType>(0);
                auto mode = static_cast<__enumQdRecordMode>(0);
                _dataMgr->recordTypeAtThisTime(type, mode, second, true);
                drawRecordDataPoint(x, y1, type, mode, pointPen, painter);
                // An alarm at the sampled second is drawn already.
                const bool sampledAlarm = static_cast<int>(mode) == 2;
                const bool currentAlarm =
                    alarmsToFind && !sampledAlarm && _dataMgr->alarmInTimeRange(span.begin, span.end, true);
                if (currentAlarm)
                    drawAlarmPoint(x, y1, pointPen, painter);
                const bool currentHasNone = static_cast<int>(type) == 0 && static_cast<int>(mode) == 0;
                if (currentHasNone)
                    _dataMgr->recordTypeAtThisTime(type, mode, second, false);
                drawRecordDataPoint(x, y2, type, mode, pointPen, painter);
                const bool lowerSampled = static_cast<int>(mode) == 2;
                if (currentAlarm || (alarmsToFind && currentHasNone && !lowerSampled &&
                                     _dataMgr->alarmInTimeRange(span.begin, span.end, false)))
                    drawAlarmPoint(x, y2, pointPen, painter);
            }
        }
        _points = nullptr;
        points.draw(painter);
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
    auto secondOf = [this, middleSecond, half](int column) {
        const qint64 k = column - half;
        return k >= 0 ? middleSecond + (k * _pixelPrecision) / 1000 : middleSecond - ((-k) * _pixelPrecision) / 1000;
    };
    ColumnSpan span;
    const qint64 begin = secondOf(x);
    const qint64 end = qMax(secondOf(x + 1), begin + 1);
    span.begin = static_cast<unsigned int>(begin);
    span.end = static_cast<unsigned int>(end);
    return span;
}

bool TimeLine::alarmQuestionsNeeded(qint64 middleSecond, int half, const char* channelGuid, bool perChannel) const
{
    // A column of a second or less is covered by its sampled second.
    if (_pixelPrecision <= 1000)
        return false;
    // One question for the whole view spares the column questions when no
    // alarm is in sight, which is the usual case.
    const ColumnSpan first = columnSpan(middleSecond, half, -1);
    const ColumnSpan last = columnSpan(middleSecond, half, 2 * half + 2);
    return perChannel ? _dataMgr->alarmInTimeRange(first.begin, last.end, channelGuid)
                      : _dataMgr->alarmInTimeRange(first.begin, last.end, false);
}

void TimeLine::drawAlarmPoint(int x, int y, QPen& pen, QPainter& painter)
{
    drawRecordDataPoint(x, y, static_cast<__enumQdRecordType>(0), static_cast<__enumQdRecordMode>(2), pen, painter);
}

void TimeLine::drawRecordDataPoint(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode, QPen& pen,
                                   QPainter& painter)
{
    const int t = static_cast<int>(type);
    const int m = static_cast<int>(mode);
    QColor color;
    int dy = 0;
    if (m == 1 && t == 1) {
        color = QColor(255, 160, 152);
        dy = -2;
    } else if (m == 1 && t == 2) {
        color = QColor(0, 240, 0);
        dy = 2;
    } else if (m == 1 && t == 5) {
        color = QColor(0, 128, 0);
        dy = 2;
    } else if (m == 2) {
        color = QColor(255, 0, 0);
        dy = -2;
    } else {
        return;
    }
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
    painter.save();
    const QRect l = _leftHandle->geometry();
    const QRect r = _rightHandle->geometry();
    painter.fillRect(QRect(qMin(rect.x(), l.x()), rect.y(), qAbs(rect.x() - l.x()), rect.height()),
                     _semitransparentLayerColor);
    const int rightEdge = r.x() + r.width();
    painter.fillRect(QRect(qMin(rightEdge, rect.width()), rect.y(), qAbs(rect.width() - rightEdge), rect.height()),
                     _semitransparentLayerColor);
    painter.restore();
}

void TimeLine::drawDraggingTime(QPainter& painter)
{
    TimeSelectHandle* handles[2] = {_leftHandle, _rightHandle};
    for (TimeSelectHandle* handle : handles) {
        if (!handle->isVisible() || !handle->isMousePressed())
            continue;
        painter.save();
        painter.setPen(_handleTimePanelForegroundColor);
        QFont font("Arial", 10, QFont::Light, false);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int lineHeight = metrics.height();
        const QRect g = handle->geometry();
        // The handle's own time, above it, kept inside the widget.
        const QString handleText = handle->dateTime().toString("HH:mm:ss.zzz");
        const int timeWidth = metrics.horizontalAdvance(handleText) + 2 * kPanelPadding;
        QRect timeRect(g.x() - timeWidth / 2, g.y() - lineHeight - 1, timeWidth, lineHeight);
        timeRect.moveTop(qMax(0, timeRect.y()));
        timeRect.moveLeft(qBound(0, timeRect.x(), qMax(0, width() - timeWidth)));
        painter.fillRect(timeRect, _bkColor);
        painter.drawText(timeRect, Qt::AlignCenter, handleText);

        const QDateTime& start = _leftHandle->dateTime();
        const QDateTime& end = _rightHandle->dateTime();
        const qint64 span = start.secsTo(end);
        const QString spanText = QString("%1%2:%3:%4")
                                     .arg(span < 0 ? "-" : "")
                                     .arg(qAbs(span) / 3600)
                                     .arg((qAbs(span) % 3600) / 60, 2, 10, QChar('0'))
                                     .arg(qAbs(span) % 60, 2, 10, QChar('0'));
        const QString captions[3] = {tr("Start"), tr("End"), tr("Span")};
        const QString values[3] = {start.time().toString("HH:mm:ss"), end.time().toString("HH:mm:ss"), spanText};
        int panelWidth = 150;
        for (int line = 0; line < 3; ++line)
            panelWidth = qMax(panelWidth, metrics.horizontalAdvance(captions[line]) +
                                              metrics.horizontalAdvance(values[line]) + 4 * kPanelPadding + 10);
        // One text line each, apart, and the whole panel inside the widget:
        // beside the handle, moved up when it would pass the bottom edge.
        const int panelHeight = 3 * lineHeight + 2 * kPanelPadding;
        int panelX = handle == _leftHandle ? g.x() - 15 - panelWidth : g.x() + g.width() + 15;
        panelX = qBound(0, panelX, qMax(0, width() - panelWidth));
        const int panelY = qBound(0, g.y() - 5, qMax(0, height() - panelHeight));
        const QRect panel(panelX, panelY, panelWidth, panelHeight);
        painter.fillRect(panel, _handleTimePanelBkColor);
        for (int line = 0; line < 3; ++line) {
            const QRect row(panel.x() + kPanelPadding, panel.y() + kPanelPadding + line * lineHeight,
                            panel.width() - 2 * kPanelPadding, lineHeight);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions[line]);
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, values[line]);
        }
        painter.restore();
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
    stopInertia();
    _mousePressed = true;
    _lastMousePos = event->pos();
    _pressClock = processorClock();
    event->accept();
}

void TimeLine::mouseMoveEvent(QMouseEvent* event)
{
    if (!_mousePressed)
        return;
    // Dragging to the right shows earlier times.
    _step = -(event->pos().x() - _lastMousePos.x());
    _dragDistance += _step;
    setXOffset(_xOffset + _step);
    if (qAbs(_dragDistance) > kDragDeadZone && !_dragReported) {
        emit dragMoved();
        _dragReported = true;
    }
    _lastMousePos = event->pos();
    event->accept();
}

void TimeLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    startInertia();
    _mousePressed = false;
    _step = 0;
    _dragDistance = 0;
    event->accept();
}

void TimeLine::startInertia()
{
    // Units of 2.5 ms of processor time with CLOCKS_PER_SEC = 1000000.
    const long long elapsed = ((static_cast<long long>(processorClock()) - _pressClock) / 25) / 100;
    const int speed = elapsed >= 1 ? static_cast<int>(_dragDistance / elapsed) : 0;
    if (speed == 0) {
        if (_dragDistance != 0)
            emit dragMovingStop();
        return;
    }
    _inertiaSpeed = speed;
    _inertiaTimer->start(kInertiaTickMs);
}

void TimeLine::stopInertia()
{
    if (_inertiaTimer->isActive()) {
        _inertiaTimer->stop();
        emit dragMovingStop();
    }
    _dragReported = false;
}

void TimeLine::onTimerInertia()
{
    if (_inertiaSpeed > 0)
        _inertiaSpeed -= _inertiaDecay;
    else if (_inertiaSpeed < 0)
        _inertiaSpeed += _inertiaDecay;
    if (_inertiaSpeed == 0) {
        stopInertia();
        return;
    }
    _step = _inertiaSpeed;
    setXOffset(_xOffset + _step);
}

// ---- handles and quick buttons --------------------------------------------

void TimeLine::onSelectHandleDragMoveStart()
{
    _dateLabel->hide();
    _timeLabel->hide();
    update();
}

void TimeLine::onSelectHandleDragMoveEnd()
{
    _dateLabel->show();
    _timeLabel->show();
    _borderTimer->stop();
    update();
}

void TimeLine::onLeftSelectHandleDragMoving(int dx, int dy)
{
    const int l = _leftHandle->left();
    const int y = _leftHandle->geometry().y();
    if (l + dx < kLeftBorderZone) {
        _step = -kBorderStep;
        _borderTimer->start(kBorderTickMs);
        return;
    }
    if (l + dx > _rightHandle->right())
        return;
    _borderTimer->stop();
    _leftHandle->move(l + dx, y + dy);
    _leftHandle->setDateTime(_leftHandle->dateTime().addMSecs(dx * _pixelPrecision));
    update();
}

void TimeLine::onRightSelectHandleDragMoving(int dx, int dy)
{
    const int l = _rightHandle->left();
    const int r = _rightHandle->right();
    const int y = _rightHandle->geometry().y();
    if (r + dx < width() - kRightBorderZone) {
        if (_leftHandle->left() > r + dx)
            return;
        _borderTimer->stop();
        _rightHandle->move(l + dx, y + dy);
        _rightHandle->setDateTime(_rightHandle->dateTime().addMSecs(dx * _pixelPrecision));
        update();
        return;
    }
    _step = kBorderStep;
    _borderTimer->start(kBorderTickMs);
}

void TimeLine::onTimerTouchBorder()
{
    setXOffset(_xOffset + _step);
}

void TimeLine::onLeftQuickBtnClicked()
{
    setMiddleDateTime_helper(_leftHandle->dateTime(), true);
}

void TimeLine::onRightQuickBtnClicked()
{
    setMiddleDateTime_helper(_rightHandle->dateTime(), true);
}

// ---- calendar drop-down ----------------------------------------------------

bool TimeLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _dateLabel && watched != _timeLabel)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FontChange:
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
    return QObject::eventFilter(watched, event);
}

void TimeLine::dropDownCalendar(const QPoint& globalPos)
{
    // Made at its first use: a view's every tile has a time line, and a
    // calendar is the costliest part of one.
    if (_calendarPicker == nullptr) {
        _calendarPicker = new CalendarPicker(this);
        _calendarPicker->setWindowFlags(Qt::Popup);
        connect(_calendarPicker, &CalendarPicker::dateTimeCommited, this, &TimeLine::setMiddleDateTime);
        connect(_calendarPicker, &CalendarPicker::aboutToShow, this, &TimeLine::calendarAboutToShow);
        connect(_calendarPicker, &CalendarPicker::haveBeenHidden, this, &TimeLine::calendarHaveBeenHidden);
    }
    QPoint p = globalPos;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen != nullptr ? screen->geometry() : QRect();
    if (p.y() + _calendarPicker->height() > s.height())
        p.ry() -= _calendarPicker->height();
    _calendarPicker->setDateTime(_middleTime);
    _calendarPicker->move(p);
    _calendarPicker->show();
}

// ---- playback --------------------------------------------------------------

void TimeLine::setPlayControlType(TimeLine::TimeLineControlType type)
{
    if (type < ControlStop || type > ControlPlayForward)
        return;
    _playControlType = type;
    if (type == ControlStop || type == ControlPause) {
        _playTimer->stop();
        return;
    }
    if (_playSpeed != SpeedNone && !_playTimer->isActive())
        _playTimer->start(kPlayTickMs);
}

void TimeLine::setPlaySpeed(TimeLine::TimeLineSpeed speed)
{
    _playSpeed = speed;
}

void TimeLine::onTimerPlay()
{
    const qint64 step = playStep(_playSpeed);
    if (_playControlType == ControlPlayBackward) {
        const QDateTime t = _middleTime.addMSecs(-step);
        if (isDateTimeOutOfSelectedArea(t)) {
            setMiddleDateTime_helper(_rightHandle->dateTime(), true);
            return;
        }
        setMiddleDateTime_helper(t, false);
        return;
    }
    if (_playControlType == ControlPlayForward) {
        const QDateTime t = _middleTime.addMSecs(step);
        if (isDateTimeOutOfSelectedArea(t)) {
            setMiddleDateTime_helper(_leftHandle->dateTime(), true);
            return;
        }
        setMiddleDateTime_helper(t, false);
    }
}
