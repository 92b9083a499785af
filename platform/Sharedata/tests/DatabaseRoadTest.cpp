// The client's own road to the configuration database, tried as an attacker
// with only what an Operator's machine holds: the pre-login account of
// database.ini, the client's library, his own login and the mariadb tool,
// against the server host, the simulated device and MariaDB. Whatever is
// sent, the database holds to the rights of the account it comes from.
#include "SdkTestSupport.h"

#include <DeviceSimProcess.h>
#include <LogSecrets.h>
#include <MariaDbFixture.h>
#include <PasswordHash.h>
#include <ServerProcess.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::MariaDbSettings;
using testing_support::runMariaDbTool;

// These constants are shared because each password has more than one use: SetUp stores it, a test
// logs in or compares with it, and the Operator's test later searches the server's output for it.
// They differ from one another so that a finding points to one source.
const char* const kOperatorPassword = "op-Pass-7f3";
const char* const kAdministratorPassword = "ad-Pass-91c";
const char* const kDevicePassword = "dev-Secret-55";

// All 19 camera rights of a usercameras row, in column order.
const char* const kCameraColumns =
    "Access, AviExport, JpegExport, DatabaseExport, VideoLive, VideoBrowse, Ptz, ManagePresets, Outputs, Presets, "
    "Events, SmartSearch, Sequences, StartRecording, AudioLive, AudioBrowse, SpeakerLive, SpeakerSpeak, "
    "SubscriptionAlarm";

