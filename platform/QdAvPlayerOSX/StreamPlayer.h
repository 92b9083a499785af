// A player fed frame by frame (live video, streamed playback). Frames are
// queued by the caller and decoded and drawn on the worker; the local
// recording writes the fed frames as they are decoded.
//
// The player starts, and starts again after a seek or a frame it had to
// drop, at its own resume point (parameter sets, a key frame, an intra
// picture or a recovery point, in any position of the frame) and drops what
// comes before it itself. Frames that carry no picture (parameter sets, SEI
// alone) go to the decoder with the next picture. A full queue of a
// playback makes the caller wait a while for room before frames are given
// up; only then does the caller hear -8.
//
// A live stream never makes its caller wait, and shows the newest picture
// rather than fall behind: when a resume point comes while the oldest frame
// queued has waited longer than kLiveLag, what is queued is dropped and the
// decoder goes on from that resume point; a full queue is dropped whole and
// the caller hears -8 until the next resume point. A local recording still
// gets the frames dropped from the picture. Up to the next resume point a
// live stream that is behind still decodes every frame (the later ones
// need it) but draws only the newest: a picture is not drawn while a frame
// that came more than kLiveLag after its own is queued, unless none was
// drawn for kLiveDrawGap (a burst that only came bunched up is drawn whole).
//
// A playback stream (one with a start time) is shown at the pace of its
// time stamps times the speed and may decode with frame threads; a live
// stream is shown as fast as it arrives.
//
// Audio frames are played while the sound is open, as they arrive, and only
// at normal speed and not paused: other speeds have no sound.
#pragma once

#include "ParameterSetStore.h"
#include "Player.h"
#include "StreamRecorder.h"
#include "StreamSound.h"
#include "VideoDecoder.h"

#include <NalUnits.h>

#include <deque>
#include <memory>

namespace avplayer {

class StreamPlayer : public Player {
public:
    // Frames held before the caller has to wait for room.
    static constexpr size_t kQueueLimit = 250;
    // How long the caller of a playback waits for room before the frame is
    // given up.
    static constexpr std::chrono::milliseconds kRoomWait{1000};
    // The most a live frame may wait in the queue before the next resume
    // point replaces what waits.
    static constexpr std::chrono::milliseconds kLiveLag{250};
    // The longest a live stream that is behind goes without a picture drawn.
    static constexpr std::chrono::milliseconds kLiveDrawGap{200};
    // How long a close waits for the queue to move on its way to an end of
    // stream being shown.
    static constexpr std::chrono::milliseconds kDrainWait{1000};
    // A playback feed silent for this long, and for this many frame
    // intervals, has stopped: the pictures the decoder holds are shown.
    static constexpr std::chrono::milliseconds kFeedStopped{500};
    static constexpr int64_t kFeedStoppedFrames = 10;
    // The most bytes held for the start of a recording.
    static constexpr size_t kHeldLimit = 8u << 20;

    ~StreamPlayer() override;
    // Opens the decoder for the stream's video codec (96 or 150).
    bool open(const _AV_STREAM_INFO& info);

    bool isStream() const override { return true; }
    // A null frame is the end of the stream: what is queued is decoded and
    // the pictures the decoder holds back are shown.
    int inputData(const uint8_t* data, int length, const _AV_FRAME_INFO* frame) override;
    int startRecord(const __tagQdExportRecordParam* record, int partSeconds) override;
    int stopRecord() override;
    int resetBuffer() override;
    int setSpeed(long step) override;
    int pause(bool paused) override;
    // Fails, with a log line, when there is no sound server to play to.
    int setSound(bool on) override;
    // While playing, an end of stream still queued is shown first (a codec
    // change closes the player right after it).
    void beforeClose() override;

protected:
    bool work(std::unique_lock<std::mutex>& lock) override;

private:
    struct Packet {
        std::vector<uint8_t> bytes;
        uint64_t timeStamp = 0;
        bool end = false;
        bool resumed = false;          // the first picture after a resume
        bool healing = false;          //   which is a recovery point
        bool recordOnly = false;       // dropped from the picture, kept for the recording
        std::chrono::steady_clock::time_point queuedAt;
    };

