// What a video tile's menu, tool-bar and page commands reach on the tile:
// the calls TileActions routes each action and notification to. The tile
// implements it; GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>
#include <yq/YqTypes.h>

#include <QPoint>

class PlayController;

class YQPLAYVIEW_EXPORT TileActionTarget
{
public:
    virtual ~TileActionTarget() = default;

    // Independent play and user stop.
    virtual bool isIndependentPlay() const = 0;
    virtual void enterIndependentPlay() = 0;
    virtual void quitIndependentPlay() = 0;
    virtual bool isUserStop() const = 0;
    virtual void enterUserStop() = 0;
    virtual void quitUserStop() = 0;

    // Snapshot, local recording, sound and talk.
    virtual void snapshot() = 0;
    // The channel grants local recording.
    virtual bool mayRecordLocally() const = 0;
    // Where a tip about the tile's buttons shows.
    virtual QPoint tipPoint() const = 0;
    virtual bool isLocalRecording() const = 0;
    virtual void startLocalRecord() = 0;
    virtual void stopLocalRecord(int reason) = 0;
    virtual bool isSpeakerOpen() const = 0;
    virtual void openSpeaker() = 0;
    virtual void closeSpeaker() = 0;
    virtual bool isMicrophoneOpen() const = 0;
    virtual void openMicrophone() = 0;
    virtual void closeMicrophone() = 0;

    // Stream, zoom, stretch, fisheye and PTZ.
    virtual void switchStream(int streamType, bool pause) = 0;
    virtual void setFisheyeMode(int mode, int viewCount) = 0;
    virtual bool isZoomMode() const = 0;
    virtual void setZoomMode(bool zoomMode) = 0;
    virtual void setDisplayRect(double zoomTimes, const QPoint& centre) = 0;
    virtual void setStreach(bool stretch) = 0;
    virtual int playWidgetW() const = 0;
    virtual int playWidgetH() const = 0;
    virtual bool isFisheye() const = 0;
    virtual void fisheyePtzControl(const QD_PTZ_PARAM* ptz) = 0;
    virtual void ptzControl(const QD_PTZ_PARAM* param) = 0;

    // Playing and playback control.
    virtual PlayController* ownPlayController() const = 0;
    virtual bool canAcceptNotify(const YQ::_NOTIFY_PARAM* notification) const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isAllStop() const = 0;
    virtual void playControl(YQ::PlayControlType type) = 0;
    virtual void speedTo(YQ::PlaySpeed speed) = 0;
    // Resumes a paused playback at the time given.
    virtual void seekPlaying(unsigned int seconds) = 0;
    virtual void setPlayBackStartTime(unsigned int time) = 0;
    virtual void connectDevice() = 0;
    virtual void autoStop() = 0;
};
