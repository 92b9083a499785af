/*
 * Carries out the single requests: session status, live video, record search, playback and
 * download. A task encodes a command from its start record and sends it through the SDK with
 * retries; pushes come back through ProcessResoponse. Live frames go straight to the host's
 * callback, while playback and download frames are queued and handed over by the worker thread in
 * Repetition. m_requestLock keeps the command sequences of start, restart, continue and stop
 * apart, and m_stop tells waiting loops to give up.
 */
#include "NimbrelProTask.h"

#include "NimbrelProImplement.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>

#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace netaccess_nimbrelpro {

namespace {

enum { START_ATTEMPTS = 15, STREAM_ATTEMPTS = 10, STATUS_CHECKS = 15, WORKER_STACK = 1048576 };

// Used for pacing, where a step of the wall clock would stall or rush the frames; GetNowTime, used
// for the silence checks, is wall time.
uint64_t MonotonicMicros()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
}

int TimeZoneValue()
{
    return abs(NimbrelProImplement::GetTimeZone());
}

// The format must take the command as %s first and the result as %d second. A command can carry
// the device password, so only the copy made by P2PHidePassword is logged.
void LogCommand(const char* function, const char* format, const char* command, int result)
{
    char hidden[COMMAND_BUFFER_SIZE];
    P2PHidePassword(command, hidden, sizeof(hidden));
    Jw_Write_Log(0, function, format, hidden, result);
}

}  // namespace

TaskTimings& TaskTimings::Current()
{
    static TaskTimings timings;
    return timings;
}

NimbrelProTask::NimbrelProTask(TarvellSdkInterface* sdk) : m_sdk(sdk)
{
    qd::zeroFill(m_param);
}

NimbrelProTask::~NimbrelProTask()
{
    // The live and playback destructors do this too, because their workers use derived members and
    // virtual methods, which are gone by the time this body runs.
    DestroyThread();
}

int NimbrelProTask::ProcessFrame(__tagNewP2PDataParam*)
{
    return -1;
}

int NimbrelProTask::ProcessResoponse(__tagResponseInfo* info)
{
    if (info == nullptr)
        return -1;
    if (info->type == RESPONSE_SESSION_STATUS) {
        ProcessSessionStatusResoponse(info);
    } else if (info->type == RESPONSE_STREAM_INFO) {
        m_sessionStatus.store(0);
        m_semphore.Post();
    }
    return -1;
}

void NimbrelProTask::CallbackMessage()
{
    SendMessage(1);
    SendMessage(9);
}

void NimbrelProTask::ProcessSessionStatusResoponse(__tagResponseInfo* info)
{
    m_sessionStatus.store(info->session.code);
    m_semphore.Post();
}

// Cuts short a retry pause in SendCommand. A waiting GetSessionStatus may wake too, but finds the
// status still -1 and waits on.
void NimbrelProTask::PlatformLoggedIn()
{
    m_semphore.Post();
}

void NimbrelProTask::StopTask()
{
    m_stop.store(true);
}

void NimbrelProTask::SetDeviceParam(const __tagNewP2PPlayParam* param)
{
    if (param != nullptr)
        m_param = *param;
}

int NimbrelProTask::GetPlayParam(__tagNewP2PPlayParam* param) const
{
    if (param == nullptr)
        return -1;
    *param = m_param;
    return 0;
}

// Compares raw bytes, callbacks and user pointer included, so the caller must pass a copy of the
// record the task was given, not one filled in afresh.
bool NimbrelProTask::ComparePlayParam(const __tagNewP2PPlayParam* param) const
{
    return param != nullptr && memcmp(param, &m_param, sizeof(m_param)) == 0;
}

