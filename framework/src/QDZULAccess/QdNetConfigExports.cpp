// Exported configuration functions: the session of the handle is held for
// the call (see CClientHold); login-handle functions address channel 0,
// stream-handle functions the channel of that stream.
#include "QDZULAccess.h"

#include "CClient.h"
#include "CClientHold.h"

using netaccess_zul::CClient;
using netaccess_zul::CClientHold;

extern "C" {

// The lambda captures the arguments by reference, which requires OnLogin to run it before
// returning. The null test stands here because SetVideoParam2 takes the record by reference, and
// dereferencing null to form one would be undefined. A null record and an unknown handle both come
// back as -1, so the caller cannot tell them apart.
int QD_NET_SetImageProperty(int loginHandle, QD_IMAGE_PROPERTY* property)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return property != nullptr ? session.SetVideoParam2(0, *property) : -1; });
}

// The session knows the image settings as VideoParam2. Unlike the set above, the pointer itself
// goes on, so this wrapper makes no null test.
int QD_NET_GetImageProperty(int loginHandle, QD_IMAGE_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetVideoParam2(0, property); });
}

// The suffixes cross over here: this export runs GetEncodingScope2 with channel 0, while the
// export QD_NET_GetEncodingScope2 runs the session's GetEncodingScope with a stream index. SMTP,
// FTP, DDNS, OSD and the storage properties cross in the same way. Matching the names by eye would
// hand a channel to a call that is given a stream index elsewhere, and it would still compile.
int QD_NET_GetEncodingScope(int loginHandle, QD_ENCODING_SCOPE* scope)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetEncodingScope2(0, scope); });
}

// The session calls the encoding settings ClientParam2. records and count go on unchecked, so
// count must not exceed the records the caller really has.
int QD_NET_SetEncodingProperty(int loginHandle, QD_ENCODING_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetClientParam2(0, records, count); });
}

// A login handle names no stream, so the stream travels as an argument of its own behind the fixed
// channel 0. Both are integers, and swapping them would still compile.
int QD_NET_GetEncodingProperty(int loginHandle, int stream, QD_ENCODING_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetClientParam2(0, stream, array, max, count); });
}

// The network settings are addressed with channel 0, whereas the time calls below carry no channel
// at all.
int QD_NET_SetNetParam(int loginHandle, QD_NET_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetNetParam(0, property); });
}

int QD_NET_GetNetParam(int loginHandle, QD_NET_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetNetParam(0, property); });
}

// SetTimeParam takes the record by reference, hence the null test here.
int QD_NET_SetTimeParam(int loginHandle, QD_TIME_INFO* time)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return time != nullptr ? session.SetTimeParam(*time) : -1; });
}

// With a null record the session is not asked and the result is -1. Otherwise the session gets the
// caller's own record to fill, not a copy.
int QD_NET_GetTimeParam(int loginHandle, QD_TIME_INFO* time)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return time != nullptr ? session.GetTimeParam(*time) : -1; });
}

// The null test must come before the dereference. operation passes on as given, with no range
// check in this wrapper.
int QD_NET_UserConfig(int loginHandle, QD_USER_INFO_* account, int operation)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) {
        return account != nullptr ? session.UserConfig(*account, operation) : -1;
    });
}

// Without a session there is nothing to run the lambda on, so array and count keep whatever the
// caller left in them. Look at the result before using count.
int QD_NET_GetUserInfo(int loginHandle, QD_USER_INFO_* array, int max, int* count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetUserConfig(array, max, count); });
}

// This pair uses the session's Ex2 calls with the EX record. The session's plain GetMDInfo belongs
// to QD_NET_ClientGetMDInfo, so the matching name is not the matching call.
int QD_NET_GetMDInfo(int loginHandle, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetMDInfoEx2(0, info); });
}

int QD_NET_SetMDInfo(int loginHandle, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetMDInfoEx2(0, info); });
}

// The handle 0x00030002 stands for session 3 and index 2. The index is a short because the low 16
// bits are read as signed: 0xFFFF is -1, not 65535.
int QD_NET_GetVideoCover(int streamHandle, QD_VIDEOCOVER_PROPERTY* cover)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetVideoCover(index, cover); });
}

