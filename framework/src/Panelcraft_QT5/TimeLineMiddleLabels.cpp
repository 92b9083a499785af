#include "TimeLineMiddleLabels.h"

#include <QDateTime>
#include <QLabel>

TimeLineMiddleLabels::TimeLineMiddleLabels(QWidget* timeLine, QObject* filter)
{
    _date = new QLabel(timeLine);
    _date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _date->setMargin(5);
    _date->setObjectName("dateLabel");
    _date->installEventFilter(filter);
    _time = new QLabel(timeLine);
    _time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _time->setMargin(5);
    _time->setObjectName("timeLabel");
    _time->installEventFilter(filter);
}

bool TimeLineMiddleLabels::isLabel(const QObject* object) const
{
    return object == _date || object == _time;
}

void TimeLineMiddleLabels::layout(int width)
{
    // Wide enough for their texts in the font they are drawn with, flanking
    // the middle line two pixels off it.
    const int dateWidth = widthFor(_date, QStringLiteral("0000-00-00"));
    const int timeWidth = widthFor(_time, QStringLiteral("00:00:00.000"));
    const int height = qMax(25, qMax(_date->fontMetrics().height(), _time->fontMetrics().height()) + 10);
    _date->setFixedWidth(dateWidth);
    _time->setFixedWidth(timeWidth);
    _date->setGeometry(width / 2 - 2 - dateWidth, 4, dateWidth, height);
    _time->setGeometry(width / 2 + 2, 4, timeWidth, height);
}

int TimeLineMiddleLabels::widthFor(QLabel* label, const QString& widest)
{
    // Margins on both sides, the frame, and a pixel of slack for rounding.
    return label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() + 2 * label->frameWidth() + 2;
}

QRect TimeLineMiddleLabels::textRect() const
{
    if (!_date->isVisible() || !_time->isVisible())
        return QRect();
    const QRect date = _date->geometry();
    const QRect time = _time->geometry();
    // The widest texts they show, so that the tick labels around them do not
    // come and go as the time runs.
    const int dateText = _date->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00"));
    const int timeText = _time->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
    const int left = date.x() + date.width() - _date->margin() - dateText;
    const int right = time.x() + _time->margin() + timeText;
    return QRect(QPoint(left, qMin(date.y(), time.y())),
                 QPoint(right, qMax(date.y() + date.height(), time.y() + time.height()) - 1));
}

void TimeLineMiddleLabels::showTime(const QDateTime& dt)
{
    _date->setText(dt.toString("yyyy-MM-dd"));
    _time->setText(dt.toString("HH:mm:ss.zzz"));
}

void TimeLineMiddleLabels::setVisible(bool visible)
{
    if (visible) {
        _date->show();
        _time->show();
        return;
    }
    _date->hide();
    _time->hide();
}
