// Interface of the access plug-ins (device protocol, client-server, P2P):
// callback types and the entry points the client SDK looks up by name.
// Every entry returns 0 or more on success and -1 on failure unless its
// comment says otherwise. A record handed to a callback belongs to the
// caller and lives only during the call; the callee copies what it keeps.
// Callback results are ignored except where noted.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdContext.h>
#include <qd/QdEnums.h>
#include <qd/QdRecords.h>

// ---------------------------------------------------------------------------
// Callback types

// Frames of live, playback and download streams.
typedef int (*QdDataCallback)(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user);
// Result of a record search. The record list and its elements are
// allocated for the call and owned by the receiver; the list may be null.
// QdSearchRecord returns this callback's result.
typedef int (*QdRecordCallback)(__tagQdRecordParam* records, void* user);
// Result of a device search or of a configuration request; data is null
// when the result carries no records.
typedef int (*QdResultCallback)(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);
// Events (qd/QdEvents.h): count is always 1; third carries the producer's
// value (0, or 1 for server notifications and heartbeats) and consumers
// do not act on it.
typedef int (*QdEventCallback)(__tagQdEventInfo* event, int count, int third, void* user);
// Playback and download position reports.
typedef int (*QdPositionCallback)(__tagQdChannelContext* channel, __tagQdPositionParam* position, void* user);

// ---------------------------------------------------------------------------
// Server SDK callbacks (the server side behind the forwarding service). The
// user value is a handle number or a connection id widened to a pointer.

typedef QdResultCallback QdSvrResultCallback;
typedef int (*QdSvrRecordSearchCallback)(int result, __tagQdRecordParam* records, void* user);
typedef int (*QdSvrPlaybackControlCallback)(const __tagQdPlayBackCtrl* control, int result, void* user);
typedef int (*QdSvrLoginCallback)(int result, const __tagQdDeviceParam* device, int loginId, void* user);
typedef int (*QdSvrEventCallback)(__tagQdEventInfo* event, int count, void* user);
typedef int (*QdSvrFrameCallback)(__tagQdDataParam* data, void* user);
typedef int (*QdSvrMessageCallback)(const __tagQdMessageParam* message, void* user);
typedef int (*QdSvrConnectionStatusCallback)(const __tagQdConnectionStatusParam* status, void* user);
typedef int (*QdSvrPlaybackStatusCallback)(__tagQdEventInfo* event, int count, void* user);
typedef int (*QdSvrPositionCallback)(__tagQdPositionParam* position, void* user);
typedef int (*QdSvrPictureDownloadCallback)(__tagQdRecordElementParam* elements, int count, void* user);
typedef int (*QdSvrEMapPictureDownloadCallback)(__tagQdEMapInfo* maps, int count, void* user);

// ---------------------------------------------------------------------------
// Entry points shared by the access plug-ins. Calling order per device:
// connect, set the event callback, log in, (auto connect), event, start
// event, add event channels; streams; then stop event, delete event
// channels, close event, log out, disconnect.

extern "C" {

// Process-wide start and end; the argument is not read.
int QdNetAccessInitialize(int reserved);
int QdNetAccessCleanup(int reserved);
// Process-wide connection wait, try count and try interval for later connects.
int QdSetWaitTime(void* reserved, int waitSeconds, int tries, int intervalSeconds);

// Creates the per-device object in the context's object slot (-1 when it is
// taken) and tests that the device can be reached.
int QdConnectDevice(__tagQdDeviceContext* device);
// Destroys the per-device object and empties the slot.
int QdDisConnectDevice(__tagQdDeviceContext* device);
// Device login. A server login answers qd::login_result codes.
int QdLoginDevice(__tagQdDeviceContext* device);
int QdLogoutDevice(__tagQdDeviceContext* device);
// Switches automatic reconnection on (non-zero) or off.
int QdSetAutoConnect(__tagQdDeviceContext* device, int on);

// LAN device search; owner must not be null. Results arrive as request
// types 7 (one device, data holds one __tagQdDeviceNetParam) and 8 (end).
int QdStartSearchDevice(void* owner, int reserved, QdResultCallback callback, void* user);
// Stops the search when owner is not null; always 0.
int QdStopSearchDevice(void* owner);
// Leaves the record untouched.
int QdGetVersion(__tagQdDeviceContext* device, __tagQdVersionInfo* version);

int QdOpenRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel, QdDataCallback callback, void* user);
int QdCloseRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel);
// One PTZ command over the open live stream.
int QdPtzControl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPtzParam* ptz);

