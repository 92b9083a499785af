/*
 * Runs the control channel of a session: login, heartbeat, logout and requests that wait for a
 * reply. The caller's thread arms the reply state, sends a command and sleeps on one event; the
 * channel's thread receives packets, and ProcessCMD stores the result and signals that event.
 * Because event, result and reply buffer are shared by all requests, m_requestMutex lets only one
 * run at a time. Login has two steps, as the serial number from the first reply goes into the
 * login body.
 */
#include "CLoginAccess.h"

#include "NetTime.h"

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace netaccess_zul {

int nMsWaitTime = 10000;
int nMsReplacePause = 200;

namespace {

constexpr int kLoginWaitMs = 3000;
// Readers of an alarm push take its first 8 bytes.
constexpr size_t kAlarmMinBody = 8;

// Replies with these codes carry only a status; the request ends with 0 or -1 and no body is
// stored.
const int kAckCodes[] = {
    0x0002, 0x0003, 0x0004, 0x0020, 0x0023, 0x0025, 0x0027, 0x002A, 0x0042, 0x0055,
    0x1001, 0x1003, 0x1005, 0x1007, 0x1009, 0x100B, 0x1011, 0x1013, 0x1014, 0x1016,
    0x1018, 0x1020, 0x1022, 0x1024, 0x1026, 0x1030, 0x1032, 0x1034, 0x1036, 0x1038,
    0x1040, 0x1042, 0x1044, 0x1046, 0x1048, 0x2000, 0x2001, 0x2004, 0x2011};

// Replies with these codes carry a body for the request's reader. No code is in both lists.
const int kDataCodes[] = {
    0x0005, 0x0024, 0x0026, 0x0028, 0x0029, 0x0040, 0x0041, 0x0050, 0x1000, 0x1002,
    0x1004, 0x1006, 0x1008, 0x100A, 0x1010, 0x1012, 0x1015, 0x1017, 0x1019, 0x1021,
    0x1023, 0x1025, 0x1027, 0x1031, 0x1033, 0x1035, 0x1037, 0x1039, 0x1041, 0x1043,
    0x1045, 0x1047, 0x1049, 0x1100, 0x1102, 0x1104, 0x1201, 0x1202, 0x2003, 0x2010};

}  // namespace

CLoginAccess::CLoginAccess(IAccessEvent* sink) : CNetAccess(sink) {}

CLoginAccess::~CLoginAccess()
{
    // The thread calls methods of this class, so it has to stop before the members are destroyed.
    StopThread();
}

bool CLoginAccess::IsAckCode(int code)
{
    return std::find(std::begin(kAckCodes), std::end(kAckCodes), code) != std::end(kAckCodes);
}

bool CLoginAccess::IsDataCode(int code)
{
    return std::find(std::begin(kDataCodes), std::end(kDataCodes), code) != std::end(kDataCodes);
}

int CLoginAccess::GetTimeZone()
{
    // The time-of-day call's zone is always 0 on this system: use the
    // offset of the local time instead.
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // The sign is turned round: the result is seconds west of UTC, so a zone 8 hours east gives
    // -28800.
    return static_cast<int>(-local.tm_gmtoff);
}

// Connects, starts the receiving thread, fetches the serial number and logs in, waiting up to 3
// seconds for each reply. Failures after the thread has started stop it again, so -1 leaves no
// thread running.
int CLoginAccess::Login(_QD_CLIENTINFO* record)
{
    if (record == nullptr)
        return -1;
    // A previous run of this channel must be gone before its socket is replaced.
    StopThread();
    std::memcpy(&m_clientInfo, record, sizeof(m_clientInfo));
    std::memset(ucSerialNum, 0, sizeof(ucSerialNum));
    char address[129] = {};
    std::memcpy(address, m_clientInfo.address, sizeof(m_clientInfo.address));
    if (Connect(address, m_clientInfo.port, m_connectWaitMs) != 0) {
        Jw_Write_Log(600, "Login", "[%s][%d]Connect failed!\n", address, m_clientInfo.port);
        return -1;
    }
    // A last-data time left from the lost run must not end this one at once.
    TouchLastDataTime();
    StartThread();
    // Clearing the id before anything is sent lets the last check tell an accepted login from a
    // refused one.
    SetID(kNoSession);

    // Held to the end, so no other request can take the replies meant for the login.
    ThreadLib::MutexGuard guard(m_requestMutex);
    ArmReply();
    if (RequestStreamSerialNum() != 0) {
        Jw_Write_Log(600, "Login", "send serial number failed!\n");
        StopThread();
        return -1;
    }
    if (m_replyEvent.TimeWaitEvent(kLoginWaitMs) <= 0) {
        Jw_Write_Log(600, "Login", "*********Get serial number time out**********\n");
        StopThread();
        return -1;
    }
    // A signal alone is no success: Repetition also signals when the connection is lost, and then
    // no result of 0 has been stored.
    if (m_pendingResult.load() != 0) {
        StopThread();
        return -1;
    }
    // Without this the signal of the first reply would end the wait for the second at once.
    m_replyEvent.ResetEvent();
    // A failed send is only logged; the wait below then ends the login.
    if (RequestLogin() != 0)
        Jw_Write_Log(600, "Login", "send login cmd failed!\n");
    if (m_replyEvent.TimeWaitEvent(kLoginWaitMs) <= 0) {
        Jw_Write_Log(600, "Login", "*********Get serial number time out**********\n");
        StopThread();
        return -1;
    }
    // A refusal signals the event too but sets no id, so the id decides.
    if (GetID() == kNoSession) {
        Jw_Write_Log(600, "Login", "m_ulID: %d failed!\n", static_cast<int>(GetID()));
        StopThread();
        return -1;
    }
    TouchLastDataTime();
    SetNoDataCheck(true);
    return 0;
}

int CLoginAccess::RequestStreamSerialNum()
{
    return SendCmdData(kCmdSerialNumber, nullptr, 0, 0);
}

int CLoginAccess::RequestLogin()
{
    std::vector<char> body = BuildLoginBody(m_clientInfo, ucSerialNum);
    return SendCmdData(kCmdLogin, body.data(), static_cast<int>(body.size()), 1);
}

int CLoginAccess::SendHeartbeat()
{
    return SendCmdData(kCmdHeartbeat, nullptr, 0, 0);
}

int CLoginAccess::RequestLogout()
{
    return SendCmdData(kCmdLogout, nullptr, 0, 0);
}

void CLoginAccess::Logout()
{
    // Switched off first, so that silence while logging out is not taken for a lost connection.
    SetNoDataCheck(false);
    RequestLogout();
    StopThread();
}

// One pass of the receiving thread. A result of 0 means nothing arrived and leads to a short
// pause, a negative one ends the thread, and a positive one goes straight on to the next pass.
void CLoginAccess::Repetition()
{
    int result = ProcessData();
    if (result == 0) {
        if (NoDataTooLong()) {
            Jw_Write_Log(600, "Repetition", "IP[%s:%d]-INDEXID[%d] recv no data more than 10s, reconnecting...\n",
                         qd::readText(m_clientInfo.address).c_str(), m_clientInfo.port, m_indexId);
            SetExit(true);
            Notify(kEventDisconnected, -1);
            // Wakes a request that is still waiting, which would otherwise sleep out its full time
            // on a dead connection.
            m_replyEvent.SignalEvent();
        }
        Ide(10);
        return;
    }
    if (result < 0) {
        SetExit(true);
        // The loss is reported only while the thread is marked as running.
        if (m_threadRunning.load())
            Notify(kEventDisconnected, -1);
        m_replyEvent.SignalEvent();
    }
}

void CLoginAccess::HandleDataReply(const ARG_CMD& header, const char* body)
{
    if (header.status != 0) {
        m_pendingResult.store(-1);
    } else {
        bool held;
        {
            // The lock covers only the look at the buffer. Holding it through the pause would shut
            // out the reader in SendRequest, which needs it to take the body.
            ThreadLib::MutexGuard guard(m_replyMutex);
            held = static_cast<bool>(m_replyBuffer);
        }
        // An earlier body nobody took: give its reader a moment, then replace it.
        if (held)
            Ide(nMsReplacePause);
        // Body first, then result, then signal: the waiting request reads them as soon as it
        // wakes.
        StoreReplyBody(header, body, CurrentBodyLength());
        m_pendingResult.store(0);
        Jw_Write_Log(600, "ProcessCMD", "server back data len: %d cmd:0x%x\n",
                     static_cast<int>(header.elementSize), header.code);
    }
    Jw_Write_Log(600, "ProcessCMD", "server back status: 0x%x\n", header.status);
    m_replyEvent.SignalEvent();
}

// Sorts one received packet by its code. Login, serial number, acknowledgement and data replies
// wake the waiting caller; heartbeats and alarms go only to the event sink. A code in no group is
// ignored, so a request answered with one runs into its timeout.
int CLoginAccess::ProcessCMD(ARG_CMD* header, char* body)
{
    const int code = header->code;
    if (code == kCmdLogin) {
        if (header->status == 0) {
            // The id must be stored before the signal, because Login reads it right after waking.
            SetID(header->sessionId);
            Jw_Write_Log(600, "ProcessCMD", "ulID %d\n", static_cast<int>(header->sessionId));
            Notify(kEventLoginAccepted, -1);
        } else {
            SetExit(true);
            Notify(kEventLoginRefused, -1);
            Jw_Write_Log(600, "ProcessCMD", "login fail error %x\n", header->status);
        }
        m_replyEvent.SignalEvent();
        return 0;
    }
    if (code == kCmdSerialNumber) {
        if (CurrentBodyLength() < 8) {
            // Too short to be a challenge: the login fails instead of
            // reading past the packet.
            Jw_Write_Log(600, "ProcessCMD", "serial number reply too short: %llu bytes\n",
                         static_cast<unsigned long long>(CurrentBodyLength()));
            m_replyEvent.SignalEvent();
            return 0;
        }
        std::memcpy(ucSerialNum, body, 8);
        // The challenge is the key of the password block: its bytes never
        // reach the log (the log writes every level).
        Jw_Write_Log(0, "ProcessCMD", "ucSerialNum received\n");
        m_pendingResult.store(0);
        m_replyEvent.SignalEvent();
        return 0;
    }
    if (code == kCmdHeartbeat) {
        Notify(kEventHeartbeat, -1);
        return 0;
    }
    if (code == kCmdAlarm) {
        size_t length = static_cast<size_t>(CurrentBodyLength());
        // Pads a short alarm with zeros: a body of 3 bytes becomes 8, the last 5 zero. The sink
        // gets no length, so it can count on 8 bytes only, and the buffer is gone once Notify
        // returns.
        std::vector<char> padded(std::max(length, kAlarmMinBody), 0);
        if (length > 0)
            std::memcpy(padded.data(), body, length);
        // The first byte is passed as the index; through unsigned char, 0xC8 gives 200 and not
        // -56.
        Notify(kEventAlarm, static_cast<short>(static_cast<unsigned char>(padded[0])), padded.data());
        return 0;
    }
    if (IsAckCode(code)) {
        m_pendingResult.store(header->status == 0 ? 0 : -1);
        Jw_Write_Log(600, "ProcessCMD", "server back status: 0x%x cmd:0x%x\n", header->status, code);
        m_replyEvent.SignalEvent();
        return 0;
    }
    if (IsDataCode(code))
        HandleDataReply(*header, body);
    return 0;
}

// Sends one command and waits up to nMsWaitTime for its reply. Returns -1 when sending fails, time
// runs out or the device reports an error; otherwise 0, after the reader, if given, has seen the
// body.
int CLoginAccess::SendRequest(const char* function, int code, const void* body, int elementSize, int count,
                              const ReplyReader& reader, const char* timeoutLine)
{
    ThreadLib::MutexGuard guard(m_requestMutex);
    // Armed before sending, since the reply can arrive before the wait begins.
    ArmReply();
    if (SendCmdData(code, body, elementSize, count) != 0)
        return -1;
    if (m_replyEvent.TimeWaitEvent(nMsWaitTime) <= 0) {
        Jw_Write_Log(600, function, "%s",
                     timeoutLine != nullptr ? timeoutLine : "*********server back time out**********\n");
        return -1;
    }
    int outcome = m_pendingResult.load();
    if (outcome != 0 || !reader)
        return outcome;
    ThreadLib::MutexGuard replyGuard(m_replyMutex);
    // A success without a stored body, as after a status-only reply, is a failure for a caller
    // that wants data.
    if (!m_replyBuffer)
        return -1;
    // The reader runs under the reply lock and the buffer is freed right after, so it must copy
    // what it needs and keep no pointer.
    reader(m_replyBuffer.get(), m_replyElementSize, m_replyCount, m_replyLength);
    m_replyBuffer.reset();
    m_replyElementSize = 0;
    m_replyCount = 0;
    m_replyLength = 0;
    return 0;
}

}  // namespace netaccess_zul