// A login handle must not be passed here: login 3 would be read as session 0, stream 3.
int QD_NET_SetVideoCover(int streamHandle, QD_VIDEOCOVER_PROPERTY* cover)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetVideoCover(index, cover); });
}

// Only passes the request on. The login handle is not released here, so the caller still owes its
// QD_NET_Logout.
int QD_NET_Reboot(int loginHandle)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.Reboot(); });
}

// RestoreDefault takes no arguments; QD_NET_DvrReset is the form that carries an option value.
int QD_NET_Reset(int loginHandle)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.RestoreDefault(); });
}

// criteria is the request, while array, max and count describe the space for the answer.
// QD_NET_GetLogInfo and QD_NET_DeleteLogFile take the same criteria type.
int QD_NET_GetLogFile(int loginHandle, QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetLogFile(criteria, array, max, count); });
}

// Reaches channel 0 only. For another channel of the same device, use QD_NET_GetSmtp2 with a
// handle of a stream on it.
int QD_NET_GetSmtp(int loginHandle, QD_SMTP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetSmtp2(0, property); });
}

// The 0 is a channel and not a stream index, as the session's SMTP calls ending in 2 take a
// channel.
int QD_NET_SetSmtp(int loginHandle, QD_SMTP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetSmtp2(0, property); });
}

// Stream handles do not belong here. One of login 3, 0x00030000, is 196608 and outside 0..511, but
// one of login 0, such as 0x00000002, looks exactly like login 2.
int QD_NET_GetFtp(int loginHandle, QD_FTP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetFtp2(0, property); });
}

int QD_NET_SetFtp(int loginHandle, QD_FTP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetFtp2(0, property); });
}

// Works on one record; QD_NET_GetDvrDDNS is the list form with a selector.
int QD_NET_GetDDNS(int loginHandle, QD_DDNS_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetDDNS2(0, property); });
}

int QD_NET_SetDDNS(int loginHandle, QD_DDNS_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetDDNS2(0, property); });
}

int QD_NET_GetOSD(int loginHandle, QD_DISPLAY_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetOSD2(0, property); });
}

int QD_NET_SetOSD(int loginHandle, QD_DISPLAY_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetOSD2(0, property); });
}

// Audio departs from the usual naming: the session's channel form is GetAudioEx, not GetAudio2,
// while its plain GetAudio takes the stream index.
int QD_NET_GetAudio(int loginHandle, QD_AUDIO_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetAudioEx(0, property); });
}

int QD_NET_SetAudio(int loginHandle, QD_AUDIO_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetAudioEx(0, property); });
}

// No channel is passed, so the device information is requested for the device and not for channel
// 0.
int QD_NET_GetDeviceInfo(int loginHandle, QD_DEV_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetDeviceInfo(info); });
}

int QD_NET_SetDeviceInfo(int loginHandle, QD_DEV_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetDeviceInfo(info); });
}

// The session is held until Upgrade returns. A QD_NET_Logout from another thread meanwhile
// releases the login, but the session goes only when this call is done with it. path must stay
// valid just as long.
int QD_NET_Upgrade(int loginHandle, const char* path)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.Upgrade(path); });
}

// Like the device information, the timed reboot is requested without a channel.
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

// This information has a record type of its own and no set counterpart; the P2P settings are
// changed through QD_NET_SetP2P.
int QD_NET_GetP2PInfo(int loginHandle, QD_P2P_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetP2PInfo(info); });
}

// The leading 0 is the channel and protocol follows it unchanged, so protocol 2 arrives as (0, 2,
// array, max, count).
int QD_NET_GetAgreementProperty(int loginHandle, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetAgreementProperty(0, protocol, array, max, count); });
}

// There is no protocol argument as in the get, so only the records themselves can tell which
// protocol they are for.
int QD_NET_SetAgreementProperty(int loginHandle, QD_AGREEMENT_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetAgreementProperty(0, records, count); });
}

}  // extern "C"

