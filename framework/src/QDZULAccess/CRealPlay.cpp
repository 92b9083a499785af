/*
 * Runs a live stream over one connection. StartRealPlay() connects, requests the stream and starts
 * the receive thread, whose Repetition() takes one receive step at a time. The device's reply
 * reaches HandleLiveReply(), which stores the stream description and marks the stream running, or
 * tells the thread to exit on a refusal. A lost link or too long a silence clears the running flag
 * and is reported as a disconnect. The description is shared with other threads under
 * m_streamInfoMutex.
 */
#include "CRealPlay.h"

#include "NetTime.h"

#include <Logsmith/Logsmith.h>

#include <cstring>

namespace netaccess_zul {

namespace {


}  // namespace

CRealPlay::CRealPlay(IAccessEvent* sink) : CNetAccess(sink) {}

CRealPlay::~CRealPlay()
{
    // Stopped here, while the overrides and members the receive thread uses still exist.
    StopThread();
}

int CRealPlay::StartRealPlay(_QD_CLIENTINFO* record)
{
    if (record == nullptr)
        return -1;
    StopThread();
    Jw_Write_Log(600, "StartRealPlay", "IP:%s Port:%d\n", qd::readText(record->address).c_str(), record->port);
    std::memcpy(&m_clientInfo, record, sizeof(m_clientInfo));
    std::string address = qd::readText(m_clientInfo.address);
    if (Connect(address.c_str(), m_clientInfo.port, m_connectWaitMs) != 0)
        return -1;
    // Success means only that the request was sent. The reply is read once the thread runs, and
    // acceptance or refusal reaches the host as an event.
    if (RequestAVStream() != 0)
        return -1;
    StartThread();
    TouchLastDataTime();
    SetNoDataCheck(true);
    return 0;
}

int CRealPlay::RequestAVStream()
{
    LIVE_REQUEST request{};
    request.channel = static_cast<uint8_t>(m_clientInfo.channel);
    request.streamType = static_cast<uint8_t>(m_clientInfo.streamType);
    return SendCmdData(kCmdLiveStream, &request, sizeof(request), 1);
}

int CRealPlay::CloseRealPlay()
{
    SetNoDataCheck(false);
    m_streamRunning.store(false);
    StopThread();
    return 0;
}

int CRealPlay::GetStreamInfo(ARG_CMD* header, char* body, _QD_STREAM_INFO& info)
{
    // Whole 32-byte elements only, and never more than the packet holds.
    uint64_t available = CurrentBodyLength() / sizeof(STREAM_DESCRIPTION);
    uint32_t count = header->elementSize == sizeof(STREAM_DESCRIPTION) ? header->count : 0;
    // With another element size the header's count says nothing about 32-byte records, so the body
    // length alone decides. A 70-byte body holds 70 / 32 = 2 records, and a header that claims 5
    // is cut to 2 as well.
    if (header->elementSize != sizeof(STREAM_DESCRIPTION))
        count = static_cast<uint32_t>(available);
    if (count > available)
        count = static_cast<uint32_t>(available);
    std::vector<STREAM_DESCRIPTION> elements(count);
    if (count > 0)
        std::memcpy(elements.data(), body, count * sizeof(STREAM_DESCRIPTION));
    FillStreamHeader(elements.data(), count, info);
    for (const STREAM_DESCRIPTION& element : elements) {
        // Classes below 10 are video, the rest audio. If a reply holds several of one kind, the
        // last one stays.
        auto& target = element.streamClass < 10 ? m_videoDescription : m_audioDescription;
        std::memcpy(target.data(), element.description, target.size());
    }
    return 0;
}

_QD_STREAM_INFO* CRealPlay::GetStreamInfo()
{
    ThreadLib::MutexGuard guard(m_streamInfoMutex);
    return m_streamInfo.get();
}

bool CRealPlay::CopyStreamInfo(_QD_STREAM_INFO& out) const
{
    ThreadLib::MutexGuard guard(m_streamInfoMutex);
    if (!m_streamInfo)
        return false;
    out = *m_streamInfo;
    return true;
}

void CRealPlay::StoreStreamInfo(ARG_CMD* header, char* body)
{
    _QD_STREAM_INFO info;
    std::memset(&info, 0, sizeof(info));
    // Parsed into a local record without the lock, so readers wait only for the final copy.
    GetStreamInfo(header, body, info);
    ThreadLib::MutexGuard guard(m_streamInfoMutex);
    // Allocated once and then overwritten in place, so a pointer from GetStreamInfo() survives
    // later replies though its contents change.
    if (!m_streamInfo)
        m_streamInfo = std::make_unique<_QD_STREAM_INFO>();
    *m_streamInfo = info;
}

void CRealPlay::HandleLiveReply(ARG_CMD* header, char* body)
{
    // Every event reports a state the channel is already in: a host that
    // asks at the event sees it.
    if (header->status != 0) {
        m_streamRunning.store(false);
        SetExit(true);
        Notify(kEventStreamRefused, static_cast<short>(m_indexId));
        return;
    }
    // An accepted reply without elements still starts the stream and keeps any description stored
    // earlier.
    if (header->count > 0)
        StoreStreamInfo(header, body);
    m_streamRunning.store(true);
    Notify(kEventStreamRunning, static_cast<short>(m_indexId));
}

int CRealPlay::ProcessCMD(ARG_CMD* header, char* body)
{
    if (header->code == kCmdLiveStream)
        HandleLiveReply(header, body);
    return 0;
}

void CRealPlay::Repetition()
{
    int result = ProcessData();
    if (result == 0) {
        if (NoDataTooLong()) {
            Jw_Write_Log(600, "Repetition", "IP[%s:%d]-INDEXID[%d] recv no data more than 10s, reconnecting...\n",
                         qd::readText(m_clientInfo.address).c_str(), m_clientInfo.port, m_indexId);
            m_streamRunning.store(false);
            SetExit(true);
            Notify(kEventDisconnected, static_cast<short>(m_indexId));
        }
        // Pauses 10 ms when nothing came, so an idle link does not spin. After received data the
        // next step follows at once.
        Ide(10);
        return;
    }
    if (result < 0) {
        m_streamRunning.store(false);
        SetExit(true);
        // A link the owner is closing is not a lost link.
        if (m_threadRunning.load())
            Notify(kEventDisconnected, static_cast<short>(m_indexId));
    }
}

}  // namespace netaccess_zul