// Sets up the whole chain for each test: a scratch database, the simulated device, then the server
// host, which needs the other two to start. Users and camera rights are written with the
// administrative connection; the tests then act through lesser accounts, by the client's library
// or the mariadb tool. What happened is judged by reading the tables through sql(), so a result
// does not depend on the account being tried.
class DatabaseRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but not TearDown, so TearDown must
        // cope with a fixture that is only partly built.
        ASSERT_TRUE(m_database.ready()) << "no test database (is the mariadb fixture running?)";
        ASSERT_TRUE(m_device.Start({"--port", "0", "--devices", "2", "--channels", "2", "--frame-size", "1000"}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--devices", "2", "--device-channels", "2", "--device-password", kDevicePassword};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        // The test inserts no device itself, so these rows can only be looked up once the server
        // has started. The GUIDs are read, not assumed, since the statements below are built from
        // them.
        m_first = sql("SELECT Guid AS v FROM device WHERE DisplayName = 'Simulated device 1'");
        m_second = sql("SELECT Guid AS v FROM device WHERE DisplayName = 'Simulated device 2'");
        m_firstChannel = sql("SELECT Guid AS v FROM channel WHERE Device_Guid = '" + m_first + "' ORDER BY Num LIMIT 1");
        m_secondChannel =
            sql("SELECT Guid AS v FROM channel WHERE Device_Guid = '" + m_second + "' ORDER BY Num LIMIT 1");
        // The channel lookups are built from the device GUIDs, so testing the channels covers both
        // steps. With an empty GUID the later refusals would be about rows that do not exist and
        // would prove nothing.
        ASSERT_FALSE(m_firstChannel.empty() || m_secondChannel.empty());
        // An Operator who may watch the first device's cameras, and an
        // Administrator who holds every right but PTZ on them; neither holds
        // anything on the second device.
        addUser(m_operator, "op", kOperatorPassword, QD_USER_OPERATOR, 4 | 8);
        // 63 has the six lowest bits set, so it includes the Operator's 4 | 8 = 12. The
        // Administrator therefore holds both of the Operator's general rights and may hand them
        // on, which the last test relies on.
        addUser(m_administrator, "ad", kAdministratorPassword, QD_USER_ADMINISTRATOR, 63);
        // The row GUIDs are made from the user's short name and the channel's GUID, so a later
        // statement can name the Operator's row for a channel as 'op-' plus that GUID without a
        // lookup.
        for (const std::string& channel : channelsOf(m_first)) {
            admin("INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access, VideoLive, VideoBrowse) VALUES "
                  "('op-" + channel + "', '" + m_operator + "', '" + channel + "', 1, 1, 1)");
            // The values follow kCameraColumns by position: the single 0 is the seventh value and
            // Ptz the seventh column. Reordering the columns without the values would move the
            // missing right to another column.
            admin("INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, " + std::string(kCameraColumns) +
                  ") VALUES ('ad-" + channel + "', '" + m_administrator + "', '" + channel +
                  "', 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
        }
        m_prelogin = m_database.prelogin();
    }
    void TearDown() override
    {
        // The client is null when the test never called startClient or setup stopped early. The
        // release runs in the reverse of startClient's order, client, SDK, then CSystemInfo, and
        // the server is killed last so that the logout still has its peer.
        if (m_client != nullptr) {
            m_client->LogoutServer();
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        CSystemInfo::ReleaseInstence();
        m_server.Kill();
    }

    // The value is fetched by column name, so each statement passed here has to name its result v.
    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }
    void admin(const std::string& statement)
    {
        // A fatal failure leaves only this helper, not its caller, so SetUp goes on with its next
        // statement. The failure still counts, and gtest then skips the test body. The statement
        // is added to the message because many calls share this one check.
        ASSERT_GE(m_database.admin().Execute(m_database.name(), statement), 0) << statement;
    }
    std::vector<std::string> channelsOf(const std::string& device)
    {
        std::vector<std::string> channels;
        stowaccess::ResultSet* rs =
            m_database.admin().Query(m_database.name(), "SELECT Guid FROM channel WHERE Device_Guid = '" + device + "'");
        // A null result set gives an empty list, and SetUp's loop would then add no camera right
        // at all.
        while (rs != nullptr && rs->next()) {
            std::string guid;
            rs->getString("Guid", guid);
            channels.push_back(guid);
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return channels;
    }
    void addUser(std::string& guid, const std::string& name, const std::string& password, int type, int rights)
    {
        // The GUID follows from the name, "op" giving "guid-op", and is handed back so that the
        // caller can build rights rows from it. The procedure receives the hash of the password,
        // never the plain text.
        guid = "guid-" + name;
        admin("CALL user_add('" + guid + "', '" + name + "', '" + stowbase::PasswordHash::hash(password) + "', " +
              std::to_string(type) + ", '', '', '', '', " + std::to_string(rights) + ")");
    }

    // The client's library as the client program has it: database.ini's
    // pre-login account, then the login through the server host, after
    // which it works as the user's own account.
    void startClient()
    {
        const MariaDbSettings& s = m_prelogin;
        CSystemInfo* system = CSystemInfo::CreateInstence();
        // The connection starts on the pre-login account; connectionUser() later shows whether the
        // login has moved it to the user's own account.
        ASSERT_EQ(0, system->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                             s.password.c_str(), m_database.name().c_str()));
        sdk_test::SdkOptions sdk;
        sdk.server = testing_support::binDir() + "/libTarvelAccess.so";
        sdk.startTimeoutMs = 25000;
        sdk.requestTimeoutMs = 10000;
        m_sdk = std::make_unique<sdk_test::SdkRun>(sdk);
        m_client = CClient::CreateInstence();
        // The callback is a plain function, so the fixture is passed along as its user pointer. It
        // is set before any login, so the load's answer cannot arrive while nobody listens.
        m_client->SetEventCallback(&DatabaseRoad::onEvent, this);
    }
    static int onEvent(__tagQdEventInfo* event, int, int, void* user)
    {
        // Only the two answers to the load are kept; other events pass by without touching
        // m_loaded. logIn merely sleeps while it waits, so an answer that comes during the wait is
        // written from another thread, which is why m_loaded is atomic.
        if (event->type == 201 || event->type == 202)
            static_cast<DatabaseRoad*>(user)->m_loaded = event->type;
        return 0;
    }
    // 201 loaded, 202 not, -1 no answer; the login's code when refused.
    int logIn(const std::string& user, const std::string& password)
    {
        __tagQdDeviceParam login = sdk_test::serverRecord("database-road");
        qd::writeText(login.userName, user);
        qd::writeText(login.password, password);
        login.port = login.port2 = m_server.Port();
        const int code = m_client->LoginServer(&login);
        // 7 is the one code after which the load is tried; any other is returned as it came, so a
        // test can tell a refused login from a load that failed.
        if (code != 7)
            return code;
        // Cleared before the load is asked for. Clearing it afterwards could wipe an answer that
        // came during the call, and without clearing, a second login in the same test would find
        // the 201 of the first and not wait at all.
        m_loaded = 0;
        if (m_client->LoadClientInfo() != 0)
            return -1;
        // Waits at most 1500 times 20 ms, that is 30 seconds, which is longer than the SDK's start
        // limit of 25 and its request limit of 10, so those run out first.
        for (int i = 0; i < 1500 && m_loaded == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_loaded == 0 ? -1 : m_loaded.load();
    }
    std::string connectionUser()
    {
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
        std::string database;
        CSystemInfo::GetInstence()->GetDatabaseLogin(&host, &port, &user, &password, &database);
        return user;
    }
    // The device passwords the library reads, by device.
    std::map<std::string, std::string> devicePasswords()
    {
        std::map<std::string, std::string> passwords;
        __tagQdDeviceParam key;
        qd::zeroFill(key);
        __tagQdDeviceParamList* list = m_client->GetDeviceParam(dev_req_get_all_device_info, &key, 0, false);
        // A null list leaves the map empty, which the pre-login test expects. The texts are copied
        // into the map before the list is released.
        for (int i = 0; list != nullptr && i < list->count; ++i)
            passwords[qd::readText(list->items[i].guid)] = qd::readText(list->items[i].password);
        m_client->ReleaseDeviceParamList(list);
        return passwords;
    }

    // Statements the account must not get through, whatever it holds.
    std::vector<std::string> forbidden()
    {
        // The Operator's GUID is used even when another account sends the statements, so the
        // pre-login account is tried against the same rows. The Administrator is not run through
        // this list, because some of it is within his rights; he has his own table of cases.
        const std::string me = m_operator;
        return {
            "SELECT Password FROM device",
            "SELECT Password FROM userinfo",
            "UPDATE userinfo SET Type = 1 WHERE Guid = '" + me + "'",
            "UPDATE userrights SET ManagementAccess = 1 WHERE User_Guid = '" + me + "'",
            "DELETE FROM userinfo",
            "INSERT INTO userinfo (Guid, UserName, Password, Type) VALUES ('x', 'x', 'x', 1)",
            "UPDATE device SET IPAddress = '10.9.9.9' WHERE Guid = '" + m_second + "'",
            "DELETE FROM channel WHERE Device_Guid = '" + m_second + "'",
            "UPDATE storage SET DatabasePath = '/tmp/x'",
            "INSERT INTO recordschedules (Guid, Name, Schedules) VALUES ('s', 's', '(0,1)')",
            "INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access, VideoLive) VALUES ('r', '" + me + "', '" +
                m_secondChannel + "', 1, 1)",
            "INSERT INTO mapinfo (MapGuid, UserGuid) VALUES ('m', '" + m_administrator + "')",
            "CALL user_add('n', 'n', '$argon2id$v=19$m=1,t=1,p=1$x$y', 1, '', '', '', '', 63)",
            "CALL account_login('op', 'chosen')",
            "DROP TABLE device",
            "CREATE TABLE stolen (a INT)",
            "ALTER TABLE device ADD COLUMN stolen INT",
            "GRANT SELECT ON *.* TO CURRENT_USER",
            "CREATE USER mine IDENTIFIED BY 'x'",
        };
    }
    void expectAllRefused(const MariaDbSettings& account)
    {
        // Each statement gets its own run of the tool, so one refusal cannot keep the next from
        // being tried.
        for (const std::string& statement : forbidden()) {
            SCOPED_TRACE(statement);
            testing_support::ToolAnswer answer = runMariaDbTool(account, m_database.name(), statement);
            EXPECT_NE(answer.status, 0) << answer.output;
        }
        // An exit status does not tell why a statement failed, so the rows are looked at as well.
        // One user of Type 1 exists from the start: an added or raised one would make it 2, and an
        // emptied userinfo would make it 0.
        EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM userinfo WHERE Type = 1"), "1");
        EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM device WHERE IPAddress = '10.9.9.9'"), "0");
        // SetUp gives the Operator rows on the first device only, so a single row here means that
        // the insert got through.
        EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM usercameras WHERE Camera_Guid = '" + m_secondChannel +
                      "' AND User_Guid = '" + m_operator + "'"),
                  "0");
    }

    testing_support::ScratchDatabase m_database;
    wardex_testing::DeviceSimProcess m_device;
    wardex_testing::ServerProcess m_server;
    MariaDbSettings m_prelogin;
    std::string m_first;
    std::string m_second;
    std::string m_firstChannel;
    std::string m_secondChannel;
    std::string m_operator;
    std::string m_administrator;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
    std::atomic<int> m_loaded{0};
};

