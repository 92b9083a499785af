// Table objects against a recording connection: what they send, and what
// they refuse to send.
#include "RecordingDataAccess.h"

#include "AlarmInfoDao.h"
#include "ChannelConfigDao.h"
#include "ChannelDao.h"
#include "DeviceDao.h"
#include "OnlineSchedulesDao.h"
#include "ServerInfoDao.h"
#include "SqlText.h"
#include "StorageDao.h"
#include "UserCamerasDao.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace stowbase;

namespace {

// Runs the table classes against a connection that records statements and gives back answers set
// by the test, so no server is needed. Each test builds its own RecordingDataAccess, hands its
// address to the table objects, calls them and then compares both the result and the recorded SQL.
// An empty statement list proves that a call was refused before anything was sent. Queries get no
// prepared result here and therefore take their failure path.
TEST(StowbaseRecording, BatchesWithoutRecordsSendNothing)
{
    RecordingDataAccess access;
    DeviceDao devices(&access, "db");
    ChannelDao channels(&access, "db");
    ChannelConfigDao configs(&access, "db");
    StorageDao storage(&access, "db");
    UserCamerasDao cameras(&access, "db");
    T_Device device;
    T_Channel channel;
    T_ChannelConfig config;
    T_Storage store;
    T_UserCameras camera;
    struct Case {
        const char* name;
        std::function<int(int count, bool nullArray)> call;
    };
    const Case cases[] = {
        {"InsertDevice", [&](int n, bool z) { return devices.InsertDeviceImp(z ? nullptr : &device, n); }},
        {"UpdateDevice", [&](int n, bool z) { return devices.UpdateDeviceImp(z ? nullptr : &device, n); }},
        {"DeleteDevice", [&](int n, bool z) { return devices.DeleteDeviceImp(z ? nullptr : &device, n); }},
        {"InsertChannel", [&](int n, bool z) { return channels.InsertChannelImp(z ? nullptr : &channel, n); }},
        {"UpdateChannel", [&](int n, bool z) { return channels.UpdateChannelImp(z ? nullptr : &channel, n); }},
        {"DeleteChannel", [&](int n, bool z) { return channels.DeleteChannelImp(z ? nullptr : &channel, n); }},
        {"InsertChannelConfig", [&](int n, bool z) { return configs.InsertChannelConfigImp(z ? nullptr : &config, n); }},
        {"UpdateChannelConfig", [&](int n, bool z) { return configs.UpdateChannelConfigImp(z ? nullptr : &config, n); }},
        {"DeleteChannelConfig", [&](int n, bool z) { return configs.DeleteChannelConfigImp(z ? nullptr : &config, n); }},
        {"InsertStorage", [&](int n, bool z) { return storage.InsertStorageImp(z ? nullptr : &store, n); }},
        {"UpdateStorage", [&](int n, bool z) { return storage.UpdateStorageImp(z ? nullptr : &store, n); }},
        {"DeleteStorage", [&](int n, bool z) { return storage.DeleteStorageImp(z ? nullptr : &store, n); }},
        {"InsertUserCameras", [&](int n, bool z) { return cameras.InsertUserCamerasImp(z ? nullptr : &camera, n); }},
        {"UpdateUserCameras", [&](int n, bool z) { return cameras.UpdateUserCamerasImp(z ? nullptr : &camera, n); }},
        {"DeleteUserCameras", [&](int n, bool z) { return cameras.DeleteUserCamerasImp(z ? nullptr : &camera, n); }},
    };
    const struct {
        int count;
        bool nullArray;
    } shapes[] = {{0, false}, {-1, false}, {1, true}};
    for (const Case& c : cases) {
        for (const auto& shape : shapes) {
            access.statements.clear();
            EXPECT_EQ(-1, c.call(shape.count, shape.nullArray)) << c.name << " count " << shape.count;
            EXPECT_TRUE(access.statements.empty()) << c.name << " count " << shape.count;
        }
    }
}

// A delete whose keys are all empty has no condition to send, and without a where part it would
// empty the table. Such calls must end in -1 before they reach the connection.
TEST(StowbaseRecording, DeletesWithoutAnyKeyAreRefused)
{
    RecordingDataAccess access;
    ChannelDao channels(&access, "db");
    UserCamerasDao cameras(&access, "db");
    CAlarmInfoDao alarms(&access, "db");
    T_UserCameras keyless[2];
    EXPECT_EQ(-1, channels.DeleteChannelImp("", ""));
    EXPECT_EQ(-1, cameras.DeleteUserCamerasImp("", "", ""));
    EXPECT_EQ(-1, cameras.DeleteUserCamerasImp(keyless, 2));
    EXPECT_EQ(-1, alarms.DeleteAlarmInfoImp("", ""));
    EXPECT_TRUE(access.statements.empty());

    // A keyless record among keyed ones adds no group (and no dangling OR).
    T_UserCameras mixed[3];
    // mixed[0] stays keyless on purpose: in first place it would show at once if a skipped record
    // still left an "or" behind.
    mixed[1].Guid = "g";
    mixed[2].User_Guid = "u";
    mixed[2].Camera_Guid = "c";
    // The row count the recording connection will report; the delete has to hand it on unchanged.
    access.executeAnswer = 2;
    EXPECT_EQ(2, cameras.DeleteUserCamerasImp(mixed, 3));
    ASSERT_EQ(1u, access.statements.size());
    // mixed[1] gives the Guid condition and mixed[2] the user and camera pair. No brackets are
    // needed, since "and" binds tighter than "or" in SQL.
    EXPECT_EQ("delete from usercameras where Guid = 'g' or User_Guid = 'u' and Camera_Guid = 'c'", access.statements[0]);
}

TEST(StowbaseRecording, FailedIdQueryNumbersFromOne)
{
    RecordingDataAccess access;
    ChannelDao channels(&access, "db");
    T_Channel three[3];
    // The failed lookup of the largest Id does not stop the insert; numbering then starts as in an
    // empty table.
    EXPECT_EQ(0, channels.InsertChannelImp(three, 3));
    auto sent = access.rowStatements();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("select max(Id) as Id from channel", sent[0]);
    // The Id is the last value of each group, so the three default records end in 1, 2 and 3. The
    // searched text begins inside the first group and leaves the column list unchecked.
    EXPECT_NE(std::string::npos, sent[1].find("0, 0, 1),('', '', '', 0, 0, 2),('', '', '', 0, 0, 3);"));
}

TEST(StowbaseRecording, LayerValuesMapToResults)
{
    RecordingDataAccess access;
    DeviceDao devices(&access, "db");
    T_Device device;
    // Writes fold every non-negative answer into 0 and pass negative ones through: 5 becomes 0,
    // while -7 stays -7.
    const struct {
        int64_t layer;
        int write;
    } cases[] = {{5, 0}, {1, 0}, {0, 0}, {-1, -1}, {-7, -7}};
    for (const auto& c : cases) {
        // Both answers get the same value, so the check does not depend on which of the two calls
        // an update uses.
        access.updateAnswer = c.layer;
        access.insertAnswer = c.layer;
        EXPECT_EQ(c.write, devices.UpdateDeviceImp(device)) << c.layer;
        EXPECT_EQ(c.write, devices.UpdateDeviceImp(&device, 1)) << c.layer;
        access.executeAnswer = c.layer;
        EXPECT_EQ(static_cast<int>(c.layer), devices.DeleteDeviceImp("g")) << "deletes pass the value on";
        // Put back before the next round, whose updates would otherwise run with this round's
        // execute answer.
        access.executeAnswer = 1;
    }
}

TEST(StowbaseRecording, AlarmSearchWithoutChannelsSendsNothing)
{
    RecordingDataAccess access;
    CAlarmInfoDao alarms(&access, "db");
    // A marker value: finding 77 afterwards shows that no refused search wrote a total.
    int total = 77;
    T_SearchAlarmParam empty;
    T_SearchAlarmParam countButNoArray;
    // The count alone must not be believed, because items is left unset and there are no channels
    // to read.
    countButNoArray.ChannelList.count = 3;
    EXPECT_EQ(nullptr, alarms.QueryAlarmInfoImp(nullptr, total));
    EXPECT_EQ(nullptr, alarms.QueryAlarmInfoImp(&empty, total));
    EXPECT_EQ(nullptr, alarms.QueryAlarmInfoImp(&countButNoArray, total));
    EXPECT_EQ(77, total);
    EXPECT_TRUE(access.statements.empty());
}

TEST(StowbaseRecording, FailedQueriesGiveNullOrFalse)
{
    // Null from the channel and config queries means failure here. When the server answers but
    // finds no row, they give an empty list or a default record instead.
    RecordingDataAccess access;
    DeviceDao devices(&access, "db");
    ChannelDao channels(&access, "db");
    ChannelConfigDao configs(&access, "db");
    ServerInfoDao servers(&access, "db");
    OnlineSchedulesDao schedules(&access, "db");
    EXPECT_EQ(nullptr, devices.QueryDeviceImp(""));
    EXPECT_FALSE(devices.IsExistDeviceImp(T_Device()));
    EXPECT_EQ(nullptr, channels.QueryChannelImp("", ""));
    EXPECT_EQ(nullptr, channels.QueryChannelImp("user"));
    EXPECT_EQ(nullptr, configs.QueryChannelConfigImp("c"));
    EXPECT_EQ(nullptr, servers.QueryServerImp(""));
    EXPECT_EQ(nullptr, schedules.QueryOnlineSchedulesImp(""));
    // Releasing null has to be harmless, so that a caller can release the result of a failed query
    // without checking it first.
    devices.ReleaseDevice(nullptr);
    channels.ReleaseChannelList(nullptr);
    configs.ReleaseChannelConfig(nullptr);
}

TEST(StowbaseRecording, LiteralWriterEscapesWhatTheServerDoes)
{
    // The expected texts are escaped twice, once for C++ and once for SQL: "'it\\'s'" stands for
    // 'it\'s'. The case with a zero byte passes its length of 3, because a plain literal would end
    // at that byte. The last case shows that bytes outside ASCII stay as they are.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it\\'s'"},
        {"\\\\srv\\share", "'\\\\\\\\srv\\\\share'"},
        {"say \"hi\"", "'say \\\"hi\\\"'"},
        {std::string("a\0b", 3), "'a\\0b'"},
        {"l1\nl2\r", "'l1\\nl2\\r'"},
        {"z\x1a", "'z\\Z'"},
        {"\xE6\x91\x84", "'\xE6\x91\x84'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, SqlText::literal(c.in));
    // quoted puts the number between quotes, while appendNumber below adds bare digits.
    EXPECT_EQ("'-3'", SqlText::quoted(-3));
    std::string numbers = "(";
    // appendNumber adds no separator, so the three numbers run together behind the bracket. They
    // are the limits of the signed 32-bit, unsigned 32-bit and unsigned 64-bit types, which a
    // detour through a narrower type would change.
    SqlText::appendNumber(numbers, INT32_MIN);
    SqlText::appendNumber(numbers, 4294967295u);
    SqlText::appendNumber(numbers, UINT64_MAX);
    EXPECT_EQ("(-2147483648429496729518446744073709551615", numbers);
}

}  // namespace
