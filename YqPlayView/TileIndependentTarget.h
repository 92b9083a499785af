// What a video tile's independent play reaches on the tile: its own and
// its view's play controllers, the playback calls, the compact tool bar
// that carries its time line, and the tile's layout and title bar. The
// tile implements it; GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <yq/YqTypes.h>

#include <QByteArray>

class PlayController;
class QObject;
class VideoWndMacToolBar;

class YQPLAYVIEW_EXPORT TileIndependentTarget
{
public:
    virtual ~TileIndependentTarget() = default;

    // Null on a tile without bars.
    virtual PlayController* ownPlayController() const = 0;
    virtual PlayController* viewController() const = 0;
    virtual QObject* view() const = 0;
    virtual QByteArray channelGuid() const = 0;
    // The tile is on the live tab.
    virtual bool isLiveTab() const = 0;
    virtual bool isPreviewTile() const = 0;

    virtual void autoStop() = 0;
    virtual void connectDevice() = 0;
    virtual void setPlayBackStartTime(unsigned int time) = 0;
    virtual void playControl(YQ::PlayControlType type) = 0;
    virtual void pause() = 0;
    virtual void speedTo(YQ::PlaySpeed speed) = 0;
    virtual void positionTo(unsigned int time) = 0;

    // The compact tool bar, made on first use; null without bars.
    virtual VideoWndMacToolBar* macToolBar() = 0;
    // The compact tool bar if it was made, else null.
    virtual VideoWndMacToolBar* madeMacToolBar() const = 0;
    virtual void updateTitleBar() = 0;
    virtual void adjustPos() = 0;
};
