// Wire bodies of the configuration commands: the request codes, the body
// and element sizes, how each record's fields are placed into a zero-filled
// body, and the readers that take a reply apart by the rule of CReplyBody
// (the fuzz target calls the same readers). Offsets are body offsets; the
// records keep their own layout.
#pragma once

#include "CReplyBody.h"

#include <qdnet/QdNetTypes.h>

namespace netaccess_zul {

// Time-out lines of the commands (UTF-8, as the device tools print them).
constexpr const char* kLineReadTimeout = "*********获取参数超时**********\n";
constexpr const char* kLineWriteTimeout = "*********设置参数超时**********\n";

// The channel as it travels: its low 8 bits.
inline char ChannelByte(int channel)
{
    return static_cast<char>(channel & 0xFF);
}

// ---- Network and time ----
constexpr int kCmdTimeGet = 0x1000;
constexpr int kCmdTimeSet = 0x1001;
constexpr int kCmdNetGet = 0x1006;
constexpr int kCmdNetSet = 0x1007;
constexpr int kNetBodySize = 118;
constexpr int kNetRead = 102;
constexpr int kTimeBodySize = 212;

void BuildNetProperty(int channel, const QD_NET_PROPERTY& property, char body[kNetBodySize]);
int ReadNetProperty(const CReplyBody& reply, QD_NET_PROPERTY& property);
void BuildTimeInfo(const QD_TIME_INFO& time, char body[kTimeBodySize]);
int ReadTimeInfo(const CReplyBody& reply, QD_TIME_INFO& time);

// ---- Protocol properties ----
constexpr int kCmdAgreementSet = 0x1036;
constexpr int kCmdAgreementGet = 0x1037;
constexpr int kAgreementElementSize = 148;
constexpr int kAgreementElementRead = 7;

void BuildAgreement(int channel, const QD_AGREEMENT_PROPERTY& property, char* element);
void ReadAgreement(const char* element, QD_AGREEMENT_PROPERTY& property);
int ReadAgreements(const CReplyBody& reply, QD_AGREEMENT_PROPERTY* array, int max, int* count);

// ---- Device information, timed reboot, P2P ----
constexpr int kCmdDeviceInfoGet = 0x2003;
constexpr int kCmdDeviceInfoSet = 0x2004;
constexpr int kCmdTimeRebootSet = 0x1024;
constexpr int kCmdTimeRebootGet = 0x1025;
constexpr int kCmdP2PSet = 0x1026;
constexpr int kCmdP2PGet = 0x1027;
constexpr int kCmdP2PInfoGet = 0x1202;
constexpr int kDeviceInfoSize = 464;
constexpr int kTimeRebootSize = 3;
constexpr int kP2PBodySize = 620;
constexpr int kP2PRead = 602;
constexpr int kP2PInfoRead = 21;

void BuildDeviceInfo(const QD_DEV_INFO& info, char body[kDeviceInfoSize]);
int ReadDeviceInfo(const CReplyBody& reply, QD_DEV_INFO& info);
int ReadTimeReboot(const CReplyBody& reply, QD_SYSREBOOT_PROPERTY& property);
void BuildP2P(const QD_P2P_PROPERTY& property, char body[kP2PBodySize]);
int ReadP2P(const CReplyBody& reply, QD_P2P_PROPERTY& property);
int ReadP2PInfo(const CReplyBody& reply, QD_P2P_INFO& info);

}  // namespace netaccess_zul
