/*
 * Describes each shared record as a table of element names, kinds, offsets and sizes, so that
 * RecordCodec can handle them without code per record. The macros take name, offset and size from
 * the struct itself, which makes a member's spelling part of the wire format, while moving a
 * member changes only the compiled offsets. Tables are built on first use and then shared; nested
 * records point to the tables in the unnamed namespace. The codec receives records as void
 * pointers, so the caller must pair each with its own table. A member without an entry is not
 * written and is zero after a read.
 */
#include "RecordTables.h"

#include <qd/QdRecords.h>

#include <cstddef>

// One table entry: the member's name is its element's name.
#define WDX_FIELD(Type, member, kind) \
    FieldLayout { #member, FieldKind::kind, offsetof(Type, member), sizeof(Type::member), nullptr }
// The layout argument is a call returning a reference to a static table, so the stored address
// outlives the entry; a function returning its table by value would not compile here. Offsets
// inside the nested table count from the start of the nested record and come on top of the offset
// stored here.
#define WDX_NESTED(Type, member, layout) \
    FieldLayout { #member, FieldKind::Record, offsetof(Type, member), sizeof(Type::member), &layout }

namespace tarvelprotocol {

namespace {

// Used for the rights member of UserInfo. The six rights are single bytes, and one that is 0 has
// no element, so a reader cannot tell a right that was refused from one that was not sent.
const RecordLayout& UserRights()
{
    using R = __tagQdUserRights;
    // A function-local static is built on the first call, and C++ makes other threads wait until
    // it is complete. Later calls return the same object, which is what lets other tables keep a
    // pointer to it. The alias R feeds the size and each offset, so it must name the record this
    // table is for.
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, SharedViews, UInt8),
        WDX_FIELD(R, PrivateViews, UInt8),
        WDX_FIELD(R, ViewLive, UInt8),
        WDX_FIELD(R, ViewBrowse, UInt8),
        WDX_FIELD(R, ViewSetup, UInt8),
        WDX_FIELD(R, ManagementAccess, UInt8),
    });
    return layout;
}

// One table serves three members: schedule in StorageInfo, and onlineSchedule and speedupSchedule
// in ChannelScheduleInfo. A field added here therefore appears in all three places on the wire.
const RecordLayout& SchedulesInfo()
{
    using R = __tagQdSchedulesInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, Name, Text),
        WDX_FIELD(R, Schedules, Text),
        WDX_FIELD(R, SchedulesType, Int32),
    });
    return layout;
}

// PictureSize travels as a plain number; the table has no entry for picture data, so a size can
// arrive without the bytes it counts.
const RecordLayout& PictureInfo()
{
    using R = __tagQdPictureInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, PictureSize, Int32),
        WDX_FIELD(R, reserved12, Bytes),
    });
    return layout;
}

// The position inside PlayBackCtrl. A time of 0 is left out and reads back as 0, the same as a
// time that was not given.
const RecordLayout& PositionParam()
{
    using R = __tagQdPositionParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, positionId, Text),
        WDX_FIELD(R, reserved48, Bytes),
        WDX_FIELD(R, time, UInt32),
    });
    return layout;
}

} // namespace

// The kind is the one part of an entry the macros cannot derive. EnabledPublic is listed as Int32
// where flags in other tables are UInt8, so check the member's width before copying an entry.
const RecordLayout& RecordTables::ServerInfo()
{
    using R = __tagQdServerInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, DisplayName, Text),
        WDX_FIELD(R, PrivateAddress, Text),
        WDX_FIELD(R, PrivatePort, Int32),
        WDX_FIELD(R, EnabledPublic, Int32),
        WDX_FIELD(R, PublicAddress, Text),
        WDX_FIELD(R, PublicPort, Int32),
        WDX_FIELD(R, MaxClient, Int32),
    });
    return layout;
}

// The rights go out as a child element named rights with its own fields inside. The reserved
// ranges are listed too, so their bytes survive a round trip.
const RecordLayout& RecordTables::UserInfo()
{
    using R = __tagQdUserInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, reserved48, Bytes),
        WDX_FIELD(R, userName, Text),
        WDX_FIELD(R, userType, Int32),
        WDX_FIELD(R, reserved308, Bytes),
        WDX_NESTED(R, rights, UserRights()),
        WDX_FIELD(R, reserved458, Bytes),
    });
    return layout;
}

// Each right is a byte of its own with its own element. A right added here reads as 0 from a
// sender that does not write it, so choose the meaning of a new flag such that 0 is the proper
// default.
const RecordLayout& RecordTables::UserChannelRights()
{
    using R = __tagQdUserChannelRights;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// lastModifiedTime is signed 32-bit, unlike the UInt32 times of the playback and search records,
// so values above 2147483647 do not fit it.
const RecordLayout& RecordTables::ViewGroupInfo()
{
    using R = __tagQdViewGroupInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, userGuid, Text),
        WDX_FIELD(R, readOnly, UInt8),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, reserved161, Bytes),
        WDX_FIELD(R, viewGroupType, Int32),
        WDX_FIELD(R, lastModifiedTime, Int32),
        WDX_FIELD(R, lastModifiedUser, Text),
    });
    return layout;
}