// Record search; the callback may run inside this call.
int QdSearchRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdSearchRecordParam* search,
                   QdRecordCallback callback, void* user);
int QdPlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user);
int QdPlaybackCtrl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackCtrl* control);
int QdPlaybackStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel);
// Returns the download's stream handle (0 or more) on success.
int QdDownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user);
int QdDownloadStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel);
int QdSetDownloadPositionCallback(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                  QdPositionCallback callback, void* user);
int QdDownloadPosition(__tagQdDeviceContext* device, __tagQdChannelContext* channel);

// Attaches the device to / detaches it from alarm delivery.
int QdEvent(__tagQdDeviceContext* device);
int QdCloseEvent(__tagQdDeviceContext* device);
// Subscribes channels to alarms with the event callback set at that moment.
int QdAddEventParam(__tagQdDeviceContext* device, void* reserved, int reservedValue,
                    const __tagQdChannelParam* channels, int count);
int QdDelEventParam(__tagQdDeviceContext* device, void* reserved, int reservedValue,
                    const __tagQdChannelParam* channels, int count);
int QdSetEventCallback(__tagQdDeviceContext* device, QdEventCallback callback, void* user);
int QdStartEvent(__tagQdDeviceContext* device);
int QdStopEvent(__tagQdDeviceContext* device);

// A device's network settings; requestType, count, callback and user are
// accepted and not used.
int QdSetNetParam(__tagQdDeviceContext* device, int requestType, __tagQdDeviceNetParam* net, int count,
                  QdResultCallback callback, void* user);
int QdGetNetParam(__tagQdDeviceContext* device, int requestType, __tagQdDeviceNetParam* net, int count,
                  QdResultCallback callback, void* user);
// Starts a firmware upgrade from the file at path (progress: event 304).
int QdUpgrade(__tagQdDeviceContext* device, const char* path);

// ---------------------------------------------------------------------------
// Entry points of the client-server plug-in only. Requests answer through
// the result callback; type is checked against the codes each entry serves.

int QdGetServerParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdServerInfo* servers, int count,
                     QdResultCallback callback, void* user);
int QdSetStorageParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdStorageInfo* storages, int count,
                      QdResultCallback callback, void* user);
int QdSetChannelScheduleParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                              __tagQdChannelScheduleInfo* schedules, int count, QdResultCallback callback, void* user);
int QdSetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdDeviceParam* devices,
                     int deviceCount, __tagQdChannelParam* channels, int channelCount, QdResultCallback callback,
                     void* user);
// The four middle arguments are not used.
int QdGetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void* reserved1, int reserved2,
                     void* reserved3, int reserved4, QdResultCallback callback, void* user);
int QdGetUserParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void* reserved1, int reserved2,
                   QdResultCallback callback, void* user);
int QdGetChannelRightsParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserChannelRights* rights,
                            int count, QdResultCallback callback, void* user);
int QdGetViewGroupInfo(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                       QdResultCallback callback, void* user);
int QdGetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                       QdResultCallback callback, void* user);
int QdSetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroup* group,
                       QdResultCallback callback, void* user);
// Registers for position reports of a playback.
int QdPlaybackPosition(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackCtrl* control,
                       QdPositionCallback callback, void* user);
// Not supported: always -1.
int QdDownloadPicture(__tagQdDeviceContext* device, __tagQdRecordElementParam* elements, int count);
int QdStopDownloadPicture(__tagQdDeviceContext* device);
// Downloads the pictures of the record elements (into their PictureInfo).
int QdDownloadPicture2(__tagQdDeviceContext* device, __tagQdRecordElementParam* elements, int count);
int QdSendHeartbeat(__tagQdDeviceContext* device);
// The third argument is not used.
int QdManualRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, void* reserved);
int QdSetArchiveParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdArchiveinfo* archives, int count,
                      QdResultCallback callback, void* user);
int QdSetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
              QdResultCallback callback, void* user);
int QdGetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
              QdResultCallback callback, void* user);
// Downloads the map pictures (into imageData / imageSize).
int QdDownloadEMapPicture(__tagQdDeviceContext* device, __tagQdEMapInfo* maps, int count);
int QdSearchHistoryAlarm(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdSearchAlarmParam* search,
                         QdResultCallback callback, void* user);

} // extern "C"

