#include "StreamPlayer.h"

#include "CodecIds.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>

#include <algorithm>

namespace avplayer {
namespace {

// Frames without a picture are held for the next one up to this size; a
// sender that never sends a picture does not grow it without end.
constexpr size_t kPrefixLimit = 1 << 20;

} // namespace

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
    m_codec = videobitstream::codecFromNumber(info.videoCodec);
    m_playback = info.playback != 0;
    m_frameMs = info.frameRate > 0 ? std::max(1, 1000 / info.frameRate) : 40;
    m_parameterSets = std::make_unique<ParameterSetStore>(m_codec);
    if (m_codec == videobitstream::Codec::None || !m_decoder.open(avCodecOf(m_codec), nullptr, m_playback, true))
        return false;
    startWorker();
    return true;
}

int StreamPlayer::inputData(const uint8_t* data, int length, const _AV_FRAME_INFO* frame)
{
    if (frame != nullptr && frame->mediaKind != 0) {
        if (frame->mediaKind == 1 && data != nullptr && length > 0) {
            recordSound(data, length, *frame);
            playSound(data, length, *frame);
        }
        return 0;
    }
    if (data == nullptr || length <= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_prefix.clear();
        Packet end;
        end.end = true;
        m_queue.push_back(std::move(end));
        ++m_endsQueued;
        wake();
        return 0;
    }
    size_t size = static_cast<size_t>(length);
    bool resume = videobitstream::isResumePoint(data, size, m_codec);
    bool picture = videobitstream::hasPicture(data, size, m_codec);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_needResume) {
        if (!resume)
            return -1;
        m_needResume = false;
        m_resuming = true;
    } else if (resume && liveBehind()) {
        // The newest picture wins: the decoder goes on from here.
        dropQueuedFrames();
        m_resuming = true;
    }
    if (!picture) {
        if (m_prefix.size() + size > kPrefixLimit)
            m_prefix.clear();
        m_prefix.insert(m_prefix.end(), data, data + size);
        return 0;
    }
    Packet packet;
    packet.bytes.swap(m_prefix);
    packet.bytes.insert(packet.bytes.end(), data, data + size);
    packet.timeStamp = frame != nullptr ? frame->timeStamp : 0;
    if (m_resuming) {
        m_resuming = false;
        packet.resumed = true;
        packet.healing = videobitstream::resumeKind(packet.bytes.data(), packet.bytes.size(), m_codec) ==
                         videobitstream::Resume::RecoveryPoint;
    }
    return queueFrame(lock, std::move(packet));
}

int StreamPlayer::queueFrame(std::unique_lock<std::mutex>& lock, Packet packet)
{
    // Back-pressure for a playback: the caller waits for room (not on the
    // worker, which makes the room). A live caller waiting would only queue
    // the delay further up the road.
    if (m_playback && m_queue.size() >= kQueueLimit && !onWorkerThread())
        m_room.wait_for(lock, kRoomWait, [this] { return m_queue.size() < kQueueLimit || m_stopping; });
    if (m_queue.size() >= kQueueLimit) {
        // The frame is given up, and with it the references of those after
        // it: decoding resumes at the next resume point. Live, what waits
        // is older still and goes too.
        if (!m_playback)
            dropQueuedFrames();
        m_needResume = true;
        return kNeedKeyFrame;
    }
    m_lastArrival = std::chrono::steady_clock::now();
    packet.queuedAt = m_lastArrival;
    m_queue.push_back(std::move(packet));
    wake();
    return 0;
}

bool StreamPlayer::liveBehind() const
{
    if (m_playback)
        return false;
    for (const Packet& packet : m_queue) {
        if (!packet.end && !packet.recordOnly)
            return std::chrono::steady_clock::now() - packet.queuedAt > kLiveLag;
    }
    return false;
}

bool StreamPlayer::skipLivePicture() const
{
    if (m_playback || std::chrono::steady_clock::now() - m_lastDrawn >= kLiveDrawGap)
        return false;
    for (auto packet = m_queue.rbegin(); packet != m_queue.rend(); ++packet) {
        if (!packet->end && !packet->recordOnly)
            return packet->queuedAt - m_decodedQueuedAt > kLiveLag;
    }
    return false;
}

