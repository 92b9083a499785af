// What a video tile's stream state reaches on the tile: its tab, state and
// channel lookup for a start, its playing and stopping state, its overlay
// text and title bar, and the recording, sound and reconnection calls that
// a stream's end or start sets off. The tile implements it; GUI thread only.
#pragma once

#include "TileStatusText.h"
#include "YqPlayViewGlobal.h"

class YQPLAYVIEW_EXPORT TileStreamTarget
{
public:
    virtual ~TileStreamTarget() = default;

    // The tab and state a start needs: the live or playback tab, normal state.
    virtual bool isLiveTab() const = 0;
    virtual bool isPlayBackTab() const = 0;
    virtual bool isNormalState() const = 0;
    // The cell's own channel is set, and the user has not stopped it.
    virtual bool hasInitNode() const = 0;
    virtual bool isUserStop() const = 0;
    // Looks the channel's devices up; false: not found or not usable.
    virtual bool lookUpChannel(char* channelGuid, bool connectDirectly) = 0;
    virtual bool lookUpInitNode() = 0;
    virtual int defaultStreamType() const = 0;
    virtual void setPlayBackStartTime(unsigned int time) = 0;
    // Stops the stream, waiting for a running connect worker if need be.
    virtual void autoStop() = 0;
    virtual bool isAllStop() const = 0;
    // An automatic stop runs (it may wait for the connect worker).
    virtual bool isBreaking() const = 0;
    // The tile is being deleted: nothing opens any more.
    virtual bool isDeletePending() const = 0;
    virtual bool isFisheye() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void setPlaying(bool playing) = 0;
    // The tile plays the live stream (else a recorded one).
    virtual bool isLivePlay() const = 0;
    // The preview form: no reconnection, no heartbeat.
    virtual bool isPreviewTile() const = 0;
    virtual void showInfoText(TileStatusText::InfoType type) = 0;
    virtual void updateTitleBar() = 0;
    // A negative delay: the reconnection time params.ini gives.
    virtual void reconnect(int delayMs) = 0;
    // Brings a started playback to the view's time, speed and pause.
    virtual void synchronizePlay() = 0;
    virtual void startLocalRecord() = 0;
    virtual void stopLocalRecord(int reason) = 0;
    virtual void closeSpeaker() = 0;
    virtual void closeMicrophone() = 0;
    // The connect worker finished: a stop waiting for it goes on.
    virtual void endStopWait() = 0;
    // Queues an event as the session's are, after what is queued already.
    virtual void postStreamEvent(int eventType) = 0;
};
