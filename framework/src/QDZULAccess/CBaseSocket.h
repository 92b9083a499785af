// One socket descriptor with its time-outs; closed when the object goes.
#pragma once

#include <cstdint>

namespace netaccess_zul {

class CBaseSocket {
public:
    CBaseSocket() = default;
    ~CBaseSocket();
    CBaseSocket(const CBaseSocket&) = delete;
    CBaseSocket& operator=(const CBaseSocket&) = delete;

    // No process-wide set-up is needed on this system.
    static int InitializeSocket() { return 0; }
    static void FinalizeSocket() {}

    virtual bool Close();
    virtual bool SetSendBuff(int size);
    virtual bool SetRecvBuff(int size);
    virtual bool SetRecvTimeOut(unsigned long ms);
    virtual bool SetSendTimeOut(unsigned long ms);
    virtual bool SetNoDelay(bool on);
    virtual bool SetNoBlock(bool on);

    // Wakes a thread blocked in a receive or send on this socket without
    // releasing the descriptor (a plain close does not wake it here).
    void Shutdown();
    // Acknowledges what has been received now rather than after the
    // delayed-acknowledgement wait (up to 40 ms), for a peer that holds its
    // next small packet until the last one is acknowledged.
    void AcknowledgeNow();

    bool Send(const char* data, int length);
    bool Recv(char* buffer, int size, int& received);
    int RecvFull(char* buffer, int size);

    int SetReadBufferSize(unsigned size);
    int SetWriteBufferSize(unsigned size);
    int GetReadBufferSize();

    int Descriptor() const { return m_socket; }

protected:
    int m_socket = -1;
    uint64_t m_waitTime = 0;
    uint64_t m_sendTimeOut = 0;
    uint64_t m_recvTimeOut = 0;
    bool m_noBlock = false;
};

}  // namespace netaccess_zul
