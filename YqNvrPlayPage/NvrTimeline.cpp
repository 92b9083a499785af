#include "NvrTimeline.h"

#include "ChannelDataDrawer.h"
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

#include <limits>

namespace {

const char* const kSkinDir = "NvrPlayPage";
const int kDayMs = 86400000;
const int kTickSteps = 12;
const int kGrooveTop = 36;
const int kGrooveHeight = 96;
const int kWindowRows = 4;
const int kHandleWidth = 5;
const int kPlayTickMs = 1000;
const int kInertiaTickMs = 40;
const int kTouchBorderTickMs = 25;
const int kBorderScrollStep = 20;

QPixmap skinPicture(const char* file)
{
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(), -1, -1);
}

// A handle x from 64-bit arithmetic, kept where setGeometry can take it.
int clampedX(long long x)
{
    const long long limit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(qBound(-limit, x, limit));
}

} // namespace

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
    createRowDrawer();
    createBtns();
    setDateTime(QDateTime::currentDateTime());
    setTimeSelectMode(false);
}

NvrTimeline::~NvrTimeline()
{
    deleteRowDrawer();
}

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

QPushButton* NvrTimeline::makeButton(const char* toolTip, const char* image, int size)
{
    auto* button = new QPushButton(this);
    button->setProperty("buttonType", "typeToolBtn");
    button->setToolTip(tr(toolTip));
    button->setIcon(QIcon(skinPicture(image)));
    button->setFixedSize(size, size);
    return button;
}

void NvrTimeline::createBtns()
{
    _zoomInBtn = makeButton(QT_TR_NOOP("Zoom In"), "zoomin.png", 20);
    _zoomOutBtn = makeButton(QT_TR_NOOP("Zoom Out"), "zoomout.png", 20);
    _moveLeftBtn = makeButton(QT_TR_NOOP("Left Align"), "left-align.png", 15);
    _moveRightBtn = makeButton(QT_TR_NOOP("Right Align"), "right-align.png", 15);
    _rowUpBtn = makeButton(QT_TR_NOOP("Row Move Up"), "row-up.png", 15);
    _rowDownBtn = makeButton(QT_TR_NOOP("Row Move Down"), "row-down.png", 15);
    _zoomInBtn->setObjectName("zoomInBtn");
    _zoomOutBtn->setObjectName("zoomOutBtn");
    _moveLeftBtn->setObjectName("moveLeftBtn");
    _moveRightBtn->setObjectName("moveRightBtn");
    _rowUpBtn->setObjectName("rowUpBtn");
    _rowDownBtn->setObjectName("rowDownBtn");
    for (QPushButton* hidden : {_moveLeftBtn, _moveRightBtn, _rowUpBtn, _rowDownBtn})
        hidden->hide();
    connect(_zoomInBtn, &QPushButton::clicked, this, &NvrTimeline::onZoomInBtnClicked);
    connect(_zoomOutBtn, &QPushButton::clicked, this, &NvrTimeline::onZoomOutBtnClicked);
    connect(_moveLeftBtn, &QPushButton::clicked, this, &NvrTimeline::onMoveLeftBtnClicked);
    connect(_moveRightBtn, &QPushButton::clicked, this, &NvrTimeline::onMoveRightBtnClicked);
    connect(_rowUpBtn, &QPushButton::clicked, this, &NvrTimeline::onRowUpBtnClicked);
    connect(_rowDownBtn, &QPushButton::clicked, this, &NvrTimeline::onRowDownBtnClicked);

    _leftSelectHandle = new TimeSelectHandle(1, this);
    _rightSelectHandle = new TimeSelectHandle(0, this);
    _leftSelectHandle->setObjectName("leftSelectHandle");
    _rightSelectHandle->setObjectName("rightSelectHandle");
    connect(_leftSelectHandle, &TimeSelectHandle::dragMoving, this, &NvrTimeline::onLeftSelectHandleDragMoving);
    connect(_rightSelectHandle, &TimeSelectHandle::dragMoving, this, &NvrTimeline::onRightSelectHandleDragMoving);
    for (TimeSelectHandle* handle : {_leftSelectHandle, _rightSelectHandle}) {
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
    connect(records, &RecordMgr::recordDataChangeded, this, &NvrTimeline::onRecordDataChangeded,
            Qt::UniqueConnection);
    setRecordMgr(records);
    _timerPlay->start(kPlayTickMs);
}

void NvrTimeline::unInit(void*)
{
    _timerPlay->stop();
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
    if (type < Hours2 || type > Minutes5)
        return;
    _minTickMarksType = type;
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
        setDateTime(*st);
        if (_view != nullptr)
            yqPlayController(_view)->setPlayTime(*st);
    }
    update();
}

