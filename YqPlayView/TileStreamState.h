// The stream state of a video tile: what each event of its stream does to
// the tile (the texts, the reconnection of a lost live stream, the
// heartbeat and synchronisation of a started playback, the resumed local
// recording), and the stop of everything that hangs on the stream. Holds
// the tile's parts it drives and the tile's narrow TileStreamTarget.
// GUI thread only: the session's events reach it posted.
#pragma once

#include "YqPlayViewGlobal.h"

class TileFisheye;
class TileReconnect;
class TileRecorder;
class TileSession;
class TileSoundPtz;
class TileStreamTarget;

class YQPLAYVIEW_EXPORT TileStreamState
{
public:
    struct Parts {
        TileSession& session;
        TileRecorder& recorder;
        TileSoundPtz& sound;
        TileReconnect& reconnect;
        TileFisheye& fisheye;
    };

    TileStreamState(TileStreamTarget& tile, const Parts& parts) : _tile(tile), _parts(parts) {}

    // A qd::stream_event value; nothing once the tile is all stopped.
    void onEvent(int eventType);
    // Ends recording, sound, timers, stream and connection; showStopText:
    // a stop the user or the view asked for (not a failure).
    void stopAll(bool showStopText);

private:
    void onEnded(bool closed);
    void onStarted();

    TileStreamTarget& _tile;
    Parts _parts;
};
