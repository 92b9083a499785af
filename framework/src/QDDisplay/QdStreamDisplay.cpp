/*
 * Feeds a stream to the player frame by frame and carries its state across changes of codec.
 * OpenCodec builds the stream info from the context's body and StartPlay gives the player a
 * window. InputData then notes the first time stamp, follows the stream's codec, holds video back
 * while a key frame is awaited, and passes the frame on. When the codec changes, ResetPlayer
 * closes the player and opens another from the stream info, window, speed and sound state kept in
 * members.
 */
#include "QdStreamDisplay.h"

#include <NalUnits.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCodecH264 = 96;
constexpr int kDefaultAudioCodec = 2;
constexpr int kFrameRateTolerance = 2;

// A zeroed parameter counts as an end mark; QdRecordObject::GetResolution sends one.
bool IsEndMark(const __tagQdDataParam* data)
{
    return data->data == nullptr || data->length <= 0;
}

} // namespace

int QdStreamDisplay::OpenCodec(__tagQdCodecContext* codec)
{
    if (codec == nullptr || m_handle != nullptr)
        return -1;
    __tagQdStreamHeader header;
    std::memcpy(&header, codec->body + qd::codec_body::StreamHeader, sizeof(header));
    std::memcpy(&m_startTime, codec->body + qd::codec_body::PlaybackStart, sizeof(m_startTime));
    std::memset(&m_streamInfo, 0, sizeof(m_streamInfo));
    m_streamInfo.videoCodec = header.videoCodec != 0 ? header.videoCodec : kCodecH264;
    m_streamInfo.audioCodec = header.audioCodec != 0 ? header.audioCodec : kDefaultAudioCodec;
    m_streamInfo.frameRate = header.frameRate;
    m_streamInfo.width = header.width;
    m_streamInfo.height = header.height;
    m_streamInfo.value12 = 1;
    m_streamInfo.mediaKind = qd::mediaKindOf(header);
    m_streamInfo.frameType4 = header.streamFlag == 1 ? 4 : 0;
    m_streamInfo.timeStamp = header.timeStamp;
    // A playback carries its start; a live stream has none.
    m_streamInfo.playback = m_startTime != 0 ? 1 : 0;
    m_streamInfo.startTime = m_startTime;
    int result = QD_OpenStream(&m_streamInfo, &m_handle);
    // Registered with this display as user, so the display must stay in place until CloseCodec.
    if (result >= 0)
        QD_SetMSGCallBack(m_handle, MessageDispatcher, this);
    return result;
}

int QdStreamDisplay::StartPlay(__tagQdCodecContext*, __tagQdWindowContext* window)
{
    if (m_handle == nullptr)
        return -1;
    void* nativeWindow = nullptr;
    if (window != nullptr) {
        // Kept for ResetPlayer. A call without a window leaves the earlier copy and plays with a
        // null window.
        m_window = *window;
        nativeWindow = window->nativeWindow;
    }
    return QD_Play2(m_handle, nativeWindow, GetDisplayType());
}

bool QdStreamDisplay::FindNextKeyFrame(const __tagQdDataParam* data) const
{
    if (data == nullptr || data->data == nullptr || data->length <= 0)
        return false;
    // The codec comes from the tracked stream, as a frame may state 0. InputData therefore has to
    // call TrackStream first.
    videobitstream::Codec codec = videobitstream::codecFromNumber(m_streamInfo.videoCodec);
    return videobitstream::isResumePoint(data->data, static_cast<size_t>(data->length), codec);
}

void QdStreamDisplay::TrackStream(const __tagQdStreamHeader& header)
{
    // A frame that states no codec (0) keeps the stream's.
    if (header.videoCodec != 0 && header.videoCodec != m_streamInfo.videoCodec) {
        m_streamInfo.videoCodec = header.videoCodec;
        if (header.frameRate > 0)
            m_streamInfo.frameRate = header.frameRate;
        // Taken only as a pair, so a new width is not combined with the old height.
        if (header.width > 0 && header.height > 0) {
            m_streamInfo.width = header.width;
            m_streamInfo.height = header.height;
        }
        // Has to come before the reset, which opens the new player with the start position set
        // here.
        ContinuePosition(header.timeStamp);
        ResetPlayer(&m_streamInfo);
    } else if (std::abs(static_cast<int>(header.frameRate) - static_cast<int>(m_streamInfo.frameRate)) >
               kFrameRateTolerance) {
        // Does not reopen the player; the rate is only noted for a later open. With 25 noted, 27
        // is within the tolerance and 28 is taken over.
        m_streamInfo.frameRate = header.frameRate;
    }
}

void QdStreamDisplay::ContinuePosition(uint32_t timeStamp)
{
    // A stamp before the first one would wrap round in the unsigned subtraction and put the
    // position far ahead.
    if (!m_haveFirstStamp || timeStamp < m_firstStamp)
        return;
    uint32_t elapsed = timeStamp - m_firstStamp;
    // Counted from m_startTime and not from the last startTime, so a second codec change does not
    // add the earlier time again. With a first stamp of 1000 and 63500 now, 62500 have elapsed: 62
    // seconds, and 500 in startMs.
    m_streamInfo.startTime = m_startTime + elapsed / 1000;
    m_streamInfo.startMs = static_cast<uint16_t>(elapsed % 1000);
}

