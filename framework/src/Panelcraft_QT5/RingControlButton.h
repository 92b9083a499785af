// Pan-tilt ring: direction buttons laid out as sectors of a ring around a
// centre disc. Reports which button is pressed and released.
#pragma once

#include "PanelcraftGlobal.h"

#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QWidget>

class PANELCRAFT_EXPORT RingControlButton : public QWidget
{
    Q_OBJECT

public:
    explicit RingControlButton(QWidget* parent = nullptr);

    void createButtons(int count, double gapAngle, double centreInset, double margin, double outerRadius,
                       double innerRadius);
    void createMask();

signals:
    // btn in the nine-button numbering (0 right ... 7 down-right, 8 centre);
    // operation 0 pressed, 1 released.
    void buttonClicked(int btn, int operation);

protected:
    virtual void drawArrow(QPainter* painter);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int hitTest(const QPointF& pos) const;
    double sweepFor(int count) const;
    QPointF arcPoint(double radius, double degrees) const;
    // Reports shape `shape` (-1: none) in the numbering of the button count.
    void send(int shape, int operation);

    QList<QPainterPath> _shapes;
    double _gapAngle = 3.0;
    double _centreInset = 10.0;
    double _margin = 0.0;
    double _outerRadius = 50.0;
    double _innerRadius = 25.0;
    int _hoveredIndex = -1;
    // Shape under the press, -1 when none is pressed: the release goes to it
    // wherever the pointer is by then.
    int _pressedIndex = -1;
    double _startAngle = 0.0;
    double _sweep = 0.0;
    QRadialGradient _normalFill;
    QRadialGradient _hoverFill;
    QPen _outlinePen;
};