void NvrTimeline::onTimerPlay()
{
    update();
}

void NvrTimeline::resizeEvent(QResizeEvent*)
{
    adjustRowDrawerPos();
    adjustBtns();
    adjustPixelPrecision();
    adjustXOffset();
    adjustSelectHandle();
}

void NvrTimeline::adjustRowDrawerPos()
{
    const int w = width();
    _rowDrawers[0]->setRect(QRect(0, 0, w, 12));
    for (size_t i = 1; i < _rowDrawers.size(); ++i)
        _rowDrawers[i]->setRect(QRect(0, 24 * static_cast<int>(i) - 12, w, 24));
}

void NvrTimeline::adjustBtns()
{
    const int w = width();
    _zoomInBtn->move(25, 12);
    _zoomOutBtn->move(45, 12);
    _moveLeftBtn->move(w - 30, 19);
    _moveRightBtn->move(w - 13, 19);
    _rowUpBtn->move(w - 15, 67);
    _rowDownBtn->move(w - 15, 84);
}

void NvrTimeline::updateBtnsVisiblity()
{
    _moveLeftBtn->setVisible(_xOffset > 0);
    _moveRightBtn->setVisible(_xOffset < _maxXOffset);
    _rowUpBtn->setVisible(_firstRowIndex > 0);
    _rowDownBtn->setVisible(_firstRowIndex + kWindowRows < _wndCount);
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
    if (_wndCount < kWindowRows || _firstRowIndex + kWindowRows == _wndCount)
        return;
    ++_firstRowIndex;
    updateBtnsVisiblity();
}

// ---- painting --------------------------------------------------------------

void NvrTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (RowDrawer* drawer : _rowDrawers)
        drawer->draw(this, &painter);
    drawMask(dataGrooveRect(), painter);
    drawDraggingTime(painter);
}

void NvrTimeline::drawMask(const QRect& rect, QPainter& painter)
{
    if (!_timeSelectMode)
        return;
    const int leftWidth = _leftSelectHandle->left() - rect.left();
    if (leftWidth > 0)
        painter.fillRect(QRect(rect.left(), rect.top(), leftWidth, rect.height()), _semitransparentLayerColor);
    const int c = qMax(rect.left(), _rightSelectHandle->right() - 1);
    const int rightWidth = rect.right() - c;
    if (rightWidth > 0)
        painter.fillRect(QRect(c, rect.top(), rightWidth, rect.height()), _semitransparentLayerColor);
}

void NvrTimeline::drawDraggingTime(QPainter& painter)
{
    for (TimeSelectHandle* handle : {_leftSelectHandle, _rightSelectHandle}) {
        if (!handle->isVisible() || !handle->isMousePressed())
            continue;
        painter.save();
        painter.setPen(_handleTimePanelForegroundColor);
        painter.setFont(QFont("Arial", 10, 25));
        const QRect g = handle->geometry();
        const QTime own = handle->dateTime().time();
        painter.drawText(QRect(g.x() - 45, g.y() - 17, 90, 14), QStringLiteral("%1:%2:%3.%4")
                                                                     .arg(own.hour())
                                                                     .arg(own.minute())
                                                                     .arg(own.second())
                                                                     .arg(own.msec()));
        const int panelX = handle == _leftSelectHandle ? g.x() - 165 : g.x() + g.width() + 15;
        const QRect panel(panelX, g.y() + (g.height() - 42) / 2, 150, 42);
        painter.fillRect(panel, _handleTimePanelBkColor);

        const QDateTime& start = _leftSelectHandle->dateTime();
        const QDateTime& end = _rightSelectHandle->dateTime();
        const qint64 span = start.secsTo(end);
        auto hms = [](qint64 h, qint64 m, qint64 s) { return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s); };
        const QString captions[3] = {tr("Start"), tr("End"), tr("Span")};
        const QString values[3] = {hms(start.time().hour(), start.time().minute(), start.time().second()),
                                   hms(end.time().hour(), end.time().minute(), end.time().second()),
                                   hms(span / 3600, (span % 3600) / 60, span % 60)};
        for (int line = 0; line < 3; ++line) {
            const QRect row(panel.x() + 3, panel.y() + 12 * line, panel.width() - 6, 12);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions[line]);
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, values[line]);
        }
        painter.restore();
    }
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
    stopInertia();
    _mousePressed = true;
    _lastDragPos = event->pos();
    _pressClock = static_cast<long>(processorClock());
}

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
        if (_mousePressed) {
            setCursor(Qt::OpenHandCursor);
            // Dragging to the right shows earlier times.
            const int dx = _lastDragPos.x() - event->pos().x();
            _scrollStep = dx;
            _dragDistance += dx;
            setXOffset(_xOffset + dx);
            _lastDragPos = event->pos();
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
    if (_dragDistance != 0)
        startInertia();
    else
        click(event->pos());
    _mousePressed = false;
    _scrollStep = 0;
    _dragDistance = 0;
}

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
    notification.data = &t;
    view->setNotify(&notification);
}