// ---------------------------------------------------------------------------
// Function-pointer types of the entries, for lookups by name; taken from
// the declarations so they cannot drift.
typedef decltype(&QdNetAccessInitialize) PFN_QdNetAccessInitialize;
typedef decltype(&QdNetAccessCleanup) PFN_QdNetAccessCleanup;
typedef decltype(&QdSetWaitTime) PFN_QdSetWaitTime;
typedef decltype(&QdConnectDevice) PFN_QdConnectDevice;
typedef decltype(&QdDisConnectDevice) PFN_QdDisConnectDevice;
typedef decltype(&QdLoginDevice) PFN_QdLoginDevice;
typedef decltype(&QdLogoutDevice) PFN_QdLogoutDevice;
typedef decltype(&QdSetAutoConnect) PFN_QdSetAutoConnect;
typedef decltype(&QdStartSearchDevice) PFN_QdStartSearchDevice;
typedef decltype(&QdStopSearchDevice) PFN_QdStopSearchDevice;
typedef decltype(&QdGetVersion) PFN_QdGetVersion;
typedef decltype(&QdOpenRealplay) PFN_QdOpenRealplay;
typedef decltype(&QdCloseRealplay) PFN_QdCloseRealplay;
typedef decltype(&QdPtzControl) PFN_QdPtzControl;
typedef decltype(&QdSearchRecord) PFN_QdSearchRecord;
typedef decltype(&QdPlaybackRecord) PFN_QdPlaybackRecord;
typedef decltype(&QdPlaybackCtrl) PFN_QdPlaybackCtrl;
typedef decltype(&QdPlaybackStop) PFN_QdPlaybackStop;
typedef decltype(&QdDownloadRecord) PFN_QdDownloadRecord;
typedef decltype(&QdDownloadStop) PFN_QdDownloadStop;
typedef decltype(&QdSetDownloadPositionCallback) PFN_QdSetDownloadPositionCallback;
typedef decltype(&QdDownloadPosition) PFN_QdDownloadPosition;
typedef decltype(&QdEvent) PFN_QdEvent;
typedef decltype(&QdCloseEvent) PFN_QdCloseEvent;
typedef decltype(&QdAddEventParam) PFN_QdAddEventParam;
typedef decltype(&QdDelEventParam) PFN_QdDelEventParam;
typedef decltype(&QdSetEventCallback) PFN_QdSetEventCallback;
typedef decltype(&QdStartEvent) PFN_QdStartEvent;
typedef decltype(&QdStopEvent) PFN_QdStopEvent;
typedef decltype(&QdSetNetParam) PFN_QdSetNetParam;
typedef decltype(&QdGetNetParam) PFN_QdGetNetParam;
typedef decltype(&QdUpgrade) PFN_QdUpgrade;
typedef decltype(&QdGetServerParam) PFN_QdGetServerParam;
typedef decltype(&QdSetStorageParam) PFN_QdSetStorageParam;
typedef decltype(&QdSetChannelScheduleParam) PFN_QdSetChannelScheduleParam;
typedef decltype(&QdSetDeviceParam) PFN_QdSetDeviceParam;
typedef decltype(&QdGetDeviceParam) PFN_QdGetDeviceParam;
typedef decltype(&QdGetUserParam) PFN_QdGetUserParam;
typedef decltype(&QdGetChannelRightsParam) PFN_QdGetChannelRightsParam;
typedef decltype(&QdGetViewGroupInfo) PFN_QdGetViewGroupInfo;
typedef decltype(&QdGetViewGroupData) PFN_QdGetViewGroupData;
typedef decltype(&QdSetViewGroupData) PFN_QdSetViewGroupData;
typedef decltype(&QdPlaybackPosition) PFN_QdPlaybackPosition;
typedef decltype(&QdDownloadPicture) PFN_QdDownloadPicture;
typedef decltype(&QdStopDownloadPicture) PFN_QdStopDownloadPicture;
typedef decltype(&QdDownloadPicture2) PFN_QdDownloadPicture2;
typedef decltype(&QdSendHeartbeat) PFN_QdSendHeartbeat;
typedef decltype(&QdManualRecord) PFN_QdManualRecord;
typedef decltype(&QdSetArchiveParam) PFN_QdSetArchiveParam;
typedef decltype(&QdSetEMap) PFN_QdSetEMap;
typedef decltype(&QdGetEMap) PFN_QdGetEMap;
typedef decltype(&QdDownloadEMapPicture) PFN_QdDownloadEMapPicture;
typedef decltype(&QdSearchHistoryAlarm) PFN_QdSearchHistoryAlarm;