void StreamPlayer::dropQueuedFrames()
{
    if (recording()) {
        for (Packet& packet : m_queue)
            packet.recordOnly = !packet.end;
        return;
    }
    const size_t before = m_queue.size();
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const Packet& packet) { return !packet.end; }),
                  m_queue.end());
    if (m_queue.size() != before)
        m_room.notify_all();
}

bool StreamPlayer::recording()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_recorder != nullptr;
}

void StreamPlayer::playSound(const uint8_t* data, int length, const _AV_FRAME_INFO& frame)
{
    if (data == nullptr || length <= 0)
        return;
    std::shared_ptr<StreamSound> sound;
    {
        std::lock_guard<std::mutex> lock(m_soundMutex);
        sound = m_sound;
    }
    if (!sound)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_paused || m_speed != 1.0)
            return;
    }
    sound->feed(frame.audioCodec, frame.sampleRate, data, length);
}

void StreamPlayer::clearSound()
{
    std::lock_guard<std::mutex> lock(m_soundMutex);
    if (m_sound)
        m_sound->clear();
}

int StreamPlayer::setSound(bool on)
{
    if (!on) {
        std::shared_ptr<StreamSound> closing;
        std::lock_guard<std::mutex> lock(m_soundMutex);
        closing.swap(m_sound);
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_soundMutex);
    if (m_sound)
        return 0;
    auto sound = std::make_shared<StreamSound>();
    std::string error;
    if (!sound->open(m_playback ? "playback sound" : "live sound", error)) {
        Jw_Write_Log(300, __FUNCTION__, "the sound cannot be opened: %s", error.c_str());
        return -1;
    }
    m_sound = std::move(sound);
    return 0;
}

int StreamPlayer::setSpeed(long step)
{
    int result = Player::setSpeed(step);
    if (result == 0 && step != 0)
        clearSound();
    return result;
}

int StreamPlayer::pause(bool paused)
{
    int result = Player::pause(paused);
    if (paused)
        clearSound();
    return result;
}

int StreamPlayer::resetBuffer()
{
    clearSound();
    {
        // What comes after a seek does not go on from the frames held.
        std::lock_guard<std::mutex> lock(m_recordMutex);
        clearHeld();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_prefix.clear();
        m_endsQueued = 0;
        m_flush = true;
        m_needResume = true;
        m_resuming = false;
    }
    m_room.notify_all();
    wake();
    return 0;
}

void StreamPlayer::beforeClose()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!playing())
        return;
    // A busy machine decodes slowly but steadily: the wait goes on while
    // packets keep leaving the queue and ends after kDrainWait without one.
    size_t left = m_queue.size();
    while (m_endsQueued != 0 && !m_stopping) {
        const bool moved = m_room.wait_for(lock, kDrainWait, [this, left] {
            return m_endsQueued == 0 || m_stopping || m_queue.size() < left;
        });
        if (!moved)
            return;
        left = m_queue.size();
    }
}

bool StreamPlayer::work(std::unique_lock<std::mutex>& lock)
{
    if (m_flush) {
        m_flush = false;
        restartClock();
        m_lastPresented = -1;
        m_decodeTimes.clear();
        lock.unlock();
        m_decoder.flush();
        lock.lock();
        return true;
    }
    if (m_queue.empty() || holdForPause())
        return showHeldPictures(lock);
    // Paused, a packet is taken only for a single-frame step.
    bool step = m_paused;
    Packet packet = std::move(m_queue.front());
    m_queue.pop_front();
    m_room.notify_all();
    if (packet.resumed)
        m_showDamaged = packet.healing;
    m_decodedQueuedAt = packet.queuedAt;
    lock.unlock();
    std::vector<FramePtr> frames;
    auto keep = [&frames](AVFrame* frame) { frames.emplace_back(av_frame_clone(frame)); };
    bool drained = packet.end;
    if (packet.end) {
        m_decoder.drain(keep);
    } else if (packet.recordOnly) {
        record(packet);
    } else {
        decodePacket(packet, frames);
        record(packet);
        // A step shows the picture of the packet it took.
        if (step && m_playback && m_decodeTimes.size() > frames.size()) {
            m_decoder.drainAndContinue(keep);
            drained = true;
        }
    }
    lock.lock();
    showFrames(lock, frames, drained);
    if (drained)
        m_decodeTimes.clear();
    if (packet.end && m_endsQueued > 0) {
        --m_endsQueued;
        m_room.notify_all();
    }
    return true;
}

