// Every table through the service object against the private test server.
#include "DistinctRecords.h"
#include "ServiceFixture.h"

#include "DeviceDriverInfoDao.h"
#include "PasswordHash.h"
#include "SqlText.h"

#include <Logsmith/Logsmith.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The stored fields of each record, found by the round-trip helpers.
namespace stowbase {

// Stores records through the service object on a test server and reads them back, covering each
// table's round trip, Id numbering, search, delete and login rules. The fields overloads name the
// members that must survive storage; a member missing from its list goes unchecked by the
// round-trip comparison. Query results belong to the caller until handed to the matching Release
// call, so values are checked or copied before that. Where the service's own reading must not be
// relied on, scalar fetches one value with a select written in the test.
auto fields(T_Device& d)
{
    // std::tie yields references to the members, so one list can serve both for filling a record
    // and for comparing two. That is why these functions take a non-const reference.
    return std::tie(d.Guid, d.ServerGuid, d.Mac, d.DriverKey, d.DisplayName, d.IPAddress, d.HttpPort, d.FtpPort,
                    d.DefaultHttpPort, d.DefaultFtpPort, d.State, d.UserName, d.Password, d.Com1Driver, d.Com2Driver,
                    d.Browsable, d.VenderType, d.DeviceType, d.DriverType, d.ChannelCount);
}
auto fields(T_Channel& c) { return std::tie(c.Guid, c.Device_Guid, c.DisplayName, c.Num, c.Type); }
auto fields(T_ChannelConfig& c)
{
    return std::tie(c.Channel_Guid, c.Hidden, c.Disabled, c.Preview, c.HalfSize, c.DeviceIndex, c.DBRepairStrateqy,
                    c.LiveStreamIndex, c.LiveStreamSettings);
}
auto fields(T_Storage& s)
{
    return std::tie(s.Channel_Guid, s.DatabasePath, s.DatabasePathNonUNC, s.ArchivePath, s.ArchivePathNonUNC,
                    s.DBRepairStrateqy, s.ArchiveDb, s.ArchiveWhenDBFull, s.ArchiveMaxAge, s.DbSaveMode,
                    s.EnableDbPreSecs, s.EnableDbPostSecs, s.DbPreSecs, s.DbPostSecs, s.AdminDbPreSecs,
                    s.AdminDbPostSecs, s.DbLimitType, s.DbLimitCount, s.SaveOnEvent, s.SaveOnMotion, s.SaveStartEvent,
                    s.SaveStopEvent, s.SchedulesGuid, s.ManualRecordSecs, s.VideoStreamType);
}
auto fields(T_ArchiveInfo& a) { return std::tie(a.Guid, a.ArchiveTime); }
// The password is stored as a hash; it is checked by the login tests.
auto fields(T_UserInfo& u) { return std::tie(u.Guid, u.UserId, u.AdsPath, u.UserName, u.Type, u.SId, u.SamacCountName); }
auto fields(T_UserRights& r)
{
    return std::tie(r.User_Guid, r.SharedViews, r.PrivateViews, r.ViewLive, r.ViewBrowse, r.ViewSetup, r.ManagementAccess);
}
auto fields(T_UserCameras& r)
{
    return std::tie(r.Guid, r.User_Guid, r.Camera_Guid, r.Access, r.AviExport, r.JpegExport, r.DatabaseExport,
                    r.VideoLive, r.VideoBrowse, r.Ptz, r.ManagePresets, r.Outputs, r.Presets, r.Events, r.SmartSearch,
                    r.Sequences, r.StartRecording, r.AudioLive, r.AudioBrowse, r.SpeakerLive, r.SpeakerSpeak,
                    r.SubscriptionAlarm);
}
auto fields(T_Schedules& s) { return std::tie(s.Guid, s.Name, s.Schedules, s.SchedulesType); }
auto fields(T_CameraSchedule& s)
{
    return std::tie(s.Guid, s.Camera_Guid, s.OnlineSchedulingType, s.OnlineSchedules_Guid, s.SpeedupSchedulingType,
                    s.SpeedupSchedules_Guid);
}
// SN is not listed: the record handed in does not decide it, and the round-trip test checks it
// separately.
auto fields(T_AlarmInfo& a)
{
    return std::tie(a.Guid, a.ChannelGuid, a.DeviceGuid, a.AlarmMethod, a.AlarmLevel, a.BeginTime, a.EndTime,
                    a.AlarmContent, a.AlarmSource);
}
auto fields(T_ServerInfo& s)
{
    return std::tie(s.Guid, s.DisplayName, s.PrivateAddress, s.PrivatePort, s.EnabledPublic, s.PublicAddress,
                    s.PublicPort, s.MaxClient);
}
// Id is part of this list because the caller chooses it here; the query for a driver looks it up
// by that Id.
auto fields(T_DeviceDriverInfo& d) { return std::tie(d.Id, d.DriverKey, d.DriverName, d.DriverType, d.Source); }

}  // namespace stowbase

using namespace stowbase;