// The definitions from here on stand outside the extern "C" block, as their declarations do.
// Moving one into the block would contradict the C++ linkage already declared in the header and
// fail to compile.
int QD_NET_GetChannelScope(int loginHandle, QD_CHANNEL_SCOPE* scope)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetChannelScope(scope); });
}

// The read names channel 0 explicitly, while the set below passes no channel.
int QD_NET_GetChannelProperty(int loginHandle, QD_CHANNEL_PROPERTY_* array, int max, int* count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetChannelProperty(0, array, max, count); });
}

// With no channel argument, the records are the only place that can say which channel they
// concern.
int QD_NET_SetChannelProperty(int loginHandle, QD_CHANNEL_PROPERTY_* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetChannelProperty(records, count); });
}

// Despite its suffix this runs the session's plain GetEncodingScope, because the index comes from
// a stream handle.
int QD_NET_GetEncodingScope2(int streamHandle, QD_ENCODING_SCOPE* scope)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetEncodingScope(index, scope); });
}

// The record type tells this export from QD_NET_GetMDInfo, since both address channel 0 of a
// login.
int QD_NET_ClientGetMDInfo(int loginHandle, QD_MOTION_DETECT_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetMDInfo(0, info); });
}

// The session names its write SaveMDInfo, so a search for SetMDInfo leads to the Ex2 call instead.
int QD_NET_ClientSetMDInfo(int loginHandle, QD_MOTION_DETECT_INFO* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SaveMDInfo(0, info); });
}

// The exports say Dvr where the session and the record types say Nvr.
int QD_NET_GetDvrMDInfo(int loginHandle, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetNvrMDInfo(0, info); });
}

int QD_NET_SetDvrMDInfo(int loginHandle, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SaveNvrMDInfo(0, info); });
}

// Takes a stream handle, unlike QD_NET_GetDvrMDInfo, so the index follows the handle and is not
// fixed at 0.
int QD_NET_GetDvrVideoCover(int streamHandle, QD_NVR_VIDEOCOVER_PROPERTY* cover)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetNvrVideoCover(index, cover); });
}

int QD_NET_SetDvrVideoCover(int streamHandle, QD_NVR_VIDEOCOVER_PROPERTY* cover)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetNvrVideoCover(index, cover); });
}

// setting points to a char for the answer, while the set below takes the char by value.
int QD_NET_GetVideoCoverEx(int streamHandle, char* setting)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.GetVideoCoverEx(index, setting); });
}

// path travels only in this direction; the read has no counterpart for it. The pointer goes on
// unchecked.
int QD_NET_SetVideoCoverEx(int streamHandle, char setting, const char* path)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.SetVideoCoverEx(index, setting, path); });
}

// The 0 is the channel and not a default option; optionValue follows it unchanged.
int QD_NET_DvrReset(int loginHandle, unsigned long optionValue)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.RestoreDefaultEx(0, optionValue); });
}

// The answer is one summary record, so there is neither max nor count.
int QD_NET_GetLogInfo(int loginHandle, QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetLogInfo(criteria, summary); });
}

// The wrapper has no output for the number of entries deleted; the caller learns only the result.
int QD_NET_DeleteLogFile(int loginHandle, QD_LOG_GREP_INFO* criteria)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.DeleteLogFile(criteria); });
}

// The 2 is dropped on the way to the session: its GetSmtp takes the stream index, its GetSmtp2 a
// channel.
int QD_NET_GetSmtp2(int streamHandle, QD_SMTP_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetSmtp(index, property); });
}

int QD_NET_SetSmtp2(int streamHandle, QD_SMTP_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetSmtp(index, property); });
}

int QD_NET_GetFtp2(int streamHandle, QD_FTP_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetFtp(index, property); });
}

// Crosses over like SMTP, with the index taken from the handle in place of the channel 0 that
// QD_NET_SetFtp uses.
int QD_NET_SetFtp2(int streamHandle, QD_FTP_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetFtp(index, property); });
}

int QD_NET_GetDDNS2(int streamHandle, QD_DDNS_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetDDNS(index, property); });
}

