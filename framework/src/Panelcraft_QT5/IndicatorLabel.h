// Small "V" that shows which way an expander opens.
#pragma once

#include "PanelcraftGlobal.h"

#include <QColor>
#include <QLabel>

// The painting does not call QLabel, so a text or pixmap set on this label would not appear.
class PANELCRAFT_EXPORT IndicatorLabel : public QLabel
{
    Q_OBJECT

public:
    enum IndicatorDirection : int {
        IndicatorUp = 0,
        IndicatorDown = 1,
        IndicatorLeft = 2,
        IndicatorRight = 3,
    };

    explicit IndicatorLabel(IndicatorLabel::IndicatorDirection direction, QWidget* parent = nullptr);

    // Stores the direction and asks for a repaint even when it is unchanged.
    void updateDirection(IndicatorLabel::IndicatorDirection direction);
    IndicatorDirection direction() const { return _direction; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IndicatorDirection _direction = IndicatorDown;
    // White at rest and grey-blue while the pointer is over the label.
    QColor _color{255, 255, 255};
};
