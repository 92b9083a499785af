/*
 * Keeps two handles and their times in step. start() gives the handles their size, row and first
 * times; after that place() derives columns from times whenever the view changes, while a drag
 * moves a handle and shifts its time by the same distance. A drag step that meets a border or the
 * other handle changes nothing and only reports why, leaving the scrolling to the caller.
 */
#include "TimeLineSelection.h"

#include "TimeLineScale.h"
#include "TimeSelectHandle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QVariant>

namespace {
const int kLeftBorderZone = 3;
const int kRightBorderZone = 2;
const int kHandleWidth = 5;
const int kHandleHeight = 33;
const int kNewSelectionPixels = 120;

QPushButton* quickButton(QWidget* timeLine, const QString& toolTip, const char* name)
{
    auto* button = new QPushButton(timeLine);
    button->setToolTip(toolTip);
    button->setFixedSize(16, 16);
    button->hide();
    button->setProperty("buttonType", "typeIconBtn");
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// Nothing here deletes the widgets: they belong to the time line as their parent, so this object
// must not use them after it is gone.
TimeLineSelection::TimeLineSelection(QWidget* timeLine)
{
    _left = new TimeSelectHandle(1, timeLine);
    _right = new TimeSelectHandle(0, timeLine);
    _leftButton = quickButton(timeLine, QCoreApplication::translate("TimeLine", "Left to Middle"), "leftQuickBtn");
    _rightButton =
        quickButton(timeLine, QCoreApplication::translate("TimeLine", "Right to Middle"), "rightQuickBtn");
}

void TimeLineSelection::start(const QRect& g, const QDateTime& middle, qint64 precision)
{
    _left->setGeometry(g.width() / 2 + 2, g.height() - kHandleHeight, kHandleWidth, kHandleHeight);
    _left->setDateTime(middle);
    _left->show();
    _right->setGeometry(g.width() / 2 + 2 + kNewSelectionPixels, g.height() - kHandleHeight, kHandleWidth,
                        kHandleHeight);
    // The span follows the zoom: at 1000 ms per pixel, 120 pixels make two minutes.
    _right->setDateTime(middle.addMSecs(kNewSelectionPixels * precision));
    _right->show();
}

void TimeLineSelection::hide()
{
    _left->hide();
    _leftButton->hide();
    _right->hide();
    _rightButton->hide();
}

void TimeLineSelection::place(int width, const QDateTime& middle, qint64 precision)
{
    placeHandles(width, middle, precision);
    placeButtons(width);
}

// The left handle's left edge and the right handle's right edge mark the times, hence the width
// taken off on the right. In a width of 800 at 1000 ms per pixel, times 100 s either side of the
// middle give x = 300 and, for a handle 5 wide, x = 495. Row and size are kept from start().
void TimeLineSelection::placeHandles(int width, const QDateTime& middle, qint64 precision)
{
    const int half = width / 2;
    const QRect l = _left->geometry();
    const qint64 leftX = half - _left->dateTime().msecsTo(middle) / precision;
    _left->setGeometry(TimeLineScale::boundedPixel(leftX), l.y(), l.width(), l.height());
    const QRect r = _right->geometry();
    const qint64 rightX = half + middle.msecsTo(_right->dateTime()) / precision - r.width();
    _right->setGeometry(TimeLineScale::boundedPixel(rightX), r.y(), r.width(), r.height());
}

// Reads the handles' geometry, so it must follow placeHandles. Each button has its own slot at
// either end, 21 pixels apart, so both fit when both handles are out on the same side.
void TimeLineSelection::placeButtons(int width)
{
    const int leftX = _left->geometry().x();
    if (leftX < 0) {
        _leftButton->setGeometry(5, 5, 16, 16);
        _leftButton->show();
    } else if (leftX > width) {
        _leftButton->setGeometry(width - 42, 5, 16, 16);
        _leftButton->show();
    } else {
        _leftButton->hide();
    }
    const int rightX = _right->geometry().x();
    if (rightX < 0) {
        _rightButton->setGeometry(26, 5, 16, 16);
        _rightButton->show();
    } else if (rightX > width) {
        _rightButton->setGeometry(width - 21, 5, 16, 16);
        _rightButton->show();
    } else {
        _rightButton->hide();
    }
}

// Both bounds belong to the selection: a time equal to either is not excluded.
bool TimeLineSelection::excludes(const QDateTime& dt) const
{
    return dt > _right->dateTime() || dt < _left->dateTime();
}

TimeLineSelection::Drag TimeLineSelection::dragLeft(int dx, int dy, qint64 precision)
{
    const int l = _left->left();
    const int y = _left->geometry().y();
    if (l + dx < kLeftBorderZone)
        return Drag::ScrollEarlier;
    // The outer edges are compared and may meet, so the selection can shrink to nothing but not
    // turn round.
    if (l + dx > _right->right())
        return Drag::Held;
    _left->move(l + dx, y + dy);
    // Shifting the old time, rather than reading it back from the column, keeps the part of it
    // smaller than a pixel.
    _left->setDateTime(_left->dateTime().addMSecs(dx * precision));
    return Drag::Moved;
}

TimeLineSelection::Drag TimeLineSelection::dragRight(int dx, int dy, qint64 precision, int width)
{
    const int l = _right->left();
    const int r = _right->right();
    const int y = _right->geometry().y();
    // The right edge counts here: in a width of 800 the view must scroll once it would reach 798.
    if (r + dx >= width - kRightBorderZone)
        return Drag::ScrollLater;
    if (_left->left() > r + dx)
        return Drag::Held;
    _right->move(l + dx, y + dy);
    _right->setDateTime(_right->dateTime().addMSecs(dx * precision));
    return Drag::Moved;
}

void TimeLineSelection::paintMask(const QRect& rect, QPainter& painter, const QColor& shade) const
{
    painter.save();
    const QRect l = _left->geometry();
    const QRect r = _right->geometry();
    // The minimum and the absolute value keep the strip's width from going negative: with rect.x()
    // = 0 and a handle at -40 it covers -40 to -1, outside the area.
    painter.fillRect(QRect(qMin(rect.x(), l.x()), rect.y(), qAbs(rect.x() - l.x()), rect.height()), shade);
    const int rightEdge = r.x() + r.width();
    painter.fillRect(QRect(qMin(rightEdge, rect.width()), rect.y(), qAbs(rect.width() - rightEdge), rect.height()),
                     shade);
    painter.restore();
}
