// One request of the P2P plug-in to one channel of one cloud device: the
// session status query (the base class), a live stream, a record search, a
// record playback and a record download. Tasks send their JSON commands to
// the cloud SDK with retries and report through the request's callbacks.
#pragma once

#include "JsonCode.h"

#include <TarvellSdkInterface.h>

#include <ThreadLib/Semphore.h>
#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <nimbrel/P2PRecords.h>

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace netaccess_nimbrelpro {

// The waits of the tasks. Tests shorten them before creating tasks; the
// delivery pacing of playback is not among them.
struct TaskTimings {
    int retry_pause_ms = 1000;       // between two attempts of a command
    int status_wait_ms = 1000;       // between two looks at the session status
    uint64_t live_silence_ms = 15000;  // a live stream without frames restarts
    uint64_t playback_silence_ms = 30000;  // playback without frames asks for more
    uint64_t continue_gap_ms = 30000;  // a continue after this long plays anew
    static TaskTimings& Current();
};

enum { COMMAND_BUFFER_SIZE = 256 };

class NimbrelProTask : public ThreadLib::Thread {
public:
    explicit NimbrelProTask(TarvellSdkInterface* sdk);
    ~NimbrelProTask() override;

    void Repetition() override {}
    virtual int ProcessFrame(__tagNewP2PDataParam* frame);
    virtual int ProcessResoponse(__tagResponseInfo* info);
    virtual void CallbackMessage();
    virtual void ProcessSessionStatusResoponse(__tagResponseInfo* info);
    // The platform login came: a command refused before it is tried again.
    void PlatformLoggedIn();
    // Ends whatever the task runs, as its own stop operation does.
    virtual void StopTask();

    void SetDeviceParam(const __tagNewP2PPlayParam* param);
    int GetPlayParam(__tagNewP2PPlayParam* param) const;
    bool ComparePlayParam(const __tagNewP2PPlayParam* param) const;
    int Channel() const { return m_param.channel; }
    int GetSessionStatus();
    static int Idle(int ms);
    static uint64_t GetNowTime();

protected:
    // Sends command up to attempts times while the SDK answers -1; with
    // watch_stop the stop flag ends the retries early.
    int SendCommand(const char* command, int attempts, bool watch_stop);
    void SendMessage(int code);
    std::string DeviceId() const;
    bool Stopped() const { return m_stop.load(); }

    TarvellSdkInterface* m_sdk;
    __tagNewP2PPlayParam m_param;
    int m_requestType = 0;
    // Posted by the status and login pushes: ends the waits between looks
    // at the status and between attempts of a command.
    ThreadLib::Semphore m_semphore;
    ThreadLib::ThreadMutex m_requestLock;
    std::atomic<int> m_sessionStatus{-1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_firstFrame{false};
};

class NimbrelProRealplayTask : public NimbrelProTask {
public:
    using NimbrelProTask::NimbrelProTask;
    ~NimbrelProRealplayTask() override;

    void Repetition() override;
    int ProcessFrame(__tagNewP2PDataParam* frame) override;
    int ProcessResoponse(__tagResponseInfo* info) override;
    void StopTask() override { StopRealplay(); }
    virtual int ProcessPlayingResoponse(__tagResponseInfo* info);

    int StartRealplay();
    void StopRealplay();
    int RestartRealplay();
    // Not reached from the facade: the cloud answers PTZ with nothing.
    int CtrlPTZ(const __tagNewP2pPtzParam* ptz);

private:
    int PlayVideo();

    bool m_liveRequested = false;
    std::atomic<uint64_t> m_lastFrame{0};
};

class NimbrelProSearchRecordTask : public NimbrelProTask {
public:
    using NimbrelProTask::NimbrelProTask;

    int ProcessResoponse(__tagResponseInfo* info) override;
    virtual int ProcessSearchRecordResoponse(__tagResponseInfo* info);
    int StartSearchRecord(const __tagNewP2pSearchRecordParam* search, NewP2PSearchCallback callback, void* user);
    void* User() const { return m_user; }

    // Guarded by the facade's search-task lock: a result may come while the
    // start still sends, and then the start deletes the task.
    bool started = false;
    bool answered = false;

private:
    __tagNewP2pSearchRecordParam m_search{};
    NewP2PSearchCallback m_callback = nullptr;
    void* m_user = nullptr;
};

class NimbrelProPlaybackTask : public NimbrelProTask {
public:
    using NimbrelProTask::NimbrelProTask;
    ~NimbrelProPlaybackTask() override;

    void Repetition() override;
    int ProcessFrame(__tagNewP2PDataParam* frame) override;
    int ProcessResoponse(__tagResponseInfo* info) override;
    void StopTask() override { PlaybackStop(); }
    virtual int ProcessPlayingResoponse(__tagResponseInfo* info);
    virtual int ProcessFileEndResoponse(__tagResponseInfo* info);

    int PlaybackRecord(const __tagNewP2pPlayBackParam* playback);
    int PlaybackStop();
    int ContinueRecordStream();
    int PlaybackPause(int value);
    int PlaybackSeek(unsigned seconds);
    int PlaybackSpeed(int step);
    int OneByOne(int value);
    void SetSpeed(int step);
    void SetFrameRate(int fps);
    int DeliveryInterval() const { return m_interval.load(); }
    size_t QueuedFrames();

    enum { MAX_QUEUED_FRAMES = 500 };

protected:
    struct QueuedFrame {
        __tagNewP2PDataParam param;
        std::vector<uint8_t> payload;
    };

    int DataPush(std::unique_ptr<QueuedFrame> frame, bool always);
    std::unique_ptr<QueuedFrame> TakeFrame();
    // Hands one frame to the host, paced or not, and moves the window.
    virtual void Deliver(QueuedFrame& frame);
    bool GetTimeOut(const __tagNewP2PDataParam& frame);
    void MoveWindow();

    __tagNewP2pPlayBackParam m_playback{};
    std::atomic<int> m_pause{0};
    // Worker only: the last paced delivery on the monotonic clock and what
    // is left of the interval (microseconds), so waits end on time.
    uint64_t m_lastPacedUs = 0;
    int64_t m_pacingLeftUs = 0;
    std::atomic<int> m_interval{40};
    std::atomic<bool> m_singleFrame{false};
    bool m_pacing = true;
    std::atomic<int> m_speedStep{0};
    std::atomic<int> m_frameRate{25};
    std::atomic<uint64_t> m_windowStart{0};
    std::atomic<uint64_t> m_windowEnd{0};
    std::atomic<uint64_t> m_lastDelivered{0};
    std::atomic<uint64_t> m_lastContinue{0};
    std::atomic<uint64_t> m_lastArrival{0};
    ThreadLib::ThreadMutex m_queueLock;
    std::list<std::unique_ptr<QueuedFrame>> m_queue;
};

class NimbrelProDownloadTask : public NimbrelProPlaybackTask {
public:
    explicit NimbrelProDownloadTask(TarvellSdkInterface* sdk);

    int DownloadRecord(const __tagNewP2pPlayBackParam* playback) { return PlaybackRecord(playback); }
    int DownloadStop() { return PlaybackStop(); }
    int ProcessFileEndResoponse(__tagResponseInfo* info) override;

protected:
    void Deliver(QueuedFrame& frame) override;
};

}  // namespace netaccess_nimbrelpro
