// The stream state of a video tile: the start paths of a live stream, a
// playback and the cell's own channel, the opening of its stream (the rights
// it needs, the session's request, the worker's result), what each event
// of the stream does to the tile (the texts, the reconnection of a lost
// live stream, the heartbeat and synchronisation of a started playback,
// the resumed local recording), and the stop of everything that hangs on
// the stream. Holds
// the tile's parts it drives and the tile's narrow TileStreamTarget.
// GUI thread only: the session's events reach it posted.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdEnums.h>

class TileChannel;
class TileFisheye;
class TilePlayback;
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
        TileChannel& channel;
        TilePlayback& playBack;
    };

    TileStreamState(TileStreamTarget& tile, const Parts& parts) : _tile(tile), _parts(parts) {}

    // Plays channelGuid live at the given stream type; only on the live tab
    // in the normal state, stopping a running stream first when it may.
    void startRealPlay(char* channelGuid, __enumQdStreamType type);
    // Plays channelGuid from startTime; only on a stopped playback tab in
    // the normal state.
    void startPlayBack(char* channelGuid, unsigned int startTime);
    // Plays the cell's own channel, unless the user stopped it or a stop
    // or deletion runs; a running stream is stopped first.
    void autoStart();
    // Has the session open the channel's stream; only on a stopped tile
    // whose user may see the channel's live or recorded video.
    void open();
    // The session's worker finished.
    void onOpened();
    // A step's text, queued from the worker before what follows it.
    void onOpeningStep(int infoType);
    // A qd::stream_event value; nothing once the tile is all stopped.
    void onEvent(int eventType);
    // Ends recording, sound, timers, stream and connection; showStopText:
    // a stop the user or the view asked for (not a failure).
    void stopAll(bool showStopText);

private:
    // Shows why not, when the user lacks a right the stream needs.
    bool hasRights();
    void onEnded(bool closed);
    void onStarted();

    TileStreamTarget& _tile;
    Parts _parts;
};
