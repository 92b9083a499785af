// CSystemInfo and the database side of CClient on a scratch database of the
// test server: every list and write round trip, the rights delete rule,
// alarm records, common commands, and use without any server.
#include "mariadb/MariaDbFixture.h"

#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Gives each test its own scratch database with CSystemInfo connected to it and a CClient beside
// it. The client makes no login and no connection of its own, so its calls here work through the
// one CSystemInfo holds. The request numbers run in families: 401, 501, 101 and 381 store, the
// next number changes, the one after deletes, and those ending in 4 or 5 read. Results are checked
// both through the classes and by reading the tables with scalar().
class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        m_system = CSystemInfo::CreateInstence();
        const auto& s = m_db.settings();
        ASSERT_EQ(0, m_system->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                               s.password.c_str(), m_db.name().c_str()));
        // Made after the connection stands, and released before CSystemInfo in TearDown, the
        // reverse of this order.
        m_client = CClient::CreateInstence();
    }
    void TearDown() override
    {
        CClient::ReleaseInstence();
        CSystemInfo::ReleaseInstence();
    }

    // The value is fetched by column name, so each query has to name its result v.
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }

    static std::string guid()
    {
        // 36 characters and the closing zero need 37 bytes; 48 leaves room to spare.
        char text[48] = {};
        CSystemInfo::GetGuid(text, sizeof(text));
        return text;
    }

    testing_support::ScratchDatabase m_db;
    CSystemInfo* m_system = nullptr;
    CClient* m_client = nullptr;
};

// Builds a user record in memory and stores nothing. The GUID goes into the rights part too,
// because the rights are kept in a row of their own that names its user. Rights not set here are
// zero, so a test turns single ones on or off from a known start.
__tagQdUserInfo user(const std::string& guid, const std::string& name, const std::string& password)
{
    __tagQdUserInfo u;
    qd::zeroFill(u);
    qd::writeText(u.guid, guid);
    qd::writeText(u.userName, name);
    qd::writeText(u.password, password);
    u.userType = QD_USER_ADMINISTRATOR;
    qd::writeText(u.rights.userGuid, guid);
    u.rights.ViewLive = 1;
    u.rights.ManagementAccess = 1;
    return u;
}

// Serves as a record to store and as a key to search or delete by. For a key the fields that
// should not count are passed as empty texts, as in rights("", "", "u-1") for everything of one
// user.
__tagQdUserChannelRights rights(const std::string& guid, const std::string& channel, const std::string& user)
{
    __tagQdUserChannelRights r;
    qd::zeroFill(r);
    qd::writeText(r.guid, guid);
    qd::writeText(r.channelGuid, channel);
    qd::writeText(r.userGuid, user);
    r.VideoLive = 1;
    r.SubscriptionAlarm = 1;
    return r;
}

} // namespace

TEST_F(Database, GuidsAreFreshTexts)
{
    char a[48] = {};
    char b[48] = {};
    EXPECT_EQ(0, CSystemInfo::GetGuid(a, 48));
    EXPECT_EQ(0, CClient::GetGuid(b, 48));
    EXPECT_EQ(36u, std::strlen(a));
    EXPECT_STRNE(a, b);
    // The text is 36 characters long, so a buffer of 36 is one byte short for the closing zero and
    // the call is refused.
    EXPECT_EQ(-1, CSystemInfo::GetGuid(a, 36));
}

