// The native surface the client SDK draws a tile's picture into. Qt paints
// nothing here: no paint engine, no background, painting left to the window
// system, so Qt's backing store never covers the SDK's picture.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QWidget>

class YQPLAYVIEW_EXPORT VideoWndPlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWndPlayWidget(QWidget* parent = nullptr);
    ~VideoWndPlayWidget() override;

    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
