/*
 * Maps one day of recordings to pixels and lets the mouse, the buttons and two range handles move
 * that mapping. The state shared by all of it is the day's start, the milliseconds per pixel, the
 * scroll offset and the time at the left edge; offset and left edge time are derived from each
 * other, so they must change together. Dragging, coasting, border scrolling and the move buttons
 * all go through setXOffset, which also updates buttons and handles. Painting is left to row
 * drawers that are given this widget. A click selects a window and sends the view a seek.
 */
#include "NvrTimeline.h"

#include "ChannelDataDrawer.h"
#include "NvrTimelineButtons.h"
#include "PointerTimeDrawer.h"
#include "TickMarksDrawer.h"

#include <PlayView.h>

#include <TimeSelectHandle.h>

#include <PlayController.h>
#include <RecordMgr.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

namespace {

const char* const kSkinDir = "NvrPlayPage";
const int kDayMs = 86400000;
const int kTickSteps = 12;
// The groove starts below the pointer row (12 pixels) and the tick row (24) and holds four rows of
// 24, so 36 + 96 fills kHeight exactly.
const int kGrooveTop = 36;
const int kGrooveHeight = 96;
const int kWindowRows = 4;
const int kPlayTickMs = 1000;
const int kInertiaTickMs = 40;
const int kTouchBorderTickMs = 25;
const int kBorderScrollStep = 20;

QPixmap skinPicture(const char* file)
{
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(), -1, -1);
}

} // namespace

// Before C++17 the array needs this definition, because indexing it with a run-time value uses it
// as an object.
constexpr int NvrTimeline::kMinTickMarksMSec[6];

NvrTimeline::NvrTimeline(QWidget* parent) : QWidget(parent)
{
    _timerInertia = new QTimer(this);
    _timerTouchBorder = new QTimer(this);
    _timerPlay = new QTimer(this);
    connect(_timerInertia, &QTimer::timeout, this, &NvrTimeline::onTimerInertia);
    connect(_timerTouchBorder, &QTimer::timeout, this, &NvrTimeline::onTimerTouchBorder);
    connect(_timerPlay, &QTimer::timeout, this, &NvrTimeline::onTimerPlay);
    setFixedHeight(kHeight);
    setMouseTracking(true);
    _playingPositionPixmap = skinPicture("playing-position.png");
    _selectFlagPixmap = skinPicture("timeline-select-flag.png");
    // Drawers, buttons and selection must exist before the two setters below: setDateTime updates
    // the buttons and setTimeSelectMode hides the selection.
    createRowDrawer();
    createBtns();
    setDateTime(QDateTime::currentDateTime());
    setTimeSelectMode(false);
}

NvrTimeline::~NvrTimeline()
{
    deleteRowDrawer();
}

// The position in the vector is the row index: 0 pointer time, 1 tick marks, 2 to 5 the window
// rows. click() and adjustRowDrawerPos() rely on this order, and it is also the order of painting.
void NvrTimeline::createRowDrawer()
{
    _rowDrawers.push_back(new PointerTimeDrawer);
    _rowDrawers.push_back(new TickMarksDrawer);
    for (int i = 0; i < kWindowRows; ++i)
        _rowDrawers.push_back(new ChannelDataDrawer);
    for (size_t i = 0; i < _rowDrawers.size(); ++i)
        _rowDrawers[i]->setRowIndex(static_cast<int>(i));
}

void NvrTimeline::deleteRowDrawer()
{
    for (RowDrawer* drawer : _rowDrawers)
        delete drawer;
    _rowDrawers.clear();
}