namespace {


// The tests count whole tables and expect Ids to start at fixed values, so each one relies on the
// fixture giving it a fresh database.
class StowbaseTables : public ServiceFixture {};

// Each block stores one kind of record and compares it field by field after reading it back. The
// blocks share the database but use different seeds, and each releases what it queried.
TEST_F(StowbaseTables, EveryRecordOfEveryTableRoundTripsWhole)
{
    Stowbase& s = *m_service;
    {
        T_Device in[2] = {distinct<T_Device>(100), distinct<T_Device>(200)};
        ASSERT_EQ(0, s.InsertDevice(in, 2));
        // Asking for the second of two stored devices shows that the key is applied: a count of 2
        // or the first record would mean it was ignored.
        T_DeviceList* out = s.QueryDevice(in[1].Guid);
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(1, out->count);
        EXPECT_TRUE(same(in[1], out->items[0])) << "device";
        s.ReleaseDevice(out);
        // The quote here and the backslash in the password below check that the update escapes
        // text as the insert does.
        in[0].DisplayName = "renamed 'x'";
        in[0].Password = "dev\\pass'";
        ASSERT_EQ(0, s.UpdateDevice(in[0]));
        out = s.QueryDevice(in[0].Guid);
        ASSERT_NE(nullptr, out);
        // The whole record is compared again, so an update that lost one of the untouched fields
        // would fail too.
        EXPECT_TRUE(same(in[0], out->items[0])) << "device update";
        s.ReleaseDevice(out);
    }
    {
        T_Channel in = distinct<T_Channel>(300);
        ASSERT_EQ(0, s.InsertChannel(&in, 1));
        // The first argument is the device key and the second the channel key; leaving the device
        // empty makes the channel key count.
        T_CHANNEL_LIST* out = s.QueryChannel("", in.Guid);
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(1, out->count);
        EXPECT_TRUE(same(in, out->items[0])) << "channel";
        s.ReleaseChannelList(out);
    }
    {
        T_ChannelConfig in = distinct<T_ChannelConfig>(400);
        ASSERT_EQ(0, s.InsertChannelConfig(&in, 1));
        // A channel has one config, so this query gives a single record rather than a list.
        T_ChannelConfig* out = s.QueryChannelConfig(in.Channel_Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, *out)) << "channelproperty";
        s.ReleaseChannelConfig(out);
    }
    {
        T_Storage in = distinct<T_Storage>(500);
        // A network path starts with two backslashes, and one would be lost if the text reached
        // SQL unescaped. ArchivePath adds a quote to the same check.
        in.DatabasePath = "\\\\srv\\share\\db";
        in.ArchivePath = "\\\\srv\\share\\archive'1";
        ASSERT_EQ(0, s.InsertStorage(&in, 1));
        T_StorageList* out = s.QueryStorage(in.Channel_Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "storage";
        s.ReleaseStorage(out);
    }
    {
        T_ArchiveInfo in = distinct<T_ArchiveInfo>(600);
        ASSERT_EQ(0, s.InsertArchiveInfo(in));
        T_ArchiveInfoList* out = s.QueryArchiveInfo(in.Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "archiveInfo";
        s.ReleaseArchiveInfoList(out);
    }
    {
        T_UserInfo in = distinct<T_UserInfo>(700);
        in.Password = "pw";
        ASSERT_EQ(0, s.InsertUser(in));
        T_UserInfoList* out = s.QueryUser(in.Guid, "", "");
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "userinfo";
        s.ReleaseUser(out);
    }
    {
        T_UserRights in = distinct<T_UserRights>(800);
        ASSERT_EQ(0, s.InsertUserRights(in));
        T_UserRights* out = s.QueryUserRights(in.User_Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, *out)) << "userrights";
        s.ReleaseUserRights(out);
    }
    {
        T_UserCameras in = distinct<T_UserCameras>(900);
        // Values other than 0 and 1 show that the rights are stored as numbers and not reduced to
        // flags.
        in.Access = -1;
        in.Ptz = 2;
        ASSERT_EQ(0, s.InsertUserCameras(&in, 1));
        T_UserCamerasList* out = s.QueryUserCameras(in.Guid, "", "");
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "usercameras";
        s.ReleaseUserCameras(out);
    }
    {
        // Three tables share this record type. A record of its own for each shows whether a call
        // reaches the wrong table.
        T_Schedules online = distinct<T_Schedules>(1000);
        T_Schedules record = distinct<T_Schedules>(1010);
        T_Schedules speedup = distinct<T_Schedules>(1020);
        ASSERT_EQ(0, s.InsertOnlineSchedules(online));
        ASSERT_EQ(0, s.InsertRecordSchedules(record));
        ASSERT_EQ(0, s.InsertSpeedupSchedules(speedup));
        T_SchedulesList* out = s.QueryOnlineSchedules(online.Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(online, out->items[0])) << "onlineschedules";
        s.ReleaseOnlineSchedules(out);
        out = s.QueryRecordSchedules(record.Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(record, out->items[0])) << "recordschedules";
        s.ReleaseRecordSchedules(out);
        out = s.QuerySpeedupSchedules(speedup.Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(speedup, out->items[0])) << "speedupschedules";
        s.ReleaseSpeedupSchedules(out);
    }
    {
        T_CameraSchedule in = distinct<T_CameraSchedule>(1100);
        ASSERT_EQ(0, s.InsertCameraSchedule(in));
        T_CameraScheduleList* out = s.QueryCameraSchedule(in.Camera_Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "cameraschedule";
        s.ReleaseCameraSchedule(out);
    }
    {
        T_AlarmInfo in = distinct<T_AlarmInfo>(1200);
        ASSERT_EQ(0, s.InsertAlarmInfo(in));
        T_AlarmInfoList* out = s.QueryAlarmInfo(in.Guid, in.ChannelGuid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "alarminfo";
        // This is the first alarm in a fresh database, so its number is 1.
        EXPECT_EQ(1u, out->items[0].SN);
        s.ReleaseAlarmInfoList(out);
    }
    {
        T_ServerInfo in = distinct<T_ServerInfo>(1300);
        ASSERT_EQ(0, s.InsertServerInfo(in));
        T_ServerInfoList* out = s.QueryServerInfo(in.Guid);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, out->items[0])) << "serverinfo";
        s.ReleaseServerInfo(out);
    }
    {
        // The driver table is used through its own class here, which needs a connection of its own
        // to the same database.
        const auto& st = m_db.settings();
        stowaccess::DataAccess access(st.host, st.port, st.user, st.password);
        ASSERT_TRUE(access.Initialize(5, 30, true, true));
        // Declared after access, whose address it is given, so it is destroyed before the
        // connection.
        DeviceDriverInfoDao drivers(&access, m_db.name());
        T_DeviceDriverInfo in = distinct<T_DeviceDriverInfo>(1400);
        ASSERT_EQ(0, drivers.InsertDeviceDriverInfoImp(in));
        T_DeviceDriverInfo* out = drivers.QueryDeviceDriverInfoImp(in.Id);
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(same(in, *out)) << "devicedriverinfo";
        // Despite its name, this call takes back the driver record.
        drivers.ReleaseChannelConfig(out);
        // An unknown Id gives a default record and not null. A caller has to look at Id, which is
        // 0 then, and still has to release the record.
        out = drivers.QueryDeviceDriverInfoImp(in.Id + 1);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(0, out->Id);
        EXPECT_EQ("", out->DriverKey);
        drivers.ReleaseChannelConfig(out);
    }
}

// New rows are numbered from the largest Id in the table plus one, in the order of the array. Four
// tables are checked from different starting points.
TEST_F(StowbaseTables, IdRuleNumbersInArrayOrderAfterTheLargestId)
{
    Stowbase& s = *m_service;
    T_Storage storages[3] = {distinct<T_Storage>(1), distinct<T_Storage>(40), distinct<T_Storage>(80)};
    ASSERT_EQ(0, s.InsertStorage(storages, 3));
    // Looking each row up by its own key ties the Ids 1, 2 and 3 to the array positions, which a
    // sorted list of Ids would not do.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::to_string(i + 1),
                  scalar("select Id as v from storage where Channel_Guid = " + SqlText::literal(storages[i].Channel_Guid)));

