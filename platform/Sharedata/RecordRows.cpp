/*
 * Converts between the fixed-layout __tagQd records and the stowbase table rows, field by field.
 * Text goes through qd::readText on the way into a row and qd::writeText on the way back, while
 * numbers are assigned directly or cast to the record's narrower or enum type. The functions hold
 * no state and do not query the database, so a caller that wants rights or a schedule in the
 * result passes that row in as well. Each record is zero-filled before its fields are written, so
 * that fill has to stay first. Servers are converted in one direction only, from row to record.
 */
#include "RecordRows.h"

#include <cstring>

namespace sharedata {

namespace {

// Both the length of one text slot in the reserved byte areas and the offset of the second slot.
// Changing it moves the second text as well as resizing both, so records laid out with the old
// value would be read wrongly.
constexpr size_t kGuid = 48;

// Reads one text slot out of a raw byte area. The offset counts bytes from the start of the area,
// and the caller must make sure that offset + 48 still lies inside it, since the pointer carries
// no size.
std::string textAt(const uint8_t* base, size_t offset)
{
    return qd::readText(reinterpret_cast<const char*>(base) + offset, kGuid);
}

// Counterpart of textAt with the same slot layout; a text has to be written at the offset it will
// be read from.
void writeAt(uint8_t* base, size_t offset, const std::string& text)
{
    qd::writeText(reinterpret_cast<char*>(base) + offset, kGuid, text);
}

} // namespace

// The record's generic names get their meaning from this mapping: port is the HTTP port, port2 the
// default HTTP port, port3 the FTP port, valueA the default FTP port and valueB the browsable
// flag. deviceRecord repeats the pairs in reverse, so a change here needs the same change there.
stowbase::T_Device RecordRows::deviceRow(const __tagQdDeviceParam& d)
{
    stowbase::T_Device row;
    row.Guid = qd::readText(d.guid);
    row.ServerGuid = qd::readText(d.serverGuid);
    row.Mac = qd::readText(d.mac);
    row.DisplayName = qd::readText(d.name);
    row.IPAddress = qd::readText(d.address);
    row.HttpPort = d.port;
    row.DefaultHttpPort = d.port2;
    row.FtpPort = d.port3;
    row.UserName = qd::readText(d.userName);
    row.Password = qd::readText(d.password);
    row.VenderType = d.vendor;
    row.DeviceType = d.deviceType;
    row.ChannelCount = d.channelCount;
    row.DefaultFtpPort = d.valueA;
    row.Browsable = d.valueB;
    return row;
}

__tagQdDeviceParam RecordRows::deviceRecord(const stowbase::T_Device& row)
{
    __tagQdDeviceParam d;
    // Clears the bytes no assignment below reaches, such as unused fields and the rest of the text
    // buffers. Moved further down it would wipe what was already written.
    qd::zeroFill(d);
    qd::writeText(d.guid, row.Guid);
    qd::writeText(d.serverGuid, row.ServerGuid);
    qd::writeText(d.mac, row.Mac);
    qd::writeText(d.name, row.DisplayName);
    qd::writeText(d.address, row.IPAddress);
    d.port = row.HttpPort;
    d.port2 = row.DefaultHttpPort;
    d.port3 = row.FtpPort;
    qd::writeText(d.userName, row.UserName);
    qd::writeText(d.password, row.Password);
    // The table holds plain numbers, so the enum types need a cast; no check is made that the
    // stored number is one of the enumerators.
    d.vendor = static_cast<__enumQdVenderType>(row.VenderType);
    d.deviceType = static_cast<__enumQdDeviceType>(row.DeviceType);
    d.channelCount = row.ChannelCount;
    d.valueA = row.DefaultFtpPort;
    d.valueB = row.Browsable;
    return d;
}

// Takes the channel's identity from guid alone; guid2 is not read, so a change made only there
// does not reach the row.
stowbase::T_Channel RecordRows::channelRow(const __tagQdChannelParam& c)
{
    stowbase::T_Channel row;
    row.Guid = qd::readText(c.guid);
    row.Device_Guid = qd::readText(c.deviceGuid);
    row.DisplayName = qd::readText(c.name);
    row.Num = c.number;
    row.Type = c.kind;
    return row;
}

__tagQdChannelParam RecordRows::channelRecord(const stowbase::T_Channel& row)
{
    __tagQdChannelParam c;
    qd::zeroFill(c);
    qd::writeText(c.guid, row.Guid);
    qd::writeText(c.deviceGuid, row.Device_Guid);
    qd::writeText(c.name, row.DisplayName);
    c.number = row.Num;
    c.kind = row.Type;
    // The row has a single GUID, and the record carries it twice, in guid and guid2.
    qd::writeText(c.guid2, row.Guid);
    return c;
}

stowbase::T_UserInfo RecordRows::userRow(const __tagQdUserInfo& u)
{
    stowbase::T_UserInfo row;
    row.Guid = qd::readText(u.guid);
    // Four texts of the row have no named field in the record and sit in its reserved areas, two
    // to each: bytes 0 to 47 hold the first and bytes 48 to 95 the second. Here UserId starts at 0
    // and AdsPath at 48 of reserved48; SId and SamacCountName share reserved308 the same way.
    row.UserId = textAt(u.reserved48, 0);
    row.AdsPath = textAt(u.reserved48, kGuid);
    row.UserName = qd::readText(u.userName);
    row.Password = qd::readText(u.password);
    row.Type = u.userType;
    row.SId = textAt(u.reserved308, 0);
    row.SamacCountName = textAt(u.reserved308, kGuid);
    return row;
}

// Builds the user record with its rights nested inside. The row's password is not copied, so that
// field stays as the zero fill left it. rights may be null.
__tagQdUserInfo RecordRows::userRecord(const stowbase::T_UserInfo& row, const stowbase::T_UserRights* rights)
{
    __tagQdUserInfo u;
    qd::zeroFill(u);
    qd::writeText(u.guid, row.Guid);
    writeAt(u.reserved48, 0, row.UserId);
    writeAt(u.reserved48, kGuid, row.AdsPath);
    qd::writeText(u.userName, row.UserName);
    u.userType = row.Type;
    writeAt(u.reserved308, 0, row.SId);
    writeAt(u.reserved308, kGuid, row.SamacCountName);
    // Set outside the null check, so the nested rights name their user even when no rights row is
    // given; the flags then remain zero.
    qd::writeText(u.rights.userGuid, row.Guid);
    if (rights != nullptr) {
        u.rights.SharedViews = static_cast<uint8_t>(rights->SharedViews);
        u.rights.PrivateViews = static_cast<uint8_t>(rights->PrivateViews);
        u.rights.ViewLive = static_cast<uint8_t>(rights->ViewLive);
        u.rights.ViewBrowse = static_cast<uint8_t>(rights->ViewBrowse);
        u.rights.ViewSetup = static_cast<uint8_t>(rights->ViewSetup);
        u.rights.ManagementAccess = static_cast<uint8_t>(rights->ManagementAccess);
    }
    return u;
}

// Flattens the nested rights into a row of their own. The owner is taken from the userGuid
// argument and not from the GUID inside the record, so the caller decides which user the row
// belongs to.
stowbase::T_UserRights RecordRows::rightsRow(const __tagQdUserRights& r, const char* userGuid)
{
    stowbase::T_UserRights row;
    row.User_Guid = userGuid;
    row.SharedViews = r.SharedViews;
    row.PrivateViews = r.PrivateViews;
    row.ViewLive = r.ViewLive;
    row.ViewBrowse = r.ViewBrowse;
    row.ViewSetup = r.ViewSetup;
    row.ManagementAccess = r.ManagementAccess;
    return row;
}

namespace {

// The 19 flags of a channel rights record and row, in their order.
template <typename Fn>
void eachFlag(Fn fn)
{
    // Each call pairs a row member with the byte offset of the same flag in the record, and both
    // conversions below run through this one list. A new flag therefore needs one line here, and
    // it must be a single byte in the record, because the callers read and write exactly one byte
    // at the offset.
    fn(&stowbase::T_UserCameras::Access, offsetof(__tagQdUserChannelRights, Access));
    fn(&stowbase::T_UserCameras::AviExport, offsetof(__tagQdUserChannelRights, AviExport));
    fn(&stowbase::T_UserCameras::JpegExport, offsetof(__tagQdUserChannelRights, JpegExport));
    fn(&stowbase::T_UserCameras::DatabaseExport, offsetof(__tagQdUserChannelRights, DatabaseExport));
    fn(&stowbase::T_UserCameras::VideoLive, offsetof(__tagQdUserChannelRights, VideoLive));
    fn(&stowbase::T_UserCameras::VideoBrowse, offsetof(__tagQdUserChannelRights, VideoBrowse));
    fn(&stowbase::T_UserCameras::Ptz, offsetof(__tagQdUserChannelRights, Ptz));
    fn(&stowbase::T_UserCameras::ManagePresets, offsetof(__tagQdUserChannelRights, ManagePresets));
    fn(&stowbase::T_UserCameras::Outputs, offsetof(__tagQdUserChannelRights, Outputs));
    fn(&stowbase::T_UserCameras::Presets, offsetof(__tagQdUserChannelRights, Presets));
    fn(&stowbase::T_UserCameras::Events, offsetof(__tagQdUserChannelRights, Events));
    fn(&stowbase::T_UserCameras::SmartSearch, offsetof(__tagQdUserChannelRights, SmartSearch));
    fn(&stowbase::T_UserCameras::Sequences, offsetof(__tagQdUserChannelRights, Sequences));
    fn(&stowbase::T_UserCameras::StartRecording, offsetof(__tagQdUserChannelRights, StartRecording));
    fn(&stowbase::T_UserCameras::AudioLive, offsetof(__tagQdUserChannelRights, AudioLive));
    fn(&stowbase::T_UserCameras::AudioBrowse, offsetof(__tagQdUserChannelRights, AudioBrowse));
    fn(&stowbase::T_UserCameras::SpeakerLive, offsetof(__tagQdUserChannelRights, SpeakerLive));
    fn(&stowbase::T_UserCameras::SpeakerSpeak, offsetof(__tagQdUserChannelRights, SpeakerSpeak));
    fn(&stowbase::T_UserCameras::SubscriptionAlarm, offsetof(__tagQdUserChannelRights, SubscriptionAlarm));
}

} // namespace

stowbase::T_UserCameras RecordRows::channelRightsRow(const __tagQdUserChannelRights& r)
{
    stowbase::T_UserCameras row;
    row.Guid = qd::readText(r.guid);
    row.Camera_Guid = qd::readText(r.channelGuid);
    row.User_Guid = qd::readText(r.userGuid);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    // The byte is widened to int as it stands, without reducing it to 0 or 1: a record byte of 2
    // is put in the row as 2.
    eachFlag([&](int stowbase::T_UserCameras::*field, size_t offset) { row.*field = bytes[offset]; });
    return row;
}

__tagQdUserChannelRights RecordRows::channelRightsRecord(const stowbase::T_UserCameras& row)
{
    __tagQdUserChannelRights r;
    qd::zeroFill(r);
    qd::writeText(r.guid, row.Guid);
    qd::writeText(r.channelGuid, row.Camera_Guid);
    qd::writeText(r.userGuid, row.User_Guid);
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    eachFlag([&](int stowbase::T_UserCameras::*field, size_t offset) {
        // Any nonzero value becomes 1. The comparison comes before the narrowing, because a bare
        // cast keeps only the low 8 bits and would turn 256 into 0, a granted right into a denied
        // one. A 2 taken over by channelRightsRow comes back as 1.
        bytes[offset] = static_cast<uint8_t>(row.*field != 0 ? 1 : 0);
    });
    return r;
}

stowbase::T_Storage RecordRows::storageRow(const __tagQdStorageInfo& s)
{
    stowbase::T_Storage row;
    row.Channel_Guid = qd::readText(s.Channel_Guid);
    row.DatabasePath = qd::readText(s.DatabasePath);
    row.DatabasePathNonUNC = qd::readText(s.DatabasePathNonUNC);
    row.ArchivePath = qd::readText(s.ArchivePath);
    row.ArchivePathNonUNC = qd::readText(s.ArchivePathNonUNC);
    row.DBRepairStrateqy = s.DBRepairStrateqy;
    row.ArchiveDb = s.ArchiveDb;
    row.ArchiveWhenDBFull = s.ArchiveWhenDBFull;
    row.ArchiveMaxAge = s.ArchiveMaxAge;
    row.DbSaveMode = s.DbSaveMode;
    row.EnableDbPreSecs = s.EnableDbPreSecs;
    row.EnableDbPostSecs = s.EnableDbPostSecs;
    row.DbPreSecs = s.DbPreSecs;
    row.DbPostSecs = s.DbPostSecs;
    row.AdminDbPreSecs = s.AdminDbPreSecs;
    row.AdminDbPostSecs = s.AdminDbPostSecs;
    row.DbLimitType = s.DbLimitType;
    row.DbLimitCount = s.DbLimitCount;
    row.SaveOnEvent = s.SaveOnEvent;
    row.SaveOnMotion = s.SaveOnMotion;
    row.SaveStartEvent = qd::readText(s.SaveStartEvent);
    row.SaveStopEvent = qd::readText(s.SaveStopEvent);
    // Only the schedule's GUID goes into the storage row. The name and the schedule text nested in
    // the record belong to the schedule's own row, which scheduleRow makes.
    row.SchedulesGuid = qd::readText(s.schedule.Guid);
    row.ManualRecordSecs = s.ManualRecordSecs;
    row.VideoStreamType = s.VideoStreamType;
    return row;
}

// schedule is the row that SchedulesGuid refers to, or null when the caller has none. The two are
// not compared, so passing the matching row is up to the caller.
__tagQdStorageInfo RecordRows::storageRecord(const stowbase::T_Storage& row, const stowbase::T_Schedules* schedule)
{
    __tagQdStorageInfo s;
    qd::zeroFill(s);
    qd::writeText(s.Channel_Guid, row.Channel_Guid);
    qd::writeText(s.DatabasePath, row.DatabasePath);
    qd::writeText(s.DatabasePathNonUNC, row.DatabasePathNonUNC);
    qd::writeText(s.ArchivePath, row.ArchivePath);
    qd::writeText(s.ArchivePathNonUNC, row.ArchivePathNonUNC);
    s.DBRepairStrateqy = row.DBRepairStrateqy;
    s.ArchiveDb = row.ArchiveDb;
    s.ArchiveWhenDBFull = row.ArchiveWhenDBFull;
    s.ArchiveMaxAge = row.ArchiveMaxAge;
    s.DbSaveMode = row.DbSaveMode;
    // The four switches cast to uint8_t in this function keep just the low 8 bits of the stored
    // number; they are not reduced to 0 or 1 as the channel rights are.
    s.EnableDbPreSecs = static_cast<uint8_t>(row.EnableDbPreSecs);
    s.EnableDbPostSecs = static_cast<uint8_t>(row.EnableDbPostSecs);
    s.DbPreSecs = row.DbPreSecs;
    s.DbPostSecs = row.DbPostSecs;
    s.AdminDbPreSecs = row.AdminDbPreSecs;
    s.AdminDbPostSecs = row.AdminDbPostSecs;
    s.DbLimitType = row.DbLimitType;
    s.DbLimitCount = row.DbLimitCount;
    s.SaveOnEvent = static_cast<uint8_t>(row.SaveOnEvent);
    s.SaveOnMotion = static_cast<uint8_t>(row.SaveOnMotion);
    qd::writeText(s.SaveStartEvent, row.SaveStartEvent);
    qd::writeText(s.SaveStopEvent, row.SaveStopEvent);
    // With a schedule row the whole nested record is filled, its GUID included, and
    // row.SchedulesGuid goes unused. Without one the GUID alone is kept, so the reference survives
    // a trip back through storageRow while name, text and type stay zeroed.
    if (schedule != nullptr)
        s.schedule = scheduleRecord(*schedule);
    else
        qd::writeText(s.schedule.Guid, row.SchedulesGuid);
    s.ManualRecordSecs = row.ManualRecordSecs;
    s.VideoStreamType = row.VideoStreamType;
    return s;
}

stowbase::T_Schedules RecordRows::scheduleRow(const __tagQdSchedulesInfo& s)
{
    stowbase::T_Schedules row;
    row.Guid = qd::readText(s.Guid);
    row.Name = qd::readText(s.Name);
    row.Schedules = qd::readText(s.Schedules);
    row.SchedulesType = s.SchedulesType;
    return row;
}

// Also fills the schedule nested in a storage record, so a field added here shows up in both
// places.
__tagQdSchedulesInfo RecordRows::scheduleRecord(const stowbase::T_Schedules& row)
{
    __tagQdSchedulesInfo s;
    qd::zeroFill(s);
    qd::writeText(s.Guid, row.Guid);
    qd::writeText(s.Name, row.Name);
    qd::writeText(s.Schedules, row.Schedules);
    s.SchedulesType = row.SchedulesType;
    return s;
}

__tagQdServerInfo RecordRows::serverRecord(const stowbase::T_ServerInfo& row)
{
    __tagQdServerInfo s;
    qd::zeroFill(s);
    qd::writeText(s.Guid, row.Guid);
    qd::writeText(s.DisplayName, row.DisplayName);
    qd::writeText(s.PrivateAddress, row.PrivateAddress);
    s.PrivatePort = row.PrivatePort;
    s.EnabledPublic = row.EnabledPublic;
    qd::writeText(s.PublicAddress, row.PublicAddress);
    s.PublicPort = row.PublicPort;
    s.MaxClient = row.MaxClient;
    return s;
}

// The record's state is not carried over, as alarmRecord works it out again from the end time. To
// close an alarm in the row, endTime has to be filled; changing state alone has no effect on it.
stowbase::T_AlarmInfo RecordRows::alarmRow(const __tagQdAlarmData& a)
{
    stowbase::T_AlarmInfo row;
    row.Guid = qd::readText(a.alarmGuid);
    row.ChannelGuid = qd::readText(a.channelGuid);
    row.DeviceGuid = qd::readText(a.deviceGuid);
    row.AlarmMethod = a.alarmType;
    row.AlarmLevel = a.value164;
    row.BeginTime = qd::readText(a.beginTime);
    row.EndTime = qd::readText(a.endTime);
    return row;
}

__tagQdAlarmData RecordRows::alarmRecord(const stowbase::T_AlarmInfo& row)
{
    __tagQdAlarmData a;
    qd::zeroFill(a);
    qd::writeText(a.alarmGuid, row.Guid);
    qd::writeText(a.channelGuid, row.ChannelGuid);
    qd::writeText(a.deviceGuid, row.DeviceGuid);
    a.alarmType = row.AlarmMethod;
    a.value164 = row.AlarmLevel;
    // An alarm counts as running until it has an end time: an empty EndTime gives 1, any text in
    // it gives 0. The text is not parsed or compared with the clock.
    a.state = row.EndTime.empty() ? 1 : 0;
    qd::writeText(a.beginTime, row.BeginTime);
    qd::writeText(a.endTime, row.EndTime);
    return a;
}

} // namespace sharedata