// A status of 0 already known is returned without a command. Otherwise the stream info is
// requested; its answer sets the status to 0, a status push sets its own code, and -1 is returned
// after 15 waits of status_wait_ms have run out.
int NimbrelProTask::GetSessionStatus()
{
    ThreadLib::MutexGuard guard(m_requestLock);
    if (m_sessionStatus.load() == 0)
        return 0;
    char command[COMMAND_BUFFER_SIZE];
    if (P2PGetStreamInfoEncode(&m_param, command, sizeof(command)) < 0)
        return -1;
    if (SendCommand(command, START_ATTEMPTS, true) == -1)
        return -1;
    // The status push ends a wait at once; a look at least every wait, and
    // only waits that ran out count.
    for (int i = 0; i < STATUS_CHECKS && m_sessionStatus.load() == -1 && !Stopped();) {
        if (m_semphore.TimeWait(TaskTimings::Current().status_wait_ms) == 0)
            ++i;
    }
    return m_sessionStatus.load();
}

int NimbrelProTask::Idle(int ms)
{
    if (ms > 0)
        usleep(static_cast<useconds_t>(ms) * 1000);
    return 1;
}

uint64_t NimbrelProTask::GetNowTime()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_usec) / 1000;
}

// Sends until the SDK returns something other than -1, with a pause before every attempt but the
// first: 15 attempts mean at most 14 pauses. Stop commands need watch_stop false, since m_stop is
// set by then and the loop would leave before sending anything.
int NimbrelProTask::SendCommand(const char* command, int attempts, bool watch_stop)
{
    if (m_sdk == nullptr)
        return -1;
    std::string device = DeviceId();
    int result = -1;
    // Posts left over from earlier pushes would end the first pause at once.
    m_semphore.Reset();
    for (int i = 0; i < attempts; ++i) {
        // A refusal before the platform login: its push ends the pause.
        if (i > 0)
            m_semphore.TimeWait(TaskTimings::Current().retry_pause_ms);
        if (watch_stop && Stopped())
            break;
        result = m_sdk->SendCommAsyncRequest(device.c_str(), command);
        if (result != -1)
            break;
    }
    return result;
}

void NimbrelProTask::SendMessage(int code)
{
    if (m_param.messageCallback == nullptr)
        return;
    __tagNewP2PMessageParam message;
    qd::zeroFill(message);
    message.code = code;
    m_param.messageCallback(&message, m_param.user);
}

std::string NimbrelProTask::DeviceId() const
{
    return qd::readText(m_param.deviceId);
}

// Live stream.

NimbrelProRealplayTask::~NimbrelProRealplayTask()
{
    DestroyThread();
}

// Retries like SendCommand but also watches m_firstFrame, which a frame or playing push clears.
// Once it is clear the result is 0, even if the sends were refused.
int NimbrelProRealplayTask::PlayVideo()
{
    char command[COMMAND_BUFFER_SIZE];
    if (P2PPlayLiveVideoEncode(&m_param, command, sizeof(command)) < 0 || m_sdk == nullptr)
        return -1;
    std::string device = DeviceId();
    int result = -1;
    for (int i = 0; i < START_ATTEMPTS; ++i) {
        if (i > 0)
            Idle(TaskTimings::Current().retry_pause_ms);
        if (Stopped())
            break;
        // A frame or playing push during the retries: the stream runs.
        if (!m_firstFrame.load())
            return 0;
        result = m_sdk->SendCommAsyncRequest(device.c_str(), command);
        if (result != -1)
            break;
    }
    return m_firstFrame.load() ? result : 0;
}

// The flags are set before the first send, because frames can come while it is still retrying. The
// result of the video command is not used: the return value and the worker depend on the audio
// command.
int NimbrelProRealplayTask::StartRealplay()
{
    ThreadLib::MutexGuard guard(m_requestLock);
    m_firstFrame.store(true);
    m_liveRequested = true;
    m_stop.store(false);
    PlayVideo();
    char command[COMMAND_BUFFER_SIZE];
    int result = -1;
    if (P2PPlayLiveAudioEncode(&m_param, command, sizeof(command)) >= 0)
        result = SendCommand(command, 1, false);
    // A stop during the sends ends the worker first and then waits for m_requestLock, so a worker
    // created now would start behind its back.
    if (result >= 0 && !Stopped()) {
        m_lastFrame.store(GetNowTime());
        SetExit(false);
        CreateThread(true, WORKER_STACK);
    }
    LogCommand("StartRealplay", "@@@@@@  %s ret:%d @@@@@@@@@  ", command, result);
    return result;
}

