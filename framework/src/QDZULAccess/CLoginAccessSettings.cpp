// The configuration commands of the command channel that read or write
// one record of a fixed body: masks, e-mail, FTP, DDNS, on-screen display,
// audio, alarm scope, schedules, regions of interest, lens correction,
// video output and common system settings.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

namespace netaccess_zul {

int CLoginAccess::GetVideoCover(int channel, QD_VIDEOCOVER_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraAreaBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord(
        "GetVideoCover", kCmdCoverGet, body, kCameraAreaBodySize,
        [&](const CReplyBody& reply) { return ReadCover(reply, *record); }, kLineReadTimeout);
}

int CLoginAccess::GetNvrVideoCover(int channel, QD_NVR_VIDEOCOVER_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kAreaGridBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord(
        "GetNvrVideoCover", kCmdCoverGet, body, kAreaGridBodySize,
        [&](const CReplyBody& reply) { return ReadNvrCover(reply, *record); }, kLineReadTimeout);
}

int CLoginAccess::GetSmtp(int channel, QD_SMTP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kSmtpBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetSmtp", kCmdSmtpGet, body, kSmtpBodySize,
                      [&](const CReplyBody& reply) { return ReadSmtp(reply, *record); });
}

int CLoginAccess::GetFtp(int channel, QD_FTP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kFtpBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetFtp", kCmdFtpGet, body, kFtpBodySize,
                      [&](const CReplyBody& reply) { return ReadFtp(reply, *record); });
}

int CLoginAccess::GetDDNS(int channel, QD_DDNS_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kDdnsElementSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetDDNS", kCmdDdnsGet, body, kDdnsElementSize,
                      [&](const CReplyBody& reply) { return ReadDdns(reply, *record); });
}

int CLoginAccess::GetOSD(int channel, QD_DISPLAY_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kOsdBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetOSD", kCmdOsdGet, body, kOsdBodySize,
                      [&](const CReplyBody& reply) { return ReadOsd(reply, *record); });
}

int CLoginAccess::GetAudio(int channel, QD_AUDIO_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kAudioBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetAudio", kCmdAudioGet, body, kAudioBodySize,
                      [&](const CReplyBody& reply) { return ReadAudio(reply, *record); });
}

int CLoginAccess::GetAlarmScope(int channel, QD_ALARM_SCOPE* record)
{
    if (record == nullptr) return -1;
    char body[kCameraScopeSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetAlarmScope", kCmdAlarmScope, body, kCameraScopeSize,
                      [&](const CReplyBody& reply) { return ReadCameraScope(reply, *record); });
}

int CLoginAccess::GetNvrAlarmScope(int channel, QD_ALARM_SCOPE* record)
{
    if (record == nullptr) return -1;
    char body[kRecorderScopeSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetNvrAlarmScope", kCmdAlarmScope, body, kRecorderScopeSize,
                      [&](const CReplyBody& reply) { return ReadRecorderScope(reply, *record); });
}

int CLoginAccess::GetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraScheduleSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetRegularRecordProperty", kCmdRecordScheduleGet, body, kCameraScheduleSize,
                      [&](const CReplyBody& reply) { return ReadRecordSchedule(reply, *record); });
}

int CLoginAccess::GetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kRecorderScheduleSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetNvrRegularRecordProperty", kCmdRecordScheduleGet, body, kRecorderScheduleSize,
                      [&](const CReplyBody& reply) { return ReadNvrRecordSchedule(reply, *record); });
}

int CLoginAccess::GetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraScheduleSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetRegularSnapProperty", kCmdSnapScheduleGet, body, kCameraScheduleSize,
                      [&](const CReplyBody& reply) { return ReadSnapSchedule(reply, *record); });
}

int CLoginAccess::GetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kRecorderScheduleSize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetNvrRegularSnapProperty", kCmdSnapScheduleGet, body, kRecorderScheduleSize,
                      [&](const CReplyBody& reply) { return ReadNvrSnapSchedule(reply, *record); });
}

int CLoginAccess::GetROIProperty(int channel, QD_ROI_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kRoiBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetROIProperty", kCmdRoiGet, body, kRoiBodySize,
                      [&](const CReplyBody& reply) { return ReadRoi(reply, *record); });
}

