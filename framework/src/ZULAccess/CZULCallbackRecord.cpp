/*
 * Queues copies of stream records and delivers them to the host's callback from the object's own
 * thread. The stream side appends under the queue mutex; the delivery loop takes the front record,
 * holds it until it is due, calls the callback and only then frees it. Rate and speed together fix
 * the interval between video records, while sound follows queue order without a delay of its own.
 * Startthread has to run before anything is delivered, and the destructor stops the thread before
 * it clears the queue.
 */
#include "CZULCallbackRecord.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/time.h>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr int kPollMs = 5;
constexpr int kDefaultFrameRate = 25;

// Reads the same wall clock as GetNowTime, so a due moment kept in milliseconds can be compared
// with it after multiplying by 1000.
int64_t nowMicroseconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

}  // namespace

CZULCallbackRecord::CZULCallbackRecord(__tagQdChannelContext* channel, QdDataCallback callback, void* user)
    : m_channel(channel), m_callback(callback), m_user(user)
{
}

CZULCallbackRecord::~CZULCallbackRecord()
{
    Stopthread();
    ClearData();
}

int CZULCallbackRecord::Startthread()
{
    // Set before the thread exists: Repetition tests this flag first and would leave its loop at
    // once if it were still false.
    m_running.store(true);
    SetExit(false);
    return CreateThread(true, 1048576) ? 0 : -1;
}

int CZULCallbackRecord::Stopthread()
{
    // Cleared before DestroyThread so that the delivery loop can end; it is tested once per pass,
    // so a running callback finishes first.
    m_running.store(false);
    DestroyThread();
    return 0;
}

std::unique_ptr<CZULCallbackRecord::Queued> CZULCallbackRecord::Copy(const char* data, long length)
{
    auto record = std::make_unique<Queued>();
    // Zeroing leaves a null pointer and length 0 for empty input, and 0 in each header field the
    // caller does not fill.
    std::memset(&record->param, 0, sizeof(record->param));
    if (data != nullptr && length > 0) {
        record->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
        std::memcpy(record->bytes.get(), data, static_cast<size_t>(length));
        record->param.data = record->bytes.get();
        record->param.length = static_cast<int32_t>(length);
    }
    return record;
}

int CZULCallbackRecord::Append(std::unique_ptr<Queued> record)
{
    m_queue.push_back(std::move(record));
    return static_cast<int>(m_queue.size());
}

int CZULCallbackRecord::CallbackDataHeader(char* data, long length, _QD_STREAM_INFO* info)
{
    if (info == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_queueMutex);
    // A refused header changes nothing: size, rate and speed interval stay those of the previous
    // one.
    if (static_cast<int>(m_queue.size()) >= kMaxQueued)
        return -1;
    std::unique_ptr<Queued> record = Copy(data, length);
    __tagQdStreamHeader& header = record->param.header;
    header.videoCodec = static_cast<uint8_t>(info->videoCodec);
    header.audioCodec = static_cast<uint8_t>(info->audioCodec);
    header.sampleRate = info->sampleRate;
    header.frameRate = info->frameRate;
    header.kindAndFrameType = info->kind & 0x3u;
    header.width = info->width;
    header.height = info->height;
    header.timeStamp = info->timeStamp;
    m_streamInfo = *info;
    // The rate must be stored before SetSpeed, which derives the interval from it; with rate 0 the
    // former interval stays in force.
    m_frameRate.store(info->frameRate);
    SetSpeed(m_speed.load());
    return Append(std::move(record));
}

int CZULCallbackRecord::CallbackDataFrame(char* data, long length, _QD_STREAM_INFO* info)
{
    if (info == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_queueMutex);
    if (static_cast<int>(m_queue.size()) >= kMaxQueued)
        return -1;
    std::unique_ptr<Queued> record = Copy(data, length);
    __tagQdStreamHeader& header = record->param.header;
    uint16_t kind = info->kind & 0x3u;
    header.timeStamp = info->timeStamp;
    header.kindAndFrameType = kind;
    uint16_t frameRate = m_frameRate.load();
    header.frameRate = frameRate != 0 ? frameRate : kDefaultFrameRate;
    // Frames take their size from the last accepted header, so a header has to come first for
    // these to be other than 0.
    header.width = m_streamInfo.width;
    header.height = m_streamInfo.height;
    if (kind == 0)
        header.videoCodec = static_cast<uint8_t>(info->videoCodec);
    else if (kind == 1) {
        header.audioCodec = static_cast<uint8_t>(m_streamInfo.audioCodec);
        header.sampleRate = info->sampleRate;
    }
    return Append(std::move(record));
}

// Derives the interval from the rate by shifting. At 25 frames a second, speed 0 gives 1000/25 =
// 40 ms, speed 2 gives 1000/100 = 10 ms, and speed -2 gives 25 >> 2 = 6, so 1000/6 = 166 ms. A
// speed outside -4 to 4 is stored but keeps the plain interval.
int CZULCallbackRecord::SetSpeed(int speed)
{
    m_speed.store(speed);
    int rate = m_frameRate.load();
    if (rate == 0)
        return 0;
    int interval = 1000 / rate;
    if (speed >= 0 && speed <= 4) {
        interval = 1000 / (rate << speed);
    } else if (speed >= -4 && speed <= -1) {
        int shift = -speed;
        int shifted = rate >> shift;
        // A rate below 2^shift has no shifted divisor: stretch the plain
        // interval instead.
        interval = shifted != 0 ? 1000 / shifted : (1000 << shift) / rate;
    }
    m_interval.store(interval);
    return 0;
}

