/*
 * Works through _items with the cursor _next, one batch per zero-interval timer turn. The owner
 * calls clear, add for each item, then fillNext, which restarts the timer until the list is used
 * up.
 */
#include "CellFillQueue.h"

#include <QObject>
#include <QTimer>

CellFillQueue::CellFillQueue(QObject* timerParent, int windowsPerTurn, Calls calls)
    : _timer(new QTimer(timerParent)), _windowsPerTurn(windowsPerTurn), _calls(std::move(calls))
{
    _timer->setSingleShot(true);
    _timer->setInterval(0);
    // The lambda captures this, so the queue must outlive the timer's last timeout.
    QObject::connect(_timer, &QTimer::timeout, timerParent, [this] { fillNext(); });
}

void CellFillQueue::clear()
{
    _items.clear();
    _next = 0;
}

void CellFillQueue::add(int position, CTreeNodeInfo* node)
{
    _items.emplace_back(position, node);
}

bool CellFillQueue::isWaiting() const
{
    return _timer->isActive();
}

void CellFillQueue::cancel()
{
    _timer->stop();
    _items.clear();
}

void CellFillQueue::fillNext()
{
    _filling = true;
    int made = 0;
    while (_next < _items.size() && made < _windowsPerTurn) {
        // Copied, and the cursor advanced, before the fill, since a fill that turns the event loop
        // may let cancel or clear empty the vector.
        const auto [position, node] = _items[_next++];
        _calls.fill(position, node);
        // With two windows per turn, an item that makes none between two that do lets three be
        // placed.
        made += _calls.madeWindow(position) ? 1 : 0;
    }
    _filling = false;
    if (_next < _items.size()) {
        _timer->start();
        return;
    }
    _calls.finished();
}

void CellFillQueue::completeNow()
{
    if (_filling || !_timer->isActive())
        return;
    _timer->stop();
    _filling = true;
    while (_next < _items.size()) {
        const auto [position, node] = _items[_next++];
        _calls.fill(position, node);
    }
    _filling = false;
    _calls.finished();
}
