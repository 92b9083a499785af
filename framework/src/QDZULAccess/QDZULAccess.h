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

// ---- Device settings ----
QDNET_API int QD_NET_SetNetParam(int loginHandle, QD_NET_PROPERTY* property);
QDNET_API int QD_NET_GetNetParam(int loginHandle, QD_NET_PROPERTY* property);
QDNET_API int QD_NET_SetTimeParam(int loginHandle, QD_TIME_INFO* time);
QDNET_API int QD_NET_GetTimeParam(int loginHandle, QD_TIME_INFO* time);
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

