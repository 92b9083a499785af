// Writes an Annex B video stream into a QuickTime (.mov) file by stream copy.
// The file's header needs every parameter set (SPS and PPS; VPS too for
// H.265), which senders may put in frames of their own or send only once:
// they are collected from every frame (and from what the caller seeds), and
// the file starts at the first picture a decoder can start at once they are
// all known. Frames are written in decode order with presentation times
// from the pictures' order counts, so B-frames play in order.
//
// Sound fed before the first picture is written gets a track of its own
// (the first codec fed; see RecordedSound), placed against the pictures by
// the stamps; sound that starts later than that is left out.
#pragma once

#include "FfmpegPtr.h"
#include "ParameterSetStore.h"
#include "PictureOrder.h"
#include "RecordedSound.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace avplayer {

class StreamRecorder {
public:
    StreamRecorder() = default;
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Creates path. firstFrame, when given, supplies parameter sets; it is
    // not written (the caller feeds it like every other frame).
    int open(const std::string& path, videobitstream::Codec codec, int width, int height, int frameRate,
             const uint8_t* firstFrame, int firstLength);
    // Parameter sets the stream sent before the recording began.
    void seed(const std::vector<uint8_t>& parameterSets);
    // Appends one frame; timeStampMs is the producer's millisecond stamp.
    // 0 taken (written, held for ordering, or skipped before the start), -1
    // on a write error.
    int write(const uint8_t* data, int length, uint64_t timeStampMs);
    // Appends one audio frame of a player codec number (CodecIds.h): 0
    // taken or left out, -1 on a write error.
    int writeSound(int codecNumber, int sampleRate, const uint8_t* data, int length, uint64_t timeStampMs);
    // Finishes the file: 0, or -1 when it could not be completed or holds
    // no picture (the empty file is removed then).
    int close();
    bool isOpen() const { return m_output != nullptr; }
    // Media time taken so far (the last frame's end), in milliseconds.
    int64_t writtenMs() const { return m_lastDts < 0 ? 0 : m_lastDts + m_frameMs; }
    // Frames written into the file so far.
    int64_t framesWritten() const { return m_written; }

private:
    struct Pending {
        PacketPtr packet;
        int64_t index;
    };

    int orderCount(const uint8_t* data, int length);
    bool startsSequence(const uint8_t* data, size_t size) const;
    bool isLeadingPicture(const uint8_t* data, size_t size, int order) const;
    struct WaitingSound {
        std::vector<uint8_t> bytes;
        uint64_t timeStamp;
    };
    // Sound held while the header is not written: a few seconds of frames.
    static constexpr size_t kSoundWaitLimit = 512;
    // A first sound frame stamped this much after the first picture is
    // placed at the start (the stamps are of another clock).
    static constexpr uint64_t kSoundStartLimitMs = 10000;

    int startFile();
    int writeSoundNow(const uint8_t* data, int length, uint64_t timeStampMs);
    int queue(const uint8_t* data, int length, int64_t dts, int order, bool newSequence, bool key);
    int writeReady(bool finishing);
    int64_t nextDts(uint64_t timeStampMs);
    void release();
    void removeEmptyFile() const;

    std::string m_path;
    AVFormatContext* m_output = nullptr;
    AVStream* m_stream = nullptr;
    videobitstream::Codec m_codec = videobitstream::Codec::None;
    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 25;
    int64_t m_frameMs = 40;
    bool m_started = false;            // the first picture was taken
    bool m_headerWritten = false;
    bool m_failed = false;
    std::unique_ptr<ParameterSetStore> m_parameterSets;
    // Picture order counts from FFmpeg's parser.
    CodecContextPtr m_parserContext;
    AVCodecParserContext* m_parser = nullptr;
    // False while the parser has not seen the latest parameter sets: they
    // go to it with the next picture (alone it takes them for a broken
    // access unit).
    bool m_parserPrimed = false;
    // A start at a picture other than an IDR: the pictures that precede it
    // in presentation order refer to what came before and are left out.
    bool m_dropLeading = false;
    int m_startOrder = 0;
    PictureOrder m_order;
    std::deque<Pending> m_pending;     // decode order, not yet written
    bool m_delayKnown = false;
    int64_t m_delay = 0;               // presentation minus decode time
    bool m_haveFirstStamp = false;
    uint64_t m_firstStamp = 0;
    int64_t m_lastDts = -1;
    int64_t m_written = 0;
    std::unique_ptr<RecordedSound> m_sound;
    bool m_soundRefused = false;
    AVStream* m_soundStream = nullptr;
    std::deque<WaitingSound> m_soundWaiting;
    int64_t m_nextSample = -1;         // of the sound track, in samples
};

} // namespace avplayer
