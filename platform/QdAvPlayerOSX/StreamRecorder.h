// Writes an Annex B video stream into a QuickTime (.mov) file by stream copy.
// The file's header needs the parameter sets: until a frame carrying them
// arrives (normally the first), frames are not written.
#pragma once

#include "FfmpegPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace avplayer {

class StreamRecorder {
public:
    StreamRecorder() = default;
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Creates path. firstFrame, when given, supplies the parameter sets; it
    // is not written (the caller feeds it like every other frame).
    int open(const std::string& path, AVCodecID codec, int width, int height, int frameRate,
             const uint8_t* firstFrame, int firstLength);
    // Appends one frame; timeStampMs is the producer's millisecond stamp.
    // 0 written (or held back before the parameter sets), -1 on error.
    int write(const uint8_t* data, int length, uint64_t timeStampMs);
    // Finishes the file: 0, or -1 when it could not be completed.
    int close();
    bool isOpen() const { return m_output != nullptr; }
    // Media time written so far (the last frame's end), in milliseconds.
    int64_t writtenMs() const { return m_lastPts < 0 ? 0 : m_lastPts + 1000 / m_frameRate; }

private:
    int startFile(const std::vector<uint8_t>& parameterSets);
    int64_t nextPts(uint64_t timeStampMs);
    void release();

    AVFormatContext* m_output = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 25;
    bool m_headerWritten = false;
    bool m_failed = false;
    bool m_haveFirstStamp = false;
    uint64_t m_firstStamp = 0;
    int64_t m_lastPts = -1;
};

} // namespace avplayer
