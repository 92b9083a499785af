// Row records, list records and value helpers of the configuration database.
// A row record holds one row of its table, fields named after the columns; a
// list record holds a count and an array of row records made with array new.
// Lists and single records that a query returns go back to the matching
// release operation of the service object.
#pragma once

#include <cstdint>
#include <string>

namespace stowbase {

struct DB_CONNECTION_PROPERTY {
    DB_CONNECTION_PROPERTY();
    DB_CONNECTION_PROPERTY(std::string host, int port, std::string user, std::string password, std::string dbName,
                           unsigned int initArg1, unsigned int initArg2, bool initFlag1, bool initFlag2);
    DB_CONNECTION_PROPERTY(const DB_CONNECTION_PROPERTY&) = default;
    DB_CONNECTION_PROPERTY& operator=(const DB_CONNECTION_PROPERTY&) = default;
    ~DB_CONNECTION_PROPERTY() = default;

    std::string host;
    int port;
    std::string user;
    std::string password;
    std::string dbName;
    unsigned int initArg1;
    unsigned int initArg2;
    bool initFlag1;
    bool initFlag2;
};

// ---- device, devicedriverinfo ----

struct T_Device {
    std::string Guid;
    std::string ServerGuid;
    std::string Mac;
    std::string DriverKey;
    std::string DisplayName;
    std::string IPAddress;
    int HttpPort = 0;
    int FtpPort = 0;
    int DefaultHttpPort = 0;
    int DefaultFtpPort = 0;
    int State = 0;
    std::string UserName;
    std::string Password;
    std::string Com1Driver;
    std::string Com2Driver;
    int Browsable = 0;
    int VenderType = 0;
    int DeviceType = 0;
    int DriverType = 0;
    int ChannelCount = 0;
};

struct T_DeviceList {
    int count = 0;
    T_Device* items = nullptr;
};

struct T_DeviceDriverInfo {
    int Id = 0;
    std::string DriverKey;
    std::string DriverName;
    int DriverType = 0;
    std::string Source;
};

// ---- channel, channelproperty ----

struct T_Channel {
    std::string Guid;
    std::string Device_Guid;
    std::string DisplayName;
    int Num = 0;
    int Type = 0;
};

// Also the channel filter of the alarm search; a list the caller builds
// itself stays the caller's (nothing here frees it).
struct T_CHANNEL_LIST {
    T_CHANNEL_LIST() : count(0), items(nullptr) {}
    int count;
    T_Channel* items;
};

struct T_ChannelConfig {
    std::string Channel_Guid;
    int Hidden = 0;
    int Disabled = 0;
    int Preview = 0;
    int HalfSize = 0;
    int DeviceIndex = 0;
    int DBRepairStrateqy = 0;
    int LiveStreamIndex = 0;
    int LiveStreamSettings = 0;
};

// ---- storage, archiveInfo ----

struct T_Storage {
    std::string Channel_Guid;
    std::string DatabasePath;
    std::string DatabasePathNonUNC;
    std::string ArchivePath;
    std::string ArchivePathNonUNC;
    int DBRepairStrateqy = 0;
    int ArchiveDb = 0;
    int ArchiveWhenDBFull = 0;
    int ArchiveMaxAge = 0;
    int DbSaveMode = 0;
    int EnableDbPreSecs = 0;
    int EnableDbPostSecs = 0;
    int DbPreSecs = 0;
    int DbPostSecs = 0;
    int AdminDbPreSecs = 0;
    int AdminDbPostSecs = 0;
    int DbLimitType = 0;
    int DbLimitCount = 0;
    int SaveOnEvent = 0;
    int SaveOnMotion = 0;
    std::string SaveStartEvent;
    std::string SaveStopEvent;
    std::string SchedulesGuid;
    int ManualRecordSecs = 0;
    int VideoStreamType = 0;
};

struct T_StorageList {
    int count = 0;
    T_Storage* items = nullptr;
};

struct T_ArchiveInfo {
    std::string Guid;
    std::string ArchiveTime;
};

struct T_ArchiveInfoList {
    int count = 0;
    T_ArchiveInfo* items = nullptr;
};

// ---- userinfo, userrights, usercameras ----

// Password: what the caller gives is stored as a salted hash; a record read
// back holds that hash, and writing it back keeps it.
struct T_UserInfo {
    std::string Guid;
    std::string UserId;
    std::string AdsPath;
    std::string UserName;
    std::string Password;
    int Type = 0;
    std::string SId;
    std::string SamacCountName;
};

struct T_UserInfoList {
    int count = 0;
    T_UserInfo* items = nullptr;
};

struct T_UserRights {
    std::string User_Guid;
    int SharedViews = 0;
    int PrivateViews = 0;
    int ViewLive = 0;
    int ViewBrowse = 0;
    int ViewSetup = 0;
    int ManagementAccess = 0;
};

struct T_UserCameras {
    std::string Guid;
    std::string User_Guid;
    std::string Camera_Guid;
    int Access = 0;
    int AviExport = 0;
    int JpegExport = 0;
    int DatabaseExport = 0;
    int VideoLive = 0;
    int VideoBrowse = 0;
    int Ptz = 0;
    int ManagePresets = 0;
    int Outputs = 0;
    int Presets = 0;
    int Events = 0;
    int SmartSearch = 0;
    int Sequences = 0;
    int StartRecording = 0;
    int AudioLive = 0;
    int AudioBrowse = 0;
    int SpeakerLive = 0;
    int SpeakerSpeak = 0;
    int SubscriptionAlarm = 0;
};

struct T_UserCamerasList {
    int count = 0;
    T_UserCameras* items = nullptr;
};

// ---- schedules ----

// One row of onlineschedules, recordschedules or speedupschedules.
struct T_Schedules {
    std::string Guid;
    std::string Name;
    std::string Schedules;
    int SchedulesType = 0;
};

struct T_SchedulesList {
    int count = 0;
    T_Schedules* items = nullptr;
};

struct T_CameraSchedule {
    std::string Guid;
    std::string Camera_Guid;
    int OnlineSchedulingType = 0;
    std::string OnlineSchedules_Guid;
    int SpeedupSchedulingType = 0;
    std::string SpeedupSchedules_Guid;
};

struct T_CameraScheduleList {
    int count = 0;
    T_CameraSchedule* items = nullptr;
};

// ---- alarminfo ----

// Field order is the one hosts exchange; the Reserved fields hold no column.
struct T_AlarmInfo {
    std::string Guid;
    uint64_t SN = 0;
    std::string ChannelGuid;
    std::string DeviceGuid;
    int Reserved1 = 0;
    int Reserved2 = 0;
    int AlarmMethod = 0;
    int AlarmLevel = 0;
    std::string Reserved3;
    int Reserved4 = 0;
    std::string BeginTime;
    std::string EndTime;
    std::string AlarmContent;
    std::string AlarmSource;
    std::string Reserved5;
    std::string Reserved6;
    std::string Reserved7;
};

struct T_AlarmInfoList {
    int count = 0;
    T_AlarmInfo* items = nullptr;
};

// Request of the paged alarm search; rows are counted from 0, LastRow inclusive.
struct T_SearchAlarmParam {
    int Reserved = 0;
    int AlarmMethod = 0;
    int AlarmLevel = 0;
    std::string BeginTime;
    std::string EndTime;
    int FirstRow = 0;
    int LastRow = 0;
    T_CHANNEL_LIST ChannelList;
};

// ---- serverinfo ----

struct T_ServerInfo {
    std::string Guid;
    std::string DisplayName;
    std::string PrivateAddress;
    int PrivatePort = 0;
    int EnabledPublic = 0;
    std::string PublicAddress;
    int PublicPort = 0;
    int MaxClient = 0;
};

// The array stands first in this list.
struct T_ServerInfoList {
    T_ServerInfo* items = nullptr;
    int count = 0;
};

// ---- records of the table objects that touch no table ----

struct T_ChannelType {
    int Id = 0;
    std::string Name;
};

struct T_DeviceType {
    int Id = 0;
    std::string Name;
};

struct T_SchedulingType {
    int Id = 0;
    std::string Name;
};

struct T_UserType {
    int Id = 0;
    std::string Name;
};

struct T_OnlineSchedules {
    int Id = 0;
    std::string Name;
    int Type = 0;
    int State = 0;
};

struct T_SpeedupSchedules {
    int Id = 0;
    std::string Name;
    int Type = 0;
    int State = 0;
};

struct T_OnlineScheduling {
    std::string Guid;
    std::string Name;
    int Type = 0;
};

struct T_SpeedupScheduling {
    std::string Guid;
    std::string Name;
    int Type = 0;
};

// ---- value helpers ----

std::string Itostr(int value);
std::string Uitostr(unsigned int value);
// A new GUID text (36 characters); also printed on standard output.
std::string getGuid();

}  // namespace stowbase
