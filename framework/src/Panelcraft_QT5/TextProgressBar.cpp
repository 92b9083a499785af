/*
 * Lets QProgressBar paint itself first, then draws the stored text in white, centred over the
 * whole widget; with an empty text only the plain bar shows.
 */
#include "TextProgressBar.h"

#include <QPainter>

TextProgressBar::TextProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
}

void TextProgressBar::setMyText(const QString& text)
{
    _text = text;
    update();
}

void TextProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    if (_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QPen(QBrush(Qt::white), 18, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, _text);
}
