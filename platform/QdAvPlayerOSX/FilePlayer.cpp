/*
 * Reads a file's best video stream packet by packet, decodes it and presents each picture when its
 * time comes. open() sets up the input, decoder and packet before it starts the worker, and from
 * then on work() does the reading and decoding. The mutex is held on entry to and return from
 * work(), and released around slow calls.
 */
#include "FilePlayer.h"

namespace avplayer {

FilePlayer::~FilePlayer()
{
    // The worker uses the members below and the override of work(), so it has to end before they
    // are destroyed.
    stopWorker();
}

bool FilePlayer::open(const std::string& path)
{
    AVFormatContext* input = nullptr;
    if (path.empty() || avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return false;
    m_input.reset(input);
    if (avformat_find_stream_info(input, nullptr) < 0)
        return false;
    m_streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_streamIndex < 0)
        return false;
    AVStream* stream = input->streams[m_streamIndex];
    m_timeBase = stream->time_base;
    // Playback from a file: frame threads may hold pictures back.
    if (!m_decoder.open(stream->codecpar->codec_id, stream->codecpar, true))
        return false;
    m_packet.reset(av_packet_alloc());
    if (!m_packet)
        return false;
    startWorker();
    return true;
}

int FilePlayer::resetBuffer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only a mark is left here; work() flushes the decoder itself, so a flush never runs in
        // the middle of a decode.
        m_flush = true;
    }
    wake();
    return 0;
}

bool FilePlayer::work(std::unique_lock<std::mutex>& lock)
{
    if (m_flush) {
        m_flush = false;
        restartClock();
        lock.unlock();
        m_decoder.flush();
        lock.lock();
        return true;
    }
    if (!playing() || m_atEnd || holdForPause())
        return false;
    lock.unlock();
    int read = av_read_frame(m_input.get(), m_packet.get());
    if (read >= 0 && m_packet->stream_index != m_streamIndex) {
        av_packet_unref(m_packet.get());
        lock.lock();
        return true;
    }
    // At the end, an empty packet drains the pictures the decoder holds.
    AVPacket* packet = read >= 0 ? m_packet.get() : nullptr;
    std::vector<FramePtr> frames;
    // The clone holds its own reference to the picture, which has to outlast this callback until
    // its turn to be shown; a failed clone is null and skipped below.
    m_decoder.decode(packet, [&frames](AVFrame* frame) { frames.emplace_back(av_frame_clone(frame)); });
    if (packet != nullptr)
        av_packet_unref(packet);
    lock.lock();
    if (read < 0)
        m_atEnd = true;
    for (FramePtr& frame : frames) {
        if (!frame)
            continue;
        int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        // With a time base of 1/90000, a pts of 180000 becomes 2000 ms, and present() gets 2
        // seconds.
        int64_t ptsMs = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, m_timeBase, AVRational{1, 1000});
        if (!waitUntilDue(lock, ptsMs))
            return true;
        lock.unlock();
        present(frame.get(), static_cast<uint32_t>(ptsMs < 0 ? 0 : ptsMs / 1000));
        lock.lock();
    }
    if (read < 0) {
        lock.unlock();
        sendMessage(kMessageEndOfFile, nullptr);
        lock.lock();
    }
    return true;
}

} // namespace avplayer
