// Red disc that blinks with adjustable on and off times.
#pragma once

#include "PanelcraftGlobal.h"

#include <QBrush>
#include <QWidget>

class QTimer;

// Both pointer and flags have in-class defaults, so a new widget starts unlit and without a timer.
class PANELCRAFT_EXPORT AlarmFlashWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AlarmFlashWidget(QWidget* parent = nullptr);

    void startFlash(unsigned int onMs, unsigned int offMs);
    void stopFlash();
    bool isLit() const { return _lit; }

protected slots:
    void onTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // With both times at 500 ms a full blink takes one second, half of it lit.
    unsigned int _onMs = 500;
    unsigned int _offMs = 500;
    QBrush _brush{QColor(255, 0, 0), Qt::SolidPattern};
    bool _lit = false;
    QTimer* _timer = nullptr;
    unsigned int _elapsedMs = 0;
};