    // One row with Id 7 tells the largest Id apart from the row count: the next three get 8, 9 and
    // 10, where counting rows would give 2, 3 and 4.
    ASSERT_EQ(1, s.Insert("insert into channel (Guid, Id) values ('seven', 7)"));
    T_Channel channels[3];
    for (int i = 0; i < 3; ++i)
        channels[i].Guid = "c" + std::to_string(i);
    ASSERT_EQ(0, s.InsertChannel(channels, 3));
    EXPECT_EQ("8", scalar("select Id as v from channel where Guid = 'c0'"));
    EXPECT_EQ("9", scalar("select Id as v from channel where Guid = 'c1'"));
    EXPECT_EQ("10", scalar("select Id as v from channel where Guid = 'c2'"));

    T_ServerInfo server;
    ASSERT_EQ(0, s.InsertServerInfo(server));
    ASSERT_EQ(0, s.InsertServerInfo(server)) << "the insert does not look for an existing Guid";
    // group_concat folds the Ids of both rows into one value, which shows the second row and its
    // number together.
    EXPECT_EQ("1,2", scalar("select group_concat(Id order by Id) as v from serverinfo"));

    T_Schedules record;
    record.Guid = "r";
    ASSERT_EQ(0, s.InsertRecordSchedules(record));
    // After the built-in profile a fresh database holds.
    EXPECT_EQ("2", scalar("select Id as v from recordschedules where Guid = 'r'"));
}

TEST_F(StowbaseTables, ReplaceKeepsOneRowPerKeyWithTheNewValues)
{
    Stowbase& s = *m_service;
    T_Device device = distinct<T_Device>(10);
    ASSERT_EQ(0, s.InsertDevice(&device, 1));
    device.DisplayName = "replaced";
    T_Device added = distinct<T_Device>(50);
    // One known Guid and one new Guid in the same call: the first row is rewritten and the second
    // added, which makes two rows and not three.
    T_Device both[2] = {device, added};
    ASSERT_EQ(0, s.UpdateDevice(both, 2));
    EXPECT_EQ("2", scalar("select count(*) as v from device"));
    T_DeviceList* list = s.QueryDevice(device.Guid);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, list->count);
    EXPECT_EQ("replaced", list->items[0].DisplayName);
    s.ReleaseDevice(list);
    // The rewritten row must still carry an Id.
    EXPECT_NE("", scalar("select Id as v from device where DisplayName = 'replaced'"));
}

