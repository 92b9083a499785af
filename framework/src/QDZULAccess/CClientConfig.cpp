// The session's configuration commands: each runs on the command channel
// while the session is online. The stream-index variants send the channel of
// that stream's connection record, the others the channel they are given.
#include "CClient.h"

namespace netaccess_zul {

// One entry covers several account actions: operation travels beside the account and is handed on
// as given, so which codes are valid is decided by access.UserConfig. The account is a non-const
// reference, so the caller needs a real object, not a temporary, and the access layer works on
// that same object.
int CClient::UserConfig(QD_USER_INFO_& account, int operation)
{
    // The lambda captures account and operation by reference, so it is valid only while this call
    // is on the stack. The same holds for the other forwarding lambdas below: they must run before
    // the helper returns, and handing one to a queue or another thread that outlives the call
    // would leave dangling references.
    return OnCommandChannel([&](CLoginAccess& access) { return access.UserConfig(account, operation); });
}

// Reads a list into caller-owned memory. The bare array pointer carries no length, so max has to
// describe that same buffer; count is a separate output. The array, max, count trio recurs in the
// other list getters and is passed down in this order.
int CClient::GetUserConfig(QD_USER_INFO_* array, int max, int* count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetUserConfig(array, max, count); });
}

// The index names an open stream, not a device channel. If stream 2 has a connection record
// holding channel 5, SetVideoParam(2, p) ends in access.SetVideoParam(5, p).
int CClient::SetVideoParam(short index, QD_IMAGE_PROPERTY& property)
{
    // The index goes to the helper and stays out of the lambda body; the lambda uses the channel
    // parameter the helper supplies. Sending index from inside the lambda would still compile, but
    // would address the wrong channel whenever the two numbers differ.
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.SetVideoParam(channel, property); });
}

// Ends in the same access.SetVideoParam as the stream-index variant. The suffix 2 changes only how
// the channel is found, so a change to the access method affects both entries.
int CClient::SetVideoParam2(int channel, QD_IMAGE_PROPERTY& property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetVideoParam(channel, property); });
}

int CClient::GetVideoParam(short index, QD_IMAGE_PROPERTY* property)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetVideoParam(channel, property); });
}

int CClient::GetVideoParam2(int channel, QD_IMAGE_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetVideoParam(channel, property); });
}

// Takes neither a channel nor a stream index, since the query is made for the session as a whole.
int CClient::GetChannelScope(QD_CHANNEL_SCOPE* scope)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetChannelScope(scope); });
}

int CClient::GetEncodingScope(short index, QD_ENCODING_SCOPE* scope)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetEncodingScope(channel, scope); });
}

int CClient::GetEncodingScope2(int channel, QD_ENCODING_SCOPE* scope)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetEncodingScope(channel, scope); });
}

// The whole batch of records goes out under the one channel resolved from index. The count must
// match the records the caller really owns, as the pointer alone does not tell the length.
int CClient::SetClientParam(short index, QD_ENCODING_PROPERTY* records, int count)
{
    return OnStreamChannel(
        index, [&](CLoginAccess& access, int channel) { return access.SetClientParam(channel, records, count); });
}

int CClient::SetClientParam2(int channel, QD_ENCODING_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetClientParam(channel, records, count); });
}

// The index and stream are different numbers: index picks the connection whose channel is used,
// while stream is passed through to the device query. With index 2 on channel 5, GetClientParam(2,
// 1, ...) becomes access.GetClientParam(5, 1, ...).
int CClient::GetClientParam(short index, int stream, QD_ENCODING_PROPERTY* array, int max, int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetClientParam(channel, stream, array, max, count);
    });
}

// Here channel, stream and max are all plain ints, so swapped arguments compile without complaint.
// Keep the order channel, stream, array, max, count when adding callers.
int CClient::GetClientParam2(int channel, int stream, QD_ENCODING_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetClientParam(channel, stream, array, max, count); });
}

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

