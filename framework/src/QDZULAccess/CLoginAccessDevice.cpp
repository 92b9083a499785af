// Device information, timed reboot and P2P settings on the command channel.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

namespace netaccess_zul {

// The request names no channel and has no body: a requestSize of 0 makes ReadRecord send an empty
// one.
int CLoginAccess::GetDeviceInfo(QD_DEV_INFO* info)
{
    if (info == nullptr)
        return -1;
    return ReadRecord("GetDeviceInfo", kCmdDeviceInfoGet, nullptr, 0,
                      [&](const CReplyBody& reply) { return ReadDeviceInfo(reply, *info); });
}

int CLoginAccess::SetDeviceInfo(QD_DEV_INFO* info)
{
    if (info == nullptr)
        return -1;
    char body[kDeviceInfoSize];
    BuildDeviceInfo(*info, body);
    return WriteRecord("SetDeviceInfo", kCmdDeviceInfoSet, body, kDeviceInfoSize);
}

// Null is turned away before anything is sent, because the reader writes through *property once
// the reply has arrived.
int CLoginAccess::GetTimeReboot(QD_SYSREBOOT_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    return ReadRecord("GetTimeReboot", kCmdTimeRebootGet, nullptr, 0,
                      [&](const CReplyBody& reply) { return ReadTimeReboot(reply, *property); });
}

int CLoginAccess::SetTimeReboot(QD_SYSREBOOT_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    // No builder stands in between: kTimeRebootSize bytes go out straight from the settings field,
    // so it must be at least that long and already in the layout of the command.
    return WriteRecord("SetTimeReboot", kCmdTimeRebootSet, property->settings, kTimeRebootSize);
}

int CLoginAccess::GetP2P(QD_P2P_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    return ReadRecord("GetP2P", kCmdP2PGet, nullptr, 0,
                      [&](const CReplyBody& reply) { return ReadP2P(reply, *property); });
}

int CLoginAccess::SetP2P(QD_P2P_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kP2PBodySize];
    BuildP2P(*property, body);
    // kLineWriteTimeout is a text handed on as the time-out line, not a duration; the wait itself
    // is nMsWaitTime, as for the other configuration requests.
    return WriteRecord("SetP2P", kCmdP2PSet, body, kP2PBodySize, kLineWriteTimeout);
}

int CLoginAccess::GetP2PInfo(QD_P2P_INFO* info)
{
    if (info == nullptr)
        return -1;
    return ReadRecord("GetP2PInfo", kCmdP2PInfoGet, nullptr, 0,
                      [&](const CReplyBody& reply) { return ReadP2PInfo(reply, *info); });
}

}  // namespace netaccess_zul