bool StreamPlayer::showHeldPictures(std::unique_lock<std::mutex>& lock)
{
    // Frame threads hold pictures back until more packets come: when the
    // playback is paused, or the feed has stopped, the pictures of every
    // packet fed are shown. A drain gives out a reference picture before
    // the B-pictures still to come that are shown before it, so a feed
    // that is only late (network jitter, a device's uneven pace) is waited
    // for.
    if (!m_playback || m_decodeTimes.empty())
        return false;
    if (!m_paused) {
        auto due = m_lastArrival + std::max(kFeedStopped, std::chrono::milliseconds(kFeedStoppedFrames * m_frameMs));
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            return true;
        }
    }
    lock.unlock();
    std::vector<FramePtr> frames;
    m_decoder.drainAndContinue([&frames](AVFrame* frame) { frames.emplace_back(av_frame_clone(frame)); });
    lock.lock();
    showFrames(lock, frames, true);
    // Packets that gave no picture leave no time behind: the decoder holds
    // nothing now.
    m_decodeTimes.clear();
    return true;
}

void StreamPlayer::decodePacket(const Packet& packet, std::vector<FramePtr>& frames)
{
    if (!m_haveFirstStamp) {
        m_haveFirstStamp = true;
        m_firstStamp = packet.timeStamp;
    }
    // Media time in ms from the first frame; the decoder carries it through
    // its reordering.
    int64_t time = static_cast<int64_t>(packet.timeStamp) - static_cast<int64_t>(m_firstStamp);
    m_decodeTimes.insert(std::upper_bound(m_decodeTimes.begin(), m_decodeTimes.end(), time), time);
    int result = m_decoder.decode(packet.bytes.data(), static_cast<int>(packet.bytes.size()), time,
                                  [&frames](AVFrame* frame) { frames.emplace_back(av_frame_clone(frame)); });
    setPictureSize(m_decoder.width(), m_decoder.height());
    // A corrupt frame costs that frame; the decoder conceals what it can
    // and starts over by itself where it must.
    if (result < 0 && result != AVERROR(EAGAIN))
        sendMessage(kMessageDecodeError, nullptr);
}

void StreamPlayer::showFrames(std::unique_lock<std::mutex>& lock, std::vector<FramePtr>& frames, bool drained)
{
    for (FramePtr& frame : frames) {
        if (!frame)
            continue;
        int64_t time = presentationMs(drained);
        if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 && !m_showDamaged)
            continue;
        if (m_playback && !waitUntilDue(lock, time))
            return;
        if (m_stopping)
            return;
        if (!drained && skipLivePicture())
            continue;
        m_lastDrawn = std::chrono::steady_clock::now();
        lock.unlock();
        present(frame.get(), frameTime(time));
        lock.lock();
    }
}

int64_t StreamPlayer::presentationMs(bool drained)
{
    // The n-th picture given out is shown at the n-th decode time: with
    // B-frames a picture's own packet time is not its presentation time.
    int64_t time = m_lastPresented >= 0 ? m_lastPresented + m_frameMs : 0;
    if (!m_decodeTimes.empty()) {
        time = m_decodeTimes.front();
        m_decodeTimes.pop_front();
    }
    // Packets the decoder gave no picture for (broken ones) would put every
    // later picture early: only as many times stay as it can hold back. A
    // drained decoder gives out all it held, each picture with its time.
    while (!drained && m_decodeTimes.size() > m_decoder.heldPictures())
        m_decodeTimes.pop_front();
    m_lastPresented = time;
    return time;
}

uint32_t StreamPlayer::frameTime(int64_t presentationMs) const
{
    int64_t ms = static_cast<int64_t>(m_info.startMs) + presentationMs;
    int64_t seconds = static_cast<int64_t>(m_info.startTime) + (ms >= 0 ? ms / 1000 : -((999 - ms) / 1000));
    return seconds < 0 ? 0 : static_cast<uint32_t>(seconds);
}

