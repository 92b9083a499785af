/*
 * Plays back or downloads one recorded file over its own connection, on top of the live channel.
 * StartPlayBack() connects, starts the receive thread, sends the start or download request and
 * waits for the reply, which that thread dispatches to ProcessCMD(). An accepted start sets
 * m_ready, which opens the channel to controls such as pause, speed and seek; these go through
 * PlayBackOption(). Sent options are queued under m_optionsMutex and struck off in order as
 * answers arrive, and ProcessAVStream() drops frames while a seek is open. A broken link is
 * reported as the end of the recording.
 */
#include "CPlayBack.h"

#include <Logsmith/Logsmith.h>

#include <cstring>

namespace netaccess_zul {

namespace {

constexpr int kStartWaitMs = 3000;

}  // namespace

CPlayBack::CPlayBack(IAccessEvent* sink) : CRealPlay(sink)
{
    m_playBack = true;
    std::memset(&m_fileInfo, 0, sizeof(m_fileInfo));
}

CPlayBack::~CPlayBack()
{
    // The receive thread calls this class's overrides and uses its members, so it has to stop
    // before they are destroyed; the base destructor would be too late.
    StopThread();
}

int CPlayBack::StartPlayBack(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file)
{
    if (record == nullptr || file == nullptr)
        return -1;
    // Ends an earlier run first, so that its receive thread does not work on the records while
    // they are overwritten below.
    StopThread();
    std::memcpy(&m_clientInfo, record, sizeof(m_clientInfo));
    std::memcpy(&m_fileInfo, file, sizeof(m_fileInfo));
    // Until the new start is accepted, PlayBackOption() refuses everything but a start.
    m_ready.store(false);
    std::string address = qd::readText(m_clientInfo.address);
    if (Connect(address.c_str(), m_clientInfo.port, m_connectWaitMs) != 0)
        return -1;
    // The reply to the start is told apart from control replies by type 0.
    m_lastOptionType.store(0);
    {
        ThreadLib::MutexGuard guard(m_optionsMutex);
        m_optionsUnanswered.clear();
        m_seeksUnanswered = 0;
    }
    // A last-data time left from before must not end the new run at once.
    TouchLastDataTime();
    StartThread();
    // Armed before the request goes out, because the running thread may dispatch the reply before
    // the send call has returned.
    ArmReply();
    int sent = m_download ? PlayBackDownload(&m_fileInfo) : PlayBackStart(&m_fileInfo);
    if (sent != 0)
        return -1;
    // A wait of more than 3000 ms is only logged. The thread keeps running, so a late reply can
    // still make the channel ready. A refusal also ends the wait and gives 0 here; the host learns
    // of it through the event.
    if (m_replyEvent.TimeWaitEvent(kStartWaitMs) <= 0)
        Jw_Write_Log(600, "StartPlayBack", "*********Get serial number time out**********\n");
    return 0;
}

int CPlayBack::PlayBackDownload(QD_PLAYBACK_FILE_INFO* file)
{
    if (file == nullptr)
        return -1;
    Jw_Write_Log(600, "PlayBackDownload", "*********%s call**********ulFileNo:%lu\n", "PlayBackDownload",
                 static_cast<unsigned long>(file->fileNumber));
    DOWNLOAD_REQUEST request = MakeDownloadRequest(*file);
    // Stored before the send: on loopback the reply can be dispatched first.
    int previous = m_lastOptionType.exchange(0);
    if (SendCmdData(kCmdDownload, &request, sizeof(request), 1) != 0) {
        m_lastOptionType.store(previous);
        return -1;
    }
    return 0;
}

int CPlayBack::PlayBackStart(QD_PLAYBACK_FILE_INFO* file)
{
    if (file == nullptr)
        return -1;
    PLAYBACK_OPTION option = MakePlaybackStart(*file);
    TouchLastDataTime();
    SetNoDataCheck(true);
    return PlayBackOption(&option);
}

int CPlayBack::PlayBackOption(PLAYBACK_OPTION* option)
{
    if (option == nullptr)
        return -1;
    if (option->type != kOptionStart && !m_ready.load()) {
        Jw_Write_Log(600, "PlayBackOption",
                     "*********%s call tyep:%d ulFileNo:%lu failed, the stream connecting isn't OK**********\n",
                     "PlayBackOption", option->type, static_cast<unsigned long>(option->value));
        return -1;
    }
    Jw_Write_Log(600, "PlayBackOption", "*********%s call tyep:%d ulFileNo:%lu**********\n", "PlayBackOption",
                 option->type, static_cast<unsigned long>(option->value));
    // Stored before the send: on loopback the reply can be dispatched first.
    int previous = m_lastOptionType.exchange(option->type);
    // Queued before the send as well, or a fast answer would find no entry to strike off and the
    // option would stay open.
    OptionSent(option->type);
    if (SendCmdData(kCmdPlaybackOption, option, sizeof(*option), 1) != 0) {
        OptionUnsent();
        m_lastOptionType.store(previous);
        return -1;
    }
    return 0;
}

// Each seek restarts the answer wait, so with several seeks open the time limit runs from the
// latest one.
void CPlayBack::OptionSent(int type)
{
    ThreadLib::MutexGuard guard(m_optionsMutex);
    m_optionsUnanswered.push_back(type);
    if (type != kOptionSeek)
        return;
    ++m_seeksUnanswered;
    m_lastSeekSent = SteadyClock::now();
}

void CPlayBack::OptionUnsent()
{
    ThreadLib::MutexGuard guard(m_optionsMutex);
    if (m_optionsUnanswered.empty())
        return;
    // The failed option is the newest entry, so it is taken from the back, while answers are taken
    // from the front.
    if (m_optionsUnanswered.back() == kOptionSeek && m_seeksUnanswered > 0)
        --m_seeksUnanswered;
    m_optionsUnanswered.pop_back();
}

void CPlayBack::OptionAnswered()
{
    ThreadLib::MutexGuard guard(m_optionsMutex);
    // An answer can come after ProcessAVStream() gave up waiting and cleared the queue; it then
    // has nothing to strike off.
    if (m_optionsUnanswered.empty())
        return;
    if (m_optionsUnanswered.front() == kOptionSeek && m_seeksUnanswered > 0)
        --m_seeksUnanswered;
    m_optionsUnanswered.pop_front();
}

int CPlayBack::ProcessAVStream(ARG_STREAM* header, char* data)
{
    {
        ThreadLib::MutexGuard guard(m_optionsMutex);
        // Counting seeks covers quick repeats: after two seeks the count is 2, the first answer
        // lowers it to 1, and frames are still dropped until the second answer, so pictures of the
        // first target are not shown.
        if (m_seeksUnanswered > 0) {
            if (SteadyClock::now() - m_lastSeekSent < kSeekAnswerWait)
                return 0;
            Jw_Write_Log(600, "ProcessAVStream", "the device did not answer the seek, frames pass again\n");
            m_seeksUnanswered = 0;
            // The whole queue goes with the count; a stale seek left in front would be matched
            // with the answer to a later option.
            m_optionsUnanswered.clear();
        }
    }
    return CRealPlay::ProcessAVStream(header, data);
}

int CPlayBack::SendControl(int type, uint32_t value)
{
    PLAYBACK_OPTION option;
    // Fields other than type and value go out as zero.
    std::memset(&option, 0, sizeof(option));
    option.type = static_cast<uint16_t>(type);
    option.value = value;
    return PlayBackOption(&option);
}

int CPlayBack::PlayBackPause(int on)
{
    if (on != 0) {
        SetNoDataCheck(true);
        TouchLastDataTime();
        return SendControl(kOptionPauseOn, 0);
    }
    SetNoDataCheck(false);
    return SendControl(kOptionPauseOff, 0);
}

int CPlayBack::PlayBackFastReverseSpeed(int n)
{
    if (n < 0)
        return -1;
    // The cast keeps the low 8 bits, so speeds 0 to 255 pass unchanged.
    return SendControl(kOptionFastReverse, static_cast<uint8_t>(n));
}

int CPlayBack::PlayBackFastForwardSpeed(int n)
{
    return SendControl(kOptionFastForward, static_cast<uint8_t>(n));
}

int CPlayBack::PlayBackSpeed(unsigned char n)
{
    return SendControl(kOptionFastForward, n);
}

int CPlayBack::PlayBackByFrameReverse(int n)
{
    return SendControl(kOptionFrameReverse, static_cast<uint8_t>(n));
}

int CPlayBack::PlayBackByFrameForward(int n)
{
    return SendControl(kOptionFrameForward, static_cast<uint8_t>(n));
}

int CPlayBack::PlayBackByFrame()
{
    return SendControl(kOptionFrameForward, 0);
}

int CPlayBack::PlayBackSeek(int position)
{
    return SendControl(kOptionSeek, static_cast<uint32_t>(position));
}

int CPlayBack::ProcessCMD(ARG_CMD* header, char* body)
{
    const int code = header->code;
    if (code == kCmdLiveStream) {
        HandleLiveReply(header, body);
        return 0;
    }
    if (code != kCmdPlaybackOption && code != kCmdDownload)
        return 0;
    // Only option replies are matched with the queue, since PlayBackDownload() does not enter its
    // request there.
    if (code == kCmdPlaybackOption)
        OptionAnswered();
    // Nonzero means a control was sent last: its status becomes the pending result, and a refused
    // control leaves the stream running. With type 0 the reply decides whether the stream starts
    // at all.
    if (m_lastOptionType.load() != 0) {
        m_pendingResult.store(header->status == 0 ? 0 : -1);
    } else if (header->status != 0) {
        SetExit(true);
        Notify(kEventStreamRefused, static_cast<short>(m_indexId));
    } else {
        if (header->count > 0)
            StoreStreamInfo(header, body);
        // Set after the description is stored and before the event, so a host reacting to the
        // event finds both in place.
        m_ready.store(true);
        Notify(kEventStreamRunning, static_cast<short>(m_indexId));
    }
    Jw_Write_Log(600, "ProcessCMD", "server back status: %x\n", header->status);
    m_replyEvent.SignalEvent();
    return 0;
}

void CPlayBack::NotifyEnd()
{
    // The owner sets m_stop when it ends the run itself, and then no end event is sent.
    if (m_stop.load())
        return;
    Notify(m_download ? kEventDownloadEnded : kEventPlaybackEnded, static_cast<short>(m_indexId));
}

void CPlayBack::Repetition()
{
    // Only a broken link ends the run. A step without data is no error here, and unlike the live
    // channel there is no silence limit.
    if (ProcessData() < 0) {
        SetExit(true);
        NotifyEnd();
    }
}

void CPlayBack::NetworkDisconnect()
{
    NotifyEnd();
}

}  // namespace netaccess_zul
