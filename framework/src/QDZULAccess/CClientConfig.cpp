// The session's configuration commands: each runs on the command channel
// while the session is online. The stream-index variants send the channel of
// that stream's connection record, the others the channel they are given.
#include "CClient.h"

namespace netaccess_zul {

int CClient::SetNetParam(int channel, QD_NET_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetNetParam(channel, property); });
}

int CClient::GetNetParam(int channel, QD_NET_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetNetParam(channel, property); });
}

int CClient::SetTimeParam(QD_TIME_INFO& time)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetTimeParam(time); });
}

int CClient::GetTimeParam(QD_TIME_INFO& time)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetTimeParam(time); });
}

int CClient::GetDeviceInfo(QD_DEV_INFO* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetDeviceInfo(info); });
}

int CClient::SetDeviceInfo(QD_DEV_INFO* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetDeviceInfo(info); });
}

int CClient::GetTimeReboot(QD_SYSREBOOT_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetTimeReboot(property); });
}

int CClient::SetTimeReboot(QD_SYSREBOOT_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetTimeReboot(property); });
}

int CClient::GetP2P(QD_P2P_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetP2P(property); });
}

int CClient::SetP2P(QD_P2P_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetP2P(property); });
}

int CClient::GetP2PInfo(QD_P2P_INFO* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetP2PInfo(info); });
}

int CClient::GetAgreementProperty(int channel, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetAgreementProperty(channel, protocol, array, max, count); });
}

int CClient::SetAgreementProperty(int channel, QD_AGREEMENT_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetAgreementProperty(channel, records, count); });
}

}  // namespace netaccess_zul
