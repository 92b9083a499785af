#include "StreamRecorder.h"

#include "NalUnits.h"

#include <Logsmith/Logsmith.h>

#include <cstring>

namespace avplayer {

StreamRecorder::~StreamRecorder()
{
    close();
}

int StreamRecorder::open(const std::string& path, AVCodecID codec, int width, int height, int frameRate,
                         const uint8_t* firstFrame, int firstLength)
{
    if (m_output != nullptr || path.empty() || codec == AV_CODEC_ID_NONE)
        return -1;
    if (avformat_alloc_output_context2(&m_output, nullptr, "mov", path.c_str()) < 0 || m_output == nullptr) {
        m_output = nullptr;
        return -1;
    }
    m_codec = codec;
    m_width = width;
    m_height = height;
    m_frameRate = frameRate > 0 ? frameRate : 25;
    m_stream = avformat_new_stream(m_output, nullptr);
    if (m_stream == nullptr || avio_open(&m_output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        Jw_Write_Log(300, __FUNCTION__, "cannot create the recording file");
        release();
        return -1;
    }
    if (firstFrame != nullptr && firstLength > 0) {
        std::vector<uint8_t> sets = parameterSets(firstFrame, static_cast<size_t>(firstLength), codec);
        if (!sets.empty() && startFile(sets) < 0) {
            release();
            return -1;
        }
    }
    return 0;
}

int StreamRecorder::startFile(const std::vector<uint8_t>& parameterSets)
{
    AVCodecParameters* parameters = m_stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = m_codec;
    parameters->width = m_width;
    parameters->height = m_height;
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (parameters->extradata == nullptr)
        return -1;
    std::memcpy(parameters->extradata, parameterSets.data(), parameterSets.size());
    parameters->extradata_size = static_cast<int>(parameterSets.size());
    m_stream->time_base = AVRational{1, 1000};
    m_stream->avg_frame_rate = AVRational{m_frameRate, 1};
    if (avformat_write_header(m_output, nullptr) < 0) {
        Jw_Write_Log(300, __FUNCTION__, "cannot write the recording header");
        m_failed = true;
        return -1;
    }
    m_headerWritten = true;
    return 0;
}

int64_t StreamRecorder::nextPts(uint64_t timeStampMs)
{
    // Producer stamps when they advance, else one frame interval on.
    int64_t step = 1000 / m_frameRate;
    if (!m_haveFirstStamp) {
        m_haveFirstStamp = true;
        m_firstStamp = timeStampMs;
        return 0;
    }
    int64_t pts = timeStampMs >= m_firstStamp ? static_cast<int64_t>(timeStampMs - m_firstStamp) : -1;
    if (pts <= m_lastPts)
        pts = m_lastPts + (step > 0 ? step : 1);
    return pts;
}

int StreamRecorder::write(const uint8_t* data, int length, uint64_t timeStampMs)
{
    if (m_output == nullptr || m_failed || data == nullptr || length <= 0)
        return -1;
    if (!m_headerWritten) {
        std::vector<uint8_t> sets = parameterSets(data, static_cast<size_t>(length), m_codec);
        if (sets.empty())
            return 0;
        if (startFile(sets) < 0)
            return -1;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), length) < 0)
        return -1;
    std::memcpy(packet->data, data, static_cast<size_t>(length));
    int64_t pts = nextPts(timeStampMs);
    packet->pts = pts;
    packet->dts = pts;
    packet->duration = 1000 / m_frameRate;
    packet->stream_index = m_stream->index;
    if (isKeyFrame(data, static_cast<size_t>(length), m_codec))
        packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet.get(), AVRational{1, 1000}, m_stream->time_base);
    if (av_interleaved_write_frame(m_output, packet.get()) < 0) {
        m_failed = true;
        return -1;
    }
    m_lastPts = pts;
    return 0;
}

int StreamRecorder::close()
{
    if (m_output == nullptr)
        return -1;
    int result = 0;
    if (m_headerWritten && av_write_trailer(m_output) < 0)
        result = -1;
    if (!m_headerWritten || m_failed)
        result = -1;
    release();
    return result;
}

void StreamRecorder::release()
{
    if (m_output == nullptr)
        return;
    if (m_output->pb != nullptr)
        avio_closep(&m_output->pb);
    avformat_free_context(m_output);
    m_output = nullptr;
    m_stream = nullptr;
    m_headerWritten = false;
}

} // namespace avplayer
