/*
 * Builds the record that describes a tile's next playback and sends the controls for the current
 * one. newPlayId and setStartTime fill _param; each control then starts from a zeroed
 * QD_PLAYBACK_CTRL, and send stamps it with the current playGuid, so a control after newPlayId
 * carries the new id. A control counts as taken when the SDK returns 0 or more.
 */
#include "TilePlayback.h"

#include <RecordMgr.h>
#include <YqLogic.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Indexed by the YQ::PlaySpeed value itself, so the order must match the enum from PlaySpeed1_8 to
// PlaySpeed16_1.
const char* const kSpeedTexts[] = {"1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1"};

QString timeText(unsigned int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd HH:mm:ss");
}

// The text lives in the caller's string; the returned pointer holds only while that string is
// alive and unchanged.
const char* nameOf(const TilePlayback::Route& route, std::string* name)
{
    *name = route.channel != nullptr ? qd::readText(route.channel->name) : std::string();
    return name->c_str();
}

} // namespace

TilePlayback::TilePlayback()
{
    qd::zeroFill(_param);
    qd::zeroFill(_piece);
    _param.playMode = QD_SEARCH_MODE_BY_TIME;
}

void TilePlayback::newPlayId()
{
    CSystemInfo::GetGuid(_param.playGuid, sizeof(_param.playGuid));
}

const char* TilePlayback::speedText(YQ::PlaySpeed speed)
{
    if (speed < YQ::PlaySpeed1_8 || speed > YQ::PlaySpeed16_1)
        return nullptr;
    return kSpeedTexts[speed];
}

uint32_t TilePlayback::stopTimeOf(uint32_t start)
{
    // Compares before adding, since the sum would wrap: the limit is 4294967295 - 86400000 =
    // 4208567295, and any later start gives UINT_MAX.
    return start > UINT_MAX - kSpanSeconds ? UINT_MAX : start + kSpanSeconds;
}

bool TilePlayback::secondsOf(const QDateTime& time, unsigned int* seconds)
{
    if (!time.isValid())
        return false;
    const qint64 value = time.toSecsSinceEpoch();
    // Without the test for negatives, one second before 1970 would turn into 4294967295.
    if (value < 0 || value > static_cast<qint64>(UINT_MAX))
        return false;
    *seconds = static_cast<unsigned int>(value);
    return true;
}

void TilePlayback::setStartTime(unsigned int time, __enumQdSearchMode playMode, QObject* view, const char* channelGuid)
{
    _param.playMode = playMode;
    _param.startTime = time;
    _param.stopTime = stopTimeOf(time);
    // The earlier piece is unlinked first, so a playback by time, or a search that finds nothing,
    // cannot carry it along.
    _param.elements = nullptr;
    _param.elementCount = 0;
    if (_param.playMode != QD_SEARCH_MODE_BY_FILE || view == nullptr)
        return;
    // A playback by piece names the piece: the one of the view's search that
    // holds the time, played from that time.
    const QdRecordElementParam* piece = yqRecordMgr(view)->find(channelGuid, time, RecordMgr::FindContaining);
    if (piece == nullptr)
        return;
    // Copied into a member because _param.elements still points to it after this method returns. A
    // copied TilePlayback would point into the other object, so the class must stay uncopyable.
    _piece = piece->data;
    // The struct copy shares the found record's picture pointer; clearing it keeps _piece from
    // referring to data it does not own.
    _piece.PictureInfo.PictureData = nullptr;
    _piece.PictureInfo.PictureSize = 0;
    // A piece starting at 1000 plays from 1500 when asked for 1500, but never from before 1000.
    _piece.StartTime = std::max(time, piece->data.StartTime);
    _param.elements = &_piece;
    _param.elementCount = 1;
}

bool TilePlayback::send(const Route& route, QD_PLAYBACK_CTRL& control, int code)
{
    // The length is that of playbackId, so playGuid must be at least as long.
    std::memcpy(control.playbackId, _param.playGuid, sizeof(control.playbackId));
    control.code = code;
    return QdSdkPlaybackControl(route.connection, route.devices, route.deviceCount, route.channel, &control) >= 0;
}

bool TilePlayback::pause(const Route& route)
{
    if (route.connection < 0)
        return false;
    QD_PLAYBACK_CTRL control;
    qd::zeroFill(control);
    const bool ok = send(route, control, qd::playback_ctrl::Pause);
    std::string name;
    qDebug("channel:%s,pause ret:%d", nameOf(route, &name), ok ? 0 : -1);
    return ok;
}

bool TilePlayback::resume(const Route& route)
{
    if (route.connection < 0)
        return false;
    QD_PLAYBACK_CTRL control;
    qd::zeroFill(control);
    const bool ok = send(route, control, qd::playback_ctrl::Resume);
    std::string name;
    qDebug("channel:%s,resume ret:%d", nameOf(route, &name), ok ? 0 : -1);
    return ok;
}

bool TilePlayback::nextFrame(const Route& route)
{
    if (route.connection < 0)
        return false;
    QD_PLAYBACK_CTRL control;
    qd::zeroFill(control);
    const bool ok = send(route, control, qd::playback_ctrl::SingleFrame);
    std::string name;
    qDebug("channel:%s,next frame. ret:%d", nameOf(route, &name), ok ? 0 : -1);
    return ok;
}

bool TilePlayback::speedTo(const Route& route, YQ::PlaySpeed speed)
{
    const char* text = speedText(speed);
    if (route.connection < 0 || text == nullptr)
        return false;
    QD_PLAYBACK_CTRL control;
    qd::zeroFill(control);
    qd::writeText(control.speed, text);
    const bool ok = send(route, control, qd::playback_ctrl::Speed);
    // Kept only once the control was taken, so speed() gives the last accepted speed; a new id or
    // start time does not reset it.
    if (ok)
        _speed = speed;
    std::string name;
    qDebug("channel:%s,speed:%s,ret:%d", nameOf(route, &name), text, ok ? 0 : -1);
    return ok;
}

bool TilePlayback::positionTo(const Route& route, unsigned int time)
{
    if (route.connection < 0)
        return false;
    QD_PLAYBACK_CTRL control;
    qd::zeroFill(control);
    // A seek carries the id twice: here in its position, and in playbackId through send.
    std::memcpy(control.position.positionId, _param.playGuid, sizeof(control.position.positionId));
    control.position.time = time;
    const bool ok = send(route, control, qd::playback_ctrl::Seek);
    std::string name;
    qDebug("channel:%s,qd_playback_setposition,time:%s,ret:%d", nameOf(route, &name), qPrintable(timeText(time)),
           ok ? 0 : -1);
    return ok;
}