void NvrTimeline::startInertia()
{
    // Units of 2.5 ms of processor time with CLOCKS_PER_SEC = 1000000.
    const long long elapsed = ((static_cast<long long>(processorClock()) - _pressClock) / 25) / 100;
    const int speed = elapsed > 0 ? static_cast<int>(_dragDistance / elapsed) : 0;
    if (speed == 0)
        return;
    _inertiaSpeed = speed;
    _timerInertia->start(kInertiaTickMs);
}

void NvrTimeline::stopInertia()
{
    if (_timerInertia->isActive())
        _timerInertia->stop();
}

void NvrTimeline::onTimerInertia()
{
    if (_inertiaSpeed > 0)
        _inertiaSpeed = qMax(0, _inertiaSpeed - _inertiaDeceleration);
    else if (_inertiaSpeed < 0)
        _inertiaSpeed = qMin(0, _inertiaSpeed + _inertiaDeceleration);
    if (_inertiaSpeed == 0) {
        stopInertia();
        return;
    }
    _scrollStep = _inertiaSpeed;
    setXOffset(_xOffset + _inertiaSpeed);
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
    _timeSelectMode = on;
    if (on) {
        _leftSelectHandle->setGeometry(kDataLeft, kGrooveTop, kHandleWidth, kGrooveHeight);
        _leftSelectHandle->setDateTime(_leftEdgeDateTime);
        _leftSelectHandle->show();
        _rightSelectHandle->setGeometry(210, kGrooveTop, kHandleWidth, kGrooveHeight);
        _rightSelectHandle->setDateTime(_leftEdgeDateTime.addMSecs(static_cast<qint64>(_pixelPrecision) * 120));
        _rightSelectHandle->show();
    } else {
        _leftSelectHandle->hide();
        _rightSelectHandle->hide();
    }
    adjustSelectHandle();
    update();
}

void NvrTimeline::adjustSelectHandle()
{
    if (!_timeSelectMode)
        return;
    for (TimeSelectHandle* handle : {_leftSelectHandle, _rightSelectHandle}) {
        const long long x = kDataLeft + _leftEdgeDateTime.msecsTo(handle->dateTime()) / _pixelPrecision;
        const QRect g = handle->geometry();
        handle->setGeometry(clampedX(x), g.y(), g.width(), g.height());
        handle->setVisible(x >= kDataLeft);
    }
}

QDateTime NvrTimeline::timeLineLeftHandleTime() const
{
    return _leftSelectHandle->dateTime();
}

QDateTime NvrTimeline::timeLineRightHandleTime() const
{
    return _rightSelectHandle->dateTime();
}

void NvrTimeline::moveHandle(TimeSelectHandle* handle, int dx, int dy)
{
    _timerTouchBorder->stop();
    handle->move(handle->x() + dx, handle->y() + dy);
    handle->setDateTime(handle->dateTime().addMSecs(static_cast<qint64>(_pixelPrecision) * dx));
    update();
}

void NvrTimeline::onLeftSelectHandleDragMoving(int dx, int dy)
{
    const int x = _leftSelectHandle->left();
    if (x + dx > kDataLeft) {
        if (_rightSelectHandle->right() < x + dx)
            return;
        moveHandle(_leftSelectHandle, dx, dy);
        return;
    }
    _scrollStep = -kBorderScrollStep;
    _timerTouchBorder->start(kTouchBorderTickMs);
}

void NvrTimeline::onRightSelectHandleDragMoving(int dx, int dy)
{
    const int e = _rightSelectHandle->right();
    if (e + dx < width() - 32) {
        if (e + dx < _leftSelectHandle->left())
            return;
        moveHandle(_rightSelectHandle, dx, dy);
        return;
    }
    _scrollStep = kBorderScrollStep;
    _timerTouchBorder->start(kTouchBorderTickMs);
}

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
    _timerTouchBorder->stop();
    update();
}
