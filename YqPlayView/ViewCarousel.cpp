/*
 * Counts timer ticks against the time of the shown view. setViews has to succeed before moveTo can
 * give a view, and moveTo restarts the count that tick tests. stop drops the views, so another run
 * needs setViews again.
 */
#include "ViewCarousel.h"

#include <qd/QdRecords.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QTimer>

ViewCarousel::ViewCarousel(QObject* timerParent) : _timer(new QTimer(timerParent))
{
    _timer->setInterval(kTickMs);
}

bool ViewCarousel::isRunning() const
{
    return _timer->isActive();
}

bool ViewCarousel::setViews(const std::vector<CTreeNodeInfo*>& views)
{
    if (views.size() < 2)
        return false;
    _views = views;
    return true;
}

bool ViewCarousel::moveTo(int index, CTreeNodeInfo** view)
{
    if (_views.empty())
        return false;
    _index = index % static_cast<int>(_views.size());
    _ticks = 0;
    *view = _views[_index];
    const QD_VIEW_RECORD* record = *view != nullptr ? (*view)->GetViewInfo() : nullptr;
    _time = record != nullptr ? record->carouselTime : 0;
    return true;
}

bool ViewCarousel::tick()
{
    // Tested before counting: with a time of 5, six calls return false and the seventh true.
    if (_ticks > _time)
        return true;
    ++_ticks;
    return false;
}

void ViewCarousel::start()
{
    _timer->start(kTickMs);
}

void ViewCarousel::stop()
{
    _timer->stop();
    _views.clear();
}
