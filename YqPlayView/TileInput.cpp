/*
 * Routes button, pointer and wheel input to the digital zoom, the fisheye views or a PTZ command.
 * The stream handle is asked from the session at each use, not kept. A left press sets _lastPoint,
 * and moves then advance it, so each drag step covers only the distance since the last one
 * handled.
 */
#include "TileInput.h"

#include "TileActionTarget.h"
#include "TileDisplay.h"
#include "TileFisheye.h"
#include "TileSession.h"
#include "TileSoundPtz.h"

#include <QSize>

int TileInput::stream() const
{
    return _parts.session.streamHandle();
}

void TileInput::ringButton(int button, int operation)
{
    const int command = TileSoundPtz::ringCommand(button);
    if (command == 0)
        return;
    ptzCommand(operation == 0 ? TileSoundPtz::kPtzStart : TileSoundPtz::kPtzStop, command);
}

void TileInput::zoomButton(int zoomType, int operation)
{
    if (zoomType != 0 && zoomType != 1)
        return;
    // In zoom mode the press steps the digital zoom and the release is swallowed, so no PTZ
    // command goes out for either.
    if (_parts.display.isZoomMode()) {
        if (operation == 0)
            _parts.display.zoomStep(stream(), zoomType);
        return;
    }
    ptzCommand(operation == 0 ? TileSoundPtz::kPtzStart : TileSoundPtz::kPtzStop, TileSoundPtz::zoomCommand(zoomType));
}

void TileInput::barHidden(bool hide)
{
    // A button held down as its bar slides away never sees its release.
    if (hide && _parts.sound.heldCommand() != 0)
        ptzCommand(TileSoundPtz::kPtzStop, _parts.sound.heldCommand());
}

void TileInput::ptzCommand(int kind, int command)
{
    const QD_PTZ_PARAM ptz = _parts.sound.buttonCommand(kind, command);
    if (_tile.isFisheye())
        _tile.fisheyePtzControl(&ptz);
    else
        _tile.ptzControl(&ptz);
}

void TileInput::press(const QPoint& pos, bool left, const QSize& tile, const QSize& playWidget)
{
    if (left)
        _lastPoint = pos;
    _parts.fisheye.press(stream(), _tile.isFisheye(), pos, tile, playWidget);
}

void TileInput::move(const QPoint& pos, bool leftHeld, const QSize& tile)
{
    // _lastPoint stays put when nothing was panned, so the distance carries over to the next move.
    // After a pan it equals pos, and a fisheye drag below gets a distance of zero.
    if (leftHeld && _parts.display.dragPan(stream(), _lastPoint, pos, tile))
        _lastPoint = pos;
    if (_tile.isFisheye() && _parts.fisheye.isExpanded() && leftHeld) {
        _parts.fisheye.drag(stream(), _lastPoint, pos, tile);
        _lastPoint = pos;
    }
}

void TileInput::wheel(bool forward)
{
    if (_tile.isFisheye())
        _parts.fisheye.wheel(stream(), forward);
    if (_parts.display.isZoomMode())
        _parts.display.zoomStep(stream(), forward ? 0 : 1);
}
