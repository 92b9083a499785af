// A player fed frame by frame (live video, streamed playback). Frames are
// queued by the caller and decoded and drawn on the worker; the local
// recording writes the fed frames as they are decoded.
#pragma once

#include "NalUnits.h"
#include "Player.h"
#include "StreamRecorder.h"
#include "VideoDecoder.h"

#include <deque>
#include <memory>

namespace avplayer {

class StreamPlayer : public Player {
public:
    // Frames held before the caller is told to resume from a key frame.
    static constexpr size_t kQueueLimit = 250;

    ~StreamPlayer() override;
    // Opens the decoder for the stream's video codec (96 or 150).
    bool open(const _AV_STREAM_INFO& info);

    bool isStream() const override { return true; }
    int inputData(const uint8_t* data, int length, const _AV_FRAME_INFO* frame) override;
    int startRecord(const __tagQdExportRecordParam* record, int partSeconds) override;
    int stopRecord() override;
    int resetBuffer() override;

protected:
    bool work(std::unique_lock<std::mutex>& lock) override;

private:
    struct Packet {
        std::vector<uint8_t> bytes;
        uint64_t timeStamp = 0;
    };

    void record(const Packet& packet);
    uint32_t elapsedSeconds(int64_t pts) const;

    _AV_STREAM_INFO m_info{};
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    VideoDecoder m_decoder;            // worker only
    std::deque<Packet> m_queue;
    bool m_needKeyFrame = true;
    bool m_flush = false;
    bool m_haveFirstStamp = false;
    uint64_t m_firstStamp = 0;
    std::mutex m_recordMutex;          // the local recording
    std::unique_ptr<StreamRecorder> m_recorder;
    int m_partSeconds = 0;
};

} // namespace avplayer