// Writes one record for the stream's channel; a list of DDNS records goes through
// QD_NET_SetDvrDDNS.
int QD_NET_SetDDNS2(int streamHandle, QD_DDNS_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetDDNS(index, property); });
}

// index, first and second are integers of different widths that convert into one another silently,
// so the compiler would not notice a changed order.
int QD_NET_GetStorageProperty2(int streamHandle, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max,
                               int* count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.GetStorageProperty(index, first, second, array, max, count);
    });
}

// The set has no first or second. What the read selects by arguments has to come from the records
// here.
int QD_NET_SetStorageProperty2(int streamHandle, QD_STORAGE_PROPERTY* records, int count)
{
    return CClientHold::OnStream(
        streamHandle, [&](CClient& session, short index) { return session.SetStorageProperty(index, records, count); });
}

// The login form has the plain export name but calls the session's GetStorageProperty2, the one
// that takes a channel.
int QD_NET_GetStorageProperty(int loginHandle, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max,
                              int* count)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) {
        return session.GetStorageProperty2(0, first, second, array, max, count);
    });
}

// Keep the 2 in the session call: without it, the 0 would go to the method that the stream form
// gives a stream index.
int QD_NET_SetStorageProperty(int loginHandle, QD_STORAGE_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetStorageProperty2(0, records, count); });
}

// Storage options do not cross over as the storage properties do: the stream form is plain on both
// sides and the login form has the 2 on both sides.
int QD_NET_StorageOption(int streamHandle, QD_STORAGE_OPTION* option)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.StorageOption(index, option); });
}

int QD_NET_StorageOption2(int loginHandle, QD_STORAGE_OPTION* option)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.StorageOption2(0, option); });
}

// Named like the storage options, with no crossing between export and session. There is no set
// counterpart for this information.
int QD_NET_GetStorageInfo(int streamHandle, int first, unsigned char second, QD_STORAGE_INFO_* array, int max,
                          int* count)
{
    return CClientHold::OnStream(streamHandle, [&](CClient& session, short index) {
        return session.GetStorageInfo(index, first, second, array, max, count);
    });
}

// With first 2 and second 1 the session receives (0, 2, 1, ...); the leading 0 is the channel and
// does not replace first.
int QD_NET_GetStorageInfo2(int loginHandle, int first, unsigned char second, QD_STORAGE_INFO_* array, int max,
                           int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetStorageInfo2(0, first, second, array, max, count); });
}

// Answers with a list, so the caller supplies room for max records, unlike the single record of
// QD_NET_GetDDNS.
int QD_NET_GetDvrDDNS(int loginHandle, int selector, QD_DDNS_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetDvrDDNS(0, selector, array, max, count); });
}

// selector is used for reading only; a write sends channel 0, the records and their count.
int QD_NET_SetDvrDDNS(int loginHandle, QD_DDNS_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetDvrDDNS(0, records, count); });
}

// Runs the session's GetOSD, not GetOSD2, because the handle yields a stream index.
int QD_NET_GetOSD2(int streamHandle, QD_DISPLAY_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetOSD(index, property); });
}

int QD_NET_SetOSD2(int streamHandle, QD_DISPLAY_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetOSD(index, property); });
}

int QD_NET_GetAudio2(int streamHandle, QD_AUDIO_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.GetAudio(index, property); });
}

// The counterpart for channel 0 is QD_NET_SetAudio, which reaches SetAudioEx in the session.
int QD_NET_SetAudio2(int streamHandle, QD_AUDIO_PROPERTY* property)
{
    return CClientHold::OnStream(streamHandle,
                                 [&](CClient& session, short index) { return session.SetAudio(index, property); });
}

// QD_NET_GetAlarmScopeV2 builds on this and derives its masks from the scope only when the result
// is 0, so a failure must not be reported as 0.
int QD_NET_GetAlarmScope(int loginHandle, QD_ALARM_SCOPE* scope)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetAlarmScope(0, scope); });
}

