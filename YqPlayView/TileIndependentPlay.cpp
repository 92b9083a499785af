/*
 * Switches a tile between following its view's play controller and playing on its own. Both enter
 * and quit call autoStop before they change _on, then set the start time when it converts, and lay
 * the tile out again. quit also calls connectDevice when the view is playing forward or backward;
 * enter leaves that out. While _on is false the handlers of the own controller and time line do
 * nothing.
 */
#include "TileIndependentPlay.h"

#include "TileIndependentTarget.h"
#include "TilePlayback.h"
#include "VideoWndMacToolBar.h"

#include <PlayController.h>
#include <RecordMgr.h>
#include <SimpleTimeLine.h>
#include <YqLogic.h>

#include <QDateTime>

PlayController* TileIndependentPlay::ownWhileOn() const
{
    return _on ? _tile.ownPlayController() : nullptr;
}

PlayController* TileIndependentPlay::leadController() const
{
    // A tile without bars has no controller of its own, so even with _on set it falls back to the
    // view's.
    PlayController* own = ownWhileOn();
    return own != nullptr ? own : _tile.viewController();
}

void TileIndependentPlay::synchronize()
{
    if (_tile.isPreviewTile()) {
        _tile.speedTo(YQ::PlaySpeed2_1);
        return;
    }
    unsigned int seconds = 0;
    if (PlayController* own = ownWhileOn()) {
        // The own controller's speed is not asked for: independent play is set to 1/1. Pause comes
        // last, after the seek.
        _tile.speedTo(YQ::PlaySpeed1_1);
        if (TilePlayback::secondsOf(own->playTime(), &seconds))
            _tile.positionTo(seconds);
        if (own->playControlType() == YQ::PlayControlPause)
            _tile.pause();
        return;
    }
    PlayController* controller = _tile.viewController();
    // In by-file mode no seek is sent; only speed and pause follow the view.
    if (controller->playbackMode() != QD_SEARCH_MODE_BY_FILE &&
        TilePlayback::secondsOf(controller->playTime(), &seconds))
        _tile.positionTo(seconds);
    _tile.speedTo(controller->playSpeed());
    if (controller->playControlType() == YQ::PlayControlPause)
        _tile.pause();
}

void TileIndependentPlay::enter()
{
    if (_on)
        return;
    _tile.autoStop();
    _on = true;
    // A view whose time line never set a time starts its tiles from now too:
    // otherwise Forward would find no time and play nothing.
    const QDateTime viewTime = _tile.viewController()->playTime();
    const QDateTime start = _tile.isLiveTab() || !viewTime.isValid() ? QDateTime::currentDateTime() : viewTime;
    unsigned int seconds = 0;
    // A start before 1970 or beyond 32 bits leaves the tile's earlier start time in place, while
    // the own controller still takes the new one.
    if (TilePlayback::secondsOf(start, &seconds))
        _tile.setPlayBackStartTime(seconds);
    // The compact tool bar's time line sets this as it is centred.
    if (PlayController* own = _tile.ownPlayController())
        own->setPlayTime(start);
    _tile.updateTitleBar();
    if (VideoWndMacToolBar* bar = _tile.macToolBar()) {
        SimpleTimeLine* timeLine = bar->timeLine();
        timeLine->setTimeLineDataMgr(yqRecordMgr(_tile.view()));
        timeLine->setMiddleDateTime(start);
        bar->setChannelGuid(_tile.channelGuid());
    }
    _tile.adjustPos();
}

void TileIndependentPlay::quit()
{
    if (!_on)
        return;
    _tile.autoStop();
    // Cleared before connectDevice, so a playback started there already finds the view's
    // controller as its leader.
    _on = false;
    PlayController* controller = _tile.viewController();
    unsigned int seconds = 0;
    if (TilePlayback::secondsOf(controller->playTime(), &seconds)) {
        _tile.setPlayBackStartTime(seconds);
        if (controller->playControlType() == YQ::PlayControlBackward ||
            controller->playControlType() == YQ::PlayControlForward)
            _tile.connectDevice();
    }
    _tile.updateTitleBar();
    // madeMacToolBar, unlike macToolBar in enter, does not create a bar just to stop its time
    // line.
    if (VideoWndMacToolBar* bar = _tile.madeMacToolBar())
        bar->timeLine()->setPlayControlType(TimeLine::ControlStop);
    _tile.adjustPos();
}

void TileIndependentPlay::onControlTypeChanged(YQ::PlayControlType type)
{
    if (_on)
        _tile.playControl(type);
}

void TileIndependentPlay::onTimeChanged(const QDateTime& time, bool reset)
{
    PlayController* own = ownWhileOn();
    if (own == nullptr)
        return;
    own->setPlayTime(time);
    unsigned int seconds = 0;
    // The controller takes every time, but the device is asked to seek only on a reset while the
    // own controller is playing.
    if (reset && own->isPlaying() && TilePlayback::secondsOf(time, &seconds))
        _tile.positionTo(seconds);
}

void TileIndependentPlay::onDragMoved()
{
    if (PlayController* own = ownWhileOn())
        own->setPlayControlType(YQ::PlayControlPause, false);
}

void TileIndependentPlay::onDragStopped()
{
    if (PlayController* own = ownWhileOn())
        own->setPlayControlType(YQ::PlayControlResume, false);
}