// Queries answer "nothing found" in three ways: the list queries tried first give null, the
// channel query an empty list, and the single-record queries a default record. A caller has to
// know which one applies.
TEST_F(StowbaseTables, QueryShapesNullEmptyAndDefaults)
{
    Stowbase& s = *m_service;
    EXPECT_EQ(nullptr, s.QueryDevice("none"));
    // An empty key asks for all rows, and the answer is still null because the table has none yet.
    EXPECT_EQ(nullptr, s.QueryDevice(""));
    EXPECT_EQ(nullptr, s.QueryStorage(""));
    EXPECT_EQ(nullptr, s.QueryUser("", "", ""));
    EXPECT_EQ(nullptr, s.QueryAlarmInfo("", ""));
    EXPECT_EQ(nullptr, s.QueryServerInfo(""));
    EXPECT_EQ(nullptr, s.QueryOnlineSchedules(""));

    T_CHANNEL_LIST* channels = s.QueryChannel("no-device", "");
    ASSERT_NE(nullptr, channels) << "a channel query that matches nothing gives an empty list";
    EXPECT_EQ(0, channels->count);
    EXPECT_EQ(nullptr, channels->items);
    s.ReleaseChannelList(channels);

    T_ChannelConfig* config = s.QueryChannelConfig("no-channel");
    ASSERT_NE(nullptr, config);
    // The empty key is how a caller recognises that no config was found.
    EXPECT_EQ("", config->Channel_Guid);
    EXPECT_EQ(0, config->LiveStreamSettings);
    s.ReleaseChannelConfig(config);
    T_UserRights* rights = s.QueryUserRights("no-user");
    ASSERT_NE(nullptr, rights);
    EXPECT_EQ(0, rights->ManagementAccess);
    s.ReleaseUserRights(rights);

    T_Device devices[3];
    // Inserted as b, c, a, so the order of insertion differs from the order of names. The ports
    // become 80, 81 and 82 on one shared address.
    const char* names[] = {"b", "c", "a"};
    for (int i = 0; i < 3; ++i) {
        devices[i].Guid = "d" + std::to_string(i);
        devices[i].DisplayName = names[i];
        devices[i].IPAddress = "10.0.0.1";
        devices[i].HttpPort = 80 + i;
    }
    ASSERT_EQ(0, s.InsertDevice(devices, 3));
    T_DeviceList* list = s.QueryDevice("");
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3, list->count);
    // With a first and c last the list follows DisplayName; in Id order it would begin with b.
    EXPECT_EQ("a", list->items[0].DisplayName);
    EXPECT_EQ("c", list->items[2].DisplayName);
    s.ReleaseDevice(list);

    T_Device probe;
    EXPECT_TRUE(s.IsExistDevice(probe)) << "no address: any row counts";
    probe.IPAddress = "10.0.0.1";
    probe.HttpPort = 81;
    EXPECT_TRUE(s.IsExistDevice(probe));
    // The address alone is not enough once it is given: port 90 is not among the stored ones, so
    // the device counts as unknown.
    probe.HttpPort = 90;
    EXPECT_FALSE(s.IsExistDevice(probe));

    // Written as raw SQL because the record's number fields cannot express NULL.
    ASSERT_EQ(1, s.Insert("insert into serverinfo (Guid, MaxClient, EnabledPublic) values ('n', NULL, NULL)"));
    T_ServerInfoList* servers = s.QueryServerInfo("n");
    ASSERT_NE(nullptr, servers);
    EXPECT_EQ(500, servers->items[0].MaxClient) << "a NULL MaxClient reads as 500";
    EXPECT_EQ(0, servers->items[0].EnabledPublic);
    s.ReleaseServerInfo(servers);
}

// Deletes by key must hit exactly the rows named, and calls with all keys empty are refused with
// -1. The three counts in the middle prove that the refused calls removed nothing.
TEST_F(StowbaseTables, DeletesTouchOnlyTheirKeysAndRefuseNone)
{
    Stowbase& s = *m_service;
    T_Channel channels[3];
    channels[0].Guid = "c0";
    channels[0].Device_Guid = "d";
    channels[1].Guid = "c1";
    channels[1].Device_Guid = "d";
    channels[2].Guid = "c2";
    channels[2].Device_Guid = "other";
    ASSERT_EQ(0, s.InsertChannel(channels, 3));
    EXPECT_EQ(-1, s.DeleteChannel("", ""));
    T_UserCameras camera;
    camera.Guid = "g";
    ASSERT_EQ(0, s.InsertUserCameras(&camera, 1));
    EXPECT_EQ(-1, s.DeleteUserCameras("", "", ""));
    T_AlarmInfo alarm;
    alarm.Guid = "a";
    ASSERT_EQ(0, s.InsertAlarmInfo(alarm));
    EXPECT_EQ(-1, s.DeleteAlarmInfo("", ""));
    EXPECT_EQ("3", scalar("select count(*) as v from channel"));
    EXPECT_EQ("1", scalar("select count(*) as v from usercameras"));
    EXPECT_EQ("1", scalar("select count(*) as v from alarminfo"));

    EXPECT_EQ(0, s.DeleteDevice("")) << "an empty key matches only empty keys";
    // When both keys are given, both must match. The alarm "a" exists but has an empty channel, so
    // no row goes.
    EXPECT_EQ(0, s.DeleteAlarmInfo("a", "another-channel"));
    // c2 hangs on the other device, yet c0 and c1 are the rows removed: once a device is given,
    // the channel key is not used.
    EXPECT_EQ(2, s.DeleteChannel("d", "c2")) << "the device GUID wins";
    EXPECT_EQ("c2", scalar("select Guid as v from channel"));
}

