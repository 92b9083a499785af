// One bound of the time line's selection: a narrow bracket the user drags;
// it reports the drag distance and leaves the moving to the time line.
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QPoint>
#include <QWidget>

class PANELCRAFT_EXPORT TimeSelectHandle : public QWidget
{
    Q_OBJECT

public:
    // type 1 makes a left handle, 0 a right handle.
    TimeSelectHandle(int type, QWidget* parent = nullptr);

    QDateTime& dateTime() { return _dateTime; }
    void setDateTime(const QDateTime& dt) { _dateTime = dt; }
    int left() const { return geometry().x(); }
    int right() const { return geometry().x() + geometry().width(); }
    bool isMousePressed() const { return _mousePressed; }

signals:
    void dragMoveStart();
    void dragMoving(int dx, int dy);
    void dragMoveEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int _type = 1;
    bool _mousePressed = false;
    QPoint _pressPos;
    QDateTime _dateTime;
};
