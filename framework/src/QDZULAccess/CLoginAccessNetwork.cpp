// Network settings, device time and protocol properties on the command
// channel.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

namespace netaccess_zul {

int CLoginAccess::SetNetParam(int channel, QD_NET_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kNetBodySize];
    BuildNetProperty(channel, *property, body);
    return WriteRecord("SetNetParam", kCmdNetSet, body, kNetBodySize);
}

int CLoginAccess::GetNetParam(int channel, QD_NET_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kNetBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord(
        "GetNetParam", kCmdNetGet, body, kNetBodySize,
        [&](const CReplyBody& reply) { return ReadNetProperty(reply, *property); }, kLineReadTimeout);
}

int CLoginAccess::SetTimeParam(QD_TIME_INFO& time)
{
    char body[kTimeBodySize];
    BuildTimeInfo(time, body);
    return WriteRecord("SetTimeParam", kCmdTimeSet, body, kTimeBodySize, kLineWriteTimeout);
}

int CLoginAccess::GetTimeParam(QD_TIME_INFO& time)
{
    return ReadRecord(
        "GetTimeParam", kCmdTimeGet, nullptr, 0, [&](const CReplyBody& reply) { return ReadTimeInfo(reply, time); },
        kLineReadTimeout);
}

int CLoginAccess::GetAgreementProperty(int channel, int protocol, QD_AGREEMENT_PROPERTY* array, int max,
                                       int* count)
{
    if (count == nullptr)
        return -1;
    char body[kAgreementElementSize] = {};
    body[0] = ChannelByte(channel);
    body[2] = static_cast<char>(protocol & 0xFF);
    return ReadRecord(
        "GetAgreementProperty", kCmdAgreementGet, body, kAgreementElementSize,
        [&](const CReplyBody& reply) { return ReadAgreements(reply, array, max, count); },
        "*********GetAgreementProperty获取参数超时**********\n");
}

int CLoginAccess::SetAgreementProperty(int channel, QD_AGREEMENT_PROPERTY* records, int count)
{
    return WriteList("SetAgreementProperty", kCmdAgreementSet, records, count, kAgreementElementSize,
                     [channel](const QD_AGREEMENT_PROPERTY& record, char* element) {
                         BuildAgreement(channel, record, element);
                     });
}

}  // namespace netaccess_zul
