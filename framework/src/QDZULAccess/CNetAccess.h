// Base of every TCP channel to a device: owns the socket and one receive
// thread, reassembles the byte stream into packets, hands command packets to
// the derived class and media frames to the event sink, and holds the reply
// state that requests wait on.
#pragma once

#include "CTcpClient.h"
#include "IAccessEvent.h"
#include "NetProtocol.h"

#include <ThreadLib/Event.h>
#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace netaccess_zul {

class CNetAccess : public ThreadLib::Thread {
public:
    explicit CNetAccess(IAccessEvent* sink);
    ~CNetAccess() override;

    virtual int ProcessCMD(ARG_CMD* header, char* body) = 0;
    virtual void NetworkDisconnect();
    // Called by the owner every few milliseconds for stream channels.
    virtual void CheckNodataTimeout();

    void SetIndexId(int index) { m_indexId = index; }
    int GetIndexId() const { return m_indexId; }
    void SetID(unsigned id) { m_sessionId.store(id); }
    unsigned GetID() const { return m_sessionId.load(); }

    int Connect(const char* address, int port, unsigned waitMs);
    int DisConnect();
    int SendData(const char* data, int length);
    int RecvData(char* buffer, int length);
    int RecvCmdData(ARG_CMD* header, char* body);
    int SendCmdData(int code, const void* body, int elementSize, int count);

    // One receive step: bytes received, 0 for no data, -1 for a broken link.
    int ProcessData();
    // Feeds bytes that the caller received itself through the same framing.
    int ProcessData(const char* data, int length);
    virtual int ProcessAVStream(ARG_STREAM* header, char* data);

    bool StartThread();
    void StopThread();
    static void Ide(int ms);

    void SetNoDataCheck(bool on) { m_noDataCheck.store(on); }
    bool NoDataCheck() const { return m_noDataCheck.load(); }
    void TouchLastDataTime();
    // Monotonic milliseconds (GetMonotonicTime) of the last whole packet.
    uint64_t LastDataTime() const { return m_lastDataTime.load(); }
    // No data for the link's limit (10 s) or longer.
    bool NoDataTooLong() const;
    // The limit of every link, in milliseconds; tests shorten it.
    static void SetNoDataLimit(uint64_t ms);
    static uint64_t NoDataLimit();
    uint64_t TotalMediaBytes() const { return m_totalMediaBytes; }
    const _QD_CLIENTINFO& ClientInfo() const { return m_clientInfo; }
    bool IsThreadRunning() const { return m_threadRunning.load(); }

    // Picture size from an H.264 sequence parameter set that starts at its
    // NAL unit header; false for other NAL units or malformed data.
    static bool h264_decode_seq_parameter_set(char* data, unsigned length, int& width, int& height);
    // Exp-Golomb and fixed-width reads over `length` bytes; a read past the
    // end yields 0 and moves startBit beyond length * 8.
    static unsigned Ue(const unsigned char* data, unsigned length, unsigned& startBit);
    static int Se(const unsigned char* data, unsigned length, unsigned& startBit);
    static unsigned u(unsigned bits, const unsigned char* data, unsigned length, unsigned& startBit);

protected:
    void Notify(int type, short index, void* data = nullptr);
    // Reply state: armed by a requester, completed by the dispatcher.
    void ArmReply();
    void StoreReplyBody(const ARG_CMD& header, const char* body, uint64_t length);
    void DiscardReplyBody();
    // Drops the bytes held and any reply body, keeping the buffer: the next
    // bytes are framed from scratch.
    void DropHeldData();
    // Body length of the command packet being dispatched right now.
    uint64_t CurrentBodyLength() const { return m_currentBodyLength; }

    int m_indexId = -1;
    _QD_CLIENTINFO m_clientInfo;
    std::atomic<bool> m_threadRunning{false};
    IAccessEvent* m_sink;
    std::atomic<uint32_t> m_sessionId{kNoSession};

    // Reply state shared with the requesting thread.
    ThreadLib::ThreadMutex m_replyMutex;
    std::unique_ptr<char[]> m_replyBuffer;
    int m_replyElementSize = 0;
    int m_replyCount = 0;
    int m_replyLength = 0;
    ThreadLib::Event m_replyEvent{false, false};
    std::atomic<int> m_pendingResult{-1};

private:
    bool EnsureBuffer();
    void ClosePendingSocket();
    // Handles complete packets from the front; returns the bytes consumed
    // or -1 when the packet in front can never fit.
    int HandleHeld(bool fromSocket);
    void Dispatch(const char* packet, bool command, bool fromSocket);

    ThreadLib::ThreadMutex m_socketMutex;
    std::unique_ptr<CTcpClient> m_socket;
    std::atomic<uint64_t> m_lastDataTime{0};
    std::unique_ptr<char[]> m_buffer;
    int m_held = 0;
    uint64_t m_totalMediaBytes = 0;
    std::atomic<bool> m_noDataCheck{false};
    // DisConnect shut the link down while the receive thread ran; the
    // thread closes the socket once its receive fails.
    std::atomic<bool> m_closePending{false};
    uint64_t m_currentBodyLength = 0;
    bool m_commandReceived = false;  // by the receive step running now
    uint64_t m_oversizeLength = 0;  // of the last packet that could never fit
};

}  // namespace netaccess_zul
