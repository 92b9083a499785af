#include "RecordTables.h"

#include <qd/QdRecords.h>

#include <cstddef>

// One table entry: the member's name is its element's name.
#define WDX_FIELD(Type, member, kind) \
    FieldSpec { #member, FieldKind::kind, offsetof(Type, member), sizeof(Type::member), nullptr }
#define WDX_NESTED(Type, member, spec) \
    FieldSpec { #member, FieldKind::Record, offsetof(Type, member), sizeof(Type::member), &spec }

namespace tarvelprotocol {

namespace {

const RecordSpec& UserRights()
{
    using R = __tagQdUserRights;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, SharedViews, UInt8),
        WDX_FIELD(R, PrivateViews, UInt8),
        WDX_FIELD(R, ViewLive, UInt8),
        WDX_FIELD(R, ViewBrowse, UInt8),
        WDX_FIELD(R, ViewSetup, UInt8),
        WDX_FIELD(R, ManagementAccess, UInt8),
    });
    return spec;
}

const RecordSpec& SchedulesInfo()
{
    using R = __tagQdSchedulesInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, Name, Text),
        WDX_FIELD(R, Schedules, Text),
        WDX_FIELD(R, SchedulesType, Int32),
    });
    return spec;
}

const RecordSpec& PictureInfo()
{
    using R = __tagQdPictureInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, PictureSize, Int32),
        WDX_FIELD(R, reserved12, Bytes),
    });
    return spec;
}

const RecordSpec& PositionParam()
{
    using R = __tagQdPositionParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, positionId, Text),
        WDX_FIELD(R, reserved48, Bytes),
        WDX_FIELD(R, time, UInt32),
    });
    return spec;
}

} // namespace

const RecordSpec& RecordTables::ServerInfo()
{
    using R = __tagQdServerInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, DisplayName, Text),
        WDX_FIELD(R, PrivateAddress, Text),
        WDX_FIELD(R, PrivatePort, Int32),
        WDX_FIELD(R, EnabledPublic, Int32),
        WDX_FIELD(R, PublicAddress, Text),
        WDX_FIELD(R, PublicPort, Int32),
        WDX_FIELD(R, MaxClient, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::UserInfo()
{
    using R = __tagQdUserInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, reserved48, Bytes),
        WDX_FIELD(R, userName, Text),
        WDX_FIELD(R, userType, Int32),
        WDX_FIELD(R, reserved308, Bytes),
        WDX_NESTED(R, rights, UserRights()),
        WDX_FIELD(R, reserved458, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::UserChannelRights()
{
    using R = __tagQdUserChannelRights;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, channelGuid, Text),
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, Access, UInt8),
        WDX_FIELD(R, AviExport, UInt8),
        WDX_FIELD(R, JpegExport, UInt8),
        WDX_FIELD(R, DatabaseExport, UInt8),
        WDX_FIELD(R, VideoLive, UInt8),
        WDX_FIELD(R, VideoBrowse, UInt8),
        WDX_FIELD(R, Ptz, UInt8),
        WDX_FIELD(R, ManagePresets, UInt8),
        WDX_FIELD(R, Outputs, UInt8),
        WDX_FIELD(R, Presets, UInt8),
        WDX_FIELD(R, Events, UInt8),
        WDX_FIELD(R, SmartSearch, UInt8),
        WDX_FIELD(R, Sequences, UInt8),
        WDX_FIELD(R, StartRecording, UInt8),
        WDX_FIELD(R, AudioLive, UInt8),
        WDX_FIELD(R, AudioBrowse, UInt8),
        WDX_FIELD(R, SpeakerLive, UInt8),
        WDX_FIELD(R, SpeakerSpeak, UInt8),
        WDX_FIELD(R, SubscriptionAlarm, UInt8),
    });
    return spec;
}