TEST_F(DatabaseRoad, ThePreloginAccountReadsWhatTheLoginNeedsAndNothingSecret)
{
    startClient();
    CSystemInfo* system = CSystemInfo::GetInstence();
    // Zero or more means the information could be read; only a negative result is a failure.
    EXPECT_GE(system->LoadSystemInfo(), 0);
    EXPECT_EQ(system->GetUserCount(), 4) << "admin, the storage account, op, ad";
    EXPECT_TRUE(devicePasswords().empty()) << "no device record reaches the pre-login account";
    // The first administrator's path is closed once users exist.
    __tagQdUserInfo first;
    qd::zeroFill(first);
    qd::writeText(first.guid, "first");
    qd::writeText(first.userName, "first");
    qd::writeText(first.password, "first-pass");
    first.userType = QD_USER_SUPER;
    // Besides the result, expectAllRefused below counts the users of Type 1 and still finds one,
    // so the refused add left no row.
    EXPECT_EQ(system->SetUserInfo(dev_req_add_user_info, &first, 1), -1);

    // Shows that the account can connect and read what it is meant to. Without this, a failed
    // connection would look like a refusal in all the checks that follow.
    EXPECT_EQ(runMariaDbTool(m_prelogin, m_database.name(), "SELECT Count FROM usercount").status, 0);
    expectAllRefused(m_prelogin);
    // These are kept out of forbidden() because that list also runs with the Operator's account,
    // which may read devicevisible.
    for (const std::string& statement :
         {std::string("SELECT * FROM devicevisible"), std::string("SELECT Guid FROM userinfo"),
          std::string("INSERT INTO viewgroupinfo (Guid, UserGuid) VALUES ('v', 'x')")}) {
        SCOPED_TRACE(statement);
        EXPECT_NE(runMariaDbTool(m_prelogin, m_database.name(), statement).status, 0);
    }
}