// QD_NET_GetAlarmPropertyV2 calls this with selector 1 and room for one record, then condenses
// that record into its summary. A change to the argument order or the result codes affects it too.
int QD_NET_GetAlarmProperty(int loginHandle, int selector, QD_ALARM_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetAlarmProperty(0, selector, array, max, count); });
}

// QD_NET_SetAlarmPropertyV2 also ends here, with a single record that it has built from a summary.
int QD_NET_SetAlarmProperty(int loginHandle, QD_ALARM_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetAlarmProperty(0, records, count); });
}

// The recorder form has its own record type and session call. The V2 alarm exports do not use it;
// they work on the camera layout.
int QD_NET_GetNvrAlarmProperty(int loginHandle, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count)
{
    return CClientHold::OnLogin(
        loginHandle, [&](CClient& session) { return session.GetNvrAlarmProperty(0, selector, array, max, count); });
}

int QD_NET_SetNvrAlarmProperty(int loginHandle, QD_NVR_ALARM_PROPERTY* records, int count)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetNvrAlarmProperty(0, records, count); });
}

// One record holds the answer, so there is no list to size.
int QD_NET_GetRegularRecordProperty(int loginHandle, QD_REGULAR_RECORD_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetRegularRecordProperty(0, property); });
}

int QD_NET_SetRegularRecordProperty(int loginHandle, QD_REGULAR_RECORD_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetRegularRecordProperty(0, property); });
}

// The camera and recorder records are distinct types, so passing one to the other's export does
// not compile.
int QD_NET_GetNvrRegularRecordProperty(int loginHandle, QD_NVR_REGULAR_RECORD_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetNvrRegularRecordProperty(0, property); });
}

int QD_NET_SetNvrRegularRecordProperty(int loginHandle, QD_NVR_REGULAR_RECORD_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetNvrRegularRecordProperty(0, property); });
}

int QD_NET_GetRegularSnapProperty(int loginHandle, QD_REGULAR_SNAP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetRegularSnapProperty(0, property); });
}

// Snapshots have their own record and session calls, so setting them does not go through the
// regular recording calls above.
int QD_NET_SetRegularSnapProperty(int loginHandle, QD_REGULAR_SNAP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetRegularSnapProperty(0, property); });
}

int QD_NET_GetNvrRegularSnapProperty(int loginHandle, QD_NVR_REGULAR_SNAP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetNvrRegularSnapProperty(0, property); });
}

// The last of the recorder forms; the exports after it have a single form each.
int QD_NET_SetNvrRegularSnapProperty(int loginHandle, QD_NVR_REGULAR_SNAP_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetNvrRegularSnapProperty(0, property); });
}

// Reached with a login handle only, and so only for channel 0.
int QD_NET_GetROIProperty(int loginHandle, QD_ROI_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetROIProperty(0, property); });
}

int QD_NET_SetROIProperty(int loginHandle, QD_ROI_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetROIProperty(0, property); });
}

int QD_NET_GetLDCProperty(int loginHandle, QD_LDC_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.GetLDCProperty(0, property); });
}

int QD_NET_SetLDCProperty(int loginHandle, QD_LDC_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle, [&](CClient& session) { return session.SetLDCProperty(0, property); });
}

// The property pointer goes on as given; as in the neighbouring exports, this wrapper makes no
// null test.
int QD_NET_GetVideoOutputProperty(int loginHandle, QD_VIDEO_OUTPUT_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetVideoOutputProperty(0, property); });
}

int QD_NET_SetVideoOutputProperty(int loginHandle, QD_VIDEO_OUTPUT_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetVideoOutputProperty(0, property); });
}

// Passes channel 0 even for these common settings, unlike the device information and time calls,
// because the session method has a channel parameter.
int QD_NET_GetCommonSysProperty(int loginHandle, QD_COMMON_SYS_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.GetCommonSysProperty(0, property); });
}

int QD_NET_SetCommonSysProperty(int loginHandle, QD_COMMON_SYS_PROPERTY* property)
{
    return CClientHold::OnLogin(loginHandle,
                                [&](CClient& session) { return session.SetCommonSysProperty(0, property); });
}
