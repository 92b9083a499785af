// Exported record search and PTZ functions.
#include "QDZULAccess.h"

#include "CClient.h"
#include "CClientHold.h"

using netaccess_zul::CClient;
using netaccess_zul::CClientHold;

extern "C" {

// The hold is a local of this function, so it lives until the search has returned its result. A
// login handle that yields no session gives -1 before record, request or array is touched. The
// arguments are forwarded unchecked, and the session's own result is returned as it is.
int QD_NET_SearchRecordFile(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_GREP_INFO* request,
                            QD_PLAYBACK_FILE_INFO* array, int max, int* count)
{
    CClientHold hold(loginHandle);
    if (!hold)
        return -1;
    return hold->SearchRecordFile(record, request, array, max, count);
}

// OnStream turns the stream handle into a session and the short index of the stream within it. The
// lambda captures option by reference, so it has to run before this function returns; it must not
// be stored for later.
int QD_NET_PTZCtrl(int streamHandle, QD_PTZ_OPTION* option)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.PTZCtrl(index, option); });
}

}  // extern "C"

// The extern "C" block is closed above, so the block itself no longer sets the linkage of the
// definitions from here on. They have the linkage of an earlier declaration, if there is one; keep
// the signatures identical to it, or a separate overload arises.
int QD_NET_ClientPTZCtrl(int, int, int, int)
{
    return -1;
}

int QD_NET_GetPTZProperty(int streamHandle, QD_PTZ_PROPERTY* property)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.GetPTZProperty(index, property); });
}

int QD_NET_SetPTZProperty(int streamHandle, QD_PTZ_PROPERTY* property)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.SetPTZProperty(index, property); });
}

int QD_NET_GetPresetPointProperty(int streamHandle, unsigned char selector, QD_PRESET_POINT_PROPERTY* array,
                                  int max, int* count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        // The stream index goes first and the selector second, then the caller's array with its
        // capacity and count, all forwarded unchanged.
        return session.GetPresetPointProperty(index, selector, array, max, count);
    });
}

int QD_NET_SetPresetPointProperty(int streamHandle, QD_PRESET_POINT_PROPERTY* records, int count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.SetPresetPointProperty(index, records, count);
    });
}

int QD_NET_GetCruisePointProperty(int streamHandle, unsigned char first, unsigned char second,
                                  QD_CRUISE_POINT_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        // The two byte selectors are both unsigned char, so swapping them would still compile;
        // keep the order first, second.
        return session.GetCruisePointProperty(index, first, second, array, max, count);
    });
}

int QD_NET_SetCruisePointProperty(int streamHandle, QD_CRUISE_POINT_PROPERTY* records, int count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.SetCruisePointProperty(index, records, count);
    });
}

int QD_NET_GetCruiseLineProperty(int streamHandle, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array, int max,
                                 int* count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.GetCruiseLineProperty(index, selector, array, max, count);
    });
}

int QD_NET_SetCruiseLineProperty(int streamHandle, QD_CRUISE_LINE_PROPERTY* records, int count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.SetCruiseLineProperty(index, records, count);
    });
}

// Serial settings are reached through the login handle, not a stream handle, so the lambda
// receives a session without an index. The session's getter takes an additional leading argument,
// fixed at 0 here, which callers cannot choose; the setter below has no counterpart to it.
int QD_NET_GetSerialProperty(int loginHandle, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetSerialProperty(0, array, max, count); });
}

int QD_NET_SetSerialProperty(int loginHandle, QD_PTZ_SERIAL_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetSerialProperty(records, count); });
}

int QD_NET_StartTalk(int)
{
    return -1;
}

int QD_NET_StopTalk(int)
{
    return -1;
}
