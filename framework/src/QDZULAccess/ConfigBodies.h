// Wire bodies of the configuration commands: the request codes, the body
// and element sizes, how each record's fields are placed into a zero-filled
// body, and the readers that take a reply apart by the rule of CReplyBody
// (the fuzz target calls the same readers). Offsets are body offsets; the
// records keep their own layout.
#pragma once

#include "CReplyBody.h"

#include <qdnet/QdNetTypes.h>

#include <cstddef>
#include <cstring>

namespace netaccess_zul {

// Time-out lines of the commands (UTF-8, as the device tools print them).
constexpr const char* kLineReadTimeout = "*********获取参数超时**********\n";
constexpr const char* kLineWriteTimeout = "*********设置参数超时**********\n";

// Where one record field travels: `width` bytes from the record's offset to
// the body's.
struct FieldPlace {
    // Offset from the start of the record. The channel property table takes it with offsetof, so a
    // changed record layout reaches the table by itself.
    size_t record;
    // Offset in the body, fixed by the wire and written as a number. Places may leave gaps: in the
    // channel property table, body bytes 6 and 7 belong to none.
    size_t body;
    // Used for both sides of the copy, so it must not exceed the field's own size in the record; a
    // larger width would run into the next field.
    size_t width;
};

// Copies raw bytes, so numbers travel in the byte order of the machine and no text is shortened or
// terminated. Nothing checks the body's size: it must hold at least FieldsEnd(places) bytes. Bytes
// outside the places keep what they held, which is why a builder clears the body first. The table
// comes as an array reference, so N always matches its length.
template <size_t N>
void PutFields(char* body, const void* record, const FieldPlace (&places)[N])
{
    for (const FieldPlace& place : places)
        std::memcpy(body + place.body, static_cast<const char*>(record) + place.record, place.width);
}

// The reverse copy with the same table. Record fields that have no place keep their old values, so
// a caller that wants them zero must clear the record. The body must already be known to hold
// FieldsEnd(places) bytes, and a text that fills its whole width arrives without a terminator.
template <size_t N>
void TakeFields(void* record, const char* body, const FieldPlace (&places)[N])
{
    for (const FieldPlace& place : places)
        std::memcpy(static_cast<char*>(record) + place.record, body + place.body, place.width);
}

// The body bytes the places reach: what a reply must hold to fill them.
template <size_t N>
constexpr int FieldsEnd(const FieldPlace (&places)[N])
{
    // Keeps the largest end and not that of the last entry, so a table may list its places in any
    // order. The channel property places end at 6, 88 and 90, which gives 90. Being constexpr, the
    // result can serve as a compile-time size.
    size_t end = 0;
    for (const FieldPlace& place : places)
        end = place.body + place.width > end ? place.body + place.width : end;
    return static_cast<int>(end);
}

// The camera week schedule: 7 days of 6 periods of 6 bytes in the record,
// day d at base + 48 d and period p at 8 p within it on the wire, the
// period's two 3-byte groups at its bytes 0-2 and 4-6.
using WeekSchedule = uint8_t[7][6][6];
// 336 bytes on the wire against 252 in the record, because each 6-byte period takes 8 and leaves
// its bytes 3 and 7 unused. Day 2, period 3 starts at base + 96 + 24 = base + 120. The different
// strides rule out one memcpy of the whole schedule.
constexpr int kWeekScheduleWireSize = 7 * 48;
// The body needs kWeekScheduleWireSize bytes from base on. The schedule is a reference to the full
// array type, so a record field with other dimensions does not compile.
void PutWeekSchedule(char* body, size_t base, const WeekSchedule& schedule);
void TakeWeekSchedule(WeekSchedule& schedule, const char* body, size_t base);

// The channel as it travels: its low 8 bits.
inline char ChannelByte(int channel)
{
    // Larger numbers wrap without an error: 300 travels as 44, 256 as 0, and -1 as 0xFF. A caller
    // that must tell such channels apart has to check the range before this.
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

// An array bound on a parameter, here and in the builders below, is a note to the reader: the
// parameter is a plain pointer. The compiler accepts a shorter buffer, and sizeof(body) inside a
// definition gives the size of a pointer, so use the constant for both the buffer and the
// clearing.
void BuildNetProperty(int channel, const QD_NET_PROPERTY& property, char body[kNetBodySize]);
int ReadNetProperty(const CReplyBody& reply, QD_NET_PROPERTY& property);
void BuildTimeInfo(const QD_TIME_INFO& time, char body[kTimeBodySize]);
int ReadTimeInfo(const CReplyBody& reply, QD_TIME_INFO& time);

// ---- Protocol properties ----
constexpr int kCmdAgreementSet = 0x1036;
// The order within a pair is not uniform. Here set is the lower code and get the higher, while for
// time and network get comes first. Look up each code and do not derive one from the other by
// adding 1.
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

// ---- User accounts ----
constexpr int kCmdAccountWrite = 0x0002;
constexpr int kCmdAccountChange = 0x0003;
constexpr int kCmdAccountDelete = 0x0004;
constexpr int kCmdAccountList = 0x0005;
constexpr int kAccountSize = 76;

// The password goes as given; an encrypted-login session enciphers it under
// the login challenge and sends the account word too.
void BuildAccount(const QD_USER_INFO_& account, bool encrypted, const unsigned char challenge[8],
                  char body[kAccountSize]);
// Unlike BuildAccount this gets no challenge, just the word whether the login was encrypted.
int ReadAccounts(const CReplyBody& reply, bool encrypted, QD_USER_INFO_* array, int max, int* count);

// ---- Image, channel scope, encoding ----
constexpr int kCmdEncodingGet = 0x1002;
constexpr int kCmdEncodingSet = 0x1003;
constexpr int kCmdImageGet = 0x1004;
constexpr int kCmdImageSet = 0x1005;
constexpr int kCmdChannelScope = 0x1100;
constexpr int kCmdEncodingScope = 0x1102;
constexpr int kImageSize = 36;
constexpr int kChannelScopeRead = 68;
// An odd size: a struct with 4-byte members would be padded to 1028, so such a body has to be
// taken apart by offsets and not by laying a struct over it.
constexpr int kEncodingScopeSize = 1027;
constexpr int kEncodingElementSize = 32;

// The record comes by pointer, while the other builders that take a record use a reference, so
// null can be passed here and not there.
void BuildImage(int channel, const QD_IMAGE_PROPERTY* property, char body[kImageSize]);
int ReadImage(const CReplyBody& reply, QD_IMAGE_PROPERTY& property);
int ReadChannelScope(const CReplyBody& reply, QD_CHANNEL_SCOPE& scope);
int ReadEncodingScope(const CReplyBody& reply, QD_ENCODING_SCOPE& scope);
void BuildEncoding(int channel, const QD_ENCODING_PROPERTY& property, char* element);
int ReadEncodings(const CReplyBody& reply, QD_ENCODING_PROPERTY* array, int max, int* count);

// ---- Motion detection and privacy masks ----
constexpr int kCmdMotionGet = 0x1008;
constexpr int kCmdMotionSet = 0x1009;
constexpr int kCmdMotionExGet = 0x100A;
constexpr int kCmdMotionExSet = 0x100B;
constexpr int kCmdCoverSet = 0x1020;
constexpr int kCmdCoverGet = 0x1021;
constexpr int kCmdPictureSet = 0x1044;
constexpr int kCmdPictureGet = 0x1045;
constexpr int kCmdPicturePacket = 0x1314;
// Sizes the bodies of both BuildMotion and BuildCover, so a change made for one command changes
// the other as well.
constexpr int kCameraAreaBodySize = 204;
constexpr int kRecorderMotionSize = 1124;
// Shared in the same way by BuildMotionEx and BuildNvrCover; the recorder's motion body has a size
// of its own.
constexpr int kAreaGridBodySize = 552;
constexpr int kPictureBodySize = 172;
// With the 32-byte header of BuildPictureHeader in front, a full chunk makes 10272 bytes.
constexpr int kPictureChunk = 10240;
constexpr int kPictureNameMax = 63;

void BuildMotion(int channel, const QD_MOTION_DETECT_INFO& info, char body[kCameraAreaBodySize]);
int ReadMotion(const CReplyBody& reply, QD_MOTION_DETECT_INFO& info);
void BuildCover(int channel, const QD_VIDEOCOVER_PROPERTY& cover, char body[kCameraAreaBodySize]);
int ReadCover(const CReplyBody& reply, QD_VIDEOCOVER_PROPERTY& cover);
void BuildMotionEx(int channel, const QD_MOTIONDETECTION_EX_PROPERTY& info, char body[kAreaGridBodySize]);
int ReadMotionEx(const CReplyBody& reply, QD_MOTIONDETECTION_EX_PROPERTY& info);
void BuildNvrCover(int channel, const QD_NVR_VIDEOCOVER_PROPERTY& cover, char body[kAreaGridBodySize]);
int ReadNvrCover(const CReplyBody& reply, QD_NVR_VIDEOCOVER_PROPERTY& cover);
void BuildNvrMotion(int channel, const QD_NVR_MOTIONDETECTION_PROPERTY& info, char body[kRecorderMotionSize]);
int ReadNvrMotion(const CReplyBody& reply, QD_NVR_MOTIONDETECTION_PROPERTY& info);
int ReadPictureSetting(const CReplyBody& reply, char& setting);
void BuildPictureAnnouncement(int channel, char setting, uint32_t fileLength, const char* name, size_t nameLength,
                              char body[kPictureBodySize]);
// The 32-byte header in front of each picture chunk (chunk 0 and data
// false: the closing packet).
void BuildPictureHeader(bool data, uint32_t chunk, uint32_t fileLength, uint32_t sent, char header[32]);

// ---- Reboot, reset, logs ----
constexpr int kCmdLogSummary = 0x0040;
constexpr int kCmdLogEntries = 0x0041;
constexpr int kCmdLogDelete = 0x0042;
constexpr int kCmdReboot = 0x2000;
constexpr int kCmdRestore = 0x2001;
// Equal to kLogCriteriaSize in value only. The two bodies belong to different commands, so the
// constants should stay separate.
constexpr int kRestoreOptionSize = 24;
constexpr int kLogCriteriaSize = 24;
constexpr int kLogSummaryRead = 16;
constexpr int kLogEntryRead = 116;

// unsigned long has 8 bytes on 64-bit Unix systems and 4 on 32-bit ones, so the width sent must
// not be taken from sizeof(optionValue).
void BuildRestoreOption(int optionByte, unsigned long optionValue, char body[kRestoreOptionSize]);
void BuildLogCriteria(const QD_LOG_GREP_INFO& criteria, char body[kLogCriteriaSize]);
int ReadLogSummary(const CReplyBody& reply, QD_LOG_INFO& summary);
int ReadLogEntries(const CReplyBody& reply, QD_LOG_EVENT_INFO* array, int max, int* count);

// ---- E-mail, FTP, DDNS ----
constexpr int kCmdSmtpGet = 0x1010;
constexpr int kCmdSmtpSet = 0x1011;
constexpr int kCmdFtpGet = 0x1012;
constexpr int kCmdFtpSet = 0x1013;
constexpr int kCmdDdnsSet = 0x1018;
constexpr int kCmdDdnsGet = 0x1019;
constexpr int kSmtpBodySize = 1372;
constexpr int kFtpBodySize = 488;
constexpr int kDdnsElementSize = 208;

void BuildSmtp(int channel, const QD_SMTP_PROPERTY& property, char body[kSmtpBodySize]);
int ReadSmtp(const CReplyBody& reply, QD_SMTP_PROPERTY& property);
void BuildFtp(int channel, const QD_FTP_PROPERTY& property, char body[kFtpBodySize]);
int ReadFtp(const CReplyBody& reply, QD_FTP_PROPERTY& property);
void BuildDdns(int channel, const QD_DDNS_PROPERTY& property, char* element);
int ReadDdns(const CReplyBody& reply, QD_DDNS_PROPERTY& property);
int ReadDdnsList(const CReplyBody& reply, QD_DDNS_PROPERTY* array, int max, int* count);

// ---- Storage ----
constexpr int kCmdStorageSet = 0x1014;
constexpr int kCmdStorageGet = 0x1015;
// The storage codes lie in three separate ranges (0x0055, 0x1014 and 0x1015, 0x1201), so a
// command's topic cannot be told from a range of codes.
constexpr int kCmdStorageOption = 0x0055;
constexpr int kCmdStorageInfo = 0x1201;
constexpr int kStorageElementSize = 24;
constexpr int kStorageOptionSize = 20;
constexpr int kStorageInfoSize = 28;

void BuildStorage(int channel, const QD_STORAGE_PROPERTY& property, char* element);
int ReadStorages(const CReplyBody& reply, QD_STORAGE_PROPERTY* array, int max, int* count);
void BuildStorageOption(int channel, const QD_STORAGE_OPTION& option, char body[kStorageOptionSize]);
int ReadStorageInfos(const CReplyBody& reply, QD_STORAGE_INFO_* array, int max, int* count);

// ---- On-screen display and audio ----
constexpr int kCmdAudioSet = 0x1016;
constexpr int kCmdAudioGet = 0x1017;
constexpr int kCmdOsdSet = 0x1022;
constexpr int kCmdOsdGet = 0x1023;
constexpr int kOsdBodySize = 228;
constexpr int kAudioBodySize = 24;

void BuildOsd(int channel, const QD_DISPLAY_PROPERTY& property, char body[kOsdBodySize]);
int ReadOsd(const CReplyBody& reply, QD_DISPLAY_PROPERTY& property);
void BuildAudio(int channel, const QD_AUDIO_PROPERTY& property, char body[kAudioBodySize]);
int ReadAudio(const CReplyBody& reply, QD_AUDIO_PROPERTY& property);

// ---- Alarm scope and properties ----
constexpr int kCmdAlarmSet = 0x1038;
constexpr int kCmdAlarmGet = 0x1039;
constexpr int kCmdAlarmScope = 0x1104;
constexpr int kCameraScopeSize = 24;
// One byte more than the camera's scope, though there is a single scope request code and both
// readers fill a QD_ALARM_SCOPE. The caller has to know which kind of device answered to pick the
// reader.
constexpr int kRecorderScopeSize = 25;
constexpr int kCameraAlarmSize = 484;
constexpr int kRecorderAlarmSize = 640;

int ReadCameraScope(const CReplyBody& reply, QD_ALARM_SCOPE& scope);
int ReadRecorderScope(const CReplyBody& reply, QD_ALARM_SCOPE& scope);
void BuildCameraAlarm(int channel, const QD_ALARM_PROPERTY& property, char* element);
int ReadCameraAlarms(const CReplyBody& reply, QD_ALARM_PROPERTY* array, int max, int* count);
void BuildRecorderAlarm(int channel, const QD_NVR_ALARM_PROPERTY& property, char* element);
int ReadRecorderAlarms(const CReplyBody& reply, QD_NVR_ALARM_PROPERTY* array, int max, int* count);
// The condensed forms of the mask exports.
void AlarmScopeMasks(const QD_ALARM_SCOPE& scope, char masks[2]);
void AlarmSummary(const QD_ALARM_PROPERTY& property, unsigned char summary[6]);
// Returns nothing, so a summary with unexpected bytes cannot be reported to the caller. The bound
// is again just a note: the caller must supply six readable bytes.
void AlarmFromSummary(const unsigned char summary[6], QD_ALARM_PROPERTY& property);

// ---- Record and snapshot schedules ----
constexpr int kCmdRecordScheduleSet = 0x1032;
constexpr int kCmdRecordScheduleGet = 0x1033;
constexpr int kCmdSnapScheduleSet = 0x1034;
constexpr int kCmdSnapScheduleGet = 0x1035;
// Sizes the camera bodies of both the record and the snapshot schedule; kRecorderScheduleSize does
// the same for the two recorder forms. The record types differ, so each form keeps its own builder
// and reader.
constexpr int kCameraScheduleSize = 380;
constexpr int kRecorderScheduleSize = 540;

void BuildRecordSchedule(int channel, const QD_REGULAR_RECORD_PROPERTY& property, char body[kCameraScheduleSize]);
int ReadRecordSchedule(const CReplyBody& reply, QD_REGULAR_RECORD_PROPERTY& property);
void BuildNvrRecordSchedule(int channel, const QD_NVR_REGULAR_RECORD_PROPERTY& property,
                            char body[kRecorderScheduleSize]);
int ReadNvrRecordSchedule(const CReplyBody& reply, QD_NVR_REGULAR_RECORD_PROPERTY& property);
void BuildSnapSchedule(int channel, const QD_REGULAR_SNAP_PROPERTY& property, char body[kCameraScheduleSize]);
int ReadSnapSchedule(const CReplyBody& reply, QD_REGULAR_SNAP_PROPERTY& property);
void BuildNvrSnapSchedule(int channel, const QD_NVR_REGULAR_SNAP_PROPERTY& property, char body[kRecorderScheduleSize]);
int ReadNvrSnapSchedule(const CReplyBody& reply, QD_NVR_REGULAR_SNAP_PROPERTY& property);

// ---- Regions of interest, lens correction, video output, common system ----
constexpr int kCmdLdcSet = 0x1040;
constexpr int kCmdLdcGet = 0x1041;
constexpr int kCmdRoiSet = 0x1042;
constexpr int kCmdRoiGet = 0x1043;
constexpr int kCmdVideoOutputSet = 0x1046;
constexpr int kCmdVideoOutputGet = 0x1047;
constexpr int kCmdCommonSysGet = 0x2010;
constexpr int kCmdCommonSysSet = 0x2011;
constexpr int kRoiBodySize = 180;
constexpr int kLdcBodySize = 32;
constexpr int kVideoOutputBodySize = 20;
constexpr int kCommonSysBodySize = 52;

void BuildRoi(int channel, const QD_ROI_PROPERTY& property, char body[kRoiBodySize]);
int ReadRoi(const CReplyBody& reply, QD_ROI_PROPERTY& property);
void BuildLdc(int channel, const QD_LDC_PROPERTY& property, char body[kLdcBodySize]);
int ReadLdc(const CReplyBody& reply, QD_LDC_PROPERTY& property);
void BuildVideoOutput(int channel, const QD_VIDEO_OUTPUT_PROPERTY& property, char body[kVideoOutputBodySize]);
int ReadVideoOutput(const CReplyBody& reply, QD_VIDEO_OUTPUT_PROPERTY& property);
void BuildCommonSys(int channel, const QD_COMMON_SYS_PROPERTY& property, char body[kCommonSysBodySize]);
int ReadCommonSys(const CReplyBody& reply, QD_COMMON_SYS_PROPERTY& property);

// ---- Channel properties ----
constexpr int kCmdChannelPropertySet = 0x1048;
constexpr int kCmdChannelPropertyGet = 0x1049;
// The distance between neighbouring elements, larger than the 90 bytes the places reach; the last
// 18 bytes are sent as zeros.
constexpr int kChannelPropertySize = 108;

// Clears and fills exactly kChannelPropertySize bytes at element, so elements can be laid side by
// side in one buffer, the third at offset 216. The caller provides the room.
void BuildChannelProperty(const QD_CHANNEL_PROPERTY_& property, char* element);
// Returns the result of ReadList unchanged. It passes 90 and not 108 as the element's needed
// length, the end of the last field it copies.
int ReadChannelProperties(const CReplyBody& reply, QD_CHANNEL_PROPERTY_* array, int max, int* count);

}  // namespace netaccess_zul
