// The shared records as rows of the configuration database and back. One
// mapping for every library that reads or writes the rows (the server side
// serves what this side writes).
//
//   device:   Guid, ServerGuid, Mac, DisplayName = name, IPAddress = address,
//             HttpPort = port, DefaultHttpPort = port2, FtpPort = port3,
//             UserName, Password, VenderType, DeviceType, ChannelCount,
//             DefaultFtpPort = valueA, Browsable = valueB
//   channel:  Guid, Device_Guid, DisplayName = name, Num = number, Type = kind
//   user:     Guid, UserName, Password (never read back: a stored password
//             is a hash and stays in the database), Type = userType; the
//             free ranges 48-143 and 308-403 hold UserId, AdsPath, SId and
//             SamacCountName, 48 bytes each
//   storage:  every field by its name; the embedded schedule is the record
//             schedule named by SchedulesGuid
//   views:    view group info as it is; group GroupGuid = guid, DisplayName =
//             name; view ViewGuid = guid, DisplayName = name, ViewLayoutType
//             = layout, ViewScaleType = aspect, ShowTime = carousel time,
//             EnableCarousel = carousel flag; cell Guid = guid, ViewInfoGuid
//             = view, DisplayName = itemDisplayName, ItemNumber, ViewItemType
//             = itemKind; cell content Guid = contentGuid, ViewItemGuid = the
//             cell, CameraGuid = channelGuid, Url = itemText, VideoStreamType
//   e-maps:   map and item fields by their names (Gis_* = city, position,
//             zoom; Customize_Image_* = picture path, size and type)
//   alarms:   Guid = alarm GUID, ChannelGuid, DeviceGuid, AlarmMethod = alarm
//             type, AlarmLevel = value164, BeginTime, EndTime
#pragma once

#include <db_object.h>
#include <qd/QdRecords.h>

namespace sharedata {

class RecordRows {
public:
    static stowbase::T_Device deviceRow(const __tagQdDeviceParam& device);
    static __tagQdDeviceParam deviceRecord(const stowbase::T_Device& row);
    static stowbase::T_Channel channelRow(const __tagQdChannelParam& channel);
    static __tagQdChannelParam channelRecord(const stowbase::T_Channel& row);
    static stowbase::T_UserInfo userRow(const __tagQdUserInfo& user);
    static __tagQdUserInfo userRecord(const stowbase::T_UserInfo& row, const stowbase::T_UserRights* rights);
    static stowbase::T_UserRights rightsRow(const __tagQdUserRights& rights, const char* userGuid);
    static stowbase::T_UserCameras channelRightsRow(const __tagQdUserChannelRights& rights);
    static __tagQdUserChannelRights channelRightsRecord(const stowbase::T_UserCameras& row);
    static stowbase::T_Storage storageRow(const __tagQdStorageInfo& storage);
    static __tagQdStorageInfo storageRecord(const stowbase::T_Storage& row, const stowbase::T_Schedules* schedule);
    static stowbase::T_Schedules scheduleRow(const __tagQdSchedulesInfo& schedule);
    static __tagQdSchedulesInfo scheduleRecord(const stowbase::T_Schedules& row);
    static __tagQdServerInfo serverRecord(const stowbase::T_ServerInfo& row);
    static stowbase::T_AlarmInfo alarmRow(const __tagQdAlarmData& alarm);
    static __tagQdAlarmData alarmRecord(const stowbase::T_AlarmInfo& row);
};

} // namespace sharedata
