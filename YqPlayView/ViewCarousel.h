// The play view's carousel of views: the views it turns through, the one
// shown, and the one-second ticks each view stays for (its carousel time,
// then one more tick). The play view opens the views. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <vector>

class CTreeNodeInfo;
class QObject;
class QTimer;

class YQPLAYVIEW_EXPORT ViewCarousel
{
public:
    static constexpr int kTickMs = 1000;

    // timerParent: the object whose slot the ticks reach.
    explicit ViewCarousel(QObject* timerParent);

    QTimer* timer() const { return _timer; }
    bool isRunning() const;
    // Fewer than two views make no carousel: false.
    bool setViews(const std::vector<CTreeNodeInfo*>& views);
    // The view at index (wrapped round) becomes the shown one, its time
    // read; false without views.
    bool moveTo(int index, CTreeNodeInfo** view);
    int index() const { return _index; }
    // One tick: true when the shown view's time is over.
    bool tick();
    void start();
    void stop();

private:
    QTimer* _timer = nullptr;
    std::vector<CTreeNodeInfo*> _views;
    int _index = 0;
    int _ticks = 0;
    int _time = 0;
};