const RecordSpec& RecordTables::ViewGroupInfo()
{
    using R = __tagQdViewGroupInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, readOnly, UInt8),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, reserved161, Bytes),
        WDX_FIELD(R, viewGroupType, Int32),
        WDX_FIELD(R, lastModifiedTime, Int32),
        WDX_FIELD(R, lastModifiedUser, Text),
    });
    return spec;
}

const RecordSpec& RecordTables::GroupRecord()
{
    using R = __tagQdGroupRecord;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, viewGroupGuid, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, parentGroupGuid, Text),
        WDX_FIELD(R, reserved220, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::ViewRecord()
{
    using R = __tagQdViewRecord;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, groupGuid, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, layoutType, Int32),
        WDX_FIELD(R, aspect, Int32),
        WDX_FIELD(R, carouselTime, Int32),
        WDX_FIELD(R, carouselFlag, Int32),
        WDX_FIELD(R, reserved188, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::ViewItemRecord()
{
    using R = __tagQdViewItemRecord;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, viewGuid, Text),
        WDX_FIELD(R, reserved96, Bytes),
        WDX_FIELD(R, itemNumber, Int32),
        WDX_FIELD(R, itemKind, Int32),
        WDX_FIELD(R, contentGuid, Text),
        WDX_FIELD(R, contentItemGuid, Text),
        WDX_FIELD(R, channelGuid, Text),
        WDX_FIELD(R, itemText, Text),
        WDX_FIELD(R, itemDisplayName, Text),
        WDX_FIELD(R, streamType, Int32),
        WDX_FIELD(R, reserved1416, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::CarouselItem()
{
    using R = __tagQdCarouselItem;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, ItemInfoGuid, Text),
        WDX_FIELD(R, ChannelGuid, Text),
        WDX_FIELD(R, ShowTime, Int32),
        WDX_FIELD(R, nIndex, Int32),
        WDX_FIELD(R, DisplayName, Text),
        WDX_FIELD(R, VideoStreamType, Int32),
        WDX_FIELD(R, reserved220, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::DeviceParam()
{
    using R = __tagQdDeviceParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, serverGuid, Text),
        WDX_FIELD(R, vendor, Int32),
        WDX_FIELD(R, deviceType, Int32),
        WDX_FIELD(R, reserved104, Bytes),
        WDX_FIELD(R, mac, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, address, Text),
        WDX_FIELD(R, port, Int32),
        WDX_FIELD(R, port2, Int32),
        WDX_FIELD(R, port3, Int32),
        WDX_FIELD(R, userName, Text),
        WDX_FIELD(R, password, Text),
        WDX_FIELD(R, reserved1360, Bytes),
        WDX_FIELD(R, serverKey, Text),
        WDX_FIELD(R, channelCount, Int32),
        WDX_FIELD(R, valueA, Int32),
        WDX_FIELD(R, valueB, Int32),
        WDX_FIELD(R, reserved1424, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::ChannelParam()
{
    using R = __tagQdChannelParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, deviceGuid, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, number, Int32),
        WDX_FIELD(R, kind, Int32),
        WDX_FIELD(R, guid2, Text),
        WDX_FIELD(R, offline, Int32),
        WDX_FIELD(R, value220, Int32),
        WDX_FIELD(R, flag224, UInt8),
        WDX_FIELD(R, flag225, UInt8),
        WDX_FIELD(R, reserved226, Bytes),
        WDX_FIELD(R, value228, Int32),
        WDX_FIELD(R, value232, Int32),
        WDX_FIELD(R, streamType, Int32),
        WDX_FIELD(R, value240, Int32),
        WDX_FIELD(R, reserved244, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::StorageInfo()
{
    using R = __tagQdStorageInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Channel_Guid, Text),
        WDX_FIELD(R, DatabasePath, Text),
        WDX_FIELD(R, DatabasePathNonUNC, Text),
        WDX_FIELD(R, ArchivePath, Text),
        WDX_FIELD(R, ArchivePathNonUNC, Text),
        WDX_FIELD(R, DBRepairStrateqy, Int32),
        WDX_FIELD(R, ArchiveDb, Int32),
        WDX_FIELD(R, ArchiveWhenDBFull, Int32),
        WDX_FIELD(R, ArchiveMaxAge, Int32),
        WDX_FIELD(R, DbSaveMode, Int32),
        WDX_FIELD(R, EnableDbPreSecs, UInt8),
        WDX_FIELD(R, EnableDbPostSecs, UInt8),
        WDX_FIELD(R, reserved1094, Bytes),
        WDX_FIELD(R, DbPreSecs, Int32),
        WDX_FIELD(R, DbPostSecs, Int32),
        WDX_FIELD(R, AdminDbPreSecs, Int32),
        WDX_FIELD(R, AdminDbPostSecs, Int32),
        WDX_FIELD(R, DbLimitType, Int32),
        WDX_FIELD(R, DbLimitCount, Int32),
        WDX_FIELD(R, SaveOnEvent, UInt8),
        WDX_FIELD(R, SaveOnMotion, UInt8),
        WDX_FIELD(R, SaveStartEvent, Text),
        WDX_FIELD(R, SaveStopEvent, Text),
        WDX_FIELD(R, reserved1218, Bytes),
        WDX_NESTED(R, schedule, SchedulesInfo()),
        WDX_FIELD(R, ManualRecordSecs, Int32),
        WDX_FIELD(R, VideoStreamType, Int32),
        WDX_FIELD(R, reserved3392, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::ChannelScheduleInfo()
{
    using R = __tagQdChannelScheduleInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, Camera_Guid, Text),
        WDX_FIELD(R, OnlineSchedulingType, Int32),
        WDX_NESTED(R, onlineSchedule, SchedulesInfo()),
        WDX_FIELD(R, SpeedupSchedulingType, Int32),
        WDX_NESTED(R, speedupSchedule, SchedulesInfo()),
    });
    return spec;
}

const RecordSpec& RecordTables::ArchiveInfo()
{
    using R = __tagQdArchiveinfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, ArchiveTime, Text),
    });
    return spec;
}

const RecordSpec& RecordTables::SearchRecordParam()
{
    using R = __tagQdSearchRecordParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, startTime, UInt32),
        WDX_FIELD(R, stopTime, UInt32),
        WDX_FIELD(R, value8, Int32),
        WDX_FIELD(R, value12, Int32),
        WDX_FIELD(R, recordMode, Int32),
        WDX_FIELD(R, reserved20, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::RecordElementParam()
{
    using R = __tagQdRecordElementParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, ChannelGuid, Text),
        WDX_FIELD(R, Guid2, Text),
        WDX_FIELD(R, RecordType, Int32),
        WDX_FIELD(R, RecordMode, Int32),
        WDX_FIELD(R, StartTime, UInt32),
        WDX_FIELD(R, StopTime, UInt32),
        WDX_FIELD(R, value112, UInt32),
        WDX_FIELD(R, FileName, Text),
        WDX_FIELD(R, reserved244, Bytes),
        WDX_FIELD(R, mapId, Text),
        WDX_FIELD(R, picturePath, Text),
        WDX_NESTED(R, PictureInfo, PictureInfo()),
        WDX_FIELD(R, Index, Int32),
        WDX_FIELD(R, reserved1468, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::PlayBackParam()
{
    using R = __tagQdPlayBackParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, playGuid, Text),
        WDX_FIELD(R, playMode, Int32),
        WDX_FIELD(R, reserved52, Bytes),
        WDX_FIELD(R, startTime, UInt32),
        WDX_FIELD(R, stopTime, UInt32),
        WDX_FIELD(R, reserved76, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::PlayBackCtrl()
{
    using R = __tagQdPlayBackCtrl;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, playbackId, Text),
        WDX_FIELD(R, code, Int32),
        WDX_FIELD(R, speed, Text),
        WDX_NESTED(R, position, PositionParam()),
    });
    return spec;
}

const RecordSpec& RecordTables::PtzParam()
{
    using R = __tagQdPtzParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, kind, Int32),
        WDX_FIELD(R, command, Int32),
        WDX_FIELD(R, value, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::EMapInfo()
{
    using R = __tagQdEMapInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, mapGuid, Text),
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, parentMapGuid, Text),
        WDX_FIELD(R, mapType, Int32),
        WDX_FIELD(R, cityName, Text),
        WDX_FIELD(R, posX, Text),
        WDX_FIELD(R, posY, Text),
        WDX_FIELD(R, zoom, Int32),
        WDX_FIELD(R, imagePath, Text),
        WDX_FIELD(R, imageSize, Int32),
        WDX_FIELD(R, imageType, Int32),
        WDX_FIELD(R, mapName, Text),
        WDX_FIELD(R, editState, Int32),
        WDX_FIELD(R, reserved1900, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::EMapItemParam()
{
    using R = __tagQdEMapItemParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, itemGuid, Text),
        WDX_FIELD(R, mapGuid, Text),
        WDX_FIELD(R, refGuid, Text),
        WDX_FIELD(R, itemType, Int32),
        WDX_FIELD(R, displayName, Text),
        WDX_FIELD(R, description, Text),
        WDX_FIELD(R, posX, Text),
        WDX_FIELD(R, posY, Text),
        WDX_FIELD(R, editState, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::UserEMapInfo()
{
    using R = __tagQdUserEMapInfo;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, reserved0, Bytes),
        WDX_FIELD(R, userGuid, Text),
    });
    return spec;
}

