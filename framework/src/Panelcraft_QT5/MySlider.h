// Slider whose value does not jump to a click on its groove: a click near
// either end steps by one, elsewhere only a grab of the handle moves it.
#pragma once

#include "PanelcraftGlobal.h"

#include <QSlider>

class PANELCRAFT_EXPORT MySlider : public QSlider
{
    Q_OBJECT

public:
    explicit MySlider(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void myValueChanged(int value);

protected slots:
    void onValueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool _reportEnabled = true;
};
