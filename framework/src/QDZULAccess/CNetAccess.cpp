#include "CNetAccess.h"

#include "NetTime.h"

#include <Logsmith/Logsmith.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr uint64_t kNoDataLimitMs = 10000;
constexpr int kThreadStackSize = 1048576;

std::atomic<uint64_t> g_noDataLimitMs{kNoDataLimitMs};

}  // namespace

void CNetAccess::SetNoDataLimit(uint64_t ms)
{
    g_noDataLimitMs.store(ms > 0 ? ms : kNoDataLimitMs);
}

uint64_t CNetAccess::NoDataLimit()
{
    return g_noDataLimitMs.load();
}

CNetAccess::CNetAccess(IAccessEvent* sink) : m_sink(sink)
{
    std::memset(&m_clientInfo, 0, sizeof(m_clientInfo));
    m_lastDataTime.store(GetMonotonicTime());
}

CNetAccess::~CNetAccess()
{
    // A derived channel is gone by now: its step must not run any more.
    DestroyThread();
}

void CNetAccess::Notify(int type, short index, void* data)
{
    if (m_sink != nullptr)
        m_sink->MessageNotify(type, index, data);
}

void CNetAccess::NetworkDisconnect()
{
    Notify(kEventDisconnected, static_cast<short>(m_indexId));
}

void CNetAccess::CheckNodataTimeout()
{
    if (!m_noDataCheck.load())
        return;
    if (!NoDataTooLong())
        return;
    m_noDataCheck.store(false);
    Notify(kEventDisconnected, static_cast<short>(m_indexId));
}

bool CNetAccess::NoDataTooLong() const
{
    // The stamp is read before the clock: a stamp stored by the receive
    // thread between the two readings would be newer than "now", and the
    // unsigned difference would wrap into a long silence.
    const uint64_t last = m_lastDataTime.load();
    const uint64_t now = GetMonotonicTime();
    return now > last && now - last >= g_noDataLimitMs.load();
}

void CNetAccess::TouchLastDataTime()
{
    m_lastDataTime.store(GetMonotonicTime());
}

int CNetAccess::Connect(const char* address, int port, unsigned waitMs)
{
    ThreadLib::MutexGuard guard(m_socketMutex);
    if (!m_socket)
        m_socket = std::make_unique<CTcpClient>();
    if (!m_socket->Connect(address, port, waitMs)) {
        m_socket.reset();
        return -1;
    }
    m_socket->SetRecvTimeOut(waitMs);
    m_socket->SetSendTimeOut(waitMs);
    return 0;
}

int CNetAccess::DisConnect()
{
    ThreadLib::MutexGuard guard(m_socketMutex);
    if (!m_socket)
        return 0;
    if (m_threadRunning.load() && IsRunning()) {
        // The receive thread may be inside a receive on this descriptor: a
        // close would neither wake it nor keep the number from being reused
        // under it. Shut the link down instead; the thread closes the socket
        // when its receive fails.
        m_socket->Shutdown();
        m_closePending.store(true);
        return 0;
    }
    m_socket->Close();
    return 0;
}

void CNetAccess::ClosePendingSocket()
{
    if (!m_closePending.exchange(false))
        return;
    ThreadLib::MutexGuard guard(m_socketMutex);
    if (m_socket)
        m_socket->Close();
}

int CNetAccess::SendData(const char* data, int length)
{
    ThreadLib::MutexGuard guard(m_socketMutex);
    if (!m_socket)
        return -1;
    return m_socket->Send(data, length) ? 0 : -1;
}

int CNetAccess::RecvData(char* buffer, int length)
{
    if (!m_socket)
        return -1;
    return m_socket->RecvFull(buffer, length);
}

int CNetAccess::RecvCmdData(ARG_CMD* header, char* body)
{
    if (header == nullptr || header->elementSize == 0)
        return -1;
    uint64_t length = CommandBodyLength(*header, true);
    if (length > static_cast<uint64_t>(kReassemblyBufferSize))
        return -1;
    int result = RecvData(body, static_cast<int>(length));
    if (result == 0)
        Jw_Write_Log(600, "RecvCmdData", "recv time out\n");
    else if (result < 0)
        Jw_Write_Log(600, "RecvCmdData", "recv error\n");
    return result;
}

