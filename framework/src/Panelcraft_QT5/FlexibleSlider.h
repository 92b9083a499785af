// Spring-loaded shuttle: rests in the middle of 0..10, reports while dragged
// how far and to which side it stands, springs back when let go.
#pragma once

#include "PanelcraftGlobal.h"

#include <QSlider>

class PANELCRAFT_EXPORT FlexibleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit FlexibleSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void autoCenter();

signals:
    // direction 0 below the middle, 1 above it, 2 back in the middle.
    void handleDragging(int direction, int force);

protected slots:
    void onSliderReleased();
    void onValueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool _reportEnabled = true;
};