TEST_F(Database, UsersRoundTripWithoutHandingOutPasswords)
{
    EXPECT_EQ(nullptr, m_system->GetUserInfo(405, nullptr, 0, false)) << "a new system has no user";
    std::string id = guid();
    __tagQdUserInfo admin = user(id, "admin", "s3cret");
    ASSERT_EQ(0, m_system->SetUserInfo(401, &admin, 1));
    __tagQdUserInfoList* all = m_client->GetUserInfo(405, nullptr, 0, false);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(1, all->count);
    EXPECT_EQ("admin", qd::readText(all->items[0].userName));
    // The password is left out of what is read back, although the query further down shows that
    // one is stored.
    EXPECT_EQ("", qd::readText(all->items[0].password));
    EXPECT_EQ(1, all->items[0].rights.ManagementAccess);
    m_client->ReleaseUserInfo(all);
    std::string hash = scalar("SELECT Password AS v FROM userinfo");
    EXPECT_NE("s3cret", hash);

    // A change without a password keeps the stored one.
    admin.password[0] = '\0';
    // A right and the name change together with the emptied password, so the test shows that the
    // rest of the record is written while the stored hash stays.
    admin.rights.ViewSetup = 1;
    qd::writeText(admin.userName, "root");
    ASSERT_EQ(0, m_client->SetUserInfo(402, &admin, 1));
    EXPECT_EQ(hash, scalar("SELECT Password AS v FROM userinfo"));
    __tagQdUserInfo key;
    qd::zeroFill(key);
    // Only the GUID is filled in the key, so request 404 has to find the user by it even though
    // his name has just changed.
    qd::writeText(key.guid, id);
    __tagQdUserInfoList* one = m_client->GetUserInfo(404, &key, 1, false);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ("root", qd::readText(one->items[0].userName));
    EXPECT_EQ(1, one->items[0].rights.ViewSetup);
    m_client->ReleaseUserInfo(one);

    // Gives the user a camera right first, so that the delete below is seen to clear usercameras
    // as well as userinfo and userrights.
    __tagQdUserChannelRights r = rights(guid(), "ch-1", id);
    ASSERT_EQ(0, m_client->SetChannelRightsParam(501, &r, 1));
    ASSERT_EQ(0, m_client->SetUserInfo(403, &admin, 1));
    EXPECT_EQ(nullptr, m_system->GetUserInfo(405, nullptr, 0, false));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM usercameras"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM userrights"));
}

// A first-run check must tell "no user yet" from "the table cannot be read":
// the user list gives null for both.
TEST_F(Database, UserCountTellsAnEmptyTableFromAFailedQuery)
{
    EXPECT_EQ(0, m_system->GetUserCount());
    __tagQdUserInfo admin = user(guid(), "admin", "s3cret");
    ASSERT_EQ(0, m_system->SetUserInfo(401, &admin, 1));
    EXPECT_EQ(1, m_system->GetUserCount());

    // Renaming the table makes the query itself fail while the connection stays up, which an empty
    // table or a lost connection would not show.
    ASSERT_GE(m_db.admin().Execute(m_db.name(), "RENAME TABLE userinfo TO userinfo_away"), 0);
    EXPECT_EQ(-1, m_system->GetUserCount());
    EXPECT_EQ(nullptr, m_system->GetUserInfo(405, nullptr, 0, false));
    // With the table back the count is 1 again, so the failed read neither lost the user nor
    // spoiled the connection.
    ASSERT_GE(m_db.admin().Execute(m_db.name(), "RENAME TABLE userinfo_away TO userinfo"), 0);
    EXPECT_EQ(1, m_system->GetUserCount());
}

// A user the database refuses leaves no rights row behind, and the add
// reports the failure.
TEST_F(Database, RefusedUserLeavesNoRights)
{
    // The trigger raises an error on each insert into userinfo but leaves userrights alone, so a
    // rights row written on its own account would stay and be counted below.
    ASSERT_GE(m_db.admin().Execute(m_db.name(),
                                   "CREATE TRIGGER refuse_users BEFORE INSERT ON userinfo FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"),
              0);
    __tagQdUserInfo admin = user(guid(), "admin", "s3cret");
    EXPECT_LT(m_system->SetUserInfo(401, &admin, 1), 0);
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM userinfo"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM userrights"));
    EXPECT_EQ(0, m_system->GetUserCount());
}

