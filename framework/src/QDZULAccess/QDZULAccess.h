// The exported functions of the device protocol client.
//
// Handles: a login handle is 0..511 (-1 reports a failure); a stream handle
// is (login handle << 16) | stream index. Functions taking a stream handle
// find the session from its upper 16 bits and the stream from its low 16
// bits read as a signed number.
//
// Plain functions are exported under their bare names (extern "C"); the
// others under the name g++ gives their C++ signature, so their parameter
// types are part of the interface and must stay exactly as declared.
//
// Results: 0 (or a handle) on success, -1 on failure; a call that finds no
// session for its handle gives -1 unless noted. Calls may come from any
// thread; callbacks run on the library's threads, and the buffers handed to
// them are valid only during the call.
#pragma once

#include <qdnet/QdNetTypes.h>

#define QDNET_API __attribute__((visibility("default")))

extern "C" {

// ---- Life cycle and settings ----
// Counted: each Startup needs its Cleanup; the last Cleanup ends the library.
QDNET_API int QD_NET_Startup();
QDNET_API void QD_NET_Cleanup();
// Device search over UDP broadcast; a null reply ends it. The target is
// 255.255.255.255:6789 unless WARDEX_DEVICE_SEARCH_TARGET ("address[:port]")
// names another when the library starts.
QDNET_API int QD_NET_StartSearchDevice(QdNetSearchCallback callback, void* user);
QDNET_API int QD_NET_StopSearchDevice();
// Connect wait in ms (clamped to 500..50000), reconnect tries (-1
// unlimited) and the least seconds between two tries of one channel.
QDNET_API void QD_NET_SetWaitTime(int waitMs, int tries, int intervalSeconds);
// The one message callback of the process; codes as in qd::net_message.
QDNET_API void QD_NET_SetMessageCallBack(QdNetMessageCallback callback, void* user);

// ---- Login ----
QDNET_API int QD_NET_Login(_QD_CLIENTINFO* record);
// Releases the login; the session goes once no call is using it.
QDNET_API int QD_NET_Logout(int loginHandle);

// ---- Streams ----
// The first call of each stream's callback carries the 24-byte stream
// header (kind 2); frames carry the local clock in milliseconds.
QDNET_API int QD_NET_RealPlayStart(int loginHandle, _QD_CLIENTINFO* record, QdNetStreamDataCallback callback,
                                   void* user);
QDNET_API int QD_NET_RealPlayStop(int streamHandle);
QDNET_API int QD_NET_SearchRecordFile(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_GREP_INFO* request,
                                      QD_PLAYBACK_FILE_INFO* array, int max, int* count);
QDNET_API int QD_NET_PlayBackStart(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file,
                                   QdNetStreamDataCallback callback, void* user);
// 0 in every case.
QDNET_API int QD_NET_PlayBackStop(int streamHandle);
QDNET_API int QD_NET_DownloadRecordFileStart(int loginHandle, _QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file,
                                             const char* fileName, QdNetStreamDataCallback callback, void* user);
// 0 in every case.
QDNET_API int QD_NET_DownloadRecordFileStop(int streamHandle);
QDNET_API int QD_NET_PlayBackPause(int streamHandle, int pause);
QDNET_API int QD_NET_PlayBackSpeed(int streamHandle, unsigned speed);
QDNET_API int QD_NET_PlayBackSeek(int streamHandle, int position);
QDNET_API int QD_NET_PlayBackByFrame(int streamHandle);
// 0 in every case.
QDNET_API int QD_NET_ClientSetRestoreFrame(int streamHandle, unsigned value);
// The session's login state word; 0 without a session.
QDNET_API long QD_NET_ClientGetLoginState(int handle);
// 0 in every case.
QDNET_API int QD_NET_ClientGetRealPlayState(int streamHandle);

// ---- PTZ ----
QDNET_API int QD_NET_PTZCtrl(int streamHandle, QD_PTZ_OPTION* option);

// ---- Alarm masks ----
// Byte 0: bit k when scope entry k+1 is present with capability bit 3;
// byte 1 the same for bit 4.
QDNET_API int QD_NET_GetAlarmScopeV2(int loginHandle, char* masks);
// The 6-byte summary of alarm 1 (camera layout): S2, S1, bit 3 of any A
// byte (0/1), the weight (1, 2, 4) of the group whose B byte has bit 3, and
// the same two for bit 4.
QDNET_API int QD_NET_GetAlarmPropertyV2(int loginHandle, unsigned char* summary);
QDNET_API int QD_NET_SetAlarmPropertyV2(int loginHandle, unsigned char* summary);

// ---- Device settings ----
QDNET_API int QD_NET_SetImageProperty(int loginHandle, QD_IMAGE_PROPERTY* property);
QDNET_API int QD_NET_GetImageProperty(int loginHandle, QD_IMAGE_PROPERTY* property);
QDNET_API int QD_NET_GetEncodingScope(int loginHandle, QD_ENCODING_SCOPE* scope);
QDNET_API int QD_NET_SetEncodingProperty(int loginHandle, QD_ENCODING_PROPERTY* records, int count);
QDNET_API int QD_NET_GetEncodingProperty(int loginHandle, int stream, QD_ENCODING_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetNetParam(int loginHandle, QD_NET_PROPERTY* property);
QDNET_API int QD_NET_GetNetParam(int loginHandle, QD_NET_PROPERTY* property);
QDNET_API int QD_NET_SetTimeParam(int loginHandle, QD_TIME_INFO* time);
QDNET_API int QD_NET_GetTimeParam(int loginHandle, QD_TIME_INFO* time);
QDNET_API int QD_NET_UserConfig(int loginHandle, QD_USER_INFO_* account, int operation);
QDNET_API int QD_NET_GetUserInfo(int loginHandle, QD_USER_INFO_* array, int max, int* count);
QDNET_API int QD_NET_GetMDInfo(int loginHandle, QD_MOTIONDETECTION_EX_PROPERTY* info);
QDNET_API int QD_NET_SetMDInfo(int loginHandle, QD_MOTIONDETECTION_EX_PROPERTY* info);
QDNET_API int QD_NET_GetVideoCover(int streamHandle, QD_VIDEOCOVER_PROPERTY* cover);
QDNET_API int QD_NET_SetVideoCover(int streamHandle, QD_VIDEOCOVER_PROPERTY* cover);
QDNET_API int QD_NET_Reboot(int loginHandle);
QDNET_API int QD_NET_Reset(int loginHandle);
QDNET_API int QD_NET_GetLogFile(int loginHandle, QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count);
QDNET_API int QD_NET_GetSmtp(int loginHandle, QD_SMTP_PROPERTY* property);
QDNET_API int QD_NET_SetSmtp(int loginHandle, QD_SMTP_PROPERTY* property);
QDNET_API int QD_NET_GetFtp(int loginHandle, QD_FTP_PROPERTY* property);
QDNET_API int QD_NET_SetFtp(int loginHandle, QD_FTP_PROPERTY* property);
QDNET_API int QD_NET_GetDDNS(int loginHandle, QD_DDNS_PROPERTY* property);
QDNET_API int QD_NET_SetDDNS(int loginHandle, QD_DDNS_PROPERTY* property);
QDNET_API int QD_NET_GetOSD(int loginHandle, QD_DISPLAY_PROPERTY* property);
QDNET_API int QD_NET_SetOSD(int loginHandle, QD_DISPLAY_PROPERTY* property);
QDNET_API int QD_NET_GetAudio(int loginHandle, QD_AUDIO_PROPERTY* property);
QDNET_API int QD_NET_SetAudio(int loginHandle, QD_AUDIO_PROPERTY* property);
QDNET_API int QD_NET_GetDeviceInfo(int loginHandle, QD_DEV_INFO* info);
QDNET_API int QD_NET_SetDeviceInfo(int loginHandle, QD_DEV_INFO* info);
QDNET_API int QD_NET_Upgrade(int loginHandle, const char* path);
QDNET_API int QD_NET_GetTimeReboot(int loginHandle, QD_SYSREBOOT_PROPERTY* property);
QDNET_API int QD_NET_SetTimeReboot(int loginHandle, QD_SYSREBOOT_PROPERTY* property);
QDNET_API int QD_NET_GetP2P(int loginHandle, QD_P2P_PROPERTY* property);
QDNET_API int QD_NET_SetP2P(int loginHandle, QD_P2P_PROPERTY* property);
QDNET_API int QD_NET_GetP2PInfo(int loginHandle, QD_P2P_INFO* info);
QDNET_API int QD_NET_GetAgreementProperty(int loginHandle, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetAgreementProperty(int loginHandle, QD_AGREEMENT_PROPERTY* records, int count);

}  // extern "C"

// ---- Exported under their C++ names ----
// No operation: -1.
QDNET_API int QD_NET_ClientPTZCtrl(int, int, int, int);
QDNET_API int QD_NET_GetPTZProperty(int streamHandle, QD_PTZ_PROPERTY* property);
QDNET_API int QD_NET_SetPTZProperty(int streamHandle, QD_PTZ_PROPERTY* property);
QDNET_API int QD_NET_GetPresetPointProperty(int streamHandle, unsigned char selector,
                                            QD_PRESET_POINT_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetPresetPointProperty(int streamHandle, QD_PRESET_POINT_PROPERTY* records, int count);
QDNET_API int QD_NET_GetCruisePointProperty(int streamHandle, unsigned char first, unsigned char second,
                                            QD_CRUISE_POINT_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetCruisePointProperty(int streamHandle, QD_CRUISE_POINT_PROPERTY* records, int count);
QDNET_API int QD_NET_GetCruiseLineProperty(int streamHandle, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array,
                                           int max, int* count);
QDNET_API int QD_NET_SetCruiseLineProperty(int streamHandle, QD_CRUISE_LINE_PROPERTY* records, int count);
// Reads the settings of serial port 0.
QDNET_API int QD_NET_GetSerialProperty(int loginHandle, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetSerialProperty(int loginHandle, QD_PTZ_SERIAL_PROPERTY* records, int count);
// No operation: -1.
QDNET_API int QD_NET_StartTalk(int);
QDNET_API int QD_NET_StopTalk(int);

// ---- Device settings, exported under their C++ names ----
QDNET_API int QD_NET_GetChannelScope(int loginHandle, QD_CHANNEL_SCOPE* scope);
QDNET_API int QD_NET_GetChannelProperty(int loginHandle, QD_CHANNEL_PROPERTY_* array, int max, int* count);
QDNET_API int QD_NET_SetChannelProperty(int loginHandle, QD_CHANNEL_PROPERTY_* records, int count);
QDNET_API int QD_NET_GetEncodingScope2(int streamHandle, QD_ENCODING_SCOPE* scope);
QDNET_API int QD_NET_ClientGetMDInfo(int loginHandle, QD_MOTION_DETECT_INFO* info);
QDNET_API int QD_NET_ClientSetMDInfo(int loginHandle, QD_MOTION_DETECT_INFO* info);
QDNET_API int QD_NET_GetDvrMDInfo(int loginHandle, QD_NVR_MOTIONDETECTION_PROPERTY* info);
QDNET_API int QD_NET_SetDvrMDInfo(int loginHandle, QD_NVR_MOTIONDETECTION_PROPERTY* info);
QDNET_API int QD_NET_GetDvrVideoCover(int streamHandle, QD_NVR_VIDEOCOVER_PROPERTY* cover);
QDNET_API int QD_NET_SetDvrVideoCover(int streamHandle, QD_NVR_VIDEOCOVER_PROPERTY* cover);
QDNET_API int QD_NET_GetVideoCoverEx(int streamHandle, char* setting);
QDNET_API int QD_NET_SetVideoCoverEx(int streamHandle, char setting, const char* path);
QDNET_API int QD_NET_DvrReset(int loginHandle, unsigned long optionValue);
QDNET_API int QD_NET_GetLogInfo(int loginHandle, QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary);
QDNET_API int QD_NET_DeleteLogFile(int loginHandle, QD_LOG_GREP_INFO* criteria);
QDNET_API int QD_NET_GetSmtp2(int streamHandle, QD_SMTP_PROPERTY* property);
QDNET_API int QD_NET_SetSmtp2(int streamHandle, QD_SMTP_PROPERTY* property);
QDNET_API int QD_NET_GetFtp2(int streamHandle, QD_FTP_PROPERTY* property);
QDNET_API int QD_NET_SetFtp2(int streamHandle, QD_FTP_PROPERTY* property);
QDNET_API int QD_NET_GetDDNS2(int streamHandle, QD_DDNS_PROPERTY* property);
QDNET_API int QD_NET_SetDDNS2(int streamHandle, QD_DDNS_PROPERTY* property);
QDNET_API int QD_NET_GetStorageProperty2(int streamHandle, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetStorageProperty2(int streamHandle, QD_STORAGE_PROPERTY* records, int count);
QDNET_API int QD_NET_GetStorageProperty(int loginHandle, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetStorageProperty(int loginHandle, QD_STORAGE_PROPERTY* records, int count);
QDNET_API int QD_NET_StorageOption(int streamHandle, QD_STORAGE_OPTION* option);
QDNET_API int QD_NET_StorageOption2(int loginHandle, QD_STORAGE_OPTION* option);
QDNET_API int QD_NET_GetStorageInfo(int streamHandle, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count);
QDNET_API int QD_NET_GetStorageInfo2(int loginHandle, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count);
QDNET_API int QD_NET_GetDvrDDNS(int loginHandle, int selector, QD_DDNS_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetDvrDDNS(int loginHandle, QD_DDNS_PROPERTY* records, int count);
QDNET_API int QD_NET_GetOSD2(int streamHandle, QD_DISPLAY_PROPERTY* property);
QDNET_API int QD_NET_SetOSD2(int streamHandle, QD_DISPLAY_PROPERTY* property);
QDNET_API int QD_NET_GetAudio2(int streamHandle, QD_AUDIO_PROPERTY* property);
QDNET_API int QD_NET_SetAudio2(int streamHandle, QD_AUDIO_PROPERTY* property);
QDNET_API int QD_NET_GetAlarmScope(int loginHandle, QD_ALARM_SCOPE* scope);
QDNET_API int QD_NET_GetAlarmProperty(int loginHandle, int selector, QD_ALARM_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetAlarmProperty(int loginHandle, QD_ALARM_PROPERTY* records, int count);
QDNET_API int QD_NET_GetNvrAlarmProperty(int loginHandle, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count);
QDNET_API int QD_NET_SetNvrAlarmProperty(int loginHandle, QD_NVR_ALARM_PROPERTY* records, int count);
QDNET_API int QD_NET_GetRegularRecordProperty(int loginHandle, QD_REGULAR_RECORD_PROPERTY* property);
QDNET_API int QD_NET_SetRegularRecordProperty(int loginHandle, QD_REGULAR_RECORD_PROPERTY* property);
QDNET_API int QD_NET_GetNvrRegularRecordProperty(int loginHandle, QD_NVR_REGULAR_RECORD_PROPERTY* property);
QDNET_API int QD_NET_SetNvrRegularRecordProperty(int loginHandle, QD_NVR_REGULAR_RECORD_PROPERTY* property);
QDNET_API int QD_NET_GetRegularSnapProperty(int loginHandle, QD_REGULAR_SNAP_PROPERTY* property);
QDNET_API int QD_NET_SetRegularSnapProperty(int loginHandle, QD_REGULAR_SNAP_PROPERTY* property);
QDNET_API int QD_NET_GetNvrRegularSnapProperty(int loginHandle, QD_NVR_REGULAR_SNAP_PROPERTY* property);
QDNET_API int QD_NET_SetNvrRegularSnapProperty(int loginHandle, QD_NVR_REGULAR_SNAP_PROPERTY* property);
QDNET_API int QD_NET_GetROIProperty(int loginHandle, QD_ROI_PROPERTY* property);
QDNET_API int QD_NET_SetROIProperty(int loginHandle, QD_ROI_PROPERTY* property);
QDNET_API int QD_NET_GetLDCProperty(int loginHandle, QD_LDC_PROPERTY* property);
QDNET_API int QD_NET_SetLDCProperty(int loginHandle, QD_LDC_PROPERTY* property);
QDNET_API int QD_NET_GetVideoOutputProperty(int loginHandle, QD_VIDEO_OUTPUT_PROPERTY* property);
QDNET_API int QD_NET_SetVideoOutputProperty(int loginHandle, QD_VIDEO_OUTPUT_PROPERTY* property);
QDNET_API int QD_NET_GetCommonSysProperty(int loginHandle, QD_COMMON_SYS_PROPERTY* property);
QDNET_API int QD_NET_SetCommonSysProperty(int loginHandle, QD_COMMON_SYS_PROPERTY* property);