// The time comes back through the reference argument, while the int return carries the outcome of
// the command. Being a reference, it has no null case, unlike the pointer getters around it.
int CClient::GetTimeParam(QD_TIME_INFO& time)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetTimeParam(time); });
}

// This overload differs from the next one only in the type of the first argument, and that type
// decides the meaning of the number: a short is a stream index, an int is a device channel.
int CClient::GetMDInfo(short index, QD_MOTION_DETECT_INFO* info)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.GetMDInfo(channel, info); });
}

// A literal such as GetMDInfo(0, info) lands here, because 0 is an int. To reach the stream-index
// overload the caller must pass a real short; short arithmetic like i + 1 promotes to int and
// selects this one too.
int CClient::GetMDInfo(int channel, QD_MOTION_DETECT_INFO* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetMDInfo(channel, info); });
}

// Unlike the getter, this name has only a stream-index form here; the channel form is SaveMDInfo.
// An int channel passed to this method is converted to short and then treated as a stream index.
int CClient::SetMDInfo(short index, QD_MOTION_DETECT_INFO* info)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.SetMDInfo(channel, info); });
}

// Despite the different verb, this sends the same access.SetMDInfo command as the stream-index
// setter; no separate save step takes place here.
int CClient::SaveMDInfo(int channel, QD_MOTION_DETECT_INFO* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetMDInfo(channel, info); });
}

// The short and int overloads follow the same rule as GetMDInfo: the argument type alone decides
// whether the number is a stream index or a channel.
int CClient::GetNvrMDInfo(short index, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetNvrMDInfo(channel, info); });
}

int CClient::GetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetNvrMDInfo(channel, info); });
}

int CClient::SetNvrMDInfo(short index, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.SetNvrMDInfo(channel, info); });
}

// The channel counterpart of SetNvrMDInfo, ending in the same access call. The Nvr record type is
// distinct from QD_MOTION_DETECT_INFO, so the two families cannot be mixed by accident.
int CClient::SaveNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetNvrMDInfo(channel, info); });
}

// The ending Ex2 is not the channel-variant suffix seen elsewhere. It belongs to a separate access
// command with its own record type.
int CClient::GetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetMDInfoEx2(channel, info); });
}

int CClient::SetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetMDInfoEx2(channel, info); });
}

int CClient::GetVideoCover(short index, QD_VIDEOCOVER_PROPERTY* cover)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetVideoCover(channel, cover); });
}

int CClient::SetVideoCover(short index, QD_VIDEOCOVER_PROPERTY* cover)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.SetVideoCover(channel, cover); });
}

int CClient::GetNvrVideoCover(short index, QD_NVR_VIDEOCOVER_PROPERTY* cover)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetNvrVideoCover(channel, cover); });
}

int CClient::SetNvrVideoCover(short index, QD_NVR_VIDEOCOVER_PROPERTY* cover)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.SetNvrVideoCover(channel, cover); });
}

// This has its own access command and a single char as its result, not a QD_VIDEOCOVER_PROPERTY.
// The setting points to one char, not to a string buffer.
int CClient::GetVideoCoverEx(short index, char* setting)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetVideoCoverEx(channel, setting); });
}

// Not symmetric with the getter: setting is passed by value, and path is an extra input that
// GetVideoCoverEx does not return.
int CClient::SetVideoCoverEx(short index, char setting, const char* path)
{
    return OnStreamChannel(
        index, [&](CLoginAccess& access, int channel) { return access.SetVideoCoverEx(channel, setting, path); });
}

int CClient::Reboot()
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.Reboot(); });
}

int CClient::RestoreDefault()
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.RestoreDefault(); });
}

// Uses a different access command from RestoreDefault and adds two option values. Although its
// name says byte, optionByte is an int and is handed on at full width, with no narrowing at this
// level.
int CClient::RestoreDefaultEx(int optionByte, unsigned long optionValue)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.RestoreDefaultEx(optionByte, optionValue); });
}

