// The pointer and button input of a video tile: its own PTZ ring and zoom
// buttons (a held command stopped when its bar slides away), the drag that
// pans a digital zoom or turns a fisheye view, the press that picks a
// fisheye view, and the wheel. Holds the tile's parts it drives and, for
// PTZ, the tile's narrow TileActionTarget. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPoint>

class QSize;
class TileActionTarget;
class TileDisplay;
class TileFisheye;
class TileSession;
class TileSoundPtz;

class YQPLAYVIEW_EXPORT TileInput
{
public:
    struct Parts {
        TileSession& session;
        TileSoundPtz& sound;
        TileDisplay& display;
        TileFisheye& fisheye;
    };

    TileInput(TileActionTarget& tile, const Parts& parts) : _tile(tile), _parts(parts) {}

    // operation 0 presses a button, any other releases it.
    void ringButton(int button, int operation);
    // zoomType 0 zooms in, 1 out.
    void zoomButton(int zoomType, int operation);
    void barHidden(bool hide);

    void press(const QPoint& pos, bool left, const QSize& tile, const QSize& playWidget);
    void move(const QPoint& pos, bool leftHeld, const QSize& tile);
    void wheel(bool forward);

private:
    // kind 1 starts a command, kind 2 stops it, as the tool bar's PTZ
    // panel sends them.
    void ptzCommand(int kind, int command);
    int stream() const;

    TileActionTarget& _tile;
    Parts _parts;
    QPoint _lastPoint;
};