// One pass of the worker, about every 20 ms. After live_silence_ms without a frame it restarts the
// stream, and sends message 10 if that gives -1. The clock is then set anew, so a restart that
// brings no frames is not repeated at once.
void NimbrelProRealplayTask::Repetition()
{
    if (Stopped()) {
        SetExit(true);
        return;
    }
    uint64_t now = GetNowTime();
    if (now - m_lastFrame.load() > TaskTimings::Current().live_silence_ms) {
        if (m_param.messageCallback != nullptr && !Stopped()) {
            if (RestartRealplay() == -1)
                SendMessage(10);
        }
        m_lastFrame.store(GetNowTime());
    }
    if (!Stopped())
        Idle(20);
}

// Stops video and audio and starts both again. The results of the stops and of the video start do
// not count, only that of the audio start.
int NimbrelProRealplayTask::RestartRealplay()
{
    ThreadLib::MutexGuard guard(m_requestLock);
    if (Stopped())
        return -1;
    char command[COMMAND_BUFFER_SIZE];
    if (P2PStopLiveVideoEncode(&m_param, command, sizeof(command)) >= 0)
        SendCommand(command, 1, false);
    if (P2PStopLiveAudioEncode(&m_param, command, sizeof(command)) >= 0)
        SendCommand(command, 1, false);
    char video[COMMAND_BUFFER_SIZE];
    if (P2PPlayLiveVideoEncode(&m_param, video, sizeof(video)) >= 0)
        SendCommand(video, START_ATTEMPTS, true);
    if (P2PPlayLiveAudioEncode(&m_param, command, sizeof(command)) < 0)
        return -1;
    return SendCommand(command, 1, false);
}

int NimbrelProRealplayTask::ProcessFrame(__tagNewP2PDataParam* frame)
{
    int result = -1;
    if (frame != nullptr) {
        if (m_firstFrame.exchange(false))
            CallbackMessage();
        if (m_param.frameCallback != nullptr) {
            m_param.frameCallback(frame, m_param.user);
            result = 0;
        }
    }
    m_lastFrame.store(GetNowTime());
    return result;
}

int NimbrelProRealplayTask::ProcessResoponse(__tagResponseInfo* info)
{
    if (info != nullptr && info->type == RESPONSE_LIVE_PERCENT)
        return ProcessPlayingResoponse(info);
    return NimbrelProTask::ProcessResoponse(info);
}

// Progress below 30 percent or a nonzero code is ignored. From 30 on the start is reported and
// m_firstFrame cleared, which ends the retries in PlayVideo and keeps the first frame from
// reporting again.
int NimbrelProRealplayTask::ProcessPlayingResoponse(__tagResponseInfo* info)
{
    if (info->play.code != 0 || info->play.percent < 30)
        return -1;
    CallbackMessage();
    m_firstFrame.store(false);
    return 0;
}

void NimbrelProRealplayTask::StopRealplay()
{
    m_stop.store(true);
    // The worker ends before m_requestLock is taken: it may be in RestartRealplay, which needs the
    // lock, and waiting for it with the lock held would hang.
    DestroyThread();
    ThreadLib::MutexGuard guard(m_requestLock);
    if (m_liveRequested) {
        char command[COMMAND_BUFFER_SIZE];
        if (P2PStopLiveAudioEncode(&m_param, command, sizeof(command)) >= 0)
            SendCommand(command, 1, false);
        if (P2PStopLiveVideoEncode(&m_param, command, sizeof(command)) >= 0) {
            int result = SendCommand(command, 1, false);
            LogCommand("StopRealplay", "@@@@@@  %s @@@@@@@@@  %d", command, result);
        }
    }
    m_firstFrame.store(false);
}