int CClient::GetLogInfo(QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetLogInfo(criteria, summary); });
}

// Takes the same criteria type as GetLogInfo, but fills an array of events where that call fills
// one summary. The two are independent commands; nothing here carries a result from one to the
// other.
int CClient::GetLogFile(QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetLogFile(criteria, array, max, count); });
}

int CClient::DeleteLogFile(QD_LOG_GREP_INFO* criteria)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.DeleteLogFile(criteria); });
}

int CClient::GetSmtp(short index, QD_SMTP_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.GetSmtp(channel, property); });
}

int CClient::GetSmtp2(int channel, QD_SMTP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetSmtp(channel, property); });
}

int CClient::SetSmtp(short index, QD_SMTP_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.SetSmtp(channel, property); });
}

int CClient::SetSmtp2(int channel, QD_SMTP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetSmtp(channel, property); });
}

int CClient::GetFtp(short index, QD_FTP_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.GetFtp(channel, property); });
}

int CClient::GetFtp2(int channel, QD_FTP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetFtp(channel, property); });
}

int CClient::SetFtp(short index, QD_FTP_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.SetFtp(channel, property); });
}

int CClient::SetFtp2(int channel, QD_FTP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetFtp(channel, property); });
}

int CClient::GetDDNS(short index, QD_DDNS_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.GetDDNS(channel, property); });
}

int CClient::GetDDNS2(int channel, QD_DDNS_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetDDNS(channel, property); });
}

int CClient::SetDDNS(short index, QD_DDNS_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.SetDDNS(channel, property); });
}

int CClient::SetDDNS2(int channel, QD_DDNS_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetDDNS(channel, property); });
}

// The selector narrows only the read. The matching setter takes no selector, just a channel and a
// batch of records.
int CClient::GetDvrDDNS(int channel, int selector, QD_DDNS_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetDvrDDNS(channel, selector, array, max, count); });
}

int CClient::SetDvrDDNS(int channel, QD_DDNS_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetDvrDDNS(channel, records, count); });
}

// The values first and second are handed on unchanged after the channel. As second is an unsigned
// char, a wider argument is cut to its low 8 bits on entry: 256 arrives as 0.
int CClient::GetStorageProperty(short index, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max,
                                int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetStorageProperty(channel, first, second, array, max, count);
    });
}

int CClient::GetStorageProperty2(int channel, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max,
                                 int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetStorageProperty(channel, first, second, array, max, count); });
}

// The setter drops the first and second arguments of the getter; only the channel, the records and
// their count go down.
int CClient::SetStorageProperty(short index, QD_STORAGE_PROPERTY* records, int count)
{
    return OnStreamChannel(
        index, [&](CLoginAccess& access, int channel) { return access.SetStorageProperty(channel, records, count); });
}

int CClient::SetStorageProperty2(int channel, QD_STORAGE_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetStorageProperty(channel, records, count); });
}

// One method with no Get or Set pair: the option record is the whole request, and it is passed as
// a non-const pointer.
int CClient::StorageOption(short index, QD_STORAGE_OPTION* option)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.StorageOption(channel, option); });
}

int CClient::StorageOption2(int channel, QD_STORAGE_OPTION* option)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.StorageOption(channel, option); });
}

int CClient::GetStorageInfo(short index, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) {
        return access.GetStorageInfo(channel, first, second, array, max, count);
    });
}

// The first two ints are easy to confuse: channel comes before first, and both accept the same
// values without a compiler warning.
int CClient::GetStorageInfo2(int channel, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetStorageInfo(channel, first, second, array, max, count); });
}

int CClient::GetOSD(short index, QD_DISPLAY_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.GetOSD(channel, property); });
}

int CClient::GetOSD2(int channel, QD_DISPLAY_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetOSD(channel, property); });
}

int CClient::SetOSD(short index, QD_DISPLAY_PROPERTY* property)
{
    return OnStreamChannel(index, [&](CLoginAccess& access, int channel) { return access.SetOSD(channel, property); });
}