int CZULCallbackRecord::SetFrameRate(int framesPerSecond)
{
    auto rate = static_cast<uint16_t>(framesPerSecond);
    if (rate == m_frameRate.load())
        return 0;
    m_frameRate.store(rate);
    return SetSpeed(m_speed.load());
}

int CZULCallbackRecord::SetPause(int pause)
{
    m_pause.store(pause);
    return 0;
}

int CZULCallbackRecord::SetOneByOne()
{
    m_oneByOne.store(1);
    return 0;
}

int CZULCallbackRecord::SetSeek(unsigned int)
{
    // A record the delivery thread has already taken is not in the queue and survives the seek.
    return ClearData();
}

int CZULCallbackRecord::ClearData()
{
    ThreadLib::MutexGuard guard(m_queueMutex);
    m_queue.clear();
    return 0;
}

int CZULCallbackRecord::Pending()
{
    ThreadLib::MutexGuard guard(m_queueMutex);
    // The held count changes under the same mutex as the queue, so a record passing from one to
    // the other is counted once.
    return static_cast<int>(m_queue.size()) + m_heldCount.load();
}

bool CZULCallbackRecord::GetTimeOut(__tagQdDataParam* record)
{
    bool video = qd::mediaKindOf(record->header) == 0;
    if (m_pause.load() != 0) {
        if (m_oneByOne.load() == 0)
            return false;
        // Only a video record uses up the step. Sound queued ahead of the picture passes first,
        // and the flag stays set until the picture follows.
        if (video)
            m_oneByOne.store(0);
        return true;
    }
    if (!video)
        return true;
    uint64_t now = GetNowTime();
    uint64_t last = m_lastVideoTime.load();
    // The absolute difference keeps the unsigned subtraction from wrapping when the wall clock is
    // set back.
    uint64_t elapsed = now >= last ? now - last : last - now;
    auto interval = static_cast<uint64_t>(m_interval.load());
    if (elapsed < interval)
        return false;
    // On schedule, the next frame is due an interval after this one was:
    // the time the thread takes to wake adds up no lag (the sound would run
    // dry). Far behind (a pause, a stall), the schedule starts anew.
    m_lastVideoTime.store(now >= last && elapsed < 2 * interval ? last + interval : now);
    return true;
}

void CZULCallbackRecord::WaitForDue()
{
    bool heldVideo = m_held && qd::mediaKindOf(m_held->param.header) == 0;
    if (!heldVideo || m_pause.load() != 0) {
        Idle(kPollMs);
        return;
    }
    // Sleep no longer than the time to the due moment, so the delivery
    // keeps the schedule instead of overshooting by up to one poll step.
    int64_t due = static_cast<int64_t>(m_lastVideoTime.load() + static_cast<uint64_t>(m_interval.load())) * 1000;
    int64_t wait = due - nowMicroseconds();
    if (wait <= 0)
        return;
    if (wait > kPollMs * 1000)
        wait = kPollMs * 1000;
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

void CZULCallbackRecord::Repetition()
{
    while (m_running.load()) {
        if (!m_held) {
            // The mutex covers only the take-over, not the callback, so the stream can go on
            // appending while the host works.
            ThreadLib::MutexGuard guard(m_queueMutex);
            if (!m_queue.empty()) {
                m_held = std::move(m_queue.front());
                m_queue.pop_front();
                m_heldCount.store(1);
            }
        }
        if (m_held && GetTimeOut(&m_held->param)) {
            // Silenced sound is still released below like a delivered record; otherwise it would
            // block the video queued behind it.
            bool silenced = qd::mediaKindOf(m_held->param.header) == 1 && m_speed.load() != 0;
            if (m_callback != nullptr && !silenced)
                m_callback(m_channel, &m_held->param, m_user);
            std::printf("------------------Send Time:%d  Cur Frame ulTimeStamp:%d    Delay Time:%d---------------\n",
                        static_cast<int>(static_cast<uint32_t>(GetNowTime())),
                        static_cast<int>(m_held->param.header.word28), m_interval.load());
            ThreadLib::MutexGuard guard(m_queueMutex);
            // Frees the bytes the callback was given, so the host's pointer is valid only during
            // the call.
            m_held.reset();
            m_heldCount.store(0);
            continue;
        }
        WaitForDue();
    }
    SetExit(true);
    ThreadLib::MutexGuard guard(m_queueMutex);
    // A record taken but not yet due when the thread stops is dropped undelivered.
    m_held.reset();
    m_heldCount.store(0);
}

uint64_t CZULCallbackRecord::GetNowTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

void CZULCallbackRecord::Idle(unsigned int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace netaccess_zul