void NvrTimeline::createBtns()
{
    _buttons = std::make_unique<NvrTimelineButtons>(this);
    connect(_buttons->zoomIn(), &QPushButton::clicked, this, &NvrTimeline::onZoomInBtnClicked);
    connect(_buttons->zoomOut(), &QPushButton::clicked, this, &NvrTimeline::onZoomOutBtnClicked);
    connect(_buttons->moveLeft(), &QPushButton::clicked, this, &NvrTimeline::onMoveLeftBtnClicked);
    connect(_buttons->moveRight(), &QPushButton::clicked, this, &NvrTimeline::onMoveRightBtnClicked);
    connect(_buttons->rowUp(), &QPushButton::clicked, this, &NvrTimeline::onRowUpBtnClicked);
    connect(_buttons->rowDown(), &QPushButton::clicked, this, &NvrTimeline::onRowDownBtnClicked);

    _selection = std::make_unique<NvrTimelineSelection>(this);
    TimeSelectHandle* left = _selection->leftHandle();
    TimeSelectHandle* right = _selection->rightHandle();
    connect(left, &TimeSelectHandle::dragMoving, this, &NvrTimeline::onLeftSelectHandleDragMoving);
    connect(right, &TimeSelectHandle::dragMoving, this, &NvrTimeline::onRightSelectHandleDragMoving);
    for (TimeSelectHandle* handle : {left, right}) {
        connect(handle, &TimeSelectHandle::dragMoveStart, this, &NvrTimeline::onSelectHandleDragMoveStart);
        connect(handle, &TimeSelectHandle::dragMoveEnd, this, &NvrTimeline::onSelectHandleDragMoveEnd);
    }
}

// ---- life cycle ------------------------------------------------------------

void NvrTimeline::init(YQ::TabType tab, YQ::StateType state, void* view)
{
    IClientUiElement::setTab(tab);
    IClientUiElement::setState(state);
    _view = static_cast<QObject*>(view);
    if (view == nullptr)
        return;
    RecordMgr* records = yqRecordMgr(_view);
    // The unique connection lets init run again with the same manager without handling each signal
    // twice.
    connect(records, &RecordMgr::recordDataChangeded, this, &NvrTimeline::onRecordDataChangeded,
            Qt::UniqueConnection);
    setRecordMgr(records);
    _timerPlay->start(kPlayTickMs);
}

void NvrTimeline::unInit(void*)
{
    _timerPlay->stop();
    // The guarded pointer is null if the manager has already been destroyed.
    if (_recordMgr != nullptr)
        disconnect(_recordMgr, &RecordMgr::recordDataChangeded, this, &NvrTimeline::onRecordDataChangeded);
}

void NvrTimeline::setNotify(const YQ::_NOTIFY_PARAM*)
{
}

void NvrTimeline::setEvent(const QD_EVENT_INFO*, int, int)
{
}

void NvrTimeline::setRecordMgr(RecordMgr* records)
{
    _recordMgr = records;
    update();
}

// Null before init and after the view is destroyed, so callers have to check.
PlayView* NvrTimeline::playView() const
{
    return qobject_cast<PlayView*>(_view.data());
}

QFont NvrTimeline::textFont()
{
    return QFont("Arial", 8);
}

// ---- scale and scrolling ---------------------------------------------------

QRect NvrTimeline::dataGrooveRect() const
{
    return QRect(kDataLeft, kGrooveTop, width() - kDataLeft, kGrooveHeight);
}

// With 90000 ms per pixel and no offset, x = 490 lies 400 pixels into the day: 36000000 ms, or
// 10:00. The position is not clamped to the day.
QDateTime NvrTimeline::dateTimeAtPos(int x) const
{
    return _dayStart.addMSecs(static_cast<qint64>(x + _xOffset - kDataLeft) * _pixelPrecision);
}

unsigned int NvrTimeline::leftDateTime() const
{
    return dateTimeAtPos(kDataLeft).toTime_t();
}

unsigned int NvrTimeline::rightDateTime() const
{
    return dateTimeAtPos(width() - kButtonColumn).toTime_t();
}

// Reads _mousePos, not the cursor, so mouse handlers must store the position first. The value (-1,
// -1) serves as "no pointer" because it fails this test.
bool NvrTimeline::isMousePosValid() const
{
    return _mousePos.x() >= kDataLeft && _mousePos.x() <= width() - kButtonColumn && _mousePos.y() >= 24;
}

void NvrTimeline::adjustPixelPrecision()
{
    // Too narrow for the twelve steps: the precision stays as it was.
    const int d = (width() - 120) / kTickSteps;
    if (d > 0)
        _pixelPrecision = qMax(1, kMinTickMarksMSec[_minTickMarksType] / d);
    update();
}