int CClient::SetOSD2(int channel, QD_DISPLAY_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetOSD(channel, property); });
}

int CClient::GetAudio(short index, QD_AUDIO_PROPERTY* property)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.GetAudio(channel, property); });
}

// In this pair the suffix Ex plays the role that 2 plays elsewhere: the channel is given directly,
// and the call ends in the same access.GetAudio. Contrast GetVideoCoverEx, where Ex is a command
// of its own.
int CClient::GetAudioEx(int channel, QD_AUDIO_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetAudio(channel, property); });
}

int CClient::SetAudio(short index, QD_AUDIO_PROPERTY* property)
{
    return OnStreamChannel(index,
                           [&](CLoginAccess& access, int channel) { return access.SetAudio(channel, property); });
}

int CClient::SetAudioEx(int channel, QD_AUDIO_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetAudio(channel, property); });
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

// The protocol argument applies to the read only; SetAgreementProperty sends its records without
// it.
int CClient::GetAgreementProperty(int channel, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetAgreementProperty(channel, protocol, array, max, count); });
}

int CClient::SetAgreementProperty(int channel, QD_AGREEMENT_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetAgreementProperty(channel, records, count); });
}

int CClient::GetAlarmProperty(int channel, int selector, QD_ALARM_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetAlarmProperty(channel, selector, array, max, count); });
}

int CClient::SetAlarmProperty(int channel, QD_ALARM_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetAlarmProperty(channel, records, count); });
}

// The caller chooses between this and GetAlarmProperty. Unlike GetAlarmScope, which picks the
// layout from EncryptedLogin, nothing here looks at the login, and the record types differ.
int CClient::GetNvrAlarmProperty(int channel, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetNvrAlarmProperty(channel, selector, array, max, count); });
}

int CClient::SetNvrAlarmProperty(int channel, QD_NVR_ALARM_PROPERTY* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetNvrAlarmProperty(channel, records, count); });
}

int CClient::GetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetRegularRecordProperty(channel, property); });
}

int CClient::SetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetRegularRecordProperty(channel, property); });
}

// Again the caller picks the layout: the Nvr record has its own type and its own access command,
// separate from GetRegularRecordProperty.
int CClient::GetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetNvrRegularRecordProperty(channel, property); });
}

int CClient::SetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.SetNvrRegularRecordProperty(channel, property); });
}

int CClient::GetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetRegularSnapProperty(channel, property); });
}

int CClient::SetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetRegularSnapProperty(channel, property); });
}

int CClient::GetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetNvrRegularSnapProperty(channel, property); });
}

int CClient::SetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetNvrRegularSnapProperty(channel, property); });
}

int CClient::GetROIProperty(int channel, QD_ROI_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetROIProperty(channel, property); });
}

int CClient::SetROIProperty(int channel, QD_ROI_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetROIProperty(channel, property); });
}

int CClient::GetLDCProperty(int channel, QD_LDC_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetLDCProperty(channel, property); });
}

int CClient::SetLDCProperty(int channel, QD_LDC_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetLDCProperty(channel, property); });
}

int CClient::GetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetVideoOutputProperty(channel, property); });
}

int CClient::SetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetVideoOutputProperty(channel, property); });
}

int CClient::GetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.GetCommonSysProperty(channel, property); });
}

int CClient::SetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetCommonSysProperty(channel, property); });
}

int CClient::GetChannelProperty(int channel, QD_CHANNEL_PROPERTY_* array, int max, int* count)
{
    return OnCommandChannel(
        [&](CLoginAccess& access) { return access.GetChannelProperty(channel, array, max, count); });
}

// Takes no channel, unlike GetChannelProperty, so the records and their count are all that the
// access layer receives.
int CClient::SetChannelProperty(QD_CHANNEL_PROPERTY_* records, int count)
{
    return OnCommandChannel([&](CLoginAccess& access) { return access.SetChannelProperty(records, count); });
}

}  // namespace netaccess_zul
