// Time line of the play page: draws the recording grooves into an off-screen
// buffer and, while playing, rebuilds it only on every 25th paint.
#pragma once

#include "PanelcraftGlobal.h"
#include "TimeLine.h"

#include <QPixmap>

class PANELCRAFT_EXPORT MemBufferTimeLine : public TimeLine
{
    Q_OBJECT

public:
    explicit MemBufferTimeLine(QWidget* parent = nullptr);

protected:
    void drawRecordData(const QRect& rect, QPainter& painter) override;
    virtual void drawMemRecrodDataPixmap(const QRect& rect);

    // Starts a fresh buffer of the recording area's size and a painter on it
    // that takes its pen, background and font from the widget.
    void beginBuffer(const QRect& rect, QPainter& bufferPainter);
    QPixmap& recordDataBuffer() { return _recordDataBuffer; }

private:
    QPixmap _recordDataBuffer;
};