int CNetAccess::SendCmdData(int code, const void* body, int elementSize, int count)
{
    if (elementSize < 0 || count < 0)
        return -1;
    uint64_t bodyLength = static_cast<uint64_t>(elementSize) * static_cast<uint64_t>(count);
    if (bodyLength > static_cast<uint64_t>(INT32_MAX - kPacketHeaderSize))
        return -1;
    if (bodyLength > 0 && body == nullptr)
        return -1;
    ARG_CMD header = MakeCommandHeader(code, m_clientInfo.encryptedLogin != 0, m_sessionId.load(),
                                       static_cast<uint32_t>(elementSize), static_cast<uint32_t>(count));
    std::unique_ptr<char[]> packet(new (std::nothrow) char[kPacketHeaderSize + bodyLength]);
    if (!packet)
        return -1;
    std::memcpy(packet.get(), &header, sizeof(header));
    if (bodyLength > 0)
        std::memcpy(packet.get() + kPacketHeaderSize, body, bodyLength);
    return SendData(packet.get(), static_cast<int>(kPacketHeaderSize + bodyLength));
}

bool CNetAccess::EnsureBuffer()
{
    if (!m_buffer)
        m_buffer.reset(new (std::nothrow) char[kReassemblyBufferSize]);
    return static_cast<bool>(m_buffer);
}

void CNetAccess::Dispatch(const char* packet, bool command, bool fromSocket)
{
    char* body = const_cast<char*>(packet) + kPacketHeaderSize;
    if (command) {
        if (fromSocket)
            m_commandReceived = true;
        ARG_CMD header;
        std::memcpy(&header, packet, sizeof(header));
        m_currentBodyLength = CommandBodyLength(header, fromSocket);
        ProcessCMD(&header, body);
        m_currentBodyLength = 0;
        return;
    }
    ARG_STREAM header;
    std::memcpy(&header, packet, sizeof(header));
    if (!fromSocket)
        m_totalMediaBytes += MediaFrameLength(header);
    ProcessAVStream(&header, body);
}

int CNetAccess::HandleHeld(bool fromSocket)
{
    int offset = 0;
    while (m_held - offset >= kPacketHeaderSize) {
        const char* packet = m_buffer.get() + offset;
        uint16_t kind;
        std::memcpy(&kind, packet, sizeof(kind));
        uint64_t length = kPacketHeaderSize;
        bool command = kind == kKindCommand;
        if (command) {
            ARG_CMD header;
            std::memcpy(&header, packet, sizeof(header));
            length += CommandBodyLength(header, fromSocket);
        } else if (kind == kKindMedia || !fromSocket) {
            ARG_STREAM header;
            std::memcpy(&header, packet, sizeof(header));
            length += MediaFrameLength(header);
        } else {
            // Unknown kind: nothing held can be trusted any more.
            m_held = 0;
            return 0;
        }
        if (length > static_cast<uint64_t>(kReassemblyBufferSize)) {
            m_oversizeLength = length;
            return -1;
        }
        if (static_cast<uint64_t>(m_held - offset) < length)
            break;
        Dispatch(packet, command, fromSocket);
        offset += static_cast<int>(length);
        TouchLastDataTime();
    }
    // One move per receive: what follows the handled packets goes to the front.
    if (offset > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + offset, static_cast<size_t>(m_held - offset));
        m_held -= offset;
    }
    return offset;
}

