/*
 * Treats a press by where it lands: near either end it steps the value by one, elsewhere QSlider
 * handles it and the value is then put back.
 */
#include "MySlider.h"

#include <QDebug>
#include <QMouseEvent>
#include <QVariant>

namespace {
const int kEndZone = 20;
}

MySlider::MySlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setProperty("sliderType", "typeMySlider");
    connect(this, &QSlider::valueChanged, this, &MySlider::onValueChanged);
}

void MySlider::onValueChanged(int value)
{
    if (_reportEnabled)
        emit myValueChanged(value);
}

void MySlider::mousePressEvent(QMouseEvent* event)
{
    const int before = value();
    const int x = event->pos().x();
    if (x < kEndZone) {
        if (before - 1 >= minimum()) {
            setValue(before - 1);
            qDebug("MySlider,setValue() ,value:%d", before - 1);
        }
        return;
    }
    // At a width of 200, x 0 to 19 steps down and x 181 to 199 steps up.
    if (x > width() - kEndZone) {
        if (before + 1 <= maximum()) {
            setValue(before + 1);
            qDebug("MySlider,setValue() ,value:%d", before + 1);
        }
        return;
    }
    // Reports stay off across both calls, so neither a jump nor its reversal reaches
    // myValueChanged().
    _reportEnabled = false;
    QSlider::mousePressEvent(event);
    setValue(before);
    _reportEnabled = true;
}