int NimbrelProRealplayTask::CtrlPTZ(const __tagNewP2pPtzParam* ptz)
{
    if (ptz == nullptr)
        return -1;
    int number = -1;
    int command = ptz->command;
    int second = ptz->kind == 2 ? 1 : 0;
    if (ptz->kind != 1 && ptz->kind != 2)
        return -1;
    // Each command has two numbers, the odd one for kind 1 and the even one for kind 2. Commands 7
    // to 10 give 17 to 24, and 13 to 20 give 1 to 16; command 8 with kind 2 gives 17 + 2 + 1 = 20.
    // Commands 11 and 12 stay at -1 and are refused.
    if (command >= 7 && command <= 10)
        number = 17 + (command - 7) * 2 + second;
    else if (command >= 13 && command <= 20)
        number = 1 + (command - 13) * 2 + second;
    if (number < 0)
        return -1;
    char text[COMMAND_BUFFER_SIZE];
    if (P2PCtrlPtzEncode(&m_param, number, text, sizeof(text)) < 0)
        return -1;
    char hidden[COMMAND_BUFFER_SIZE];
    P2PHidePassword(text, hidden, sizeof(hidden));
    Jw_Write_Log(0, "CtrlPTZ", "---------  P2PCtrlPtz :%s --------", hidden);
    int result = SendCommand(text, 1, false);
    Jw_Write_Log(0, "CtrlPTZ", "---------  P2PCtrlPtz ret %d --------", result);
    return -1;
}

// Record search.

int NimbrelProSearchRecordTask::StartSearchRecord(const __tagNewP2pSearchRecordParam* search,
                                                  NewP2PSearchCallback callback, void* user)
{
    if (search != nullptr)
        m_search = *search;
    m_callback = callback;
    m_user = user;
    if (m_sdk == nullptr || search == nullptr)
        return -1;
    char command[COMMAND_BUFFER_SIZE];
    if (P2PStartSearchRecordEncode(&m_param, &m_search, TimeZoneValue(), command, sizeof(command)) < 0)
        return -1;
    ThreadLib::MutexGuard guard(m_requestLock);
    return SendCommand(command, START_ATTEMPTS, false);
}

// For a search result, -1 makes LocalPushMessageOpt try the next search of the device, and 0 marks
// this one as answered, even when it has no callback.
int NimbrelProSearchRecordTask::ProcessResoponse(__tagResponseInfo* info)
{
    // The channel sits at the same place in every part (the session code in
    // a session push).
    if (info == nullptr || info->stream.channel != m_param.channel)
        return -1;
    if (info->type == RESPONSE_RECORD_SEARCH)
        return ProcessSearchRecordResoponse(info);
    return NimbrelProTask::ProcessResoponse(info);
}

int NimbrelProSearchRecordTask::ProcessSearchRecordResoponse(__tagResponseInfo* info)
{
    if (m_callback == nullptr)
        return 0;
    // A failed search still ends with one, empty, result.
    __tagNewP2pRecordParam empty{};
    m_callback(info->code == 0 ? &info->record.records : &empty, m_user);
    return 0;
}

// Playback.

NimbrelProPlaybackTask::~NimbrelProPlaybackTask()
{
    DestroyThread();
}

// An accepted start opens a window over the first 8 s: begin 100 gives 100000 to 108000 ms.
// MoveWindow starts the next one 2 s behind it, so windows follow each other every 10 s.
int NimbrelProPlaybackTask::PlaybackRecord(const __tagNewP2pPlayBackParam* playback)
{
    if (playback != nullptr)
        m_playback = *playback;
    if (m_sdk == nullptr || playback == nullptr)
        return -1;
    m_stop.store(false);
    char command[COMMAND_BUFFER_SIZE];
    if (P2PPlayRecordStreamEncode(&m_param, &m_playback, TimeZoneValue(), 10, command, sizeof(command)) < 0)
        return -1;
    // The whole start under the request lock: a stop waits for it.
    ThreadLib::MutexGuard guard(m_requestLock);
    int result = SendCommand(command, START_ATTEMPTS, true);
    if (result >= 0 && !Stopped()) {
        m_windowStart.store(uint64_t(m_playback.begin) * 1000);
        m_windowEnd.store(m_windowStart.load() + 8000);
        uint64_t now = GetNowTime();
        m_lastContinue.store(now);
        m_lastArrival.store(now);
        m_firstFrame.store(true);
        SetExit(false);
        CreateThread(true, WORKER_STACK);
    }
    return result;
}