const RecordSpec& RecordTables::SearchAlarmParam()
{
    using R = __tagQdSearchAlarmParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, reserved0, Int32),
        WDX_FIELD(R, AlarmMethod, Int32),
        WDX_FIELD(R, AlarmLevel, Int32),
        WDX_FIELD(R, BeginTime, Text),
        WDX_FIELD(R, EndTime, Text),
        WDX_FIELD(R, FirstRow, Int32),
        WDX_FIELD(R, LastRow, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::SearchAlarmResult()
{
    using R = __tagQdSearchAlarmResult;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, totalCount, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::AlarmData()
{
    using R = __tagQdAlarmData;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, alarmGuid, Text),
        WDX_FIELD(R, alarmNumber, Int32),
        WDX_FIELD(R, reserved52, Bytes),
        WDX_FIELD(R, channelGuid, Text),
        WDX_FIELD(R, deviceGuid, Text),
        WDX_FIELD(R, reserved152, Bytes),
        WDX_FIELD(R, value156, Int32),
        WDX_FIELD(R, alarmType, Int32),
        WDX_FIELD(R, value164, Int32),
        WDX_FIELD(R, reserved168, Bytes),
        WDX_FIELD(R, state, Int32),
        WDX_FIELD(R, beginTime, Text),
        WDX_FIELD(R, endTime, Text),
        WDX_FIELD(R, reserved220, Bytes),
    });
    return spec;
}

const RecordSpec& RecordTables::RecordingStatus()
{
    using R = __tagQdRecordingStatus;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, reserved0, Bytes),
        WDX_FIELD(R, channelGuid, Text),
        WDX_FIELD(R, reserved96, Bytes),
        WDX_FIELD(R, diskState, Int32),
        WDX_FIELD(R, recordingState, Int32),
    });
    return spec;
}

const RecordSpec& RecordTables::OnlineStatus()
{
    using R = __tagQdOnlineStatus;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, status, Int32),
        WDX_FIELD(R, device_guid, Text),
        WDX_FIELD(R, channel_guid, Text),
    });
    return spec;
}

const RecordSpec& RecordTables::MessageParam()
{
    using R = __tagQdMessageParam;
    static const RecordSpec spec(sizeof(R), {
        WDX_FIELD(R, messageType, Int32),
        WDX_FIELD(R, deviceGuid, Text),
        WDX_FIELD(R, channelGuid, Text),
    });
    return spec;
}

} // namespace tarvelprotocol
