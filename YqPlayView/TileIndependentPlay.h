// The independent play of a video tile: a playback the tile runs on its
// own play controller and its compact tool bar's time line, apart from its
// view's time line, and the synchronisation of a started playback with
// whichever controller leads it. Holds only the tile's narrow
// TileIndependentTarget. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <yq/YqTypes.h>

class PlayController;
class QDateTime;
class TileIndependentTarget;

class YQPLAYVIEW_EXPORT TileIndependentPlay
{
public:
    explicit TileIndependentPlay(TileIndependentTarget& tile) : _tile(tile) {}

    bool isOn() const { return _on; }
    // The tile's tab or state changed: the tile follows its view again.
    void reset() { _on = false; }
    void enter();
    void quit();
    // The controller a playback follows: the tile's own while independent.
    PlayController* leadController() const;
    // Brings a started playback to the leading controller's time, speed
    // and pause; a preview plays at 2/1.
    void synchronize();

    // The own controller's and the time line's changes.
    void onControlTypeChanged(YQ::PlayControlType type);
    void onTimeChanged(const QDateTime& time, bool reset);
    void onDragMoved();
    void onDragStopped();

private:
    PlayController* ownWhileOn() const;

    TileIndependentTarget& _tile;
    bool _on = false;
};
