/*
 * Draws one channel's recordings as a single coloured groove. drawMemRecrodDataPixmap opens a
 * painter on the buffer and passes it to myDrawRecordData, which asks the data manager about every
 * pixel column while holding its lock. setChannelGUID chooses the channel those questions are
 * about and schedules a repaint. The middle line is drawn apart from the groove, in
 * drawMiddleDateTime.
 */
#include "SimpleTimeLine.h"

#include "TimeLineDataMgrBase.h"

#include <QDebug>
#include <QPainter>

SimpleTimeLine::SimpleTimeLine(QWidget* parent)
    : MemBufferTimeLine(parent)
{
    setPlaySpeed(SpeedNormal);
    // Leaves just enough height for the middle line, which runs from y 5 to 25.
    setMinimumHeight(25);
}

void SimpleTimeLine::setChannelGUID(const char* guid)
{
    _channelGuid = guid;
    update();
}

void SimpleTimeLine::drawMiddleDateTime(QPainter& painter)
{
    const int cx = width() / 2;
    painter.save();
    painter.setPen(QPen(QBrush(middleLineGradient()), 4));
    painter.drawLine(cx, 5, cx, 25);
    painter.restore();
    updateMiddleLabels();
}

void SimpleTimeLine::drawMemRecrodDataPixmap(const QRect& rect)
{
    QPainter bufferPainter;
    beginBuffer(rect, bufferPainter);
    myDrawRecordData(QRect(0, 0, rect.width(), rect.height()), bufferPainter);
}

void SimpleTimeLine::myDrawRecordData(const QRect& rect, QPainter& painter)
{
    TimeLineDataMgrBase* source = timeLineDataMgr();
    // Must return before lock(): from there on the only way out is through unlock().
    if (source == nullptr || rect.height() <= 0 || rect.width() <= 0)
        return;
    source->lock();
    painter.save();
    QPen groovePen(QBrush(dataGrooveBkColor()), 8, Qt::SolidLine);
    QPen pointPen(QBrush(QColor(255, 0, 0)), 4, Qt::SolidLine);
    const int y = rect.y() + 4;
    painter.setPen(groovePen);
    painter.drawLine(0, y, rect.width(), y);
    if (source->hasRecordInTimeRange(timeLineLeftTime(), timeLineRightTime())) {
        const qint64 middle = static_cast<qint64>(middleDateTime().toSecsSinceEpoch());
        const int half = rect.width() / 2;
        const bool alarmsToFind = alarmQuestionsNeeded(middle, half, _channelGuid, true);
        const clock_t started = processorClock();
        // Works outwards from the middle, one column on each side per turn: at width 200, half is
        // 100 and the pairs are 101 and 100, 102 and 99, up to 202 and -1.
        for (int i = 0; i <= half + 1; ++i) {
            const int columns[2] = {half + 1 + i, half - i};
            for (int x : columns) {
                const ColumnSpan span = columnSpan(middle, half, x);
                auto type = static_cast<__enumQdRecordType>(0);
                auto mode = static_cast<__enumQdRecordMode>(0);
                source->recordTypeAtThisTime(type, mode, span.begin, _channelGuid);
                drawRecordDataPoint(x, y, type, mode, pointPen, painter);
                // Mode 2 is what drawAlarmPoint draws, so such a column needs no alarm question.
                if (alarmsToFind && static_cast<int>(mode) != 2 &&
                    source->alarmInTimeRange(span.begin, span.end, _channelGuid))
                    drawAlarmPoint(x, y, pointPen, painter);
            }
        }
        static bool reported = false;
        if (!reported) {
            reported = true;
            qDebug("draw record time:%f", static_cast<double>(processorClock() - started));
        }
    }
    painter.restore();
    source->unlock();
}
