/*
 * Turns the slider's offset from its middle into a direction and a force, and centres it again on
 * release. Reports hang on valueChanged, so the spring back is reported too.
 */
#include "FlexibleSlider.h"

#include <QVariant>

FlexibleSlider::FlexibleSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setProperty("sliderType", "typeFlexibleSlider");
    setRange(0, 10);
    setValue(5);
    setSingleStep(1);
    _reportEnabled = true;
    // Connected after the initial setValue(), so the starting position is not reported.
    connect(this, &QSlider::sliderReleased, this, &FlexibleSlider::onSliderReleased);
    connect(this, &QSlider::valueChanged, this, &FlexibleSlider::onValueChanged);
}

void FlexibleSlider::autoCenter()
{
    setValue(maximum() / 2);
}

void FlexibleSlider::onSliderReleased()
{
    autoCenter();
}

void FlexibleSlider::onValueChanged(int value)
{
    if (!_reportEnabled)
        return;
    // In the range 0 to 10 the middle is 5: value 2 reports (0, 3) and value 9 reports (1, 4).
    const int middle = maximum() / 2;
    if (value == middle)
        emit handleDragging(2, 0);
    else if (value < middle)
        emit handleDragging(0, middle - value);
    else
        emit handleDragging(1, value - middle);
}

void FlexibleSlider::mousePressEvent(QMouseEvent* event)
{
    // A press alone never reports: it may page the value, which we undo.
    _reportEnabled = false;
    QSlider::mousePressEvent(event);
    autoCenter();
    _reportEnabled = true;
}