// Recomputes the offset from the left edge time, so that a zoom or resize keeps the same time at
// the left. The two hour scale shows the whole day and cannot scroll. At 3750 ms per pixel the day
// is 23040 pixels long, and with 960 visible the largest offset is 22080.
void NvrTimeline::adjustXOffset()
{
    if (_minTickMarksType == Hours2) {
        _xOffset = 0;
        _leftEdgeDateTime = _dayStart;
        _maxXOffset = 0;
        return;
    }
    _xOffset = static_cast<int>(_dayStart.msecsTo(_leftEdgeDateTime) / _pixelPrecision);
    _maxXOffset = qMax(0, kDayMs / _pixelPrecision - (width() - 120));
}

void NvrTimeline::setMinTickMarksType(MinTickMarksType type)
{
    // The type indexes a table of six entries, so anything outside it is refused.
    if (type < Hours2 || type > Minutes5)
        return;
    _minTickMarksType = type;
    // The order matters: the offset is divided by the new precision, and handles and buttons are
    // placed from both.
    adjustPixelPrecision();
    adjustXOffset();
    adjustSelectHandle();
    updateBtnsVisiblity();
}

void NvrTimeline::onZoomInBtnClicked()
{
    if (_minTickMarksType != Minutes5)
        setMinTickMarksType(static_cast<MinTickMarksType>(_minTickMarksType + 1));
}

void NvrTimeline::onZoomOutBtnClicked()
{
    if (_minTickMarksType != Hours2)
        setMinTickMarksType(static_cast<MinTickMarksType>(_minTickMarksType - 1));
}

// Clamps first, so callers may pass any sum of offset and step. The left edge time is stored with
// it because adjustXOffset later works back from that time; at 3750 ms per pixel an offset of 960
// is 01:00.
void NvrTimeline::setXOffset(int offset)
{
    offset = qBound(0, offset, _maxXOffset);
    _xOffset = offset;
    _leftEdgeDateTime = _dayStart.addMSecs(static_cast<qint64>(offset) * _pixelPrecision);
    updateBtnsVisiblity();
    adjustSelectHandle();
    update();
}

void NvrTimeline::onMoveLeftBtnClicked()
{
    setXOffset(0);
}

void NvrTimeline::onMoveRightBtnClicked()
{
    setXOffset(_maxXOffset);
}

// Takes only the date of dt and scrolls back to midnight; the scale stays. An invalid time leaves
// the current day in place.
void NvrTimeline::setDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return;
    _dayStart = QDateTime(dt.date(), QTime(0, 0, 0, 0));
    _dayEnd = QDateTime(dt.date(), QTime(23, 59, 59));
    _xOffset = 0;
    _leftEdgeDateTime = _dayStart;
    updateBtnsVisiblity();
    adjustSelectHandle();
    update();
}

void NvrTimeline::onRecordDataChangeded(const QDateTime* st, const QDateTime*)
{
    // A manager that has not searched yet names no day.
    if (st != nullptr && st->isValid()) {
        // The time line shows the day of st, while the player is set to its exact time.
        setDateTime(*st);
        if (_view != nullptr)
            yqPlayController(_view)->setPlayTime(*st);
    }
    update();
}

// Once a second paintEvent runs the drawers again, even if neither mouse nor signal asks for it.
void NvrTimeline::onTimerPlay()
{
    update();
}

void NvrTimeline::resizeEvent(QResizeEvent*)
{
    adjustRowDrawerPos();
    adjustBtns();
    // Precision before offset before handles, as each is computed from the one before.
    adjustPixelPrecision();
    adjustXOffset();
    adjustSelectHandle();
}

// The first row is 12 high; row i then starts at 24 * i - 12, so the first window row (2) is at
// 36, the groove's top, and the last (5) ends at 132.
void NvrTimeline::adjustRowDrawerPos()
{
    const int w = width();
    _rowDrawers[0]->setRect(QRect(0, 0, w, 12));
    for (size_t i = 1; i < _rowDrawers.size(); ++i)
        _rowDrawers[i]->setRect(QRect(0, 24 * static_cast<int>(i) - 12, w, 24));
}

void NvrTimeline::adjustBtns()
{
    _buttons->place(width());
}

