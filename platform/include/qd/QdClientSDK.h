// The client SDK: connects devices and servers through the access plug-ins,
// moves their streams into the display bridge and hands data, events and
// results to its callers. Handles are ints issued per kind (connection,
// stream, window, download, record, event, search), never 0; every failure
// is -1 unless a comment says otherwise, and every call takes negative or
// unknown handles without harm.
//
// Callbacks run on threads of the SDK and its plug-ins, never inside the
// caller's call; what they carry stays the SDK's and lives only during the
// call. Once a stop, logout, disconnect, close or QdClientSDKCleanup call
// has returned, no callback runs for the handles it ended.
//
// The functions marked "(ours)" are this SDK's own additions: record search,
// the server's list requests and login code, a window release, the raw
// frames of a stream and the e-map pictures of a server.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>
#include <qd/QdRecords.h>

// Events of a connection: stream events (qd::stream_event), device events
// 1 and 3, alarms (300) and the server's notifications. channelIndex is the
// producer's value.
typedef int (*QdSdkEventCallback)(__tagQdEventInfo* event, int eventNum, int channelIndex, void* user);
// One call per drawn picture.
typedef void (*QdSdkDrawCallback)(void* drawingContext, void* user);
// Playback position: the u32 at byte 52 holds seconds since 1970.
typedef int (*QdSdkPositionCallback)(__tagQdPositionParam* position, void* user);
// One call per downloaded block; its time stamp is in seconds since 1970,
// and the last block (data null, length 0) carries the download's stop time.
typedef int (*QdSdkDownloadCallback)(int download, __tagQdDataParam* data, void* user);
// LAN device search reports (request type 7 one device, 8 the end) and the
// results of configuration requests.
typedef int (*QdSdkResultCallback)(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);
// Record search result, or null when the search failed.
typedef int (*QdSdkRecordCallback)(__tagQdRecordParam* records, void* user);
// (ours) Frames of a live or playback stream as they arrive.
typedef int (*QdSdkStreamDataCallback)(int stream, __tagQdDataParam* data, void* user);

