// The queue that fills a view's cells a few windows at a time: the view
// items still to be placed, in the view's order, and the turn of the event
// loop that places the next few. A fill may turn the event loop itself;
// whatever comes meanwhile and asks for the rest at once waits for the
// running turn. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class CTreeNodeInfo;
class QObject;
class QTimer;

class YQPLAYVIEW_EXPORT CellFillQueue
{
public:
    struct Calls {
        // Places the item in the cell at position.
        std::function<void(int position, CTreeNodeInfo* node)> fill;
        // The cell at position got a window (only those count for a turn).
        std::function<bool(int position)> madeWindow;
        // Every item is placed.
        std::function<void()> finished;
    };

    // timerParent: the object the next turn's timer lives in.
    CellFillQueue(QObject* timerParent, int windowsPerTurn, Calls calls);

    void clear();
    void add(int position, CTreeNodeInfo* node);
    // A later turn is still due.
    bool isWaiting() const;
    // Drops the due turn and what it would place; finished is not called.
    void cancel();
    // Places the next few and has the next turn due, or finishes.
    void fillNext();
    // Places the rest at once and finishes; nothing unless a turn is due
    // and none is running.
    void completeNow();

private:
    std::vector<std::pair<int, CTreeNodeInfo*>> _items;
    size_t _next = 0;
    QTimer* _timer = nullptr;
    bool _filling = false;
    int _windowsPerTurn = 1;
    Calls _calls;
};
