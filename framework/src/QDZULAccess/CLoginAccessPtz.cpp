// PTZ control, settings, presets, cruise points and lines and the serial
// port on the command channel.
#include "CLoginAccess.h"
#include "PtzBodies.h"

#include <string>

namespace netaccess_zul {

namespace {

// The time-out line of the list reads names the command.
std::string readTimeoutLine(const char* function)
{
    return std::string("*********") + function + "获取参数超时**********\n";
}

}  // namespace

int CLoginAccess::PTZCtrl(int, QD_PTZ_OPTION* option)
{
    if (option == nullptr)
        return -1;
    // The option record names the channel; the argument is not used.
    char body[kPtzControlSize];
    BuildPtzControl(*option, body);
    LogCall("PTZCtrl");
    return SendRequest("PTZCtrl", kCmdPtzControl, body, kPtzControlSize, 1, nullptr,
                       "*********设置参数超时**********\n");
}

int CLoginAccess::GetPTZProperty(int channel, QD_PTZ_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kPtzPropertySize] = {};
    body[0] = static_cast<char>(channel & 0xFF);
    LogCall("GetPTZProperty");
    return Query("GetPTZProperty", kCmdPtzPropertyGet, body, kPtzPropertySize, 1, [&](const CReplyBody& reply) {
        if (!reply.Holds("GetPTZProperty", kPtzPropertyRead))
            return -1;
        ReadPtzProperty(reply.Data(), *property);
        return 0;
    });
}

int CLoginAccess::SetPTZProperty(int channel, QD_PTZ_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kPtzPropertySize];
    BuildPtzProperty(channel, *property, body);
    LogCall("SetPTZProperty");
    return SendRequest("SetPTZProperty", kCmdPtzPropertySet, body, kPtzPropertySize, 1, nullptr,
                       "*********SetPTZProperty设置参数超时**********\n");
}

int CLoginAccess::GetPresetPointProperty(int channel, unsigned char selector, QD_PRESET_POINT_PROPERTY* array,
                                         int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kPresetElementSize] = {};
    body[0] = static_cast<char>(channel & 0xFF);
    body[1] = static_cast<char>(selector);
    LogCall("GetPresetPointProperty");
    return Query(
        "GetPresetPointProperty", kCmdPresetGet, body, kPresetElementSize, 1,
        [&](const CReplyBody& reply) { return ReadPresets(reply, array, max, count); },
        readTimeoutLine("GetPresetPointProperty").c_str());
}

int CLoginAccess::SetPresetPointProperty(int, QD_PRESET_POINT_PROPERTY* records, int count)
{
    // Each record names its own channel.
    return WriteList("SetPresetPointProperty", kCmdPresetSet, records, count, kPresetElementSize, BuildPreset);
}

int CLoginAccess::GetCruisePointProperty(int channel, unsigned char first, unsigned char second,
                                         QD_CRUISE_POINT_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kCruisePointElementSize] = {};
    body[0] = static_cast<char>(channel & 0xFF);
    body[1] = static_cast<char>(first);
    body[2] = static_cast<char>(second);
    LogCall("GetCruisePointProperty");
    return Query(
        "GetCruisePointProperty", kCmdCruisePointGet, body, kCruisePointElementSize, 1,
        [&](const CReplyBody& reply) { return ReadCruisePoints(reply, array, max, count); },
        readTimeoutLine("GetCruisePointProperty").c_str());
}

int CLoginAccess::SetCruisePointProperty(int, QD_CRUISE_POINT_PROPERTY* records, int count)
{
    return WriteList("SetCruisePointProperty", kCmdCruisePointSet, records, count, kCruisePointElementSize,
                     BuildCruisePoint);
}

int CLoginAccess::GetCruiseLineProperty(int channel, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array,
                                        int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kCruiseLineElementSize] = {};
    body[0] = static_cast<char>(channel & 0xFF);
    body[1] = static_cast<char>(selector);
    LogCall("GetCruiseLineProperty");
    return Query(
        "GetCruiseLineProperty", kCmdCruiseLineGet, body, kCruiseLineElementSize, 1,
        [&](const CReplyBody& reply) { return ReadCruiseLines(reply, array, max, count); },
        readTimeoutLine("GetCruiseLineProperty").c_str());
}

int CLoginAccess::SetCruiseLineProperty(int, QD_CRUISE_LINE_PROPERTY* records, int count)
{
    return WriteList("SetCruiseLineProperty", kCmdCruiseLineSet, records, count, kCruiseLineElementSize,
                     BuildCruiseLine);
}

int CLoginAccess::GetSerialProperty(int number, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kSerialElementSize] = {};
    body[0] = static_cast<char>(number & 0xFF);
    LogCall("GetSerialProperty");
    return Query(
        "GetSerialProperty", kCmdSerialGet, body, kSerialElementSize, 1,
        [&](const CReplyBody& reply) { return ReadSerials(reply, array, max, count); },
        readTimeoutLine("GetSerialProperty").c_str());
}

int CLoginAccess::SetSerialProperty(QD_PTZ_SERIAL_PROPERTY* records, int count)
{
    return WriteList("SetSerialProperty", kCmdSerialSet, records, count, kSerialElementSize, BuildSerial);
}

}  // namespace netaccess_zul