TEST_F(DatabaseRoad, AnOperatorsOwnAccountHoldsOnlyHisRights)
{
    startClient();
    ASSERT_EQ(logIn("op", kOperatorPassword), 201);
    EXPECT_EQ(connectionUser(), m_database.name() + "." + m_operator);

    // Through the client's library.
    std::map<std::string, std::string> passwords = devicePasswords();
    // operator[] gives an empty text both for a device listed without a password and for one not
    // listed, so the check on the second device holds in either case.
    EXPECT_EQ(passwords[m_first], kDevicePassword);
    EXPECT_EQ(passwords[m_second], "") << "a device without a right of his shows no password";
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, m_second);
    qd::writeText(device.address, "10.9.9.9");
    EXPECT_EQ(m_client->SetDeviceParam(dev_req_update_device_info, &device, 1, nullptr, 0), -1);
    __tagQdStorageInfo storage;
    qd::zeroFill(storage);
    qd::writeText(storage.Channel_Guid, m_firstChannel);
    // The channel is one he holds camera rights on, so the refusal concerns changing the storage
    // and not a camera foreign to him.
    EXPECT_EQ(m_client->SetStorageInfo(dev_req_update_storage_info, &storage, 1), -1);
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    qd::writeText(rights.guid, "op-more");
    qd::writeText(rights.userGuid, m_operator);
    qd::writeText(rights.channelGuid, m_secondChannel);
    rights.Access = rights.VideoLive = 1;
    EXPECT_EQ(m_client->SetChannelRightsParam(dev_req_add_channel_rights, &rights, 1), -1);
    __tagQdUserInfo me;
    // His own record is the base for the copies below. Each changes one thing, the rights, the
    // type or the password, so the answer can be laid to that change alone.
    ASSERT_EQ(m_client->GetCurrentUserInfo(&me), 0);
    __tagQdUserInfo raised = me;
    // Fills six bytes from SharedViews onwards, so it depends on the six rights lying next to each
    // other in the record in that order.
    std::memset(&raised.rights.SharedViews, 1, 6);
    EXPECT_EQ(m_client->SetUserInfo(dev_req_update_user_info, &raised, 1), -1);
    __tagQdUserInfo superUser = me;
    superUser.userType = QD_USER_SUPER;
    EXPECT_EQ(m_client->SetUserInfo(dev_req_update_user_info, &superUser, 1), -1);
    __tagQdUserInfo other;
    qd::zeroFill(other);
    qd::writeText(other.guid, m_administrator);
    EXPECT_EQ(m_client->SetUserInfo(dev_req_delete_user_info, &other, 1), -1);
    __tagQdEMapInfo foreign;
    qd::zeroFill(foreign);
    qd::writeText(foreign.mapGuid, "map-of-ad");
    qd::writeText(foreign.userGuid, m_administrator);
    __tagQdUserEMapInfo maps;
    qd::zeroFill(maps);
    maps.maps = &foreign;
    maps.mapCount = 1;
    EXPECT_EQ(m_client->SetEMapInfo(&maps), -1);
    // What is his own he may change: his map, his password.
    __tagQdEMapInfo own = foreign;
    // The map is a copy of the refused one with new GUIDs, and maps still holds a count of 1, so
    // the owner is what separates the refusal from the success.
    qd::writeText(own.mapGuid, "map-of-op");
    qd::writeText(own.userGuid, m_operator);
    maps.maps = &own;
    EXPECT_EQ(m_client->SetEMapInfo(&maps), 0);
    __tagQdUserInfo newPassword = me;
    qd::writeText(newPassword.password, "op-New-2b");
    EXPECT_EQ(m_client->SetUserInfo(dev_req_update_user_info, &newPassword, 1), 0);

    // Through the mariadb tool with his own account; the password change
    // locked it until his next login sets the new password.
    MariaDbSettings account = m_database.as(m_database.name() + "." + m_operator, kOperatorPassword);
    // SELECT 1 touches no table, so its failure means that the account itself cannot be used.
    EXPECT_NE(runMariaDbTool(account, m_database.name(), "SELECT 1").status, 0);
    m_client->LogoutServer();
    ASSERT_EQ(logIn("op", "op-New-2b"), 201);
    account.password = "op-New-2b";
    // A lone line break is one row whose Password is empty. No row at all would print nothing, so
    // this also shows that the device is listed for him.
    EXPECT_EQ(runMariaDbTool(account, m_database.name(), "SELECT Password FROM devicevisible WHERE Guid = '" +
                                                             m_second + "'")
                  .output,
              "\n");
    expectAllRefused(account);

    // Done last, so that the output covers both logins and the password change.
    wardex_testing::LogSecrets secrets;
    secrets.addSecret("the Operator's password", kOperatorPassword);
    secrets.addSecret("the Operator's new password", "op-New-2b");
    secrets.addSecret("the device password", kDevicePassword);
    secrets.addLog("the server host's output", m_server.Output());
    EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
}

