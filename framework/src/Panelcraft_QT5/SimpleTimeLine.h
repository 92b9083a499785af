// Strip under a video tile of the live view: one channel, one groove.
#pragma once

#include "MemBufferTimeLine.h"
#include "PanelcraftGlobal.h"

class PANELCRAFT_EXPORT SimpleTimeLine : public MemBufferTimeLine
{
    Q_OBJECT

public:
    explicit SimpleTimeLine(QWidget* parent = nullptr);

    // The text stays the caller's; it must stay valid while it is set.
    void setChannelGUID(const char* guid);

protected:
    void drawMiddleDateTime(QPainter& painter) override;
    void drawMemRecrodDataPixmap(const QRect& rect) override;
    void myDrawRecordData(const QRect& rect, QPainter& painter);

private:
    const char* _channelGuid = nullptr;
};