int NimbrelProPlaybackTask::PlaybackStop()
{
    m_stop.store(true);
    DestroyThread();
    if (m_sdk == nullptr)
        return -1;
    char command[COMMAND_BUFFER_SIZE];
    if (P2PStopRecordStreamEncode(&m_param, command, sizeof(command)) < 0)
        return -1;
    ThreadLib::MutexGuard guard(m_requestLock);
    return SendCommand(command, STREAM_ATTEMPTS, false);
}

// Within continue_gap_ms of the last continue a short continue command is sent; after that the
// stream is requested anew from 2 s behind the window end, so an end of 108000 gives begin 110.
// Both clocks are renewed even after a failure, so the silence check waits a full period before
// the next try.
int NimbrelProPlaybackTask::ContinueRecordStream()
{
    if (m_sdk == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_requestLock);
    char command[COMMAND_BUFFER_SIZE];
    int result = -1;
    uint64_t now = GetNowTime();
    if (now - m_lastContinue.load() <= TaskTimings::Current().continue_gap_ms) {
        if (P2PContinueRecordStreamEncode(&m_param, command, sizeof(command)) >= 0)
            result = SendCommand(command, STREAM_ATTEMPTS, true);
    } else {
        __tagNewP2pPlayBackParam rest = m_playback;
        rest.begin = static_cast<uint32_t>((m_windowEnd.load() + 2000) / 1000);
        if (P2PPlayRecordStreamEncode(&m_param, &rest, TimeZoneValue(), 10, command, sizeof(command)) >= 0)
            result = SendCommand(command, STREAM_ATTEMPTS, true);
    }
    now = GetNowTime();
    m_lastContinue.store(now);
    m_lastArrival.store(now);
    return result;
}

// Sends nothing: in a playback task the worker holds its frame back in GetTimeOut, and the queue
// fills until DataPush refuses more.
int NimbrelProPlaybackTask::PlaybackPause(int value)
{
    m_pause.store(value);
    return 0;
}

int NimbrelProPlaybackTask::PlaybackSeek(unsigned seconds)
{
    if (m_sdk == nullptr)
        return -1;
    ThreadLib::MutexGuard guard(m_requestLock);
    m_windowStart.store(uint64_t(seconds) * 1000);
    __tagNewP2pPlayBackParam period = m_playback;
    period.begin = seconds;
    char command[COMMAND_BUFFER_SIZE];
    int result = -1;
    if (P2PSkipRecordStreamEncode(&m_param, &period, TimeZoneValue(), 10, command, sizeof(command)) >= 0)
        result = SendCommand(command, STREAM_ATTEMPTS, true);
    m_windowEnd.store(m_windowStart.load() + 8000);
    return result;
}

int NimbrelProPlaybackTask::PlaybackSpeed(int step)
{
    SetSpeed(step);
    return 0;
}

int NimbrelProPlaybackTask::OneByOne(int)
{
    m_singleFrame.store(true);
    return 0;
}

// Steps 1 to 4 double the rate per step, -1 to -4 halve it, and other values leave it as it is. At
// 25 fps step 1 gives 50 and 1000 / 50 - 3 = 17 ms; step -1 gives 12 and 80 ms. Step 4 gives 400
// and -1 ms, which means no wait. While no rate is known only the step is kept, and SetFrameRate
// applies it later.
void NimbrelProPlaybackTask::SetSpeed(int step)
{
    m_speedStep.store(step);
    int rate = m_frameRate.load();
    if (rate <= 0)
        return;
    if (step >= 0 && step <= 4)
        rate <<= step;
    else if (step >= -4 && step <= -1)
        rate >>= -step;
    // A slow source slowed down further would give no rate at all.
    if (rate < 1)
        rate = 1;
    m_interval.store(1000 / rate - 3);
}