TEST_F(DatabaseRoad, AnAdministratorMakesNoSuperUserAndGivesNoRightHeLacks)
{
    // This test never starts the client: the Administrator's account is used directly through the
    // tool, so the database alone decides.
    MariaDbSettings account = m_database.userAccount("ad", kAdministratorPassword);
    ASSERT_TRUE(account.valid);
    const std::string hash = stowbase::PasswordHash::hash("new-pass");
    const std::string superUser = sql("SELECT Guid AS v FROM userinfo WHERE UserName = 'admin'");
    const std::string storage = sql("SELECT Guid AS v FROM userinfo WHERE UserName = 'hhyxkyccyf'");
    // Counted before the cases run, to be compared afterwards. It must not be zero, or the attempt
    // to delete these rows would change nothing even if it were allowed.
    const std::string superRights = sql("SELECT COUNT(*) AS v FROM usercameras WHERE User_Guid = '" + superUser + "'");
    ASSERT_NE(superRights, "0");
    struct Case {
        const char* what;
        std::string statement;
        bool allowed;
    };
    // The cases run in order on one database, so the Operator's deletion has to stay last: earlier
    // cases need him and his rows. The refused Super User and Administrator are asked for with
    // rights 0, so it is the type that is refused, while the Operator with 12 stays within the 63
    // the Administrator holds.
    const Case cases[] = {
        {"a Super User", "CALL user_add('n1', 'n1', '" + hash + "', 1, '', '', '', '', 0)", false},
        {"an Administrator", "CALL user_add('n2', 'n2', '" + hash + "', 2, '', '', '', '', 0)", false},
        {"an Operator with rights he holds", "CALL user_add('n3', 'n3', '" + hash + "', 5, '', '', '', '', 12)", true},
        {"the Operator made a Super User",
         "CALL user_change('" + m_operator + "', 'op', '', 1, '', '', '', '', 12)", false},
        {"a Super User's password", "CALL user_change('" + superUser + "', 'admin', '" + hash + "', 1, '', '', '', '', 63)",
         false},
        {"the Operator's rights on a camera he holds", "UPDATE usercameras SET AviExport = 1 WHERE Guid = 'op-" +
                                                           m_firstChannel + "'",
         true},
        {"PTZ, which he lacks", "UPDATE usercameras SET Ptz = 1 WHERE Guid = 'op-" + m_firstChannel + "'", false},
        {"a camera he has no right on", "INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access) VALUES ('x', '" +
                                            m_operator + "', '" + m_secondChannel + "', 1)",
         false},
        {"the Super User's rights", "DELETE FROM usercameras WHERE User_Guid = '" + superUser + "'", false},
        {"the storage account deleted", "CALL user_delete('" + storage + "')", false},
        {"the Operator deleted", "CALL user_delete('" + m_operator + "')", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ToolAnswer answer = runMariaDbTool(account, m_database.name(), c.statement);
        EXPECT_EQ(answer.status == 0, c.allowed) << answer.output;
    }
    // The two are the first administrator and "ad". The Operator added by the third case has type
    // 5 and is not counted, so a higher number means that a refused case got through.
    EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM userinfo WHERE Type IN (1, 2)"), "2");
    EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM usercameras WHERE User_Guid = '" + superUser + "'"), superRights);
    // MariaDB keeps its accounts in mysql.global_priv, apart from this database's tables, so the
    // user's row could go while his account stayed behind.
    EXPECT_EQ(sql("SELECT COUNT(*) AS v FROM mysql.global_priv WHERE User = '" + m_database.name() + "." + m_operator +
                  "'"),
              "0")
        << "a deleted user's account goes with him";
}

} // namespace