int CNetAccess::ProcessData()
{
    if (!EnsureBuffer()) {
        Jw_Write_Log(600, "ProcessData", "Out of memory ...\n");
        return -1;
    }
    CTcpClient* socket = m_socket.get();
    // No socket, or one already closed: a broken link, never "no data" (a
    // stale errno would say so, and the step would spin).
    if (socket == nullptr || socket->Descriptor() < 0)
        return -1;
    int received = 0;
    errno = 0;
    if (!socket->Recv(m_buffer.get() + m_held, kReassemblyBufferSize - m_held, received)) {
        const bool timedOut =
            received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT || errno == EINTR);
        if (timedOut && !m_closePending.load())
            return 0;
        ClosePendingSocket();
        return -1;
    }
    m_held += received;
    m_commandReceived = false;
    if (HandleHeld(true) < 0) {
        Jw_Write_Log(600, "ProcessData", "packet length %llu larger than the receive buffer (%d), closing\n",
                     static_cast<unsigned long long>(m_oversizeLength), kReassemblyBufferSize);
        return -1;
    }
    // The frames of a seek or a resume follow the device's answer at once;
    // one that holds a small packet until the packet before it is
    // acknowledged would otherwise wait out our delayed acknowledgement.
    if (m_commandReceived)
        socket->AcknowledgeNow();
    return received;
}

int CNetAccess::ProcessData(const char* data, int length)
{
    if (!EnsureBuffer()) {
        Jw_Write_Log(600, "ProcessData", "Out of memory ...\n");
        return -1;
    }
    if (data == nullptr || length <= 0)
        return 0;
    if (length > kReassemblyBufferSize - m_held)
        return -1;
    std::memcpy(m_buffer.get() + m_held, data, static_cast<size_t>(length));
    m_held += length;
    if (HandleHeld(false) < 0) {
        Jw_Write_Log(600, "ProcessData", "receive buffer is full, packet length %llu, buffer %d\n",
                     static_cast<unsigned long long>(m_oversizeLength), kReassemblyBufferSize);
        // The packet can never complete: drop it rather than block every later feed.
        m_held = 0;
    }
    return 0;
}

int CNetAccess::ProcessAVStream(ARG_STREAM* header, char* data)
{
    if (m_sink == nullptr)
        return 0;
    _QD_STREAM_INFO info;
    FillFrameInfo(*header, info);
    m_sink->ProcessData(static_cast<short>(m_indexId), data, static_cast<int>(MediaFrameLength(*header)), &info);
    return 0;
}

bool CNetAccess::StartThread()
{
    if (m_threadRunning.load() && IsRunning())
        return true;
    SetExit(false);
    m_threadRunning.store(CreateThread(true, kThreadStackSize));
    return m_threadRunning.load();
}

void CNetAccess::StopThread()
{
    m_threadRunning.store(false);
    m_closePending.store(false);
    {
        // Shut down first: a plain close does not wake a receive in progress.
        ThreadLib::MutexGuard guard(m_socketMutex);
        if (m_socket)
            m_socket->Shutdown();
    }
    DestroyThread();
    {
        ThreadLib::MutexGuard guard(m_socketMutex);
        m_socket.reset();
    }
    DropHeldData();
    m_buffer.reset();
}

void CNetAccess::DropHeldData()
{
    m_held = 0;
    DiscardReplyBody();
}

void CNetAccess::Ide(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CNetAccess::ArmReply()
{
    m_pendingResult.store(-1);
    m_replyEvent.ResetEvent();
}

void CNetAccess::StoreReplyBody(const ARG_CMD& header, const char* body, uint64_t length)
{
    ThreadLib::MutexGuard guard(m_replyMutex);
    m_replyBuffer.reset(new (std::nothrow) char[length > 0 ? length : 1]);
    if (!m_replyBuffer) {
        m_replyElementSize = 0;
        m_replyCount = 0;
        m_replyLength = 0;
        return;
    }
    if (length > 0)
        std::memcpy(m_replyBuffer.get(), body, length);
    m_replyElementSize = static_cast<int>(header.elementSize);
    m_replyCount = static_cast<int>(header.elementSize == 0 ? header.count
                                        : length / header.elementSize);
    m_replyLength = static_cast<int>(length);
}

void CNetAccess::DiscardReplyBody()
{
    ThreadLib::MutexGuard guard(m_replyMutex);
    m_replyBuffer.reset();
    m_replyElementSize = 0;
    m_replyCount = 0;
    m_replyLength = 0;
}

}  // namespace netaccess_zul