void NimbrelProPlaybackTask::SetFrameRate(int fps)
{
    m_frameRate.store(fps);
    SetSpeed(m_speedStep.load());
}

size_t NimbrelProPlaybackTask::QueuedFrames()
{
    ThreadLib::MutexGuard guard(m_queueLock);
    return m_queue.size();
}

// The worker delivers the frame after this call has returned, so the bytes are copied out of the
// SDK's buffer. The result is the queue length, or -1 when the frame is dropped.
int NimbrelProPlaybackTask::ProcessFrame(__tagNewP2PDataParam* frame)
{
    if (frame == nullptr)
        return -1;
    if (m_firstFrame.exchange(false))
        CallbackMessage();
    auto copy = std::make_unique<QueuedFrame>();
    copy->param = *frame;
    if (frame->data != nullptr && frame->length > 0)
        copy->payload.assign(frame->data, frame->data + frame->length);
    else
        copy->param.length = 0;
    return DataPush(std::move(copy), false);
}

// At MAX_QUEUED_FRAMES the new frame is dropped, not the oldest; always lets the end marker of a
// download past the limit.
int NimbrelProPlaybackTask::DataPush(std::unique_ptr<QueuedFrame> frame, bool always)
{
    ThreadLib::MutexGuard guard(m_queueLock);
    if (!always && m_queue.size() >= MAX_QUEUED_FRAMES)
        return -1;
    m_queue.push_back(std::move(frame));
    m_lastArrival.store(GetNowTime());
    return static_cast<int>(m_queue.size());
}

std::unique_ptr<NimbrelProPlaybackTask::QueuedFrame> NimbrelProPlaybackTask::TakeFrame()
{
    ThreadLib::MutexGuard guard(m_queueLock);
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<QueuedFrame> frame = std::move(m_queue.front());
    m_queue.pop_front();
    return frame;
}

// Takes one frame per pass. The silence check runs only on an empty queue, so a paused playback,
// whose worker sits in Deliver with a frame, requests no more data.
void NimbrelProPlaybackTask::Repetition()
{
    if (Stopped()) {
        SetExit(true);
        return;
    }
    std::unique_ptr<QueuedFrame> frame = TakeFrame();
    if (!frame) {
        if (GetNowTime() - m_lastArrival.load() > TaskTimings::Current().playback_silence_ms)
            ContinueRecordStream();
        Idle(10);
        return;
    }
    if (m_param.frameCallback != nullptr)
        Deliver(*frame);
}

void NimbrelProPlaybackTask::Deliver(QueuedFrame& frame)
{
    // Steps of at most 5 ms, the last one cut to what is left of the interval.
    while (!GetTimeOut(frame.param) && !Stopped()) {
        // With 12 ms left the steps are about 5, 5 and 2 ms. A pause sets no remainder, so the
        // reset below makes it wait in steps of 5 ms.
        int64_t left = m_pacingLeftUs > 0 && m_pacingLeftUs < 5000 ? m_pacingLeftUs : 5000;
        m_pacingLeftUs = 0;
        usleep(static_cast<useconds_t>(left));
    }
    if (Stopped())
        return;
    frame.param.data = frame.payload.empty() ? nullptr : frame.payload.data();
    m_param.frameCallback(&frame.param, m_param.user);
    m_lastDelivered.store(frame.param.timeMs);
    uint64_t end = m_windowEnd.load();
    // With a window end of 108000, a frame from 108000 to 109999 moves the window; one further off
    // does not.
    if (frame.param.timeMs >= end && frame.param.timeMs < end + 2000)
        MoveWindow();
}

// The continue must come before the stores, since it works out its begin from the old end. An end
// of 108000 becomes a window of 110000 to 118000.
void NimbrelProPlaybackTask::MoveWindow()
{
    uint64_t end = m_windowEnd.load();
    ContinueRecordStream();
    m_windowStart.store(end + 2000);
    m_windowEnd.store(end + 10000);
}