TEST_F(Database, DevicesAndChannelsRoundTripAndFollowInTheClient)
{
    __tagQdDeviceParam device;
    // Zeroing the whole record is what makes the byte comparison further down possible: unused
    // text and padding would otherwise hold chance values.
    qd::zeroFill(device);
    qd::writeText(device.guid, "dev-1");
    qd::writeText(device.serverGuid, "srv-1");
    qd::writeText(device.name, "Gate camera");
    qd::writeText(device.address, "10.1.1.1");
    qd::writeText(device.mac, "00:11:22:33:44:55");
    device.port = 6789;
    device.port2 = 6789;
    device.port3 = 554;
    device.vendor = QD_VENDER_QUENDRA;
    device.deviceType = QD_DEVICE_TYPE_IPC;
    device.channelCount = 2;
    qd::writeText(device.userName, "admin");
    qd::writeText(device.password, "cam-pass");
    std::vector<__tagQdChannelParam> channels(2);
    // Numbers and GUIDs count from 0 but the names from 1, so "ch-1" is the channel called
    // "Gate_2", which the lookup by GUID expects below.
    for (int i = 0; i < 2; ++i) {
        qd::zeroFill(channels[i]);
        qd::writeText(channels[i].guid, "ch-" + std::to_string(i));
        qd::writeText(channels[i].deviceGuid, "dev-1");
        qd::writeText(channels[i].name, "Gate_" + std::to_string(i + 1));
        channels[i].number = i;
        channels[i].kind = 200;
    }
    // The device and its two channels go in with one call; the later calls pass no channels, so
    // they concern the device record alone.
    ASSERT_EQ(0, m_client->SetDeviceParam(1, &device, 1, channels.data(), 2));
    __tagQdDeviceParamList* devices = m_client->GetDeviceParam(6, nullptr, 1, false);
    ASSERT_NE(nullptr, devices);
    ASSERT_EQ(1, devices->count);
    // The comparison runs over every byte, so the record read back must be zeroed beyond its texts
    // just like the one written. A new field that the table does not keep would fail here as soon
    // as the test sets it.
    EXPECT_EQ(0, std::memcmp(&device, &devices->items[0], sizeof(device))) << "every field the table keeps";
    m_client->ReleaseDeviceParamList(devices);
    __tagQdChannelParam key;
    // An empty key lists the channels of all devices; the same key with a GUID then narrows the
    // read to one.
    qd::zeroFill(key);
    __tagQdChannelParamList* all = m_system->GetChannelParam(6, &key, 0, false);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(2, all->count);
    m_system->ReleaseChannelParamList(all);
    qd::writeText(key.guid, "ch-1");
    __tagQdChannelParamList* one = m_client->GetChannelParam(6, &key, 0, false);
    ASSERT_NE(nullptr, one);
    ASSERT_EQ(1, one->count);
    EXPECT_EQ("Gate_2", qd::readText(one->items[0].name));
    m_client->ReleaseChannelParamList(one);
    // What the client holds follows the write.
    __tagQdDeviceParam found[2];
    // This overload finds the device through one of its channels and returns how many records it
    // filled in. Only "at least one" is asked for here; after the delete the answer must be
    // exactly 0.
    EXPECT_EQ(1, m_client->GetDeviceParam("ch-1", found, 2, nullptr) > 0 ? 1 : 0);

    qd::writeText(device.name, "Renamed");
    ASSERT_EQ(0, m_client->SetDeviceParam(2, &device, 1, nullptr, 0));
    EXPECT_EQ("Renamed", scalar("SELECT DisplayName AS v FROM device"));
    // Deletes the device without naming its channels, so the counts below show that the call
    // removes them by itself.
    ASSERT_EQ(0, m_client->SetDeviceParam(3, &device, 1, nullptr, 0));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM device"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM channel")) << "channels go with their device";
    EXPECT_EQ(0, m_client->GetDeviceParam("ch-1", found, 2, nullptr));
}

