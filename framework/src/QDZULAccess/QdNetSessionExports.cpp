// Exported life cycle, login and stream functions.
#include "QDZULAccess.h"

#include "CBaseSocket.h"
#include "CClient.h"
#include "CClientHold.h"

#include <Logsmith/Logsmith.h>

#include <atomic>
#include <cstdlib>
#include <string>

using netaccess_zul::CClient;
using netaccess_zul::CClientHold;

namespace {

// Changed without a lock: callers start and end the library around their use.
std::atomic<int> g_nInitCount{0};
// Becomes true only after the sockets are initialized and the search target has been applied, and
// false again when the last Cleanup has finalized the sockets. QD_NET_Login refuses to work while
// it is false.
std::atomic<bool> g_bInit{false};

// "address" or "address:port" from the environment points the device
// search somewhere else than the broadcast address (tests, the test world).
void applySearchTargetFromEnvironment()
{
    const char* value = std::getenv("WARDEX_DEVICE_SEARCH_TARGET");
    // An unset variable and an empty one are treated alike: the search target stays as it was.
    if (value == nullptr || *value == '\0')
        return;
    std::string target(value);
    // Port used when the value holds no colon.
    int port = 6789;
    // The last colon separates the port, so "host:7000" gives target "host" and port 7000, while
    // an earlier colon stays part of the target.
    size_t colon = target.rfind(':');
    if (colon != std::string::npos) {
        // The port must be read before the resize, which cuts its text off. atoi gives 0 for text
        // without leading digits, so "host:" ends up in the range check below.
        port = std::atoi(target.c_str() + colon + 1);
        target.resize(colon);
    }
    // Rejects ":7000" for its empty target and "host:70000" for its port. The log prints value,
    // since target may already have been shortened.
    if (target.empty() || port <= 0 || port > 65535) {
        Jw_Write_Log(600, "QD_NET_Startup", "device search target \"%s\" ignored\n", value);
        return;
    }
    CClient::SetSearchTarget(target, port);
}

}  // namespace

extern "C" {

int QD_NET_Startup()
{
    // Each call counts, also one that finds the library already running, so each needs its own
    // Cleanup. After two Startups the first Cleanup leaves the count at 1 and the sockets up; the
    // second reaches 0 and finalizes them.
    ++g_nInitCount;
    if (g_bInit.load())
        return 0;
    if (netaccess_zul::CBaseSocket::InitializeSocket() != 0)
        return -1;
    // The environment is read only by the call that brings the sockets up. A changed variable
    // takes effect after a full shutdown and a new Startup.
    applySearchTargetFromEnvironment();
    g_bInit.store(true);
    return 0;
}

void QD_NET_Cleanup()
{
    if (--g_nInitCount == 0 && g_bInit.load()) {
        netaccess_zul::CBaseSocket::FinalizeSocket();
        g_bInit.store(false);
    }
}

int QD_NET_StartSearchDevice(QdNetSearchCallback callback, void* user)
{
    return CClient::StartSearchDevice(callback, user);
}

int QD_NET_StopSearchDevice()
{
    CClient::StopSearchDevice();
    return 0;
}

void QD_NET_SetWaitTime(int waitMs, int tries, int intervalSeconds)
{
    CClient::SetWaitTime(waitMs, tries, intervalSeconds);
}

void QD_NET_SetMessageCallBack(QdNetMessageCallback callback, void* user)
{
    CClient::SetMessageCallBack(callback, user);
}

// Returns the slot index of the new session as its login handle, or -1. The steps depend on their
// order: create the object, give it its id, log in, and activate the slot only once the login has
// succeeded.
int QD_NET_Login(_QD_CLIENTINFO* record)
{
    if (!g_bInit.load() || record == nullptr)
        return -1;
    CClient* session = nullptr;
    short index = -1;
    if (CClient::CreateClientObject(record, &session, &index) != 0)
        return -1;
    // Set before Login so that the session already knows its id while logging in.
    session->SetLoginID(index);
    if (session->Login(record) != 0) {
        // Leaves no trace: the slot is free again and the session gone.
        CClient::ReleaseClientObject(index);
        return -1;
    }
    CClient::ActivateClientObject(index);
    return index;
}

int QD_NET_Logout(int loginHandle)
{
    if (loginHandle < 0) {
        Jw_Write_Log(600, "QD_NET_Logout", "************logout Handle:%0x************\n", loginHandle);
        return -1;
    }
    return CClient::ReleaseLogin(loginHandle);
}

int QD_NET_RealPlayStart(int loginHandle, _QD_CLIENTINFO* record, QdNetStreamDataCallback callback, void* user)
{
    // OpenRealPlay is given the login handle and its result is returned untouched, unlike the
    // playback and download starts, which compose the stream handle here.
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) {
        return session.OpenRealPlay(loginHandle, record, callback, user);
    });
}

