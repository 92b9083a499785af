// Playback control of a video tile: the recorded stream's parameters (start
// and stop time, search mode, the stored piece of a playback by piece, the
// playback's id) and the controls sent to the device for it through the
// client SDK: pause, resume, single frame, speed and seek. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <yq/YqTypes.h>

#include <qd/QdRecords.h>

#include <cstdint>

class QDateTime;
class QObject;

class YQPLAYVIEW_EXPORT TilePlayback
{
public:
    // The span a playback asks for past its start, in seconds.
    static constexpr uint32_t kSpanSeconds = 86400000;

    // Where a control goes: the tile's connection and channel.
    struct Route {
        int connection = -1;
        QD_DEVICE_PARAM* devices = nullptr;
        int deviceCount = 0;
        QD_CHANNEL_PARAM* channel = nullptr;
    };

    TilePlayback();
    TilePlayback(const TilePlayback&) = delete;
    TilePlayback& operator=(const TilePlayback&) = delete;

    const QD_PLAYBACK_PARAM& param() const { return _param; }
    // The piece param().elements points to, for a playback by piece.
    const __tagQdRecordElementParam& piece() const { return _piece; }
    YQ::PlaySpeed speed() const { return _speed; }
    // A new id for the next playback.
    void newPlayId();
    // The next playback starts at time, in the mode given; a playback by
    // piece names the piece of the view's search that holds the time.
    void setStartTime(unsigned int time, __enumQdSearchMode playMode, QObject* view, const char* channelGuid);

    // Each returns whether the device took the control; nothing is sent
    // without a connection.
    bool pause(const Route& route);
    bool resume(const Route& route);
    bool nextFrame(const Route& route);
    // A speed out of range is not sent.
    bool speedTo(const Route& route, YQ::PlaySpeed speed);
    bool positionTo(const Route& route, unsigned int time);

    // "1/8" ... "16/1", null out of range.
    static const char* speedText(YQ::PlaySpeed speed);
    // start + kSpanSeconds, held at the largest time.
    static uint32_t stopTimeOf(uint32_t start);
    // Seconds since 1970 of a time from a page or a controller; false for an
    // invalid time or one out of the protocol's range.
    static bool secondsOf(const QDateTime& time, unsigned int* seconds);

private:
    bool send(const Route& route, QD_PLAYBACK_CTRL& control, int code);

    QD_PLAYBACK_PARAM _param;
    __tagQdRecordElementParam _piece;
    YQ::PlaySpeed _speed = YQ::PlaySpeed1_1;
};