TEST_F(Database, RightsDeleteMatchesEveryKeyFieldGiven)
{
    struct Row {
        const char* name;
        __tagQdUserChannelRights key;
        std::vector<std::string> left; // record GUIDs left, in order
    };
    // The keys run against two users on two channels: r-1 and r-2 belong to u-1, r-3 and r-4 to
    // u-2, with ch-1 in r-1 and r-3. All the fields given must match: ch-1 with u-2 takes r-3
    // alone, whereas matching either field would also take r-1 and r-4.
    const std::vector<Row> rows = {
        {"the user's key deletes all the user's rights", rights("", "", "u-1"), {"r-3", "r-4"}},
        {"a channel key deletes the channel's rights of every user", rights("", "ch-1", ""), {"r-2", "r-4"}},
        {"channel and user together", rights("", "ch-1", "u-2"), {"r-1", "r-2", "r-4"}},
        {"one record by its GUID", rights("r-4", "", ""), {"r-1", "r-2", "r-3"}},
        {"an empty key deletes nothing", rights("", "", ""), {"r-1", "r-2", "r-3", "r-4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same four records, whatever the row before it has deleted.
        m_db.admin().Execute(m_db.name(), "DELETE FROM usercameras");
        std::vector<__tagQdUserChannelRights> held = {rights("r-1", "ch-1", "u-1"), rights("r-2", "ch-2", "u-1"),
                                                      rights("r-3", "ch-1", "u-2"), rights("r-4", "ch-2", "u-2")};
        ASSERT_EQ(0, m_client->SetChannelRightsParam(501, held.data(), 4));
        __tagQdUserChannelRights key = row.key;
        // The result is not looked at, since the GUIDs left over decide for every row, the empty
        // key included.
        m_client->SetChannelRightsParam(503, &key, 1);
        __tagQdUserChannelRightsList* left = m_client->GetChannelRightsParam(505, nullptr, 0, false);
        std::vector<std::string> guids;
        // A null list counts as no records, so a read that gives nothing shows up as a difference
        // in the comparison and not as a crash.
        for (int i = 0; left != nullptr && i < left->count; ++i)
            guids.push_back(qd::readText(left->items[i].guid));
        m_client->ReleaseChannelRightsList(left);
        EXPECT_EQ(row.left, guids);
    }
    // From here on the test uses the records the loop left. The empty key comes last in the table
    // and deletes nothing, so all four are still there; another last row would break the checks
    // below.
    EXPECT_EQ(0, m_client->SetChannelRightsParam(503, nullptr, 0)) << "nothing to delete is no failure";
    __tagQdUserChannelRights changed = rights("r-1", "ch-1", "u-1");
    changed.Ptz = 1;
    ASSERT_EQ(0, m_client->SetChannelRightsParam(502, &changed, 1));
    __tagQdUserChannelRights key = rights("", "", "u-1");
    __tagQdUserChannelRightsList* mine = m_client->GetChannelRightsParam(504, &key, 1, false);
    ASSERT_NE(nullptr, mine);
    ASSERT_EQ(2, mine->count);
    // The record is recognised by its GUID and not by its place in the list. Only r-1 was changed,
    // so r-2 must still have Ptz at 0.
    for (int i = 0; i < mine->count; ++i) {
        bool isChanged = qd::readText(mine->items[i].guid) == "r-1";
        EXPECT_EQ(isChanged ? 1 : 0, mine->items[i].Ptz);
        EXPECT_EQ(1, mine->items[i].SubscriptionAlarm);
    }
    m_client->ReleaseChannelRightsList(mine);
}

// Several users read at once still carry each his own rights row.
TEST_F(Database, EveryListedUserCarriesHisOwnRights)
{
    // The users get different rights on purpose: with equal ones, a mix-up between two users would
    // go unnoticed.
    __tagQdUserInfo live = user("u-live", "live", "a");
    live.rights.ManagementAccess = 0;
    __tagQdUserInfo setup = user("u-setup", "setup", "b");
    setup.rights.ViewLive = 0;
    setup.rights.ViewSetup = 1;
    __tagQdUserInfo bare = user("u-bare", "bare", "c");
    for (__tagQdUserInfo* u : {&bare, &live, &setup})
        ASSERT_EQ(0, m_system->SetUserInfo(401, u, 1));
    // Leaves one user without a rights row, and he is the first in the list. A read that paired
    // users and rights by position would give him the rights of u-live and shift the others as
    // well.
    m_db.admin().Execute(m_db.name(), "DELETE FROM userrights WHERE User_Guid = 'u-bare'");
    __tagQdUserInfoList* all = m_client->GetUserInfo(405, nullptr, 0, false);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(3, all->count);
    struct Seen {
        std::string guid;
        int live, setup, management;
    };
    // u-bare was stored with ViewLive and ManagementAccess at 1 but must now show zeros, because
    // his rights row is gone.
    const Seen expected[] = {{"u-bare", 0, 0, 0}, {"u-live", 1, 0, 0}, {"u-setup", 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        const __tagQdUserInfo& got = all->items[i];
        SCOPED_TRACE(expected[i].guid);
        EXPECT_EQ(expected[i].guid, qd::readText(got.guid));
        // Holds for u-bare too: the rights part names its user even when no rights row was found.
        EXPECT_EQ(expected[i].guid, qd::readText(got.rights.userGuid));
        EXPECT_EQ(expected[i].live, got.rights.ViewLive);
        EXPECT_EQ(expected[i].setup, got.rights.ViewSetup);
        EXPECT_EQ(expected[i].management, got.rights.ManagementAccess);
    }
    m_client->ReleaseUserInfo(all);
}

// The one read of a user's rights with their cameras gives the records of
// request 505, each with its channel's number and device name.
TEST_F(Database, RightsWithTheirCamerasAreTheRecordsOfTheUserWithTheirChannels)
{
    // Longer than the name a device record holds, so the read has something to cut.
    const std::string longName(70, 'n');
    m_db.admin().Execute(m_db.name(), "INSERT INTO device (Guid, DisplayName) VALUES ('dev-1', 'Gate'), ('dev-2', '" +
                                          longName + "')");
    // ch-2 names a device that has no row, and no row at all is made for the channel ch-gone used
    // below, so the read meets both kinds of gap.
    m_db.admin().Execute(m_db.name(), "INSERT INTO channel (Guid, Device_Guid, Num) VALUES ('ch-1', 'dev-1', 0), "
                                      "('ch-2', 'dev-gone', 3), ('ch-3', 'dev-2', 1)");
    // Four of the five records belong to u-1. r-3 is another user's on a channel that u-1 also
    // has, so it must be left out by its user and not by its channel.
    std::vector<__tagQdUserChannelRights> held = {rights("r-1", "ch-3", "u-1"), rights("r-2", "ch-gone", "u-1"),
                                                  rights("r-3", "ch-1", "u-2"), rights("r-4", "ch-2", "u-1"),
                                                  rights("r-5", "ch-1", "u-1")};
    held[4].Ptz = 1;
    ASSERT_EQ(0, m_client->SetChannelRightsParam(501, held.data(), static_cast<int>(held.size())));

    std::vector<CRightsCamera> cameras;
    bool anyChannel = false;
    ASSERT_TRUE(m_client->GetChannelRightsCameras("u-1", cameras, &anyChannel));
    EXPECT_TRUE(anyChannel);
    __tagQdUserChannelRights key = rights("", "", "u-1");
    __tagQdUserChannelRightsList* listed = m_client->GetChannelRightsParam(505, &key, 0, false);
    ASSERT_NE(nullptr, listed);
    ASSERT_EQ(static_cast<size_t>(listed->count), cameras.size());
    // Compared place by place, so both reads must give the records in the same order as well as
    // with the same content.
    for (int i = 0; i < listed->count; ++i)
        EXPECT_EQ(0, std::memcmp(&listed->items[i], &cameras[i].rights, sizeof(key))) << "record " << i;
    m_client->ReleaseChannelRightsList(listed);
    __tagQdDeviceParamList* devices = m_client->GetDeviceParam(6, nullptr, 1, false);
    ASSERT_NE(nullptr, devices);
    // The expected cut is taken from the device record and not written as a number, so the test
    // follows a change of the field's size. The check below makes sure that something was in fact
    // cut.
    const std::string cutName = qd::readText(devices->items[1].name);
    m_client->ReleaseDeviceParamList(devices);
    ASSERT_LT(cutName.size(), longName.size());

    struct Camera {
        bool listed;
        int number;
        std::string device;
    };
    // The rows stand for r-1, r-2, r-4 and r-5. r-2's channel is gone, so it is not listed and has
    // number 0; r-5 also has number 0, but as a real channel, and only channelListed tells them
    // apart. r-4's channel exists with number 3 while its device does not, so just the device name
    // is empty.
    const Camera expected[] = {{true, 1, cutName}, {false, 0, ""}, {true, 3, ""}, {true, 0, "Gate"}};
    ASSERT_EQ(4u, cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        SCOPED_TRACE(qd::readText(cameras[i].rights.guid));
        EXPECT_EQ(expected[i].listed, cameras[i].channelListed);
        EXPECT_EQ(expected[i].number, cameras[i].channelNumber);
        EXPECT_EQ(expected[i].device, cameras[i].deviceName) << "a long name is cut as the device record cuts it";
    }

    // No channel stored at all, and a read that fails.
    m_db.admin().Execute(m_db.name(), "DELETE FROM channel");
    cameras.clear();
    ASSERT_TRUE(m_client->GetChannelRightsCameras("u-1", cameras, &anyChannel));
    // The rights records outlive their channels: the read succeeds and still gives all four, and
    // only the flag says that no channel is stored.
    EXPECT_FALSE(anyChannel);
    EXPECT_EQ(4u, cameras.size());
    // With the table away the read must say false and add nothing, which keeps a failure apart
    // from a user without rights.
    ASSERT_GE(m_db.admin().Execute(m_db.name(), "RENAME TABLE usercameras TO usercameras_away"), 0);
    cameras.clear();
    EXPECT_FALSE(m_client->GetChannelRightsCameras("u-1", cameras, &anyChannel));
    EXPECT_TRUE(cameras.empty());
}

TEST_F(Database, StorageCarriesItsRecordProfile)
{
    __tagQdSchedulesInfo profile;
    qd::zeroFill(profile);
    qd::writeText(profile.Guid, "sch-1");
    qd::writeText(profile.Name, "Weekdays");
    // 1500 characters are read back in full further down, so a column or field that cut the
    // schedule short would be noticed.
    qd::writeText(profile.Schedules, std::string(1500, '1'));
    profile.SchedulesType = 3;
    ASSERT_EQ(0, m_client->SetSchedulesInfo(381, &profile, 1));
    __tagQdStorageInfo storage;
    qd::zeroFill(storage);
    qd::writeText(storage.Channel_Guid, "ch-1");
    qd::writeText(storage.DatabasePath, "/srv/record");
    storage.DbSaveMode = 3;
    storage.ArchiveMaxAge = 43200;
    // The profile goes into the storage record as a whole, so the byte comparison after the read
    // covers the profile's name, type and schedule together with the storage fields.
    storage.schedule = profile;
    ASSERT_EQ(0, m_client->SetStorageInfo(101, &storage, 1));
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    qd::writeText(filter.Channel_Guid, "ch-1");
    __tagQdStorageInfoList* one = m_client->GetStorageInfo(104, &filter, 1, false);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(0, std::memcmp(&storage, &one->items[0], sizeof(storage)));
    m_client->ReleaseStorageInfoList(one);
    storage.DbSaveMode = 0;
    ASSERT_EQ(0, m_client->SetStorageInfo(102, &storage, 1));
    __tagQdStorageInfoList* all = m_client->GetStorageInfo(105, nullptr, 0, true);
    ASSERT_NE(nullptr, all);
    // Zero is a value like any other for this field, so the change must write it and not pass over
    // it as "not set".
    EXPECT_EQ(0, all->items[0].DbSaveMode);
    m_client->ReleaseStorageInfoList(all);
    ASSERT_EQ(0, m_client->SetStorageInfo(103, &storage, 1));
    __tagQdStorageInfoList* none = m_client->GetStorageInfo(105, nullptr, 0, false);
    ASSERT_NE(nullptr, none) << "nothing stored is an empty list; null means the read failed";
    EXPECT_EQ(0, none->count);
    m_client->ReleaseStorageInfoList(none);

    // The built-in profile of a fresh database stands beside this one.
    __tagQdSchedulesInfo key;
    qd::zeroFill(key);
    // The read is narrowed to this profile by its GUID. Without the key the built-in one would be
    // listed too, and neither the count of 1 nor the later 0 would hold.
    qd::writeText(key.Guid, "sch-1");
    qd::writeText(profile.Name, "Nights");
    ASSERT_EQ(0, m_client->SetSchedulesInfo(382, &profile, 1));
    __tagQdSchedulesInfoList* profiles = m_client->GetSchedulesInfo(385, &key, 0, true);
    ASSERT_NE(nullptr, profiles);
    ASSERT_EQ(1, profiles->count);
    EXPECT_EQ("Nights", qd::readText(profiles->items[0].Name));
    EXPECT_EQ(1500u, qd::readText(profiles->items[0].Schedules).size());
    m_client->ReleaseSchedulesInfoList(profiles);
    ASSERT_EQ(0, m_client->SetSchedulesInfo(383, &profile, 1));
    profiles = m_client->GetSchedulesInfo(385, &key, 0, false);
    // As with the storage list, and unlike the user list, nothing found is an empty list and not
    // null.
    ASSERT_NE(nullptr, profiles);
    EXPECT_EQ(0, profiles->count);
    m_client->ReleaseSchedulesInfoList(profiles);
}

TEST_F(Database, AlarmBeginAndEnd)
{
    // Makes the record of an alarm that has begun, with no end time set. The tests turn it into an
    // end by changing a copy, or send it unchanged as an end to see what is filled in.
    auto alarm = [](const std::string& guid, const std::string& channel) {
        __tagQdAlarmData a;
        qd::zeroFill(a);
        qd::writeText(a.alarmGuid, guid);
        qd::writeText(a.channelGuid, channel);
        qd::writeText(a.deviceGuid, "dev-1");
        qd::writeText(a.beginTime, "20240102030405");
        a.alarmType = 4;
        a.state = 1;
        return a;
    };
    // The record is taken by value, so the event's pointer leads to a copy that lives until the
    // call returns and the caller's own record is left alone.
    auto send = [&](int request, __tagQdAlarmData a) {
        __tagQdEventInfo event{};
        event.type = 300;
        event.data = &a;
        return m_system->SetEventParam(request, &event, 1);
    };
    EXPECT_EQ(0, send(1101, alarm("al-1", "ch-1")));
    __tagQdAlarmData end = alarm("al-1", "ch-1");
    qd::writeText(end.endTime, "20240102030505");
    end.state = 0;
    EXPECT_EQ(0, send(1102, end));
    EXPECT_EQ("20240102030505", scalar("SELECT EndTime AS v FROM alarminfo WHERE Guid = 'al-1'"));
    EXPECT_EQ("20240102030405", scalar("SELECT BeginTime AS v FROM alarminfo WHERE Guid = 'al-1'"));
    // A begin stored again keeps its one row, ended as it was.
    EXPECT_EQ(0, send(1101, alarm("al-1", "ch-1")));
    EXPECT_EQ("1", scalar("SELECT COUNT(*) AS v FROM alarminfo WHERE Guid = 'al-1'"));
    EXPECT_EQ("20240102030505", scalar("SELECT EndTime AS v FROM alarminfo WHERE Guid = 'al-1'"));
    // Without its GUID, the end closes the channel's open alarm.
    EXPECT_EQ(0, send(1101, alarm("al-2", "ch-2")));
    // The record sent has no end time, yet the row's EndTime must not be empty afterwards, so the
    // call supplies one itself.
    EXPECT_EQ(0, send(1102, alarm("", "ch-2")));
    EXPECT_NE("", scalar("SELECT EndTime AS v FROM alarminfo WHERE Guid = 'al-2'"));
    // Nothing written is reported.
    EXPECT_GT(0, send(1102, alarm("al-none", "")));
    // The four negative results have different causes: a GUID that is not stored and no channel to
    // fall back on, a channel without an open alarm, a begin without a GUID, and no event at all.
    EXPECT_GT(0, send(1102, alarm("", "ch-9")));
    EXPECT_GT(0, send(1101, alarm("", "ch-1")));
    EXPECT_GT(0, m_system->SetEventParam(1101, nullptr, 1));
}

TEST_F(Database, CommonCommandsRunOnlyWhatTheImportNeeds)
{
    struct Row {
        int request;
        const char* text;
        int result;
        const char* check; // a count after the call
        const char* expected;
    };
    // The rows run in order on one table, so each count builds on the rows before. In the second,
    // the insert alone would make the count 2 and the delete would make it 0; staying at 1 shows
    // that neither part ran. Requests 2301 and 2305 each take one kind of statement: an insert
    // sent as 2305 is refused, as is an update sent as 2301. The last row sends a harmless text
    // under an unknown request and is refused for the number.
    const std::vector<Row> rows = {
        {2301, "INSERT INTO `serverinfo` VALUES (1,'s-1','Main','127.0.0.1',6858,0,'',0,64);\n", 0,
         "SELECT COUNT(*) AS v FROM serverinfo", "1"},
        {2301, "INSERT INTO `serverinfo` VALUES (2,'s-2','Two','127.0.0.1',6859,0,'',0,64); DELETE FROM serverinfo",
         -1, "SELECT COUNT(*) AS v FROM serverinfo", "1"},
        {2305, "INSERT INTO `serverinfo` VALUES (3,'s-3','x','',1,0,'',0,1)", -1,
         "SELECT COUNT(*) AS v FROM serverinfo", "1"},
        {2301, "UPDATE serverinfo SET DisplayName = 'x'", -1, "SELECT DisplayName AS v FROM serverinfo", "Main"},
        {2305, "delete from serverinfo", 0, "SELECT COUNT(*) AS v FROM serverinfo", "0"},
        {9999, "delete from serverinfo", -1, "SELECT COUNT(*) AS v FROM serverinfo", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string text = row.text;
        // The command holds a pointer to writable text, so it gets a copy and not the constant of
        // the table.
        __tagQdCommonCmdParam command{&text[0]};
        EXPECT_EQ(row.result, m_system->CommonCmd(row.request, &command));
        EXPECT_EQ(row.expected, scalar(row.check));
    }
    EXPECT_EQ(-1, m_system->CommonCmd(2301, nullptr));
}

TEST_F(Database, SystemInformationNeedsOnlyTheDatabase)
{
    // No server, no SDK: the client's start-up check.
    EXPECT_EQ(0, m_system->LoadSystemInfo());
    std::string text = "INSERT INTO `serverinfo` VALUES (1,'s-1','Main','127.0.0.1',6858,0,'',0,64)";
    __tagQdCommonCmdParam command{&text[0]};
    ASSERT_EQ(0, m_system->CommonCmd(2301, &command));
    // One server row turns the result from 0 to 1, so a system without a server can be told from
    // one that has it, and both from the negative result without a connection.
    EXPECT_EQ(1, m_system->LoadSystemInfo());
    __tagQdServerInfoList* servers = m_client->GetServerParam(805, nullptr, 0, false);
    ASSERT_NE(nullptr, servers);
    EXPECT_EQ(6858, servers->items[0].PrivatePort);
    m_client->ReleaseServerParamList(servers);
    // From here on each call must report failure in its own way, a negative number, null or -1,
    // although both objects still exist.
    m_system->DisConnectDatabase();
    EXPECT_GT(0, m_system->LoadSystemInfo());
    EXPECT_EQ(nullptr, m_system->GetUserInfo(405, nullptr, 0, false));
    __tagQdUserInfo nobody = user("g", "n", "p");
    EXPECT_EQ(-1, m_system->SetUserInfo(401, &nobody, 1));
    const auto& s = m_db.settings();
    // The settings are right but for the port: no database server is expected on port 1, so the
    // failed connection must come back as -1.
    EXPECT_EQ(-1, m_system->ConnectDatabase(s.host.c_str(), 1, s.user.c_str(), s.password.c_str(), m_db.name().c_str()));
}