// Text fields are left out when empty, so a group with an empty parentGroupGuid has no such
// element and the reader leaves the field empty.
const RecordLayout& RecordTables::GroupRecord()
{
    using R = __tagQdGroupRecord;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, viewGroupGuid, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, parentGroupGuid, Text),
        WDX_FIELD(R, reserved220, Bytes),
    });
    return layout;
}

// The four Int32 members between name and the reserved range are left out at 0, so a reader must
// treat 0 as their default.
const RecordLayout& RecordTables::ViewRecord()
{
    using R = __tagQdViewRecord;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, guid, Text),
        WDX_FIELD(R, groupGuid, Text),
        WDX_FIELD(R, name, Text),
        WDX_FIELD(R, layoutType, Int32),
        WDX_FIELD(R, aspect, Int32),
        WDX_FIELD(R, carouselTime, Int32),
        WDX_FIELD(R, carouselFlag, Int32),
        WDX_FIELD(R, reserved188, Bytes),
    });
    return layout;
}

// For Text entries the size is that of the whole character array, terminating zero included, so
// the longest text that fits is one byte shorter than the member.
const RecordLayout& RecordTables::ViewItemRecord()
{
    using R = __tagQdViewItemRecord;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// An item whose nIndex is 0 is written without that element. Its absence means index 0, not an
// unknown position.
const RecordLayout& RecordTables::CarouselItem()
{
    using R = __tagQdCarouselItem;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, ItemInfoGuid, Text),
        WDX_FIELD(R, ChannelGuid, Text),
        WDX_FIELD(R, ShowTime, Int32),
        WDX_FIELD(R, nIndex, Int32),
        WDX_FIELD(R, DisplayName, Text),
        WDX_FIELD(R, VideoStreamType, Int32),
        WDX_FIELD(R, reserved220, Bytes),
    });
    return layout;
}

// RecordSets::WriteDeviceLists writes one of these per device. Unlike the user table, this one has
// entries for userName and password, so both go into whatever XML is written through it.
// channelCount is a plain field here and is not checked against the ChannelCounter that
// WriteDeviceLists takes from its argument.
const RecordLayout& RecordTables::DeviceParam()
{
    using R = __tagQdDeviceParam;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// Shared by the device lists and the Channels list of an alarm search, so a change here alters
// both messages. flag224 and flag225 are single bytes, while offline is a full Int32.
const RecordLayout& RecordTables::ChannelParam()
{
    using R = __tagQdChannelParam;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// The element names follow the members letter by letter, including Channel_Guid with its
// underscore and the mix of DB and Db; tidying a member's spelling would break exchange with peers
// that use the present name. The pre and post seconds are separate from their Enable flags, so a
// number of seconds can travel while its flag is 0 and therefore absent.
const RecordLayout& RecordTables::StorageInfo()
{
    using R = __tagQdStorageInfo;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// Both schedules use the same nested table at different offsets. The member name keeps them apart
// in the XML, as onlineSchedule and speedupSchedule.
const RecordLayout& RecordTables::ChannelScheduleInfo()
{
    using R = __tagQdChannelScheduleInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, Camera_Guid, Text),
        WDX_FIELD(R, OnlineSchedulingType, Int32),
        WDX_NESTED(R, onlineSchedule, SchedulesInfo()),
        WDX_FIELD(R, SpeedupSchedulingType, Int32),
        WDX_NESTED(R, speedupSchedule, SchedulesInfo()),
    });
    return layout;
}

// The struct's own name does not enter the table; the enclosing element is named by whoever calls
// RecordCodec::Write. ArchiveTime is text and passes without conversion.
const RecordLayout& RecordTables::ArchiveInfo()
{
    using R = __tagQdArchiveinfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, Guid, Text),
        WDX_FIELD(R, ArchiveTime, Text),
    });
    return layout;
}

// The two times are UInt32, so 4000000000 can be carried, which Int32 could not hold.
const RecordLayout& RecordTables::SearchRecordParam()
{
    using R = __tagQdSearchRecordParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, startTime, UInt32),
        WDX_FIELD(R, stopTime, UInt32),
        WDX_FIELD(R, value8, Int32),
        WDX_FIELD(R, value12, Int32),
        WDX_FIELD(R, recordMode, Int32),
        WDX_FIELD(R, reserved20, Bytes),
    });
    return layout;
}