// A search filters by channel, level, method and time, returns the rows from FirstRow to LastRow
// and reports the number of matches over all pages. The page table covers full, partial, empty,
// reversed and negative ranges.
TEST_F(StowbaseTables, AlarmSearchPagesOverAllMatchingRows)
{
    Stowbase& s = *m_service;
    // All alarms share method and times; channel and level decide whether a row matches, and n
    // gives it a recognisable Guid.
    auto alarmOn = [](const std::string& channel, int level, int n) {
        T_AlarmInfo a;
        a.Guid = "g" + std::to_string(n);
        a.ChannelGuid = channel;
        a.AlarmLevel = level;
        a.AlarmMethod = 2;
        a.BeginTime = "2026-01-01 10:00:00";
        a.EndTime = "2026-01-01 10:05:00";
        return a;
    };
    // These 20 alarms and the 5 on chB below are the 25 matching rows, with Guids g0 to g24 in
    // order of insertion.
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(0, s.InsertAlarmInfo(alarmOn("chA", 1, n)));
    for (int n = 20; n < 25; ++n)
        ASSERT_EQ(0, s.InsertAlarmInfo(alarmOn("chB", 1, n)));
    // This row and the next must be filtered out: one is on a channel not asked for, the other has
    // level 7 instead of 1.
    ASSERT_EQ(0, s.InsertAlarmInfo(alarmOn("chC", 1, 90)));
    ASSERT_EQ(0, s.InsertAlarmInfo(alarmOn("chA", 7, 91)));

    T_Channel wanted[2];
    wanted[0].Guid = "chA";
    wanted[1].Guid = "chB";
    T_SearchAlarmParam request;
    request.AlarmLevel = 1;
    request.AlarmMethod = 2;
    // The range equals the stored times exactly, so rows lying on its bounds have to count as
    // matches.
    request.BeginTime = "2026-01-01 10:00:00";
    request.EndTime = "2026-01-01 10:05:00";
    request.ChannelList.count = 2;
    // The request points at the local array, which has to live as long as the searches run.
    request.ChannelList.items = wanted;

    // Both row numbers are inclusive and start at 0, so 0 to 9 gives 10 rows and 20 to 29 the last
    // 5 of 25. A page past the end is empty but still reports 25. The reversed range 5 to 4 leaves
    // total untouched, and a start of -3 is read as 0, so up to row 1 there are 2 rows.
    const struct {
        int first, last, count, total;
        std::string firstGuid;
    } pages[] = {
        {0, 9, 10, 25, "g0"}, {20, 29, 5, 25, "g20"}, {30, 39, 0, 25, ""}, {5, 4, 0, -5, ""}, {-3, 1, 2, 25, "g0"},
    };
    for (const auto& p : pages) {
        request.FirstRow = p.first;
        request.LastRow = p.last;
        // No count can be -5, so this value shows whether the search wrote a total.
        int total = -5;
        T_AlarmInfoList* list = s.QueryAlarmInfo(&request, total);
        ASSERT_NE(nullptr, list) << p.first;
        EXPECT_EQ(p.count, list->count) << p.first;
        EXPECT_EQ(p.total, total) << p.first;
        if (p.count > 0) {
            EXPECT_EQ(p.firstGuid, list->items[0].Guid);
            // Rising numbers prove that a page is in a fixed order and holds no row twice.
            for (int i = 1; i < list->count; ++i)
                EXPECT_LT(list->items[i - 1].SN, list->items[i].SN);
        } else {
            EXPECT_EQ(nullptr, list->items);
        }
        s.ReleaseAlarmInfoList(list);
    }

    // A missing begin time gives an empty list and leaves total alone, whereas a request without
    // channels gives null.
    request.BeginTime = "";
    request.FirstRow = 0;
    request.LastRow = 9;
    int untouched = 42;
    T_AlarmInfoList* none = s.QueryAlarmInfo(&request, untouched);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->count);
    EXPECT_EQ(42, untouched);
    s.ReleaseAlarmInfoList(none);
}

