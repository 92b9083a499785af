// Command channel of one session: serial-number challenge, DES login,
// heartbeat, logout, the dispatcher of every command-connection packet and
// the one-at-a-time request and reply mechanism of the configuration
// commands.
#pragma once

#include "CNetAccess.h"

#include <functional>

namespace netaccess_zul {

// Reply wait of every configuration request, in milliseconds.
extern int nMsWaitTime;
// How long a data reply that finds an earlier body still held waits before
// it replaces that body, in milliseconds.
extern int nMsReplacePause;

class CLoginAccess : public CNetAccess {
public:
    // Receives the body of a data reply (element size and count as the reply
    // header gave them, length the bytes actually held) before it is freed.
    using ReplyReader = std::function<void(const char* body, int elementSize, int count, int length)>;

    explicit CLoginAccess(IAccessEvent* sink);
    ~CLoginAccess() override;

    int Login(_QD_CLIENTINFO* record);
    int RequestStreamSerialNum();
    int RequestLogin();
    int SendHeartbeat();
    int RequestLogout();
    void Logout();

    void Repetition() override;
    int ProcessCMD(ARG_CMD* header, char* body) override;

    // One request at a time per channel: the lock is held from arming the
    // reply state to copying the reply out, so concurrent callers cannot
    // take each other's replies. 0 on status 0, -1 on a failed send, a
    // time-out, a refusal, a broken link, or (with a reader) no body.
    int SendRequest(const char* function, int code, const void* body, int elementSize, int count,
                    const ReplyReader& reader = nullptr, const char* timeoutLine = nullptr);

    void SetConnectWaitTime(unsigned ms) { m_connectWaitMs = ms; }
    const unsigned char* SerialNumber() const { return ucSerialNum; }

    // Host offset west of UTC in seconds (negative east of Greenwich).
    static int GetTimeZone();

private:
    static bool IsAckCode(int code);
    static bool IsDataCode(int code);
    void HandleDataReply(const ARG_CMD& header, const char* body);

    unsigned char ucSerialNum[9] = {};
    unsigned m_connectWaitMs = 3000;
    ThreadLib::ThreadMutex m_requestMutex;
};

}  // namespace netaccess_zul