void StreamPlayer::record(Packet& packet)
{
    long message = 0;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        const uint8_t* bytes = packet.bytes.data();
        size_t size = packet.bytes.size();
        m_parameterSets->learn(bytes, size);
        bool start = videobitstream::isRandomAccess(bytes, size, m_codec);
        if (m_recorder)
            message = writeRecorded(packet, start);
        keepForRecording(packet, start);
    }
    if (message != 0)
        sendMessage(message, nullptr);
}

void StreamPlayer::recordSound(const uint8_t* data, int length, const _AV_FRAME_INFO& frame)
{
    long message = 0;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        HeldFrame sound{std::vector<uint8_t>(data, data + length), frame.timeStamp, true, frame.audioCodec,
                        frame.sampleRate};
        // Until the recording has taken what is held, the sound waits there
        // in its place.
        if (m_recorder && m_recordSeeded && writeHeld(sound) < 0)
            message = endRecording(kMessageRecordWriteError);
        // Held also before the worker has come to the picture it goes with.
        if (m_heldBytes + sound.bytes.size() > kHeldLimit)
            clearHeld();
        m_heldBytes += sound.bytes.size();
        m_held.push_back(std::move(sound));
    }
    if (message != 0)
        postMessage(message);
}

int StreamPlayer::writeHeld(const HeldFrame& held)
{
    int length = static_cast<int>(held.bytes.size());
    if (held.sound)
        return m_recorder->writeSound(held.audioCodec, held.sampleRate, held.bytes.data(), length, held.timeStamp);
    return m_recorder->write(held.bytes.data(), length, held.timeStamp);
}

long StreamPlayer::writeRecorded(const Packet& packet, bool start)
{
    if (!m_recordSeeded) {
        // A source that sent its parameter sets long ago (or only once),
        // and what the operator saw since the last start point.
        m_recorder->seed(m_parameterSets->bytes());
        m_recordSeeded = true;
        for (const HeldFrame& held : m_held) {
            if (writeHeld(held) < 0)
                return endRecording(kMessageRecordWriteError);
        }
    }
    if (start && m_partSeconds > 0 && m_recorder->writtenMs() >= static_cast<int64_t>(m_partSeconds) * 1000)
        return endRecording(kMessageRecordPartLength);
    if (m_recorder->write(packet.bytes.data(), static_cast<int>(packet.bytes.size()), packet.timeStamp) < 0)
        return endRecording(kMessageRecordWriteError);
    return 0;
}

long StreamPlayer::endRecording(long message)
{
    m_recorder->close();
    m_recorder.reset();
    return message;
}

void StreamPlayer::keepForRecording(Packet& packet, bool start)
{
    if (start) {
        // Sound that came ahead of the picture (the worker decodes behind
        // the feed) stays.
        std::deque<HeldFrame> sound;
        for (HeldFrame& held : m_held) {
            if (held.sound && held.timeStamp >= packet.timeStamp)
                sound.push_back(std::move(held));
        }
        m_held.swap(sound);
        m_heldBytes = 0;
        for (const HeldFrame& held : m_held)
            m_heldBytes += held.bytes.size();
        m_heldFromStart = true;
    } else if (!m_heldFromStart) {
        return; // nothing to start a recording from before the next start point
    }
    if (m_heldBytes + packet.bytes.size() > kHeldLimit) {
        clearHeld();
        return;
    }
    m_heldBytes += packet.bytes.size();
    m_held.push_back(HeldFrame{std::move(packet.bytes), packet.timeStamp, false, 0, 0});
}

void StreamPlayer::clearHeld()
{
    m_held.clear();
    m_heldBytes = 0;
    m_heldFromStart = false;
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
        m_recordSeeded = false;
        m_partSeconds = partSeconds;
    }
    return 0;
}

int StreamPlayer::stopRecord()
{
    int result;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (!m_recorder)
            return -1;
        result = m_recorder->close();
        m_recorder.reset();
    }
    // Nothing playable was written: the same message as a write error.
    if (result < 0)
        postMessage(kMessageRecordWriteError);
    return result;
}

} // namespace avplayer