// Covers the two ways to use camera rights: finding rows by groups of keys, and listing the
// channels a user has rights to.
TEST_F(StowbaseTables, CameraRightsKeyGroupsAndTheUsersChannels)
{
    Stowbase& s = *m_service;
    auto row = [](const char* g, const char* u, const char* c) {
        T_UserCameras r;
        r.Guid = g;
        r.User_Guid = u;
        r.Camera_Guid = c;
        return r;
    };
    // r1 and r4 give the same user the same camera under different Guids. Both the key search and
    // the channel list below depend on this duplicate.
    T_UserCameras rows[5] = {row("r1", "u1", "c1"), row("r2", "u1", "c2"), row("r3", "u2", "c1"), row("r4", "u1", "c1"),
                             row("r5", "u2", "c3")};
    ASSERT_EQ(0, s.InsertUserCameras(rows, 5));

    // Each record forms one group and a row needs to match just one of them. The first finds r5,
    // the empty one adds nothing, and the pair u1 and c1 finds r1 and r4. The result comes as r1,
    // r4, r5 and not in the order of the keys.
    T_UserCameras keys[3] = {row("r5", "", ""), row("", "", ""), row("", "u1", "c1")};
    T_UserCamerasList* found = s.QueryUserCameras(keys, 3);
    ASSERT_NE(nullptr, found);
    std::vector<std::string> guids;
    for (int i = 0; i < found->count; ++i)
        guids.push_back(found->items[i].Guid);
    EXPECT_EQ((std::vector<std::string>{"r1", "r4", "r5"}), guids);
    s.ReleaseUserCameras(found);

    // Unlike a delete, a query without keys is allowed.
    found = s.QueryUserCameras(nullptr, 0);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5, found->count) << "no keys: every row";
    s.ReleaseUserCameras(found);
    EXPECT_EQ(nullptr, s.QueryUserCameras("", "nobody", ""));

    T_Channel channels[4];
    const char* ids[] = {"c1", "c2", "c3", "c4"};
    for (int i = 0; i < 4; ++i) {
        channels[i].Guid = ids[i];
        // Num runs 10, 9, 8, 7, against the order of the Guids. The user's list is sorted by Num,
        // so c2 with 9 comes before c1 with 10.
        channels[i].Num = 10 - i;
    }
    ASSERT_EQ(0, s.InsertChannel(channels, 4));
    T_CHANNEL_LIST* mine = s.QueryChannel(std::string("u1"));
    ASSERT_NE(nullptr, mine);
    ASSERT_EQ(2, mine->count) << "c1 has two rows of u1 but is listed once";
    EXPECT_EQ("c2", mine->items[0].Guid);
    EXPECT_EQ("c1", mine->items[1].Guid);
    s.ReleaseChannelList(mine);
    T_CHANNEL_LIST* nobody = s.QueryChannel(std::string("u9"));
    ASSERT_NE(nullptr, nobody);
    EXPECT_EQ(0, nobody->count);
    s.ReleaseChannelList(nobody);
    // An empty user lifts the restriction: even c4 is listed, to which no rights row refers.
    T_CHANNEL_LIST* all = s.QueryChannel(std::string(""));
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(4, all->count);
    s.ReleaseChannelList(all);

    // r1, r3 and r4 go, and r2 and r5 remain.
    EXPECT_EQ(3, s.DeleteUserCameras("", "", "c1")) << "camera key only: every user's row of c1";
    EXPECT_EQ("2", scalar("select count(*) as v from usercameras"));
}

