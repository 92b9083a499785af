/*
 * Writes frames into a recording through the player library's stream recorder. OpenRecord turns
 * the stream header in the context's body into stream info, has GetResolution decode the first
 * frame in a temporary display to learn the picture size, and opens the recorder with the result.
 * InputRecordData then adds frames until CloseRecord, which the destructor calls too.
 * H264AnalysisOfResolution stands apart: it gets a size from the bytes of a parameter set without
 * any player.
 */
#include "QdRecordObject.h"

#include "H264SeqParameterSet.h"
#include "QdStreamDisplay.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int kDefaultAudioCodec = 2;
constexpr int kDefaultFrameRate = 25;
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kProbeWaits = 5;
constexpr int kProbeWaitMs = 20;

bool Idle(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
}

} // namespace

QdRecordObject::~QdRecordObject()
{
    CloseRecord();
}

int QdRecordObject::OpenRecord(__tagQdCodecContext* codec, __tagQdExportRecordParam* record,
                               __tagQdDataParam* firstFrame)
{
    if (codec == nullptr || record == nullptr)
        return -1;
    __tagQdStreamHeader header;
    std::memcpy(&header, codec->body, sizeof(header));
    std::memset(&m_streamInfo, 0, sizeof(m_streamInfo));
    m_streamInfo.videoCodec = header.videoCodec;
    // A 0 in the header counts as not stated. The video codec has no default here and goes on as
    // it came.
    m_streamInfo.audioCodec = header.audioCodec != 0 ? header.audioCodec : kDefaultAudioCodec;
    m_streamInfo.frameRate = header.frameRate != 0 ? header.frameRate : kDefaultFrameRate;
    m_streamInfo.width = header.width != 0 ? header.width : kDefaultWidth;
    m_streamInfo.height = header.height != 0 ? header.height : kDefaultHeight;
    m_streamInfo.mediaKind = qd::mediaKindOf(header);
    m_record = *record;
    // Stream info and record parameter are set by now, so StreamInfo() describes the stream even
    // when this returns -1.
    if (m_handle != nullptr || firstFrame == nullptr)
        return -1;
    int width = 0;
    int height = 0;
    // A probed size wins over the header's; a side left at 0 keeps the header's or default value.
    GetResolution(codec, firstFrame, width, height);
    if (width > 0)
        m_streamInfo.width = static_cast<uint16_t>(width);
    if (height > 0)
        m_streamInfo.height = static_cast<uint16_t>(height);
    int result = QD_OpenStreamRecord(&m_record, &m_streamInfo, &m_handle, firstFrame->data, firstFrame->length);
    if (result < 0)
        m_handle = nullptr;
    return result;
}

// Returns 0 whether or not the probe worked, so a caller has to look at the sizes.
int QdRecordObject::GetResolution(__tagQdCodecContext* codec, __tagQdDataParam* firstFrame, int& width, int& height)
{
    width = 0;
    height = 0;
    auto display = std::make_unique<QdStreamDisplay>();
    if (display->OpenCodec(codec) >= 0) {
        display->StartPlay(codec, nullptr);
        display->InputData(firstFrame);
        // The end of the stream right after it: a decoder that holds
        // pictures back gives this one out at once.
        __tagQdDataParam end{};
        display->InputData(&end);
        int probedWidth = 0;
        int probedHeight = 0;
        display->GetVideoSize(&probedWidth, &probedHeight);
        // Decoding may still be under way: asks again up to 5 times, 20 ms apart, so about 100 ms
        // in all.
        for (int waits = 0; probedWidth == 0 && probedHeight == 0 && waits < kProbeWaits; ++waits) {
            Idle(kProbeWaitMs);
            display->GetVideoSize(&probedWidth, &probedHeight);
        }
        width = probedWidth;
        height = probedHeight;
        display->StopPlay(codec, nullptr);
    }
    // The display's destructor does not close the player, so this has to come before the
    // unique_ptr deletes it.
    display->CloseCodec();
    return 0;
}

int QdRecordObject::InputRecordData(__tagQdDataParam* data)
{
    if (m_handle == nullptr || data == nullptr)
        return -1;
    const __tagQdStreamHeader& header = data->header;
    _AV_FRAME_INFO frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.videoCodec = header.videoCodec;
    // Taken from the opened recording, whatever the frame's own header states.
    frame.audioCodec = m_streamInfo.audioCodec;
    frame.frameType = qd::frameTypeOf(header);
    frame.mediaKind = qd::mediaKindOf(header);
    frame.timeStamp = header.timeStamp;
    return QD_InputRecordData(m_handle, data->data, data->length, &frame);
}

int QdRecordObject::CloseRecord()
{
    if (m_handle == nullptr)
        return -1;
    int result = QD_CloseStreamRecord(m_handle);
    m_handle = nullptr;
    return result;
}

int QdRecordObject::H264AnalysisOfResolution(char* data, int length, int& width, int& height)
{
    if (data == nullptr || length < 1)
        return -1;
    // Either start code may lead, or none: 00 00 00 01 67 becomes 67, whose low five bits are 7,
    // the type the decoder accepts.
    if (length >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) {
        data += 3;
        length -= 3;
    } else if (length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) {
        data += 4;
        length -= 4;
    }
    if (length < 1 || !h264_decode_seq_parameter_set(data, static_cast<unsigned>(length), width, height))
        return -1;
    // One side that is too small replaces both: 176 x 144 and 640 x 192 each become 720 x 480.
    if (width < 300 || height < 200) {
        width = 720;
        height = 480;
    }
    return 0;
}