int QD_NET_RealPlayStop(int streamHandle)
{
    int result = CClientHold::OnStream(streamHandle, [](CClient& session, short index) {
        return session.CloseRealPlay(index);
    });
    // Logs for any -1, including one that CloseRealPlay itself returned.
    if (result == -1)
        Jw_Write_Log(600, "QD_NET_RealPlayStop", "************RealPlayStop invailed handle************\n");
    return result;
}

int QD_NET_PlayBackStart(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file,
                         QdNetStreamDataCallback callback, void* user)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) {
        int index = session.PlayBackStart(record, file, callback, user);
        // The stream handle carries the login handle above bit 15 and the stream index below it:
        // login 2 with index 3 gives 0x20003. The index must fit into 16 bits or it would alter
        // the login part. Any negative result is reported as -1.
        return index < 0 ? -1 : (loginHandle << 16) | index;
    });
}

int QD_NET_PlayBackStop(int streamHandle)
{
    // Playback streams are closed by the same session call as live ones. Its result is dropped, so
    // callers get 0 even when nothing was closed.
    CClientHold::OnStream(streamHandle, [](CClient& session, short index) { return session.CloseRealPlay(index); });
    return 0;
}

int QD_NET_DownloadRecordFileStart(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file,
                                   const char* fileName, QdNetStreamDataCallback callback, void* user)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) {
        int index = session.DownloadRecordFileStart(record, file, fileName, callback, user);
        // Same handle layout as for playback, so a download handle also works with the functions
        // that take a stream handle.
        return index < 0 ? -1 : (loginHandle << 16) | index;
    });
}

int QD_NET_DownloadRecordFileStop(int streamHandle)
{
    return QD_NET_PlayBackStop(streamHandle);
}

int QD_NET_PlayBackPause(int streamHandle, int pause)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.PlayBackPause(index, pause); });
}

int QD_NET_PlayBackSpeed(int streamHandle, unsigned speed)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        // Only the low 8 bits reach the session: 0x104 is passed on as 4.
        return session.PlayBackSpeed(index, speed & 0xFF);
    });
}

int QD_NET_PlayBackSeek(int streamHandle, int position)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.PlayBackSeek(index, position); });
}

int QD_NET_PlayBackByFrame(int streamHandle)
{
    return CClientHold::OnStream(streamHandle,
                                 [](CClient& session, short index) { return session.PlayBackByFrame(index); });
}

int QD_NET_ClientSetRestoreFrame(int streamHandle, unsigned value)
{
    // The result is dropped, so the caller receives 0 whether or not the value was applied.
    CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.SetRestoreFrame(index, static_cast<int>(value));
    });
    return 0;
}

long QD_NET_ClientGetLoginState(int handle)
{
    if (handle == -1)
        return 0;
    // LoginOf derives the login handle from the handle passed in, so the state asked for is the
    // session's, not a stream's. A handle without a session gives 0, as -1 does above, so callers
    // cannot tell those cases from a session whose own state is 0.
    CClientHold hold(CClientHold::LoginOf(handle));
    return hold ? static_cast<long>(hold->GetLoginState()) : 0;
}

int QD_NET_ClientGetRealPlayState(int)
{
    return 0;
}

}  // extern "C"
