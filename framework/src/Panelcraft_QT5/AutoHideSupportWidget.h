// Host of an auto-hiding tool bar: reports its size and the mouse.
#pragma once

#include "PanelcraftGlobal.h"

#include <QSize>
#include <QWidget>

class PANELCRAFT_EXPORT AutoHideSupportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AutoHideSupportWidget(QWidget* parent = nullptr);

signals:
    void sizeChanged(QSize newSize);
    void mouseEntered();
    void mouseLeaved();
    void mouseMoved();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