extern "C" {

// ---------------------------------------------------------------------------
// Life. QdInitClientSDK loads the access plug-ins and the display bridge
// (file names from the settings file clientsdk.ini beside the library, or
// the file named by QDCLIENTSDK_CONFIG); a later call only adds a hold.
// QdClientSDKCleanup gives one hold back; the last ends every handle and
// unloads them (a caller first ends the handles it opened itself). The SDK
// can be initialised again afterwards.
int QdInitClientSDK();
int QdClientSDKCleanup();

// ---------------------------------------------------------------------------
// Connections. count 1, or 2 for a device behind a server (the server's
// record first). Blocks until the attempt has ended.
int QdSdkConnectDevice(__tagQdDeviceParam* devices, int count);
int QdSdkDisConnectDevice(int connection);
// 0 logged in, -1 on every failure.
int QdSdkLoginDevice(int connection);
// (ours) The server's own login code: 7 logged in, 8 refused or no answer,
// 22 the server is full, -1 bad arguments or not a server connection.
int QdSdkLoginServer(int connection);
int QdSdkLogoutDevice(int connection);
// Non-zero: the connection is restored by itself after a loss (events 5
// and 6 for streams, 3 and 1 for the device).
int QdSdkSetAutoConnect(int connection, int on);
int QdSdkSendHeartbeat(int connection);
// One callback per connection; a later call replaces it and returns once no
// delivery of the old one runs on another thread.
int QdSdkSetEventCallback(int connection, QdSdkEventCallback callback, void* user);

// ---------------------------------------------------------------------------
// Alarm events of a device connection.
int QdSdkEvent(int connection);
int QdSdkStartEvent(int event);
int QdSdkStopEvent(int event);
int QdSdkCloseEvent(int event);
// 0 when the channels are subscribed.
int QdSdkAddEventParam(int event, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                       int channelCount);
int QdSdkDelEventParam(int event, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                       int channelCount);

// ---------------------------------------------------------------------------
// Windows and streams. A window is the native window id of a play widget
// (an X11 window id; null decodes without drawing).
int QdSdkCreateWindow(const __tagQdWindowDesc* window);
// (ours) Frees a window; a stream still drawing into it keeps it until the
// stream stops.
int QdSdkReleaseWindow(int window);
int QdSdkRealplay(int connection, __tagQdChannelParam* channel);
int QdSdkPlayback(int connection, __tagQdChannelParam* channel, __tagQdPlayBackParam* playback);
int QdSdkSetPlayWindow(int stream, int window);
// Read when the stream's picture starts (1: fisheye).
int QdSdkSetDisplayMode(int stream, int mode);
int QdSdkSetVideoDrawCallback(int stream, QdSdkDrawCallback callback, void* user);
// Reports the playback's start (or last seek) plus the media time played.
int QdSdkSetPlayerPositionCallback(int stream, QdSdkPositionCallback callback, void* user);
// (ours) Frames of the stream as they arrive; a stream with this callback
// and no window is not decoded.
int QdSdkSetStreamDataCallback(int stream, QdSdkStreamDataCallback callback, void* user);
// Event 9 (started) or 10 (failed) follows on the connection's callback.
int QdSdkStartRealplay(int stream);
int QdSdkStopRealplay(int stream);
int QdSdkStartPlayback(int stream);
int QdSdkStopPlayback(int stream);
// The playback of the channel on the connection; 0 or more on success.
int QdSdkPlaybackControl(int connection, __tagQdDeviceParam* devices, int count, __tagQdChannelParam* channel,
                         __tagQdPlayBackCtrl* control);
// The first 1032 bytes of the record are read (path, file type, part
// length in seconds); events 26 (write error) and 28 (part length reached)
// end a recording.
int QdSdkStartRecord(int stream, __tagQdExportRecordParam* record);
int QdSdkStopRecord(int stream, int reason);
int QdSdkSnapshot(int stream, const char* path, int pictureType);
int QdSdkOpenSound(int stream);
int QdSdkCloseSound(int stream);
int QdSdkPtzControl(int connection, __tagQdDeviceParam* devices, int count, __tagQdChannelParam* channel,
                    __tagQdPtzParam* ptz);
// Bytes per second over the last whole second; nothing is written before.
int QdSdkGetDataRate(int stream, float* bytesPerSecond, void* reserved);
int QdSdkRefreshWindow(int stream);
// -1 and 0 x 0 while no picture has been decoded.
int QdSdkGetVideoSize(int stream, int* width, int* height);
int QdSdkShowRect(int stream, __tagQdRect* rect);
int QdSdkSetFishEyeMode(int stream, int window, int mode);
int QdSdkSetFisheyeLookAt(int stream, int subView, __tagQdFisheyeLookAtParam* lookAt);
int QdSdkPaintShape(int stream, __tagQdPaintParam* shapes, int count);
int QdSdkPaintClean(int stream);

// ---------------------------------------------------------------------------
// Downloads and export files.
// playback: mode 1 one record piece (elementCount 1, elements), 2 a time
// range; the handle is above 0.
int QdSdkDownload(int connection, __tagQdChannelParam* channel, __tagQdPlayBackParam* playback);
int QdSdkSetDownloadCallback(int download, QdSdkDownloadCallback callback, void* user);
int QdSdkStartDownload(int download);
int QdSdkStopDownload(int download);
// A ".mov" file named by the record (UTF-8, file type 3); frames are timed
// by their count and the stream's frame rate.
int QdSdkCreateRecord(__tagQdExportRecordParam* record);
int QdSdkInputRecordData(int record, __tagQdDataParam* data);
int QdSdkCloseRecord(int record);
// Fills each element's picture buffer, at most PictureSize bytes, and sets
// PictureSize (below 1: no picture).
int QdSdkDownloadPicture2(int connection, __tagQdRecordElementParam* elements, int count);
// (ours) A server's e-map pictures into imageData, at most imageSize bytes;
// imageSize is set to the bytes written.
int QdSdkDownloadEMapPicture(int connection, __tagQdEMapInfo* maps, int count);

// ---------------------------------------------------------------------------
// LAN device search, network parameters, storage.
// filter: a zeroed device record with vendor and device type. No report
// comes before the call has returned, and every handle gets exactly one
// end report (8), the last.
int QdSdkOpenSearchDevice(__tagQdDeviceParam* filter, int option, QdSdkResultCallback callback, void* user);
int QdSdkCloseSearchDevice(int search);
// Synchronous: the record holds the device's settings on return.
int QdSdkGetNetParam(int connection, int requestType, __tagQdDeviceNetParam* net, int count,
                     QdSdkResultCallback callback, void* user);
// A server connection that never logged in logs in first.
int QdSdkSetStorageParam(int connection, int requestType, __tagQdStorageInfo* storages, int count,
                         QdSdkResultCallback callback, void* user);

// ---------------------------------------------------------------------------
// (ours) Record search: 1 when started; then exactly one callback on an SDK
// thread with the result or null.
int QdSdkSearchRecord(int connection, __tagQdChannelParam* channel, __tagQdSearchRecordParam* search,
                      QdSdkRecordCallback callback, void* user);

// (ours) A server's lists, answered through the result callback (records as
// the server's plug-in hands them; device lists carry the channels as the
// second array). 0 or more when the request went out.
int QdSdkGetDeviceParam(int connection, int requestType, QdSdkResultCallback callback, void* user);
int QdSdkGetUserParam(int connection, int requestType, QdSdkResultCallback callback, void* user);
int QdSdkGetChannelRightsParam(int connection, int requestType, __tagQdUserChannelRights* key, int count,
                               QdSdkResultCallback callback, void* user);
int QdSdkGetViewGroupInfo(int connection, int requestType, __tagQdViewGroupInfo* key, QdSdkResultCallback callback,
                          void* user);
int QdSdkGetViewGroupData(int connection, int requestType, __tagQdViewGroupInfo* key, QdSdkResultCallback callback,
                          void* user);
int QdSdkGetEMap(int connection, int requestType, __tagQdUserEMapInfo* key, QdSdkResultCallback callback, void* user);
int QdSdkGetServerParam(int connection, int requestType, QdSdkResultCallback callback, void* user);

} // extern "C"
