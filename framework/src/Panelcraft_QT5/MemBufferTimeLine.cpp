#include "MemBufferTimeLine.h"

#include <QPainter>

namespace {
// One counter for every buffered time line of the process: several time
// lines playing at once share the rebuild rhythm.
int s_paintCounter = 0;
const int kRebuildEvery = 25;
}  // namespace

MemBufferTimeLine::MemBufferTimeLine(QWidget* parent)
    : TimeLine(parent)
{
}

void MemBufferTimeLine::drawRecordData(const QRect& rect, QPainter& painter)
{
    // No recording area (a widget no higher than the scale): no buffer to
    // make and nothing to ask the source.
    if (rect.height() <= 0 || rect.width() <= 0)
        return;
    if (!isPlayTimerActive()) {
        drawMemRecrodDataPixmap(rect);
        painter.drawPixmap(0, rect.y(), _recordDataBuffer);
        return;
    }
    if (s_paintCounter % kRebuildEvery == 0) {
        drawMemRecrodDataPixmap(rect);
        s_paintCounter = 0;
    }
    ++s_paintCounter;
    painter.drawPixmap(0, rect.y(), _recordDataBuffer);
}

void MemBufferTimeLine::beginBuffer(const QRect& rect, QPainter& bufferPainter)
{
    _recordDataBuffer = QPixmap(rect.width(), rect.height());
    _recordDataBuffer.fill(bkColor());
    bufferPainter.begin(&_recordDataBuffer);
    bufferPainter.setPen(palette().color(foregroundRole()));
    bufferPainter.setBackground(palette().brush(backgroundRole()));
    bufferPainter.setFont(font());
}

void MemBufferTimeLine::drawMemRecrodDataPixmap(const QRect& rect)
{
    QPainter bufferPainter;
    beginBuffer(rect, bufferPainter);
    TimeLine::drawRecordData(QRect(0, 0, rect.width(), rect.height()), bufferPainter);
}
