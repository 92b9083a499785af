/*
 * Draws a chevron that is defined once, pointing down, and rotated for the other directions.
 * Direction and hover colour are stored first and take effect in the repaint that each change
 * requests.
 */
#include "IndicatorLabel.h"

#include <QPainter>

IndicatorLabel::IndicatorLabel(IndicatorLabel::IndicatorDirection direction, QWidget* parent)
    : QLabel(parent)
    , _direction(direction)
{
    setFixedSize(15, 13);
}

void IndicatorLabel::updateDirection(IndicatorLabel::IndicatorDirection direction)
{
    _direction = direction;
    update();
}

void IndicatorLabel::enterEvent(QEvent*)
{
    _color = QColor(126, 152, 175);
    update();
}

void IndicatorLabel::leaveEvent(QEvent*)
{
    _color = QColor(255, 255, 255);
    update();
}

void IndicatorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QBrush(_color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int hw = width() / 2;
    const int hh = height() / 2;
    painter.translate(hw, hh);
    // At 15 by 13, hw is 7 and hh is 6, which gives (-5, -2), (0, 4) and (5, -2) around the
    // centre.
    const QPoint left(2 - hw, 4 - hh);
    const QPoint tip(0, 4);
    const QPoint right(hw - 2, 4 - hh);
    switch (_direction) {
    case IndicatorDown:
        break;
    case IndicatorUp:
        painter.rotate(180);
        break;
    case IndicatorLeft:
        // Positive angles turn clockwise on screen, so the tip moves from (0, 4) to (-4, 0).
        painter.rotate(90);
        break;
    default:
        painter.rotate(270);
        break;
    }
    painter.drawLine(left, tip);
    painter.drawLine(tip, right);
}
