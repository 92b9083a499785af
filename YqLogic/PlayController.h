// The play state of one view (stopped, playing either way, paused, frame
// steps), its speed, play time and playback mode. Every change of the play
// state is announced. GUI thread only.
#pragma once

#include "YqLogicGlobal.h"
#include "YqMetaTypes.h"

#include <qd/QdEnums.h>

#include <QDateTime>
#include <QObject>

class YQLOGIC_EXPORT PlayController : public QObject
{
    Q_OBJECT

public:
    explicit PlayController(QObject* parent = nullptr);
    ~PlayController() override;

    // isDragPlay: the request comes from dragging on a time line.
    void setPlayControlType(YQ::PlayControlType type, bool isDragPlay);

    void stop();
    void pause();
    void resume();
    void playBack();
    void playForward();
    void preImage();
    void nextImage();

    bool isNotStart() const;
    bool isPlayingBack() const;
    bool isPlayingForward() const;
    bool isPause() const;
    bool isPlaying() const;

    void setPlaySpeed(YQ::PlaySpeed speed);
    void setPlayTime(const QDateTime& time);
    YQ::PlayControlType playControlType() const { return _type; }
    YQ::PlaySpeed playSpeed() const { return _speed; }
    QDateTime playTime() const { return _playTime; }
    __enumQdSearchMode playbackMode() const { return _playbackMode; }
    void setPlaybackMode(__enumQdSearchMode mode);

signals:
    void playControlTypeChanged(YQ::PlayControlType type);

private:
    void change(YQ::PlayControlType type);

    YQ::PlayControlType _type = YQ::PlayControlNone;
    YQ::PlayControlType _typeBeforePause = YQ::PlayControlNone;
    YQ::PlaySpeed _speed = YQ::PlaySpeed1_1;
    QDateTime _playTime;
    __enumQdSearchMode _playbackMode = QD_SEARCH_MODE_BY_TIME;
};