// Passwords are hashed on insert and on plain update, and a login compares against that hash. The
// test follows one user through each way of writing the row and logs in after each change.
TEST_F(StowbaseTables, LoginVerifiesTheStoredHash)
{
    Stowbase& s = *m_service;
    T_UserInfo user;
    user.Guid = "u1";
    user.UserName = "Admin";
    // The quote and the backslash must reach the hash function unchanged, or the login with the
    // same text would fail.
    user.Password = "S3cret'\\pw";
    ASSERT_EQ(0, s.InsertUser(user));
    std::string stored = scalar("select Password as v from userinfo");
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_EQ(std::string::npos, stored.find("S3cret"));

    // Name and password are both compared with their letter case, and an empty password does not
    // log in.
    const struct {
        const char* name;
        const char* password;
        int result;
    } cases[] = {
        {"Admin", "S3cret'\\pw", 0}, {"Admin", "wrong", -1}, {"Admin", "s3cret'\\pw", -1},
        {"admin", "S3cret'\\pw", -1}, {"", "", -1},         {"Admin", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, s.Login(c.name, c.password)) << c.name << " / " << c.password;

    // The password given to the query is checked against the stored hash, so a wrong one finds no
    // user.
    T_UserInfoList* byPassword = s.QueryUser("", "Admin", "S3cret'\\pw");
    ASSERT_NE(nullptr, byPassword);
    EXPECT_EQ(1, byPassword->count);
    // Copied before the release, which ends the life of the list's records. Its Password holds the
    // stored hash, and the updates below depend on that.
    T_UserInfo readBack = byPassword->items[0];
    s.ReleaseUser(byPassword);
    EXPECT_EQ(nullptr, s.QueryUser("", "Admin", "wrong"));

    // The details alone keep the stored hash; the read hash written back
    // through the plain update is a password like any other.
    readBack.UserId = "changed";
    ASSERT_EQ(0, s.UpdateUserDetails(readBack));
    EXPECT_EQ(stored, scalar("select Password as v from userinfo"));
    EXPECT_EQ("changed", scalar("select UserId as v from userinfo"));
    EXPECT_EQ(0, s.Login("Admin", "S3cret'\\pw"));
    ASSERT_EQ(0, s.UpdateUser(readBack));
    EXPECT_EQ(-1, s.Login("Admin", "S3cret'\\pw"));
    EXPECT_EQ(0, s.Login("Admin", stored)) << "the old hash is now the password";
    readBack.Password = "new one";
    ASSERT_EQ(0, s.UpdateUser(readBack));
    EXPECT_EQ(0, s.Login("Admin", "new one"));

    // A text that looks like a hash, even a real one, is hashed like any
    // other password.
    for (const std::string& lookalike : {std::string("$argon2id$not-a-hash"), PasswordHash::hash("other")}) {
        readBack.Password = lookalike;
        ASSERT_EQ(0, s.UpdateUser(readBack));
        std::string held = scalar("select Password as v from userinfo");
        // The stored text must differ from the one given, which shows that it was hashed once
        // more.
        EXPECT_NE(lookalike, held);
        EXPECT_TRUE(PasswordHash::isHash(held));
        EXPECT_EQ(0, s.Login("Admin", lookalike));
        // The second lookalike is a real hash of "other". Had it been stored as it came, this
        // login would succeed.
        EXPECT_EQ(-1, s.Login("Admin", "other"));
    }
}

// InsertUserWithHash stores an existing hash unchanged, so the password behind it goes on working.
// A text that is not a complete hash is refused and leaves no row.
TEST_F(StowbaseTables, OnlyTheExplicitCallStoresAHashAsGiven)
{
    Stowbase& s = *m_service;
    T_UserInfo user;
    user.Guid = "u1";
    user.UserName = "Restored";
    user.Password = PasswordHash::hash("kept secret");
    ASSERT_EQ(0, s.InsertUserWithHash(user));
    EXPECT_EQ(user.Password, scalar("select Password as v from userinfo"));
    EXPECT_EQ(0, s.Login("Restored", "kept secret"));

    user.Guid = "u2";
    user.UserName = "Plain";
    // A plain text, a text with just the beginning of a hash, and an empty one: each has to be
    // rejected, not stored as it is and not hashed either.
    for (const char* notAHash : {"kept secret", "$argon2id$not-a-hash", ""}) {
        user.Password = notAHash;
        EXPECT_EQ(-1, s.InsertUserWithHash(user)) << notAHash;
    }
    EXPECT_EQ("1", scalar("select count(*) as v from userinfo"));
}

// Schedule texts can grow long, so insert, update and query must carry them without cutting them
// off.
TEST_F(StowbaseTables, LongWeekScheduleRoundTripsWhole)
{
    Stowbase& s = *m_service;
    std::string week;
    // Builds (0,1);(2,3) and so on up to (2014,2015): 1008 pairs, which with their separators make
    // 10985 characters.
    for (int slot = 0; slot < 2016; slot += 2)
        week += (week.empty() ? "" : ";") + std::string("(") + std::to_string(slot) + "," + std::to_string(slot + 1) + ")";
    // Checks the test's own data: a shorter text would not show whether something is cut at 8192
    // bytes.
    ASSERT_GT(week.size(), 8192u);
    T_Schedules schedule;
    schedule.Guid = "week";
    schedule.Name = "every other slot";
    schedule.Schedules = week;
    ASSERT_EQ(0, s.InsertSpeedupSchedules(schedule));
    ASSERT_EQ(0, s.InsertOnlineSchedules(schedule));
    // Makes the updated text longer than the inserted one. The speedup table is not updated and
    // has to keep the first version.
    schedule.Schedules = week + ";(2015,2015)";
    ASSERT_EQ(0, s.UpdateOnlineSchedules(schedule));
    T_SchedulesList* speedup = s.QuerySpeedupSchedules("week");
    T_SchedulesList* online = s.QueryOnlineSchedules("week");
    ASSERT_NE(nullptr, speedup);
    ASSERT_NE(nullptr, online);
    EXPECT_EQ(week, speedup->items[0].Schedules);
    EXPECT_EQ(week + ";(2015,2015)", online->items[0].Schedules);
    s.ReleaseSpeedupSchedules(speedup);
    s.ReleaseOnlineSchedules(online);
}

// Keys and names that look alike to a sorting rule must stay different accounts and different
// rows. Otherwise a login could meet the wrong user, or a delete could take a neighbour's rows.
TEST_F(StowbaseTables, KeysAndNamesCompareByteForByte)
{
    Stowbase& s = *m_service;
    T_UserInfo admin;
    admin.Guid = "u1";
    admin.UserName = "admin";
    admin.Password = "first";
    T_UserInfo spaced = admin;
    spaced.Guid = "u2";
    // Differs from the first name by a trailing space alone, which some SQL comparisons ignore.
    spaced.UserName = "admin ";
    spaced.Password = "second";
    ASSERT_EQ(0, s.InsertUser(admin));
    ASSERT_EQ(0, s.InsertUser(spaced));
    EXPECT_EQ(-1, s.Login("admin", "second")) << "the other account's password";
    EXPECT_EQ(0, s.Login("admin ", "second"));
    T_UserInfoList* named = s.QueryUser("", "admin", "");
    ASSERT_NE(nullptr, named);
    // A count of 2 would mean that the name with the space was found as well.
    EXPECT_EQ(1, named->count);
    s.ReleaseUser(named);

    // Letter case, trailing spaces and symbols the sorting rules weigh alike.
    const struct {
        const char* kept;
        const char* deleted;
    } pairs[] = {{"DEV-A", "dev-a"}, {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB9"}, {"g", "g "}, {"\xC3\xA9", "e"}};
    for (const auto& p : pairs) {
        T_Device devices[2];
        devices[0].Guid = p.kept;
        devices[1].Guid = p.deleted;
        ASSERT_EQ(0, s.InsertDevice(devices, 2)) << p.deleted;
        // The channels repeat the check for a key that refers to another table: DeleteChannel is
        // called with the device key.
        T_Channel channels[2];
        channels[0].Guid = std::string("c-") + p.kept;
        channels[0].Device_Guid = p.kept;
        channels[1].Guid = std::string("c-") + p.deleted;
        channels[1].Device_Guid = p.deleted;
        ASSERT_EQ(0, s.InsertChannel(channels, 2)) << p.deleted;
        // The answer has to be 1; a 2 would mean that the similar key was deleted along with it.
        EXPECT_EQ(1, s.DeleteDevice(p.deleted)) << p.deleted;
        EXPECT_EQ(1, s.DeleteChannel(p.deleted, "")) << p.deleted;
        EXPECT_EQ(p.kept, scalar("select group_concat(Guid) as v from device")) << p.deleted;
        EXPECT_EQ(std::string("c-") + p.kept, scalar("select group_concat(Guid) as v from channel")) << p.deleted;
        // Empties both tables for the next pair, whose checks expect no rows but its own.
        ASSERT_EQ(1, s.DeleteDevice(p.kept));
        ASSERT_EQ(1, s.DeleteChannel(p.kept, ""));
    }
}

// Each login does one hash verification, whether the name is shared by many users, unknown, or
// stored without a hash. An unknown name therefore costs as much hashing work as a known one.
TEST_F(StowbaseTables, EachLoginChecksExactlyOneHash)
{
    Stowbase& s = *m_service;
    T_UserInfo user;
    user.UserName = "many";
    user.Password = "pw";
    // Twenty users share one name and password. A login that tried them all in turn would show up
    // in the count.
    for (int i = 0; i < 20; ++i) {
        user.Guid = "u" + std::to_string(i);
        ASSERT_EQ(0, s.InsertUser(user));
    }
    // Raw SQL stores the password as plain text, which the service's own insert would hash. The
    // login must fail although the texts are equal. The Id is given by hand, as a raw statement
    // gets no numbering.
    ASSERT_EQ(1, s.Insert("insert into userinfo (Guid, UserName, Password, Id) values ('clear', 'clear', 'pw', 99)"));
    const struct {
        const char* name;
        const char* password;
        int result;
    } cases[] = {{"many", "pw", 0}, {"many", "wrong", -1}, {"unknown", "pw", -1}, {"clear", "pw", -1}};
    for (const auto& c : cases) {
        // The counter keeps running across logins, so the difference before and after is what
        // counts.
        uint64_t before = PasswordHash::verifications();
        EXPECT_EQ(c.result, s.Login(c.name, c.password)) << c.name;
        EXPECT_EQ(1u, PasswordHash::verifications() - before) << c.name;
    }
}

// Saving a row that exists must change its values and leave its Id alone, however often it is
// repeated.
TEST_F(StowbaseTables, SavingRowsAgainKeepsTheirIds)
{
    Stowbase& s = *m_service;
    T_Device devices[2] = {distinct<T_Device>(1), distinct<T_Device>(30)};
    ASSERT_EQ(0, s.InsertDevice(devices, 2));
    T_Channel channel = distinct<T_Channel>(60);
    ASSERT_EQ(0, s.InsertChannel(&channel, 1));
    // Several rounds make a drift visible: if each save deleted and added the rows anew, the Ids
    // would climb.
    for (int round = 0; round < 3; ++round) {
        devices[0].DisplayName = "round " + std::to_string(round);
        ASSERT_EQ(0, s.UpdateDevice(devices, 2));
        ASSERT_EQ(0, s.UpdateChannel(&channel, 1));
    }
    EXPECT_EQ("1,2", scalar("select group_concat(Id order by Id) as v from device"));
    EXPECT_EQ("round 2", scalar("select DisplayName as v from device where Id = 1"));
    T_Device added = distinct<T_Device>(90);
    T_Device saved[2] = {devices[1], added};
    ASSERT_EQ(0, s.UpdateDevice(saved, 2)) << "a new row in a replace takes the next Id";
    // With 2 as the largest Id, the two array places stand for 3 and 4. The known device in the
    // first place keeps its 2, so 3 stays unused and the added one gets 4.
    EXPECT_EQ("1,2,4", scalar("select group_concat(Id order by Id) as v from device"));
    EXPECT_EQ("1", scalar("select Id as v from channel"));
}

// Ids end at 2147483647, the largest signed 32-bit number. A call that would need a higher one has
// to fail as a whole and log a line instead of wrapping around.
TEST_F(StowbaseTables, AFullIdSpaceIsRefusedWithALogLine)
{
    Stowbase& s = *m_service;
    std::vector<std::string> lines;
    // The hook refers to the local vector, so it has to be removed before that goes out of scope.
    // Other levels are left out to keep the final count exact.
    Logsmith::SetCaptureHook([&](int level, const std::string&, const std::string& text) {
        if (level == 300)
            lines.push_back(text);
    });
    // Leaves exactly one free number.
    ASSERT_EQ(1, s.Insert("insert into channel (Guid, Id) values ('near-the-end', 2147483646)"));
    T_Channel two[2];
    two[0].Guid = "a";
    two[1].Guid = "b";
    // The two records would need 2147483647 and 2147483648. Neither is stored, although the first
    // alone would fit, as the next call shows.
    EXPECT_EQ(-1, s.InsertChannel(two, 2));
    EXPECT_EQ(0, s.InsertChannel(two, 1));
    EXPECT_EQ("2147483647", scalar("select Id as v from channel where Guid = 'a'"));
    EXPECT_EQ(-1, s.InsertChannel(&two[1], 1));
    // The update is refused too, since "b" is not in the table and would need a new Id.
    EXPECT_EQ(-1, s.UpdateChannel(&two[1], 1));
    Logsmith::SetCaptureHook({});
    // The planted row and "a"; nothing remains of the refused calls.
    EXPECT_EQ("2", scalar("select count(*) as v from channel"));
    // One line for each refused call: the pair, the single insert and the update.
    EXPECT_EQ(3u, lines.size());
    for (const std::string& line : lines)
        EXPECT_NE(std::string::npos, line.find("Ids of channel are used up")) << line;
}

}  // namespace
