#include "TimeLineCalendar.h"

#include "CalendarPicker.h"
#include "TimeLine.h"

#include <QGuiApplication>
#include <QScreen>

void TimeLineCalendar::dropDown(const QPoint& globalPos, QDateTime& middle)
{
    // Made at its first use: a view's every tile has a time line, and a
    // calendar is the costliest part of one.
    if (_picker == nullptr) {
        _picker = new CalendarPicker(_timeLine);
        _picker->setWindowFlags(Qt::Popup);
        QObject::connect(_picker, &CalendarPicker::dateTimeCommited, _timeLine, &TimeLine::setMiddleDateTime);
        QObject::connect(_picker, &CalendarPicker::aboutToShow, _timeLine, &TimeLine::calendarAboutToShow);
        QObject::connect(_picker, &CalendarPicker::haveBeenHidden, _timeLine, &TimeLine::calendarHaveBeenHidden);
    }
    QPoint p = globalPos;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen != nullptr ? screen->geometry() : QRect();
    if (p.y() + _picker->height() > s.height())
        p.ry() -= _picker->height();
    _picker->setDateTime(middle);
    _picker->move(p);
    _picker->show();
}
