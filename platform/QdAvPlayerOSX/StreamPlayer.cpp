#include "StreamPlayer.h"

#include <qd/QdBase.h>

namespace avplayer {
StreamPlayer::~StreamPlayer()
{
    stopWorker();
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (m_recorder)
        m_recorder->close();
}

bool StreamPlayer::open(const _AV_STREAM_INFO& info)
{
    m_info = info;
    m_codec = codecFromNumber(info.videoCodec);
    if (m_codec == AV_CODEC_ID_NONE || !m_decoder.open(m_codec))
        return false;
    startWorker();
    return true;
}

int StreamPlayer::inputData(const uint8_t* data, int length, const _AV_FRAME_INFO* frame)
{
    if (data == nullptr || length <= 0)
        return -1;
    // Audio is accepted and not played.
    if (frame != nullptr && frame->mediaKind != 0)
        return 0;
    bool resume = isResumePoint(data, static_cast<size_t>(length), m_codec);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_needKeyFrame && !resume)
            return kNeedKeyFrame;
        m_needKeyFrame = false;
        if (m_queue.size() >= kQueueLimit) {
            // A dropped frame breaks the references: resume at a key frame.
            m_needKeyFrame = true;
            return kNeedKeyFrame;
        }
        Packet packet;
        packet.bytes.assign(data, data + length);
        packet.timeStamp = frame != nullptr ? frame->timeStamp : 0;
        m_queue.push_back(std::move(packet));
    }
    wake();
    return 0;
}

int StreamPlayer::resetBuffer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_flush = true;
        m_needKeyFrame = true;
    }
    wake();
    return 0;
}

uint32_t StreamPlayer::elapsedSeconds(int64_t pts) const
{
    if (pts == AV_NOPTS_VALUE || pts < 0)
        return 0;
    return static_cast<uint32_t>(pts / 1000);
}

bool StreamPlayer::work(std::unique_lock<std::mutex>& lock)
{
    if (m_flush) {
        m_flush = false;
        lock.unlock();
        m_decoder.flush();
        lock.lock();
        return true;
    }
    if (m_queue.empty() || holdForPause())
        return false;
    Packet packet = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_haveFirstStamp) {
        m_haveFirstStamp = true;
        m_firstStamp = packet.timeStamp;
    }
    int64_t pts = packet.timeStamp >= m_firstStamp ? static_cast<int64_t>(packet.timeStamp - m_firstStamp) : 0;
    lock.unlock();
    record(packet);
    int result = m_decoder.decode(packet.bytes.data(), static_cast<int>(packet.bytes.size()), pts,
                                  [this](AVFrame* frame) {
                                      int64_t time = frame->pts != AV_NOPTS_VALUE ? frame->pts
                                                                                  : frame->best_effort_timestamp;
                                      present(frame, elapsedSeconds(time));
                                  });
    setPictureSize(m_decoder.width(), m_decoder.height());
    if (result < 0 && result != AVERROR(EAGAIN))
        sendMessage(kMessageDecodeError, nullptr);
    lock.lock();
    if (result < 0 && result != AVERROR(EAGAIN)) {
        // The decoder lost its references: ask the feeder for a key frame.
        m_needKeyFrame = true;
    }
    return true;
}

void StreamPlayer::record(const Packet& packet)
{
    long message = 0;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (!m_recorder)
            return;
        const uint8_t* bytes = packet.bytes.data();
        int length = static_cast<int>(packet.bytes.size());
        bool key = isKeyFrame(bytes, packet.bytes.size(), m_codec);
        if (key && m_partSeconds > 0 && m_recorder->writtenMs() >= static_cast<int64_t>(m_partSeconds) * 1000) {
            m_recorder->close();
            m_recorder.reset();
            message = kMessageRecordPartLength;
        } else if (m_recorder->write(bytes, length, packet.timeStamp) < 0) {
            m_recorder->close();
            m_recorder.reset();
            message = kMessageRecordWriteError;
        }
    }
    if (message != 0)
        sendMessage(message, nullptr);
}

int StreamPlayer::startRecord(const __tagQdExportRecordParam* record, int partSeconds)
{
    if (record == nullptr)
        return -1;
    std::string path = qd::readText(record->path);
    auto recorder = std::make_unique<StreamRecorder>();
    int frameRate = m_info.frameRate > 0 ? m_info.frameRate : 25;
    int width;
    int height;
    pictureSize(&width, &height);
    if (width <= 0 || height <= 0) {
        width = m_info.width;
        height = m_info.height;
    }
    if (recorder->open(path, m_codec, width, height, frameRate, nullptr, 0) < 0)
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (m_recorder)
            m_recorder->close();
        m_recorder = std::move(recorder);
        m_partSeconds = partSeconds;
    }
    return 0;
}

int StreamPlayer::stopRecord()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (!m_recorder)
        return -1;
    int result = m_recorder->close();
    m_recorder.reset();
    return result;
}

} // namespace avplayer
