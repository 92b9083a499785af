/*
 * Paints a red disc with the message in white on it, or the bare disc when the message is empty.
 */
#include "MessageIconWidget.h"

#include <QPainter>

MessageIconWidget::MessageIconWidget(QWidget* parent)
    : QWidget(parent)
{
}

void MessageIconWidget::setMessage(const QString& text)
{
    _text = text;
    update();
}

void MessageIconWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(QBrush(QColor(255, 0, 0), Qt::SolidPattern));
    painter.drawEllipse(0, 0, 16, 16);
    if (_text.isEmpty())
        return;
    painter.setPen(Qt::white);
    // A 16 by 16 badge leaves 10 by 15 pixels for the text, which starts at x 6.
    const QRectF textRect(6, 1, width() - 6, height() - 1);
    painter.drawText(textRect, _text, QTextOption());
}
