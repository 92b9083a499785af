// Paces recorded video to its own speed. The playback stream hands every
// frame in as fast as the device sends; a bounded queue of copies holds
// them, and the object's thread hands them one by one to the host's data
// callback, spacing video frames by an interval that follows the frame
// rate and the playback speed (a power of two, -4 to 4). Pause, single
// step and seek act on the queue. Sound goes out at normal speed only: at
// any other speed audio frames are dropped.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qdnet/QdNetTypes.h>

#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

namespace netaccess_zul {

class CZULCallbackRecord : public ThreadLib::Thread {
public:
    // Records the queue holds at most; a full queue refuses (-1).
    static constexpr int kMaxQueued = 30;

    CZULCallbackRecord(__tagQdChannelContext* channel, QdDataCallback callback, void* user);
    ~CZULCallbackRecord() override;

    int Startthread();
    int Stopthread();

    // Queue a copy: the number of queued records afterwards, -1 when full.
    int CallbackDataHeader(char* data, long length, _QD_STREAM_INFO* info);
    int CallbackDataFrame(char* data, long length, _QD_STREAM_INFO* info);

    int SetSpeed(int speed);
    int SetFrameRate(int framesPerSecond);
    int SetPause(int pause);
    int SetOneByOne();
    // Drops everything queued; the position changes nothing here.
    int SetSeek(unsigned int position);
    int ClearData();

    void Repetition() override;
    // True when the record may be delivered now.
    bool GetTimeOut(__tagQdDataParam* record);
    // Wall clock in milliseconds.
    static uint64_t GetNowTime();
    void Idle(unsigned int milliseconds);

    // Records queued or taken and not yet delivered.
    int Pending();
    int Interval() const { return m_interval.load(); }
    int Speed() const { return m_speed.load(); }

private:
    struct Queued {
        __tagQdDataParam param;
        std::unique_ptr<uint8_t[]> bytes;
    };

    static std::unique_ptr<Queued> Copy(const char* data, long length);
    int Append(std::unique_ptr<Queued> record);
    // Sleeps until the held video record is due, at most one poll step.
    void WaitForDue();

    std::atomic<bool> m_running{false};
    __tagQdChannelContext* m_channel;
    QdDataCallback m_callback;
    void* m_user;
    ThreadLib::ThreadMutex m_queueMutex;
    std::deque<std::unique_ptr<Queued>> m_queue;
    std::atomic<int> m_speed{0};
    std::atomic<int> m_interval{40};
    // The first video frame is due at once.
    std::atomic<uint64_t> m_lastVideoTime{0};
    // The description of the last stream header (queue mutex), its frame
    // rate kept apart since SetFrameRate changes it without the mutex.
    _QD_STREAM_INFO m_streamInfo{};
    std::atomic<uint16_t> m_frameRate{0};
    std::atomic<int> m_pause{0};
    std::atomic<int> m_oneByOne{0};
    // The record the delivery thread has taken (delivery thread only).
    std::unique_ptr<Queued> m_held;
    std::atomic<int> m_heldCount{0};
};

}  // namespace netaccess_zul