int CLoginAccess::GetLDCProperty(int channel, QD_LDC_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kLdcBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetLDCProperty", kCmdLdcGet, body, kLdcBodySize,
                      [&](const CReplyBody& reply) { return ReadLdc(reply, *record); });
}

int CLoginAccess::GetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kVideoOutputBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetVideoOutputProperty", kCmdVideoOutputGet, body, kVideoOutputBodySize,
                      [&](const CReplyBody& reply) { return ReadVideoOutput(reply, *record); });
}

int CLoginAccess::GetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCommonSysBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetCommonSysProperty", kCmdCommonSysGet, body, kCommonSysBodySize,
                      [&](const CReplyBody& reply) { return ReadCommonSys(reply, *record); });
}

int CLoginAccess::SetVideoCover(int channel, QD_VIDEOCOVER_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraAreaBodySize];
    BuildCover(channel, *record, body);
    return WriteRecord("SetVideoCover", kCmdCoverSet, body, kCameraAreaBodySize, kLineWriteTimeout);
}

int CLoginAccess::SetNvrVideoCover(int channel, QD_NVR_VIDEOCOVER_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kAreaGridBodySize];
    BuildNvrCover(channel, *record, body);
    return WriteRecord("SetNvrVideoCover", kCmdCoverSet, body, kAreaGridBodySize, kLineWriteTimeout);
}

int CLoginAccess::SetSmtp(int channel, QD_SMTP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kSmtpBodySize];
    BuildSmtp(channel, *record, body);
    return WriteRecord("SetSmtp", kCmdSmtpSet, body, kSmtpBodySize);
}

int CLoginAccess::SetFtp(int channel, QD_FTP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kFtpBodySize];
    BuildFtp(channel, *record, body);
    return WriteRecord("SetFtp", kCmdFtpSet, body, kFtpBodySize);
}

int CLoginAccess::SetDDNS(int channel, QD_DDNS_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kDdnsElementSize];
    BuildDdns(channel, *record, body);
    return WriteRecord("SetDDNS", kCmdDdnsSet, body, kDdnsElementSize, kLineWriteTimeout);
}

int CLoginAccess::SetOSD(int channel, QD_DISPLAY_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kOsdBodySize];
    BuildOsd(channel, *record, body);
    return WriteRecord("SetOSD", kCmdOsdSet, body, kOsdBodySize);
}

int CLoginAccess::SetAudio(int channel, QD_AUDIO_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kAudioBodySize];
    BuildAudio(channel, *record, body);
    return WriteRecord("SetAudio", kCmdAudioSet, body, kAudioBodySize);
}

int CLoginAccess::SetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraScheduleSize];
    BuildRecordSchedule(channel, *record, body);
    return WriteRecord("SetRegularRecordProperty", kCmdRecordScheduleSet, body, kCameraScheduleSize);
}

int CLoginAccess::SetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCameraScheduleSize];
    BuildSnapSchedule(channel, *record, body);
    return WriteRecord("SetRegularSnapProperty", kCmdSnapScheduleSet, body, kCameraScheduleSize);
}

int CLoginAccess::SetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kRecorderScheduleSize];
    BuildNvrSnapSchedule(channel, *record, body);
    return WriteRecord("SetNvrRegularSnapProperty", kCmdSnapScheduleSet, body, kRecorderScheduleSize);
}

int CLoginAccess::SetROIProperty(int channel, QD_ROI_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kRoiBodySize];
    BuildRoi(channel, *record, body);
    return WriteRecord("SetROIProperty", kCmdRoiSet, body, kRoiBodySize);
}

int CLoginAccess::SetLDCProperty(int channel, QD_LDC_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kLdcBodySize];
    BuildLdc(channel, *record, body);
    return WriteRecord("SetLDCProperty", kCmdLdcSet, body, kLdcBodySize);
}

int CLoginAccess::SetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kVideoOutputBodySize];
    BuildVideoOutput(channel, *record, body);
    return WriteRecord("SetVideoOutputProperty", kCmdVideoOutputSet, body, kVideoOutputBodySize);
}

int CLoginAccess::SetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* record)
{
    if (record == nullptr) return -1;
    char body[kCommonSysBodySize];
    BuildCommonSys(channel, *record, body);
    return WriteRecord("SetCommonSysProperty", kCmdCommonSysSet, body, kCommonSysBodySize);
}

}  // namespace netaccess_zul
