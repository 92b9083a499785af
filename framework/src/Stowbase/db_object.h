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

struct T_UserRightsList {
    int count = 0;
    T_UserRights* items = nullptr;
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

// A rights row with what names its camera: whether the channel of
// Camera_Guid exists, its number and its device's name (empty without a
// device).
struct T_UserCameraPlace {
    T_UserCameras Rights;
    int ChannelListed = 0;
    int Num = 0;
    std::string DeviceName;
};

// AnyChannel: whether the channel table holds a row at all.
struct T_UserCameraPlaceList {
    int count = 0;
    T_UserCameraPlace* items = nullptr;
    int AnyChannel = 0;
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

// ---- viewgroupinfo, groupinfo, viewinfo, viewitem, viewiteminfo, carousel ----
// A view group holds groups, a group views, a view cells; a cell has one
// content record, and a content record may list cameras shown in turn.

struct T_ViewGroupInfo {
    std::string Guid;
    std::string UserGuid;
    int ReadOnly = 0;
    std::string Name;
    int ViewGroupType = 0;
    unsigned int LastModifiedTime = 0;
    std::string LastModifiedUser;
};

struct T_ViewGroupInfoList {
    int count = 0;
    T_ViewGroupInfo* items = nullptr;
};

struct T_GroupInfo {
    std::string GroupGuid;
    std::string ViewGroupInfoGuid;
    std::string DisplayName;
    std::string ParentGroupGuid;
};

struct T_GroupInfoList {
    int count = 0;
    T_GroupInfo* items = nullptr;
};

struct T_ViewInfo {
    std::string ViewGuid;
    std::string GroupGuid;
    std::string DisplayName;
    int ViewLayoutType = 0;
    int ViewScaleType = 0;
    int ShowTime = 0;
    int EnableCarousel = 0;
};

struct T_ViewInfoList {
    int count = 0;
    T_ViewInfo* items = nullptr;
};

struct T_ViewItem {
    std::string Guid;
    std::string ViewInfoGuid;
    std::string DisplayName;
    int ItemNumber = 0;
    int ViewItemType = 0;
};

struct T_ViewItemList {
    int count = 0;
    T_ViewItem* items = nullptr;
};

struct T_ViewItemInfo {
    std::string Guid;
    std::string ViewItemGuid;
    std::string CameraGuid;
    std::string Url;
    std::string DisplayName;
    int VideoStreamType = 0;
};

struct T_ViewItemInfoList {
    int count = 0;
    T_ViewItemInfo* items = nullptr;
};

struct T_CarouselInfo {
    std::string Guid;
    std::string ItemInfoGuid;
    std::string ChannelGuid;
    int ShowTime = 0;
    int nIndex = 0;
    std::string DisplayName;
    int VideoStreamType = 0;
};

struct T_CarouselInfoList {
    int count = 0;
    T_CarouselInfo* items = nullptr;
};

// ---- mapinfo, mapitemparam ----

// EditState picks the records each batch call takes: 0 new (insert), 1
// changed (replace), 2 deleted (deletes); it is no column, and other values
// are taken by no call.
struct T_EMapInfo {
    std::string MapGuid;
    std::string UserGuid;
    std::string Reserved;
    std::string ParentMapGuid;
    int MapType = 0;
    std::string MapName;
    std::string Gis_CenterCityName;
    std::string Gis_Pos_X;
    std::string Gis_Pos_Y;
    int Gis_Zoom = 0;
    std::string Customize_Image_Path;
    int Customize_Image_Size = 0;
    int Customize_Image_Type = 0;
    int EditState = 0;
    // Seconds since 1970 of the last write; writes set it themselves.
    uint64_t LastTime = 0;
};

struct T_EMapInfoList {
    int count = 0;
    T_EMapInfo* items = nullptr;
};

struct T_EMapItemInfo {
    std::string Guid;
    std::string MapInfoGuid;
    std::string MapItemGuid;
    int MapItemType = 0;
    std::string DisplayName;
    std::string Discription;
    std::string MapItemPos_X;
    std::string MapItemPos_Y;
    int EditState = 0;
};

struct T_EMapItemInfoList {
    int count = 0;
    T_EMapItemInfo* items = nullptr;
};

// ---- nodeinfo, nodeelement ----

// The Reserved numbers hold no column.
struct T_NodeParam {
    int Reserved1 = 0;
    std::string NodeGuid;
    int Reserved2 = 0;
    std::string ParentNodeGuid;
    std::string ServerGuid;
    std::string NodeName;
    int NodeType = 0;
};

struct T_NodeParamList {
    int count = 0;
    T_NodeParam* items = nullptr;
};

// VenderType stands before DeviceType here, after it in the table.
struct T_NodeElementParam {
    int Reserved = 0;
    std::string Guid;
    std::string UserGuid;
    std::string NodeGuid;
    std::string DeviceGuid;
    std::string ChannelGuid;
    std::string DisplayName;
    int StreamType = 0;
    int VenderType = 0;
    int DeviceType = 0;
};

struct T_NodeElementList {
    int count = 0;
    T_NodeElementParam* items = nullptr;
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