void NvrTimeline::updateBtnsVisiblity()
{
    // Each condition says whether there is anything left to reach that way. With 9 windows and
    // first row 5, 5 + 4 < 9 is false and there is nothing further down.
    _buttons->showWhere(_xOffset > 0, _xOffset < _maxXOffset, _firstRowIndex > 0,
                        _firstRowIndex + kWindowRows < _wndCount);
    update();
}

// ---- window rows -----------------------------------------------------------

void NvrTimeline::setWndCount(int count)
{
    _wndCount = count;
    _firstRowIndex = 0;
    updateBtnsVisiblity();
}

void NvrTimeline::setSyncControl(bool on)
{
    _syncControl = on;
    update();
}

void NvrTimeline::setSelectedWndIndex(int index)
{
    // The page has at most sixteen windows.
    if (index < 0 || index > 15 || index == _selectedWndIndex)
        return;
    _selectedWndIndex = index;
    // Brings the window to the top row, or as near as the last four allow: of 16 windows, index 14
    // shows 12 to 15. No signal is sent, so a selection made by the page does not echo back to it.
    _firstRowIndex = qMin(index, qMax(_wndCount - kWindowRows, 0));
    updateBtnsVisiblity();
}

void NvrTimeline::onRowUpBtnClicked()
{
    if (_firstRowIndex <= 0)
        return;
    --_firstRowIndex;
    updateBtnsVisiblity();
}

void NvrTimeline::onRowDownBtnClicked()
{
    // Equality is enough to stop here, because the first row is never set beyond _wndCount - 4.
    if (_wndCount < kWindowRows || _firstRowIndex + kWindowRows == _wndCount)
        return;
    ++_firstRowIndex;
    updateBtnsVisiblity();
}

// ---- painting --------------------------------------------------------------

void NvrTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Later layers cover earlier ones: the mask dims the rows, and the times of a dragged handle
    // go on top.
    for (RowDrawer* drawer : _rowDrawers)
        drawer->draw(this, &painter);
    drawMask(dataGrooveRect(), painter);
    drawDraggingTime(painter);
}

void NvrTimeline::drawMask(const QRect& rect, QPainter& painter)
{
    if (!_timeSelectMode)
        return;
    _selection->paintMask(rect, painter, _semitransparentLayerColor);
}

void NvrTimeline::drawDraggingTime(QPainter& painter)
{
    _selection->paintDragging(
        painter, {_handleTimePanelBkColor, _handleTimePanelForegroundColor});
}

// ---- mouse -----------------------------------------------------------------

clock_t NvrTimeline::processorClock() const
{
    return ::clock();
}

void NvrTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A new press takes over from a scale that is still coasting.
    stopInertia();
    _drag.press(event->pos(), processorClock());
}

// Mouse tracking delivers moves without a button too, so this keeps the pointed row current for
// hovering as well as for a later click. A drag scrolls only while the pointer is in the valid
// area; outside it the press stays active but the offset rests.
void NvrTimeline::mouseMoveEvent(QMouseEvent* event)
{
    _mousePos = event->pos();
    if (isMousePosValid()) {
        _pointedRowIndex = -1;
        for (RowDrawer* drawer : _rowDrawers) {
            if (drawer->rect().contains(_mousePos)) {
                _pointedRowIndex = drawer->rowIndex();
                break;
            }
        }
        if (_drag.isPressed()) {
            setCursor(Qt::OpenHandCursor);
            const int dx = _drag.moveTo(event->pos());
            _scrollStep = dx;
            setXOffset(_xOffset + dx);
        }
    } else {
        _mousePos = QPoint(-1, -1);
        _pointedRowIndex = -1;
    }
    update();
}

void NvrTimeline::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::ArrowCursor);
    bool moved = false;
    const int speed = _drag.release(processorClock(), moved);
    // A drag that came back to where it started is a click.
    if (moved)
        startInertia(speed);
    else
        click(event->pos());
    _scrollStep = 0;
}