    struct HeldFrame {
        std::vector<uint8_t> bytes;
        uint64_t timeStamp;
        bool sound;
        int audioCodec;
        int sampleRate;
    };

    int queueFrame(std::unique_lock<std::mutex>& lock, Packet packet);
    // With the lock held, on a live stream: true when the oldest frame
    // queued has waited longer than kLiveLag.
    bool liveBehind() const;
    // With the lock held, on a live stream: a picture queued came more than
    // kLiveLag after the one decoded, and one was drawn less than
    // kLiveDrawGap ago.
    bool skipLivePicture() const;
    // With the lock held: the queued frames go from the picture (an end
    // of stream queued stays queued); while a recording runs they stay
    // queued for it alone, so that it loses nothing.
    void dropQueuedFrames();
    bool recording();
    void playSound(const uint8_t* data, int length, const _AV_FRAME_INFO& frame);
    void clearSound();
    // After decoding: writes the packet to the recording, and keeps its
    // bytes for the next one.
    void record(Packet& packet);
    // With the record lock held: 0, or the message that ended the recording.
    long writeRecorded(const Packet& packet, bool start);
    long endRecording(long message);
    // On the caller's thread: the sound goes to the recording as it comes.
    void recordSound(const uint8_t* data, int length, const _AV_FRAME_INFO& frame);
    int writeHeld(const HeldFrame& held);
    void keepForRecording(Packet& packet, bool start);
    void clearHeld();
    void decodePacket(const Packet& packet, std::vector<FramePtr>& frames);
    // drained: the pictures a drain gave out.
    void showFrames(std::unique_lock<std::mutex>& lock, std::vector<FramePtr>& frames, bool drained);
    // With the lock held, nothing to decode: shows what the decoder holds
    // back once the playback is paused or the feed has paused. True when
    // it drained or waited.
    bool showHeldPictures(std::unique_lock<std::mutex>& lock);
    int64_t presentationMs(bool drained);
    uint32_t frameTime(int64_t presentationMs) const;

    _AV_STREAM_INFO m_info{};
    videobitstream::Codec m_codec = videobitstream::Codec::None;
    bool m_playback = false;
    int64_t m_frameMs = 40;
    VideoDecoder m_decoder;            // worker only
    std::deque<Packet> m_queue;
    std::condition_variable m_room;    // the queue shrank or an end was shown
    std::vector<uint8_t> m_prefix;     // frames without a picture, for the next one
    bool m_needResume = true;
    bool m_resuming = false;           // the next picture is the first after a resume
    int m_endsQueued = 0;
    // Pictures the decoder counts as not yet recovered are shown only after
    // a resume at a recovery point, where the picture heals as it goes (the
    // decoder would otherwise show nothing for a long while, or never). Else
    // they are the leading pictures of an open GOP, made from references
    // that were never received.
    bool m_showDamaged = false;        // worker only
    bool m_haveFirstStamp = false;
    uint64_t m_firstStamp = 0;
    // Worker only: the media times of the packets in the decoder, lowest
    // first. Pictures come out in presentation order and take them in turn.
    std::deque<int64_t> m_decodeTimes;
    int64_t m_lastPresented = -1;
    std::chrono::steady_clock::time_point m_lastArrival;   // of the last packet queued
    std::chrono::steady_clock::time_point m_lastDrawn;     // worker only
    std::chrono::steady_clock::time_point m_decodedQueuedAt; // worker only: of the packet decoded last
    std::mutex m_recordMutex;          // the local recording and what it starts from
    std::unique_ptr<StreamRecorder> m_recorder;
    // Operators press record when something happens: a recording starts
    // with the frames since the last start point the worker decoded (the
    // picture shown when the button was pressed), with the parameter sets
    // known then. Past the limit nothing is held until the next start point.
    std::deque<HeldFrame> m_held;
    size_t m_heldBytes = 0;
    bool m_heldFromStart = false;      // the frames held begin at a start point
    bool m_recordSeeded = false;
    std::unique_ptr<ParameterSetStore> m_parameterSets;
    int m_partSeconds = 0;
    std::mutex m_soundMutex;           // the sound, while open
    std::shared_ptr<StreamSound> m_sound;
};

} // namespace avplayer
