/*
 * Takes one item per pass from the queue and hands it to the viewer callback, the download
 * callback or both, on the stage's own thread. The live callback wins over the playback one when
 * both are set. Callbacks, queue and stream information are plain fields without a lock, so set
 * them before startDisplay. The rates and the download flags are atomic and may be used from other
 * threads.
 */
#include "CDisplay.h"

#include "NetProtocol.h"

#include <chrono>
#include <cstring>
#include <sys/time.h>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr int kThreadStackSize = 1048576;
constexpr uint64_t kStatisticsWindowMs = 3000;
constexpr int kIdleSleepMs = 10;

}  // namespace

CDisplay::CDisplay(IAccessEvent* session) : m_session(session), m_windowStart(GetNowTime())
{
    std::memset(&m_info, 0, sizeof(m_info));
}

CDisplay::~CDisplay()
{
    // The thread runs this class's Repetition, so it must have ended before the members are
    // destroyed.
    DestroyThread();
}

uint64_t CDisplay::GetNowTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

void CDisplay::setAvdataCallbackFun(QdNetStreamDataCallback callback, void* user)
{
    m_liveCallback = callback;
    m_liveUser = user;
}

void CDisplay::setPlaybackCallbackFun(QdNetStreamDataCallback callback, void* user)
{
    m_playbackCallback = callback;
    m_playbackUser = user;
}

void CDisplay::setDownloadCallbackFun(QdNetStreamDataCallback callback, void* user)
{
    m_downloadCallback = callback;
    m_downloadUser = user;
}

void CDisplay::setStreamInfo(const _QD_STREAM_INFO* info)
{
    if (info != nullptr)
        m_info = *info;
}

int CDisplay::startDisplay()
{
    // Both flags are set before the thread exists, so its first pass sees them: the header is due
    // again, and an exit request left from an earlier run is cleared.
    m_headerMark = true;
    SetExit(false);
    if (!CreateThread(true, kThreadStackSize))
        return -1;
    m_running.store(true);
    return 0;
}

void CDisplay::stopDisplay()
{
    if (m_running.load())
        DestroyThread();
    m_running.store(false);
    m_headerMark = false;
}

int CDisplay::getBitStreamInfo(unsigned long* bitRate, unsigned long* frameRate, unsigned long*, unsigned long*)
{
    if (bitRate != nullptr)
        *bitRate = static_cast<unsigned long>(m_bitRate.load());
    if (frameRate != nullptr)
        *frameRate = static_cast<unsigned long>(m_frameRate.load());
    return 0;
}

uint16_t CDisplay::StoredFrameRate() const
{
    // A rate of 0 means none was given, and 25 stands in for it.
    return m_info.frameRate == 0 ? 25 : m_info.frameRate;
}

void CDisplay::DeliverHeader()
{
    QdNetStreamDataCallback callback = m_liveCallback != nullptr ? m_liveCallback : m_playbackCallback;
    void* user = m_liveCallback != nullptr ? m_liveUser : m_playbackUser;
    _QD_STREAM_INFO header;
    std::memset(&header, 0, sizeof(header));
    header.videoCodec = m_info.videoCodec;
    header.audioCodec = m_info.audioCodec;
    header.frameRate = StoredFrameRate();
    header.width = m_info.width;
    header.height = m_info.height;
    header.kind = kStreamHeader;
    // The header structure goes out twice, as the data bytes and as the description. It lives on
    // this stack, so the receiver must copy what it keeps.
    callback(m_handle, reinterpret_cast<char*>(&header), sizeof(header), &header, user);
    m_headerMark = false;
}

void CDisplay::DeliverToViewer(__tagDataParam& item)
{
    QdNetStreamDataCallback callback = m_liveCallback != nullptr ? m_liveCallback : m_playbackCallback;
    void* user = m_liveCallback != nullptr ? m_liveUser : m_playbackUser;
    // Overwrites the rate in the item itself, so a download callback served from the same item
    // sees the stored rate too.
    if (item.info)
        item.info->frameRate = StoredFrameRate();
    callback(m_handle, item.data.get(), item.length, item.info.get(), user);
}

// Adds one video frame to the window and, once 3000 ms have passed, publishes the averages and
// starts a new window.
void CDisplay::CountVideo(int length)
{
    ++m_frames;
    // Bytes * 8 / 1024 is bytes / 128. The division drops the remainder per frame: 1000 bytes
    // count as 7.
    m_kilobits += static_cast<uint64_t>(length) / 128u;
    uint64_t now = GetNowTime();
    uint64_t elapsed = now - m_windowStart;
    if (elapsed < kStatisticsWindowMs)
        return;
    // The first window is only discarded: it began at construction, so it can include time before
    // any frame came.
    if (m_valid) {
        // Whole seconds are used: 75 frames in 3000 ms give 25, and 3900 ms still count as 3
        // seconds. The window length keeps the divisor at 3 or more.
        float seconds = static_cast<float>(elapsed / 1000u);
        m_frameRate.store(static_cast<int>(static_cast<float>(m_frames) / seconds));
        m_bitRate.store(static_cast<int>(static_cast<float>(m_kilobits) / seconds));
    }
    m_frames = 0;
    m_kilobits = 0;
    m_windowStart = now;
    m_valid = true;
}

// Video goes out with its full description, audio with only codec, kind and time stamp, the rest
// zero. Other kinds are skipped and not counted as delivered.
void CDisplay::DeliverToDownload(__tagDataParam& item)
{
    if (!item.info)
        return;
    _QD_STREAM_INFO info;
    std::memset(&info, 0, sizeof(info));
    if (item.info->kind == kVideoFrame) {
        info = *item.info;
        CountVideo(item.length);
    } else if (item.info->kind == kAudioFrame) {
        info.audioCodec = m_info.audioCodec;
        info.kind = item.info->kind;
        info.timeStamp = item.info->timeStamp;
    } else {
        return;
    }
    // Tested after counting, so the rates keep moving while the download flag is off.
    if (!m_download.load())
        return;
    m_downloadCallback(m_handle, item.data.get(), item.length, &info, m_downloadUser);
    m_bytesDelivered += static_cast<unsigned long>(item.length);
    // The event carries a pointer to the running total, not the size of this frame.
    if (m_session != nullptr)
        m_session->MessageNotify(kEventDownloadProgress, static_cast<short>(m_index), &m_bytesDelivered);
}

void CDisplay::Repetition()
{
    std::unique_ptr<__tagDataParam> item = m_queue != nullptr ? m_queue->OutputDataFromQueue() : nullptr;
    if (!item) {
        // An empty queue alone is no end, since the network may just be slow; the receiver must
        // also have reported that it finished. The exit flag then stops the thread from announcing
        // the end again.
        if (m_download.load() && m_recvFinished.load()) {
            if (m_session != nullptr)
                m_session->MessageNotify(kEventDownloadDelivered, static_cast<short>(m_index), nullptr);
            SetExit(true);
        }
        // Keeps an idle stage from spinning on the empty queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
        return;
    }
    if (m_liveCallback != nullptr || m_playbackCallback != nullptr) {
        if (m_headerMark) {
            // The first item makes way for the stream header.
            DeliverHeader();
            return;
        }
        DeliverToViewer(*item);
    }
    if (m_downloadCallback != nullptr)
        DeliverToDownload(*item);
}

}  // namespace netaccess_zul