// The row comes from the last mouse move, the time from pos. With first row 2, pointed row 3 means
// window 2 + 3 - 2 = 3. The selection signal goes out before the seek, so directly connected slots
// have run by then.
void NvrTimeline::click(const QPoint& pos)
{
    if (_pointedRowIndex >= 2 && _pointedRowIndex <= 5) {
        const int n = _firstRowIndex + _pointedRowIndex - 2;
        if (n != _selectedWndIndex) {
            _selectedWndIndex = n;
            emit selectedWndIndexChanged(n);
            update();
        }
    }
    PlayView* view = playView();
    if (view == nullptr)
        return;
    const QDateTime t = dateTimeAtPos(pos.x());
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifySeekTime;
    // Points to a local, so the view must use the time before setNotify returns.
    notification.data = &t;
    view->setNotify(&notification);
}

void NvrTimeline::startInertia(int speed)
{
    if (speed == 0)
        return;
    _drag.coast(speed);
    _timerInertia->start(kInertiaTickMs);
}

void NvrTimeline::stopInertia()
{
    if (_timerInertia->isActive())
        _timerInertia->stop();
}

// Each tick scrolls by the step the drag object returns, until that is zero. At an end of the day
// setXOffset holds the offset while the steps run out.
void NvrTimeline::onTimerInertia()
{
    const int speed = _drag.coastStep();
    if (speed == 0) {
        stopInertia();
        return;
    }
    _scrollStep = speed;
    setXOffset(_xOffset + speed);
}

void NvrTimeline::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() <= 0)
        onRowDownBtnClicked();
    else
        onRowUpBtnClicked();
}

void NvrTimeline::enterEvent(QEvent*)
{
}

void NvrTimeline::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    _mousePos = QPoint(-1, -1);
    _pointedRowIndex = -1;
    update();
}

// ---- time selection --------------------------------------------------------

void NvrTimeline::setTimeSelectMode(bool on)
{
    // Set before adjustSelectHandle, which does nothing while the mode is off.
    _timeSelectMode = on;
    if (on)
        _selection->start(dataGrooveRect(), _leftEdgeDateTime, _pixelPrecision);
    else
        _selection->hide();
    adjustSelectHandle();
    update();
}

// Called after each change of day, scale or offset, so that the handles are placed against the
// current left edge.
void NvrTimeline::adjustSelectHandle()
{
    if (!_timeSelectMode)
        return;
    _selection->place(_leftEdgeDateTime, _pixelPrecision);
}

QDateTime NvrTimeline::timeLineLeftHandleTime() const
{
    return _selection->leftHandle()->dateTime();
}

QDateTime NvrTimeline::timeLineRightHandleTime() const
{
    return _selection->rightHandle()->dateTime();
}

void NvrTimeline::onLeftSelectHandleDragMoving(int dx, int dy)
{
    followHandleDrag(_selection->dragLeft(dx, dy, _pixelPrecision));
}

void NvrTimeline::onRightSelectHandleDragMoving(int dx, int dy)
{
    followHandleDrag(_selection->dragRight(dx, dy, _pixelPrecision, width()));
}

void NvrTimeline::followHandleDrag(NvrTimelineSelection::Drag drag)
{
    // A handle at a border scrolls the view under it until it leaves.
    if (drag == NvrTimelineSelection::Drag::ScrollEarlier || drag == NvrTimelineSelection::Drag::ScrollLater) {
        // The sign picks the direction: 20 pixels every 25 ms, which at 3750 ms per pixel moves
        // the view 75 seconds per tick.
        _scrollStep = drag == NvrTimelineSelection::Drag::ScrollEarlier ? -kBorderScrollStep : kBorderScrollStep;
        _timerTouchBorder->start(kTouchBorderTickMs);
        return;
    }
    // Leaves the border timer as it is, running or not.
    if (drag == NvrTimelineSelection::Drag::Held)
        return;
    _timerTouchBorder->stop();
    update();
}

// Repeats until the handle leaves the border or is released; setXOffset stops at the day's ends
// and places the handles again.
void NvrTimeline::onTimerTouchBorder()
{
    setXOffset(_xOffset + _scrollStep);
}

void NvrTimeline::onSelectHandleDragMoveStart()
{
    update();
}

void NvrTimeline::onSelectHandleDragMoveEnd()
{
    // Releasing at a border brings no further drag signal, so the scrolling has to be stopped
    // here.
    _timerTouchBorder->stop();
    update();
}
