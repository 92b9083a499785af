/*
 * Builds a round pad from painter paths: a ring cut into equal sectors, and a central disc stored
 * last. createButtons() has to run first, since painting, hit testing and createMask() work from
 * the shape list it fills. Mouse events turn a position into an index in that list, and send()
 * maps the index to a button number, with operation 0 for a press and 1 for a release.
 */
#include "RingControlButton.h"

#include <QBitmap>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <cmath>

namespace {
const double kPi = 3.14159;

double toRadians(double degrees)
{
    return degrees * kPi / 180.0;
}
}  // namespace

RingControlButton::RingControlButton(QWidget* parent)
    : QWidget(parent)
{
    _normalFill.setColorAt(0, QColor(131, 131, 131));
    _normalFill.setColorAt(0.5, QColor(112, 112, 112));
    _normalFill.setColorAt(1, QColor(90, 90, 90));
    _hoverFill.setColorAt(0, QColor(243, 243, 243));
    _hoverFill.setColorAt(0.5, QColor(199, 201, 203));
    _hoverFill.setColorAt(1, QColor(177, 180, 183));
    _outlinePen.setColor(QColor(141, 141, 141));
    setMouseTracking(true);
}

// Degrees covered by one sector after taking the gap off both sides: a count of 5 means 4 sectors,
// and a gap of 2 leaves 90 - 4 = 86. A lone sector takes the full circle.
double RingControlButton::sweepFor(int count) const
{
    const int sectors = count - 1;
    if (sectors > 1)
        return (360 / sectors) - 2 * _gapAngle;
    return 360.0;
}

// Angles run counterclockwise from three o'clock, as arcTo() expects, while y grows downwards,
// hence the minus before the sine. With outer radius 100 and margin 5 the centre is at 105, so
// radius 100 at 90 degrees gives about (105, 5).
QPointF RingControlButton::arcPoint(double radius, double degrees) const
{
    const double centre = _outerRadius + _margin;
    const double a = toRadians(degrees);
    return QPointF(radius * std::cos(a) + centre, centre - radius * std::sin(a));
}

void RingControlButton::createButtons(int count, double gapAngle, double centreInset, double margin,
                                      double outerRadius, double innerRadius)
{
    // The smallest pad is one undivided ring plus the centre.
    if (count < 2)
        count = 2;
    _gapAngle = gapAngle;
    _centreInset = centreInset;
    _margin = margin;
    _outerRadius = outerRadius;
    _innerRadius = innerRadius;
    _sweep = sweepFor(count);

    const int side = static_cast<int>(2 * _outerRadius + 2 * _margin);
    setFixedSize(side, side);
    _shapes.clear();

    const QRectF outer(_margin, _margin, 2 * _outerRadius, 2 * _outerRadius);
    const double inset = _outerRadius - _innerRadius;
    // Shrinking the outer square evenly keeps both circles concentric: radii 100 and 60 give an
    // inset of 40 and an inner square of 120.
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    const int sectors = count - 1;
    double theta = _startAngle;
    for (int i = 0; i < sectors; ++i) {
        const QPointF outerPoint = arcPoint(_outerRadius, theta - _sweep / 2);
        const QPointF innerPoint = arcPoint(_innerRadius, theta + _sweep / 2);
        QPainterPath path;
        path.moveTo(outerPoint);
        // The outline follows the outer arc counterclockwise, drops to the inner radius at the far
        // end and returns along the inner arc with a negative sweep. Both end points must match
        // the arc angles, or arcTo() adds a stray connecting line.
        path.arcTo(outer, theta - _sweep / 2, _sweep);
        path.lineTo(innerPoint);
        path.arcTo(inner, theta + _sweep / 2, -_sweep);
        path.lineTo(outerPoint);
        _shapes.append(path);
        // Advances by the full share and not by the sweep, which is what leaves the gaps open: 90
        // against 86 leaves 4 degrees.
        theta += 360.0 / sectors;
    }
    QPainterPath centre;
    centre.addEllipse(inner.adjusted(_centreInset, _centreInset, -_centreInset, -_centreInset));
    // The centre must stay last: its index equals the number of sectors, and drawArrow() leaves it
    // out by that.
    _shapes.append(centre);
}

