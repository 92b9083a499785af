// The swap of two cells of the play view: each slides to the other's place
// in 300 ms. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

class QObject;
class QPropertyAnimation;
class QWidget;

class YQPLAYVIEW_EXPORT CellSwapAnimation
{
public:
    static constexpr int kDurationMs = 300;

    // parent owns the two animations.
    explicit CellSwapAnimation(QObject* parent);

    bool isRunning() const;
    void start(QWidget* first, QWidget* second);

private:
    QPropertyAnimation* _first = nullptr;
    QPropertyAnimation* _second = nullptr;
};
