// Exported configuration functions: the session of the handle is held for
// the call (see CClientHold); login-handle functions address channel 0,
// stream-handle functions the channel of that stream.
#include "QDZULAccess.h"

#include "CClient.h"
#include "CClientHold.h"

using netaccess_zul::CClient;
using netaccess_zul::CClientHold;

extern "C" {

int QD_NET_SetNetParam(int loginHandle, QD_NET_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetNetParam(0, property); });
}

int QD_NET_GetNetParam(int loginHandle, QD_NET_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetNetParam(0, property); });
}

int QD_NET_SetTimeParam(int loginHandle, QD_TIME_INFO* time)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return time != nullptr ? session.SetTimeParam(*time) : -1; });
}

int QD_NET_GetTimeParam(int loginHandle, QD_TIME_INFO* time)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return time != nullptr ? session.GetTimeParam(*time) : -1; });
}

int QD_NET_GetDeviceInfo(int loginHandle, QD_DEV_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetDeviceInfo(info); });
}

int QD_NET_SetDeviceInfo(int loginHandle, QD_DEV_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetDeviceInfo(info); });
}

int QD_NET_Upgrade(int loginHandle, const char* path)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.Upgrade(path); });
}

int QD_NET_GetTimeReboot(int loginHandle, QD_SYSREBOOT_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetTimeReboot(property); });
}

int QD_NET_SetTimeReboot(int loginHandle, QD_SYSREBOOT_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetTimeReboot(property); });
}

int QD_NET_GetP2P(int loginHandle, QD_P2P_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetP2P(property); });
}

int QD_NET_SetP2P(int loginHandle, QD_P2P_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetP2P(property); });
}

int QD_NET_GetP2PInfo(int loginHandle, QD_P2P_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetP2PInfo(info); });
}

int QD_NET_GetAgreementProperty(int loginHandle, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetAgreementProperty(0, protocol, array, max, count); });
}

int QD_NET_SetAgreementProperty(int loginHandle, QD_AGREEMENT_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetAgreementProperty(0, records, count); });
}

}  // extern "C"