// True when the frame is due. While paused, OneByOne lets frames through up to and including the
// next of kind 0. Otherwise only kind 0 is paced, one interval after the last paced frame, and
// only if the last delivered time lies in the window or up to 2 s behind it.
bool NimbrelProPlaybackTask::GetTimeOut(const __tagNewP2PDataParam& frame)
{
    if (!m_pacing)
        return true;
    int kind = static_cast<int>(frame.flags & 3);
    if (m_pause.load() != 0) {
        if (!m_singleFrame.load())
            return false;
        if (kind == 0)
            m_singleFrame.store(false);
        return true;
    }
    if (kind != 0)
        return true;
    if (abs(int(frame.frameRate) - m_frameRate.load()) > 2)
        SetFrameRate(frame.frameRate);
    uint64_t delivered = m_lastDelivered.load();
    if (delivered >= m_windowStart.load() && delivered <= m_windowEnd.load() + 2000) {
        uint64_t now = MonotonicMicros();
        int64_t left = int64_t(m_interval.load()) * 1000 - int64_t(now - m_lastPacedUs);
        if (left > 0) {
            m_pacingLeftUs = left;
            return false;
        }
        m_lastPacedUs = now;
    }
    return true;
}

int NimbrelProPlaybackTask::ProcessResoponse(__tagResponseInfo* info)
{
    if (info == nullptr)
        return -1;
    if (info->type == RESPONSE_LIVE_PERCENT || info->type == RESPONSE_RECORD_PERCENT)
        return ProcessPlayingResoponse(info);
    if (info->type == RESPONSE_FILE_END)
        return ProcessFileEndResoponse(info);
    return NimbrelProTask::ProcessResoponse(info);
}

int NimbrelProPlaybackTask::ProcessPlayingResoponse(__tagResponseInfo* info)
{
    if (info->play.code == 0 && info->play.percent >= 30) {
        m_firstFrame.store(false);
        CallbackMessage();
    }
    return -1;
}

int NimbrelProPlaybackTask::ProcessFileEndResoponse(__tagResponseInfo*)
{
    if (m_param.messageCallback == nullptr)
        return -1;
    // Sent at once, while frames may still be queued; the download task puts a marker into the
    // queue instead.
    SendMessage(19);
    return 0;
}

// Download.

NimbrelProDownloadTask::NimbrelProDownloadTask(TarvellSdkInterface* sdk) : NimbrelProPlaybackTask(sdk)
{
    m_pacing = false;
}

// Ignores pause and pacing and caps the seconds at the end of the period. The window moves at a
// frame at or past its end, however far past, unless the frame is empty or lies beyond the period.
void NimbrelProDownloadTask::Deliver(QueuedFrame& frame)
{
    if (frame.param.timeSeconds > m_playback.end)
        frame.param.timeSeconds = m_playback.end;
    frame.param.data = frame.payload.empty() ? nullptr : frame.payload.data();
    m_param.frameCallback(&frame.param, m_param.user);
    m_lastDelivered.store(frame.param.timeMs);
    if (frame.param.length > 0 && frame.param.timeMs >= m_windowEnd.load() &&
        frame.param.timeMs <= uint64_t(m_playback.end) * 1000)
        MoveWindow();
}

int NimbrelProDownloadTask::ProcessFileEndResoponse(__tagResponseInfo*)
{
    if (m_param.frameCallback == nullptr)
        return -1;
    // The end marker goes behind the frames still queued, so the host sees
    // the whole file before its end.
    auto marker = std::make_unique<QueuedFrame>();
    // The marker reaches the host with length 0, null data and the period's end as its seconds;
    // the zero length also keeps Deliver from moving the window.
    qd::zeroFill(marker->param);
    marker->param.videoCodec = 96;
    marker->param.audioCodec = 2;
    marker->param.timeSeconds = m_playback.end;
    DataPush(std::move(marker), true);
    return 0;
}

}  // namespace netaccess_nimbrelpro