// The elements of a playback request. In the nested entry the first PictureInfo is the struct
// member, which gives element name and offset, and PictureInfo() calls the table function above.
// That call finds the file-local function only while RecordTables has no member of the same name.
// StartTime and StopTime are capitalised here but not in PlayBackParam, and the XML names differ
// likewise.
const RecordLayout& RecordTables::RecordElementParam()
{
    using R = __tagQdRecordElementParam;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// The elements array and elementCount have no entries because RecordSets writes them as the
// Elements list. Written through RecordCodec alone, a request would lose its elements without any
// error.
const RecordLayout& RecordTables::PlayBackParam()
{
    using R = __tagQdPlayBackParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, playGuid, Text),
        WDX_FIELD(R, playMode, Int32),
        WDX_FIELD(R, reserved52, Bytes),
        WDX_FIELD(R, startTime, UInt32),
        WDX_FIELD(R, stopTime, UInt32),
        WDX_FIELD(R, reserved76, Bytes),
    });
    return layout;
}

// speed is text, so it goes out as stored and whoever uses it has to parse it. The target position
// is a nested record with its own element.
const RecordLayout& RecordTables::PlayBackCtrl()
{
    using R = __tagQdPlayBackCtrl;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, playbackId, Text),
        WDX_FIELD(R, code, Int32),
        WDX_FIELD(R, speed, Text),
        WDX_NESTED(R, position, PositionParam()),
    });
    return layout;
}

// A kind of 1, command 0 and value 5 is written as kind and value only; the reader's zero-fill
// restores command 0. The signed kind also lets value be negative.
const RecordLayout& RecordTables::PtzParam()
{
    using R = __tagQdPtzParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, kind, Int32),
        WDX_FIELD(R, command, Int32),
        WDX_FIELD(R, value, Int32),
    });
    return layout;
}

// Coordinates are text and so keep their exact digits, with no rounding on the way. imageSize and
// imagePath are sent, but no entry carries the picture itself.
const RecordLayout& RecordTables::EMapInfo()
{
    using R = __tagQdEMapInfo;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// An item names its map through mapGuid, since Maps and Items are separate lists and nothing here
// checks that the map is among those sent.
const RecordLayout& RecordTables::EMapItemParam()
{
    using R = __tagQdEMapItemParam;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// Leaves out maps, items and their counts, which RecordSets::WriteEMapSet adds as lists when asked
// to. This is why WriteFields is used there: the element has to stay open for them.
const RecordLayout& RecordTables::UserEMapInfo()
{
    using R = __tagQdUserEMapInfo;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, reserved0, Bytes),
        WDX_FIELD(R, userGuid, Text),
    });
    return layout;
}

// reserved0 is Int32 here but Bytes in UserEMapInfo, so it travels as a number instead of base64;
// changing the kind would change the text on the wire. The channel list is written by RecordSets
// and has no entry.
const RecordLayout& RecordTables::SearchAlarmParam()
{
    using R = __tagQdSearchAlarmParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, reserved0, Int32),
        WDX_FIELD(R, AlarmMethod, Int32),
        WDX_FIELD(R, AlarmLevel, Int32),
        WDX_FIELD(R, BeginTime, Text),
        WDX_FIELD(R, EndTime, Text),
        WDX_FIELD(R, FirstRow, Int32),
        WDX_FIELD(R, LastRow, Int32),
    });
    return layout;
}

// Only totalCount is a field. The number of alarms actually carried is count, which the reader
// gets from the Alarms list.
const RecordLayout& RecordTables::SearchAlarmResult()
{
    using R = __tagQdSearchAlarmResult;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, totalCount, Int32),
    });
    return layout;
}

// One entry of the Alarms list. beginTime and endTime are text, as are the limits in
// SearchAlarmParam, unlike the numeric times of the playback records.
const RecordLayout& RecordTables::AlarmData()
{
    using R = __tagQdAlarmData;
    static const RecordLayout layout(sizeof(R), {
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
    return layout;
}

// With both states at 0 the element carries neither of them, so a reader has to take a missing
// state as 0 and not as a failed report.
const RecordLayout& RecordTables::RecordingStatus()
{
    using R = __tagQdRecordingStatus;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, reserved0, Bytes),
        WDX_FIELD(R, channelGuid, Text),
        WDX_FIELD(R, reserved96, Bytes),
        WDX_FIELD(R, diskState, Int32),
        WDX_FIELD(R, recordingState, Int32),
    });
    return layout;
}

// The guids are spelled device_guid and channel_guid here but deviceGuid and channelGuid in
// MessageParam. The element names differ in the same way, so the two records cannot be read
// through each other's table.
const RecordLayout& RecordTables::OnlineStatus()
{
    using R = __tagQdOnlineStatus;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, status, Int32),
        WDX_FIELD(R, device_guid, Text),
        WDX_FIELD(R, channel_guid, Text),
    });
    return layout;
}

// messageType 0 is not written, so a message without that element reads as type 0.
const RecordLayout& RecordTables::MessageParam()
{
    using R = __tagQdMessageParam;
    static const RecordLayout layout(sizeof(R), {
        WDX_FIELD(R, messageType, Int32),
        WDX_FIELD(R, deviceGuid, Text),
        WDX_FIELD(R, channelGuid, Text),
    });
    return layout;
}

} // namespace tarvelprotocol
