// Login per server key, logout by the owner, heartbeats.
#include "TarvelImplment.h"

#include "EngineClock.h"
#include "KeyManage.h"
#include "Users.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <cstdio>
#include <cstring>

namespace netaccess_tarvel {

namespace {

// Large enough to be kept on the heap in a vector, while the heartbeat's 1024 bytes sit on the
// stack. Both sizes are also given to the encoders as the limit of the buffer.
constexpr int kSessionBuffer = 262144;
constexpr int kHeartbeatBuffer = 1024;
// The wait slot's value for a Login answered as a server failure.
constexpr int kLoginServerFailure = -3;

// The field takes the whole text; a 64-byte text fills it without its
// terminator, which readers of the record allow.
void writeCredential(char (&field)[64], const std::string& text)
{
    // Clearing first gives a shorter text its terminator. The length is not checked here: the text
    // must fit the field, and Login turns away anything longer than kMaxCredentialLength
    // beforehand.
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.data(), text.size());
}

} // namespace

// Either joins the session already open for the key or sends a login and blocks until
// DealWithLogin releases the wait or kLoginWaitMs runs out. A return of -1 means that no login was
// sent; after that the values come from login_result.
int TarvelImplment::Login(const std::string& userName, const std::string& password)
{
    Jw_Write_Log(300, "Login", "TarvelImplment::Login m_id:%u", m_id);
    if (m_tokenext.empty()) {
        Jw_Write_Log(300, "Login", "m_tokenext is null");
        return -1;
    }
    if (userName.empty() || password.empty()) {
        Jw_Write_Log(300, "Login", "username or password is null");
        return -1;
    }
    if (userName.size() > kMaxCredentialLength || password.size() > kMaxCredentialLength) {
        Jw_Write_Log(300, "Login", "username or password is too long");
        return -1;
    }
    if (m_keymng != nullptr && m_keymng->ExistToken(m_tokenext))
        return JoinSession(userName, password);
    Jw_Write_Log(600, "Login", "will login m_tokenext :%s", m_tokenext.c_str());
    // Kept because DealWithLogin stores them beside the token, where JoinSession's check compares
    // later logins against them.
    m_username = userName;
    m_password = password;
    __tagQdDeviceParam record;
    qd::zeroFill(record);
    writeCredential(record.userName, userName);
    writeCredential(record.password, password);

    m_operator = OPERATOR_LOGIN;
    unsigned int seq = SeqNum();
    // Armed before the send, so that an answer coming back at once finds the wait in place. From
    // here on, each exit that does not wait must disarm it.
    ArmWait(OPERATOR_LOGIN, 0);
    std::vector<char> buffer(kSessionBuffer, 0);
    int length = tarvelprotocol::GetLoginReqEncode(&record, m_ip, seq, buffer.data(), kSessionBuffer);
    // Cleared right after encoding and ahead of the length check, so the credentials do not stay
    // in the record on the failure path either.
    qd::zeroFill(record);
    if (length < 1) {
        Jw_Write_Log(600, "Login", "GetLoginReqEncode errno:%d", length);
        DisarmWait();
        return -1;
    }
    if (SendData(buffer.data(), length) < 0) {
        Jw_Write_Log(300, "Login", "Network SendData error");
        DisarmWait();
        return -1;
    }
    SetThreadStart();
    int result = WaitResult(kLoginWaitMs);
    // These are the values DealWithLogin passes to ReleaseWait. Anything not named here, -1
    // included, ends as AuthenticationFailed.
    if (result == 0)
        return qd::login_result::LoggedIn;
    if (result == -2)
        return qd::login_result::TooManyConnections;
    if (result == kLoginServerFailure)
        return qd::login_result::ServerFailure;
    return qd::login_result::AuthenticationFailed;
}

// The key's session admits only the credentials it was opened with: a
// mismatch is refused as a failed login, and the owner's session is left as
// it is.
int TarvelImplment::JoinSession(const std::string& userName, const std::string& password)
{
    // The key manager is used without a null check; Login calls this only after testing it.
    if (!m_keymng->CredentialsMatch(m_tokenext, userName, password)) {
        Jw_Write_Log(300, "Login", "credentials differ from the shared login's m_id:%u", m_id);
        return qd::login_result::AuthenticationFailed;
    }
    Jw_Write_Log(300, "Login", "m_tokenext has been logined1!");
    m_username = userName;
    m_password = password;
    // Must be set before the heartbeat, which SendHeartBeat refuses to send while the engine is
    // not logged in.
    m_islogin = true;
    // The service binds this connection to the shared session when it
    // first sees the token, so it goes out at once.
    if (SendHeartBeat() == 0)
        SetThreadStart();
    return qd::login_result::LoggedIn;
}

