#include "QdStreamDisplay.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCodecH264 = 96;
constexpr int kCodecH265 = 150;
constexpr int kDefaultAudioCodec = 2;
constexpr int kFrameRateTolerance = 2;

} // namespace

int QdStreamDisplay::OpenCodec(__tagQdCodecContext* codec)
{
    if (codec == nullptr || m_handle != nullptr)
        return -1;
    __tagQdStreamHeader header;
    std::memcpy(&header, codec->body, sizeof(header));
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
    int result = QD_OpenStream(&m_streamInfo, &m_handle);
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
        m_window = *window;
        nativeWindow = window->nativeWindow;
    }
    return QD_Play2(m_handle, nativeWindow, GetDisplayType());
}

bool QdStreamDisplay::FindNextKeyFrame(const __tagQdDataParam* data) const
{
    if (data == nullptr || data->data == nullptr)
        return false;
    const uint8_t* bytes = data->data;
    if (m_streamInfo.videoCodec == kCodecH264)
        return data->length > 5 && (bytes[4] & 0x1F) == 7;
    if (m_streamInfo.videoCodec == kCodecH265)
        return data->length > 6 && (bytes[4] & 0x7E) == 0x40;
    return false;
}

int QdStreamDisplay::InputData(__tagQdDataParam* data)
{
    if (data == nullptr)
        return -1;
    const __tagQdStreamHeader& header = data->header;
    if (qd::mediaKindOf(header) == 0) {
        // A frame that states no codec (0) keeps the stream's.
        if (header.videoCodec != 0 && header.videoCodec != m_streamInfo.videoCodec) {
            m_streamInfo.videoCodec = header.videoCodec;
            if (header.frameRate > 0)
                m_streamInfo.frameRate = header.frameRate;
            if (header.width > 0 && header.height > 0) {
                m_streamInfo.width = header.width;
                m_streamInfo.height = header.height;
            }
            ResetPlayer(&m_streamInfo);
        } else if (std::abs(static_cast<int>(header.frameRate) - static_cast<int>(m_streamInfo.frameRate)) >
                   kFrameRateTolerance) {
            m_streamInfo.frameRate = header.frameRate;
        }
    }
    bool key = FindNextKeyFrame(data);
    if (m_waitKeyFrame) {
        if (!key)
            return -1;
        m_waitKeyFrame = false;
    }
    if (m_handle == nullptr)
        return -1;
    _AV_FRAME_INFO frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.videoCodec = header.videoCodec;
    frame.audioCodec = m_streamInfo.audioCodec;
    frame.frameType = qd::frameTypeOf(header);
    frame.keyFrame = key ? 1 : 0;
    frame.mediaKind = qd::mediaKindOf(header);
    frame.frameType4 = header.frameFlag == 1 ? 4 : 0;
    frame.timeStamp = header.timeStamp;
    int result = QD_InputData(m_handle, data->data, data->length, &frame);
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
    m_handle = nullptr;
    return result;
}

int QdStreamDisplay::ResetPlayer(_AV_STREAM_INFO* info)
{
    if (m_handle != nullptr)
        QD_Stop(m_handle);
    CloseCodec();
    if (m_handle != nullptr)
        return -1;
    int result = QD_OpenStream(info, &m_handle);
    if (result < 0) {
        m_handle = nullptr;
        return result;
    }
    QD_SetMSGCallBack(m_handle, MessageDispatcher, this);
    // The reopened player keeps the display type and the draw callback, so
    // a codec change neither ends a fisheye view nor silences the overlay.
    int played = QD_Play2(m_handle, m_window.nativeWindow, GetDisplayType());
    if (HasDrawCallback())
        QD_SetDrawCallBack(m_handle, DrawDispatcher, this);
    if (HasPositionCallback())
        return QD_SetDecodeCallBack(m_handle, DecodeDispatcher, this);
    return played;
}