void RingControlButton::createMask()
{
    if (_shapes.isEmpty())
        return;
    QPainterPath all;
    for (const QPainterPath& shape : _shapes)
        all.addPath(shape);
    const QPolygon polygon = all.toFillPolygon(QTransform()).toPolygon();
    // A mask limits both painting and mouse input to its region, so the corners outside the ring
    // do not react. It is a snapshot of the shapes and has to be made again after another
    // createButtons().
    setMask(QRegion(polygon, Qt::OddEvenFill));
}

int RingControlButton::hitTest(const QPointF& pos) const
{
    for (int i = 0; i < _shapes.size(); ++i) {
        if (_shapes.at(i).contains(pos))
            return i;
    }
    // Also the answer for a gap between sectors and for an empty shape list.
    return -1;
}

void RingControlButton::send(int shape, int operation)
{
    // Four sectors and a centre are numbered 0, 2, 4, 6 and 8, which matches the same angles in
    // the layout of eight sectors, where the centre is 8 as well. In both layouts index -1 sends
    // nothing.
    if (_shapes.size() == 5) {
        if (shape >= 0 && shape <= 4)
            emit buttonClicked(shape * 2, operation);
        return;
    }
    if (_shapes.size() == 9) {
        if (shape >= 0 && shape <= 8)
            emit buttonClicked(shape, operation);
        return;
    }
    emit buttonClicked(0, operation);
}

void RingControlButton::mouseMoveEvent(QMouseEvent* event)
{
    const int hit = hitTest(event->localPos());
    // Moves within one shape need no repaint.
    if (hit == _hoveredIndex)
        return;
    _hoveredIndex = hit;
    qDebug("################### update()");
    update();
}

void RingControlButton::leaveEvent(QEvent*)
{
    _hoveredIndex = -1;
    update();
}

void RingControlButton::mousePressEvent(QMouseEvent* event)
{
    // The press position decides, not the last move: a press can come
    // without a move before it.
    _pressedIndex = hitTest(event->localPos());
    if (_pressedIndex != _hoveredIndex) {
        _hoveredIndex = _pressedIndex;
        update();
    }
    send(_pressedIndex, 0);
    event->accept();
}

void RingControlButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The release goes to the button that was pressed, even when the pointer
    // left it (or the widget): a direction pressed must always get its stop.
    const int pressed = _pressedIndex;
    // Cleared before sending, so slots run by the signal already find the press finished.
    _pressedIndex = -1;
    send(pressed, 1);
    event->accept();
}

void RingControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBackground(QBrush(Qt::transparent));
    painter.setPen(_outlinePen);
    for (int i = 0; i < _shapes.size(); ++i) {
        if (i == _hoveredIndex) {
            qDebug("###################paintEvent() i== %d", i);
            painter.setBrush(_hoverFill);
        } else {
            painter.setBrush(_normalFill);
        }
        painter.drawPath(_shapes.at(i));
    }
    drawArrow(&painter);
}

void RingControlButton::drawArrow(QPainter* painter)
{
    const QPen normal(QBrush(QColor(141, 141, 141)), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen highlighted(QBrush(QColor(250, 250, 250)), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const int sectors = _shapes.size() - 1;
    // A single ring has no directions to mark, and an empty list gives -1 here.
    if (sectors < 2)
        return;
    painter->save();
    painter->translate(width() / 2, height() / 2);
    // The chevron is defined pointing down near the rim: outer radius 100 puts its tip at 94 and
    // its ends at 88.
    const QPoint a(-6, static_cast<int>(_outerRadius - 12));
    const QPoint tip(0, static_cast<int>(_outerRadius - 6));
    const QPoint b(6, static_cast<int>(_outerRadius - 12));
    // Turns the first chevron from six to three o'clock. The negative steps in the loop then go
    // counterclockwise, the order in which the sectors were added, so i means the same sector as
    // in the shape list.
    painter->rotate(-90);
    for (int i = 0; i < sectors; ++i) {
        if (i == _hoveredIndex) {
            qDebug("###################drawArrow() i== %d", i);
            painter->setPen(highlighted);
        } else {
            painter->setPen(normal);
        }
        painter->drawLine(a, tip);
        painter->drawLine(tip, b);
        painter->rotate(-360.0 / sectors);
    }
    painter->restore();
}