// Turns the service's answer into the value Login is waiting for. On success it also stores the
// token under the key and registers this engine as a user, which makes it the one allowed to log
// out.
int TarvelImplment::DealWithLogin(TiXmlDocument* answer, const char*, int)
{
    int code = -1;
    int status = -1;
    std::string token = tarvelprotocol::GetLoginRespTokenDecode(answer, &code, &status);
    // Starts from the value already in the wait slot, so a code that none of the branches below
    // covers leaves that value as it is.
    int result = WaitingResult();
    std::printf("TarvelImplment::DealWithLogin m_tokenext:%s\n", m_tokenext.c_str());
    if (status == 0 && code == 0 && !token.empty()) {
        if (m_keymng != nullptr)
            m_keymng->AddToken(m_tokenext, token, m_username, m_password);
        m_islogin = true;
        if (m_users != nullptr)
            m_users->AddUser(this);
        result = 0;
        m_result = 0;
        SendMessageReq();
    } else {
        // A success without a token is no login: nothing could be sent.
        if (status != 0 || code == 0 || code == 1)
            result = -1;
        else if (code == 2)
            result = -2;
        else if (code == tarvelprotocol::kLoginServerFailure)
            result = kLoginServerFailure;
        Jw_Write_Log(600, "DealWithLogin", "GetLoginRespTokenDecode failed, code:%d status:%d", code, status);
    }
    // Comes last, so that the token and the login flag are in place when Login wakes. With status
    // 0, code 2 becomes -2 here, and Login returns TooManyConnections.
    ReleaseWait(OPERATOR_LOGIN, 0, result);
    return 0;
}

// Only an engine registered by DealWithLogin ends the session. One that came in through
// JoinSession was never added there, so it returns 0 and leaves the shared token alone.
int TarvelImplment::Logout()
{
    if (m_users == nullptr || !m_users->ExistUser(this)) {
        Jw_Write_Log(600, "Logout", "No Control User Logout! m_id:%d", m_id);
        return 0;
    }
    Jw_Write_Log(600, "Logout", "-- Control User Logout! m_id:%d", m_id);
    // Removed at the start, so a repeated call stops at the check above.
    m_users->RemoveUser(this);
    // Fetched before the key is removed further down, since the logout request has to carry it.
    std::string token = Token();
    std::vector<char> buffer(kSessionBuffer, 0);
    int length = tarvelprotocol::GetLogoutReqEncode(m_ip, token, SeqNum(), buffer.data(), kSessionBuffer);
    int result = 0;
    if (length < 1) {
        Jw_Write_Log(600, "Logout", "GetLogoutReqEncode errno:%d", length);
        result = -1;
    } else if (SendData(buffer.data(), length) < 0) {
        Jw_Write_Log(300, "Logout", "Network SendData error");
        result = -1;
    }
    m_operator = OPERATOR_LOGOUT;
    if (result == 0)
        SetThreadStart();
    // The key is dropped and the login flag cleared even when the request could not be encoded or
    // sent; the failure shows only in the returned -1.
    if (m_keymng != nullptr)
        m_keymng->RemoveToken(m_tokenext);
    m_islogin = false;
    Jw_Write_Log(300, "Logout", "Logout clean m_tokenext:%s", m_tokenext.c_str());
    return result;
}

// The content of the answer is not examined: its arrival alone counts as a finished logout.
int TarvelImplment::DealWithLogout(TiXmlDocument*)
{
    std::printf("DealWithLogout---------------\n");
    m_result = 0;
    ReleaseWait(OPERATOR_LOGOUT, 0, 0);
    return 0;
}

// Meant to be called often: it does nothing until kHeartbeatSeconds have passed since the last
// attempt.
int TarvelImplment::SendHeardHit()
{
    long now = EngineClock::Now();
    if (now - m_lastheartbeat < kHeartbeatSeconds)
        return 0;
    Jw_Write_Log(600, "SendHeardHit", "HeartBeat id:%d", m_id);
    SendHeartBeat();
    // Moves on whatever the send returned, so a failed heartbeat is tried again after a full
    // interval and not on the next call.
    m_lastheartbeat = now;
    return 0;
}

int TarvelImplment::SendHeartBeat()
{
    if (!m_islogin)
        return -1;
    std::string token = Token();
    unsigned int seq = GetSeqNum();
    char buffer[kHeartbeatBuffer] = {};
    int length = tarvelprotocol::GetHeartBeatReqEncode(m_ip, token, seq, buffer, kHeartbeatBuffer);
    if (length < 1) {
        Jw_Write_Log(600, "SendHeartBeat", "GetHeartBeatReqEncode errno:%d", length);
        return -1;
    }
    // Covers the send alone; token, sequence number and buffer are local to the call and need no
    // lock.
    std::lock_guard<std::mutex> lock(m_heartmutex);
    if (SendData(buffer, length) < 0) {
        Jw_Write_Log(600, "SendHeartBeat", "Network SendData error");
        return -1;
    }
    return 0;
}

int TarvelImplment::DealWithHeartBeat(TiXmlDocument*)
{
    RaiseEvent(qd::plugin_event::Heartbeat, nullptr, qd::plugin_event::ThirdNotification);
    return 0;
}

} // namespace netaccess_tarvel
