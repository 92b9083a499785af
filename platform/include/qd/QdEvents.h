// Event, message and result numbers. The same number means different things
// on different channels (23, 214/215, 300...), so each channel has its own
// namespace instead of one flat list.
#pragma once

namespace qd {

// Shared-data library events (CClient event callback).
namespace data_event {
constexpr int DeviceOnline = 1;
constexpr int DeviceOffline = 3;
constexpr int ServerRunning = 151;      // hide the "service stopped" notice
constexpr int ServerStopped = 152;      // show it
constexpr int LoadFinished = 201;       // the user's data finished loading
constexpr int LoadFailed = 202;
constexpr int LoadProgressFirst = 203;  // 203-212, 214, 215: one step each
constexpr int LoadProgressLast = 212;
constexpr int LoadStepSilent = 213;     // a step that does not move the bar
constexpr int LoadProgress214 = 214;
constexpr int LoadProgress215 = 215;
constexpr int LoadProgressSteps = 6;    // the bar's maximum
constexpr int Alarm = 300;              // data: __tagQdAlarmData (664)
constexpr int RecordingStatus = 301;    // data: __tagQdRecordingStatus (300)
constexpr int OnlineStatus = 302;       // data: __tagQdOnlineStatus (100)
constexpr int DiskFull = 3;             // diskState of a recording status
} // namespace data_event

// Client SDK stream events (QdSdkSetEventCallback).
namespace stream_event {
constexpr int Closed = 3;
constexpr int Reconnecting = 5;
constexpr int ReconnectFailed = 6;
constexpr int Started = 9;
constexpr int StartFailed = 10;
constexpr int NoData = 11;
constexpr int NoVideo = 12;
constexpr int ChannelDisabled = 23;
constexpr int RecordWriteError = 26;    // local recording ended by a write error
constexpr int RecordLengthReached = 28; // local recording reached its length
} // namespace stream_event

// Events an access plug-in raises through its event callback.
namespace plugin_event {
constexpr int DeviceOnline = 1;         // data: __tagQdMessageParam
constexpr int DeviceOffline = 3;        // also: the service closed the connection
constexpr int Reconnecting = 5;
constexpr int ReconnectFailed = 6;
constexpr int StreamStarted = 9;        // also a success answer
constexpr int StreamFailed = 10;        // no answer or frame in time, or a bad answer
constexpr int NoData = 11;
constexpr int NoVideo = 12;
constexpr int ControlSucceeded = 15;    // playback control or picture download
constexpr int ControlFailed = 16;
constexpr int Heartbeat = 21;           // third int 1
constexpr int ChannelDisabled = 23;     // data: __tagQdMessageParam
constexpr int ChannelDeleted = 24;      // data: __tagQdMessageParam
constexpr int ViewGroupSaved = 214;
constexpr int ViewGroupSaveFailed = 215;
constexpr int EMapSaved = 218;
constexpr int EMapSaveFailed = 219;
constexpr int Alarm = 300;              // data: __tagQdAlarmData
constexpr int RecordingStatus = 301;    // data: __tagQdRecordingStatus
constexpr int OnlineStatus = 302;       // data: __tagQdOnlineStatus
constexpr int Upgrade = 304;            // data: __tagQdUpgradeEvent
constexpr int ThirdPlain = 0;           // third int of plain events
constexpr int ThirdNotification = 1;    // third int of server notifications and heartbeats
} // namespace plugin_event

// code of an upgrade event record.
namespace upgrade_code {
constexpr int Finished = 280;
constexpr int Failed = 281;
constexpr int Progress = 282;           // percent is set
} // namespace upgrade_code

// Alarm service to its host.
namespace alarm_service_event {
constexpr int Alarm = 300;              // data: __tagQdAlarmData
constexpr int ChannelStatus = 302;      // data: __tagQdOnlineStatus, status 1 online / 3 offline
constexpr int StatusOnline = 1;
constexpr int StatusOffline = 3;
} // namespace alarm_service_event

// Server SDK to the forwarding service.
namespace server_event {
constexpr int StreamStarted = 9;        // stream message type
constexpr int ChannelDisabled = 23;     // channel announcement, __tagQdMessageParam
constexpr int ChannelDeleted = 24;
constexpr int Alarm = 300;
constexpr int RecordingStatus = 301;
constexpr int OnlineStatus = 302;
constexpr int MediaChannelDisabled = -2; // media registration results; other negatives fail
constexpr int MediaNoRecordData = -4;
} // namespace server_event

// Cloud access facade messages (__tagNewP2PMessageParam code).
namespace p2p_message {
constexpr int StreamStarting = 1;       // followed by 9
constexpr int StreamStarted = 9;        // first frame or play accepted
constexpr int LiveRestartFailed = 10;
constexpr int RecordFileEnd = 19;
} // namespace p2p_message

// Display message callback: the player's messages 256-259 become 25-28.
namespace display_message {
constexpr int First = 25;
constexpr int Last = 28;
constexpr int PlayerFirst = 256;
constexpr int PlayerLast = 259;
} // namespace display_message

// Device protocol client message callback codes.
namespace net_message {
constexpr int ReloginSucceeded = 0;
constexpr int CommandLostRelogin = 1;   // command connection lost, re-login under way
constexpr int CommandLost = 2;
constexpr int StreamDescription = 3;
constexpr int LiveStreamLost = 5;
constexpr int StreamRefused = 6;
constexpr int ChannelEventFirst = 256;  // 256-261: channel events 15-20
constexpr int ChannelEventLast = 261;
constexpr int AlarmPush = 512;          // data: push body, byte 0 the channel
constexpr int UpgradeProgress = 1024;   // data: int* percent
constexpr int FirmwareAccepted = 1025;
constexpr int UploadFailed = 1026;
constexpr int PlaybackEnded = 1280;
constexpr int DownloadProgress = 1281;  // data: unsigned long* bytes
constexpr int DownloadDelivered = 1282;
} // namespace net_message

// result of __tagQdDeviceOperResult; other values are the server's codes.
namespace oper_result {
constexpr int Success = 0;
constexpr int Failure = -1;             // also: no answer
} // namespace oper_result

// CClient::LoginServer and a server QdLoginDevice.
namespace login_result {
constexpr int LoggedIn = 7;
constexpr int Unreachable = 2;
constexpr int AuthenticationFailed = 8; // also: no answer
constexpr int TooManyConnections = 22;
// The server could not verify the credentials (its user database is down).
constexpr int ServerFailure = 10;
constexpr int BadArguments = -1;
} // namespace login_result

} // namespace qd