int QdStreamDisplay::InputData(__tagQdDataParam* data)
{
    if (data == nullptr)
        return -1;
    const __tagQdStreamHeader& header = data->header;
    bool end = IsEndMark(data);
    // An end mark may come with an empty header, so it must not set the first stamp or change the
    // stream info.
    if (qd::mediaKindOf(header) == 0 && !end) {
        if (!m_haveFirstStamp) {
            m_haveFirstStamp = true;
            m_firstStamp = header.timeStamp;
        }
        TrackStream(header);
    }
    bool video = qd::mediaKindOf(header) == 0;
    // Worked out even when no key frame is awaited, because the frame info below needs it.
    bool key = video && FindNextKeyFrame(data);
    // The end of the stream reaches the player whatever it waits for: it
    // shows the pictures it still holds.
    if (m_waitKeyFrame && video && !end) {
        // The -1 tells the caller that the frame was not passed on. Frames other than video are
        // not held back.
        if (!key)
            return -1;
        m_waitKeyFrame = false;
    }
    // Checked only after TrackStream, whose reset may have failed to open a new player.
    if (m_handle == nullptr)
        return -1;
    _AV_FRAME_INFO frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.videoCodec = header.videoCodec;
    frame.audioCodec = m_streamInfo.audioCodec;
    frame.sampleRate = video ? 0 : header.sampleRate;
    frame.frameType = qd::frameTypeOf(header);
    frame.keyFrame = key ? 1 : 0;
    frame.mediaKind = qd::mediaKindOf(header);
    frame.frameType4 = header.frameFlag == 1 ? 4 : 0;
    frame.timeStamp = header.timeStamp;
    int result = QD_InputData(m_handle, end ? nullptr : data->data, end ? 0 : data->length, &frame);
    // The player can ask for a key frame itself; from then on video is held back just as after a
    // seek.
    if (result == avplayer::kNeedKeyFrame)
        m_waitKeyFrame = true;
    return result;
}

int QdStreamDisplay::StopPlay(__tagQdCodecContext*, __tagQdWindowContext*)
{
    if (m_handle == nullptr)
        return -1;
    return QD_Stop(m_handle);
}

int QdStreamDisplay::CloseCodec()
{
    if (m_handle == nullptr)
        return -1;
    int result = QD_CloseStream(m_handle);
    // Cleared whatever the close returned, so the old handle is not used again and a new open is
    // possible.
    m_handle = nullptr;
    return result;
}

int QdStreamDisplay::PlayerCtrl(__tagQdPlayBackCtrl* control)
{
    // Remembered because a reopened player has to be told the speed again.
    if (m_handle != nullptr && control != nullptr && control->code == qd::playback_ctrl::Speed)
        m_speedStep = SpeedStep(control->speed, sizeof(control->speed));
    return QDDisplay::PlayerCtrl(control);
}

int QdStreamDisplay::OpenSound()
{
    int result = QDDisplay::OpenSound();
    m_soundOpen = result >= 0;
    return result;
}

int QdStreamDisplay::CloseSound()
{
    // Cleared whatever the player answers, so a codec change does not bring the sound back.
    m_soundOpen = false;
    return QDDisplay::CloseSound();
}

int QdStreamDisplay::ResetPlayer(_AV_STREAM_INFO* info)
{
    // The old player shows what it was given before it goes: an end of
    // stream, which its close waits for (the player is not stopped first,
    // or those pictures would not reach the window).
    if (m_handle != nullptr)
        QD_InputData(m_handle, nullptr, 0, nullptr);
    CloseCodec();
    if (m_handle != nullptr)
        return -1;
    int result = QD_OpenStream(info, &m_handle);
    if (result < 0) {
        // InputData and the other operations that need a player then answer -1 and do not use a
        // handle from a failed open.
        m_handle = nullptr;
        return result;
    }
    // Registered before play starts, so that messages from the first pictures on can reach the
    // client.
    QD_SetMSGCallBack(m_handle, MessageDispatcher, this);
    // The reopened player keeps the display type, the draw callback and the
    // speed, so a codec change neither ends a fisheye view, silences the
    // overlay nor changes the pace of a playback.
    int played = QD_Play2(m_handle, m_window.nativeWindow, GetDisplayType());
    if (HasDrawCallback())
        QD_SetDrawCallBack(m_handle, DrawDispatcher, this);
    if (m_speedStep != 0)
        QD_SetSpeed(m_handle, m_speedStep);
    // The sound opens again; with no sound server any more it is off.
    if (m_soundOpen)
        m_soundOpen = QD_OpenSound(m_handle) >= 0;
    if (HasPositionCallback())
        return QD_SetDecodeCallBack(m_handle, DecodeDispatcher, this);
    return played;
}
