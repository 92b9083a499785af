// The user pages of a client logged in to the server host over a scratch
// database: an Operator added with two of four cameras logs in through the
// server plug-in and loads only those two; a rights-only edit keeps his
// password, a new one replaces it, a text that looks like a hash is his
// password like any other; the page's delete takes him, his rights and his
// view group.
#include "UserWorld.h"

#include <CUserAdd.h>
#include <CUserSet.h>
#include <DeviceSim.h>
#include <ServerProcess.h>
#include <YqUserMgrPage.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <memory>

using user_test::Boxes;
using user_test::clickCell;

namespace {

// The simulated device's channel count goes to the server on its command line, and the test
// expects as many rows in the camera table.
const int kChannels = 4;

// Fixture that runs a whole chain: scratch database, simulated device, server process, the
// client's own database connection, the SDK and the client object. Each login goes through
// logIn(), which also waits for the client's data, so a test can read cameras() straight after a
// result of 7.
class UserServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready()) << "no test database (is the mariadb fixture running?)";
        // The device starts before the server because the server is given the device's port when
        // it starts.
        ASSERT_TRUE(m_device.Start());
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(kChannels)};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        const auto& s = m_database.settings();
        // The client side needs its own connection to the same scratch database the server runs
        // on; the dialogs and sql() must see the same rows.
        ASSERT_EQ(0, CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port),
                                                                     s.user.c_str(), s.password.c_str(),
                                                                     m_database.name().c_str()));
        sdk_test::SdkOptions sdk;
        sdk.server = testing_support::binDir() + "/libTarvelAccess.so";
        sdk.startTimeoutMs = 25000;
        sdk.requestTimeoutMs = 10000;
        m_sdk = std::make_unique<sdk_test::SdkRun>(sdk);
        m_client = CClient::CreateInstence();
        m_client->SetEventCallback(&UserServer::onEvent, this);
    }
    // Runs even when an assertion in SetUp() has failed, so m_client may still be null. The client
    // is logged out and released before the SDK, the database connection, the server and the
    // device go.
    void TearDown() override
    {
        if (m_client != nullptr) {
            m_client->LogoutServer();
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        CSystemInfo::ReleaseInstence();
        m_server.Kill();
        m_device.Stop();
    }

    // Static so that it can be passed as a plain function pointer; the fixture comes back through
    // user. Only the two events that end a load are kept, 201 for success and 202 for failure, and
    // logIn() waits for either.
    static int onEvent(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* self = static_cast<UserServer*>(user);
        if (event->type == 201 || event->type == 202)
            self->m_loaded = event->type;
        return 0;
    }

    // The server's answer to the login (7 logged in, 8 refused); once logged
    // in, the client's data loaded as after the login dialog.
    int logIn(const std::string& user, const std::string& password)
    {
        // Each login first drops the previous session and its data, so that cameras() cannot show
        // what the user before was allowed to see.
        m_client->LogoutServer();
        m_client->CleanupClientInfo();
        __tagQdDeviceParam login = sdk_test::serverRecord("user-pages-key");
        qd::writeText(login.userName, user);
        qd::writeText(login.password, password);
        login.port = login.port2 = m_server.Port();
        const int code = m_client->LoginServer(&login);
        if (code != 7)
            return code;
        // Must be cleared before the load starts. A 201 left over from an earlier login would
        // otherwise end the wait at once, before the new user's data is there.
        m_loaded = 0;
        if (m_client->LoadClientInfo() != 0 || !yq_test::waitFor([this] { return m_loaded != 0; }, 30000))
            return -1;
        // A login that succeeds but whose load fails, reports 202 or takes longer than 30 seconds
        // gives -1, so expecting 7 checks both the login and the load.
        return m_loaded == 201 ? code : -1;
    }
    void logInAsAdmin() { ASSERT_EQ(7, logIn("admin", m_server.Password())); }

    // The channels the logged-in user's device tree holds, by name.
    std::vector<std::string> cameras()
    {
        std::vector<std::string> names;
        for (CTreeNodeInfo* node : CTreeNodeInfo::DeviceTreeToDeviceList(m_client->GetDeviceTree(), nullptr, 5))
            names.push_back(qd::readText(node->GetChannelParam()->name));
        // Sorting frees the comparison from the order of the tree.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    // The edit dialog of op7 with a new password (empty: none) and clicks on
    // camera cells; Save.
    void editOperator(const QString& password, const std::vector<std::pair<int, int>>& clicks)
    {
        // m_guid must already hold the Guid of op7; the test reads it from the database after
        // adding him.
        CUserSet dialog(QString::fromStdString(m_guid), nullptr);
        dialog.addUserAccessInfo("op7");
        dialog.show();
        // Each pair is row, then column. A click toggles the cell, so the result depends on what
        // the dialog loaded.
        for (const auto& cell : clicks)
            clickCell(dialog.findChild<QTableView*>("userCamerasView"), cell.first, cell.second);
        dialog.findChild<QLineEdit*>("editUserPassword")->setText(password);
        dialog.findChild<QLineEdit*>("editUserPassword2")->setText(password);
        dialog.findChild<QPushButton*>("btn_Save_Set")->click();
        ASSERT_EQ(QDialog::Accepted, dialog.result());
    }

    testing_support::ScratchDatabase m_database;
    devicesim::DeviceSim m_device;
    wardex_testing::ServerProcess m_server;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
    // 0 while no load has ended, otherwise the event that ended it. Atomic because the callback
    // may come from another thread while logIn() polls the value.
    std::atomic<int> m_loaded{0};
    std::string m_guid;
};

} // namespace

TEST_F(UserServer, ANewOperatorLogsInToHisTwoCamerasAndKeepsHisPasswordUntilItIsChanged)
{
    logInAsAdmin();
    {
        // The block destroys the dialog before the client logs out and in again as the new user.
        CUserAdd dialog(nullptr);
        dialog.show();
        auto* rights = dialog.findChild<QTableView*>("userRightsView");
        auto* cameraTable = dialog.findChild<QTableView*>("userCamerasView");
        ASSERT_EQ(kChannels, cameraTable->model()->rowCount());
        clickCell(rights, 3, 0);
        // Rows 0 and 2 of the camera table are the first and third channel, which is why the login
        // below finds device_1 and device_3.
        clickCell(cameraTable, 0, 0);
        clickCell(cameraTable, 2, 0);
        // The name is typed with blanks around it. The query below looks for 'op7', so the leading
        // blank must not have been stored.
        dialog.findChild<QLineEdit*>("editUserName")->setText(" op7 ");
        dialog.findChild<QLineEdit*>("editUserPassword")->setText("pw seven");
        dialog.findChild<QLineEdit*>("editUserPassword2")->setText("pw seven");
        dialog.findChild<QPushButton*>("btn_Save_Add")->click();
        ASSERT_EQ(QDialog::Accepted, dialog.result());
    }
    m_guid = sql("SELECT Guid AS v FROM userinfo WHERE UserName = 'op7'");
    ASSERT_FALSE(m_guid.empty());
    // rfind() with position 0 can match only at the start, so 0 means that the stored text begins
    // with the hash prefix and is not the typed password.
    EXPECT_EQ(0u, sql("SELECT Password AS v FROM userinfo WHERE Guid = '" + m_guid + "'").rfind("$argon2id$", 0));
    EXPECT_EQ("4", sql("SELECT COUNT(*) AS v FROM usercameras WHERE User_Guid = '" + m_guid + "'"))
        << "the cameras without Access keep their records";

    ASSERT_EQ(7, logIn("op7", "pw seven"));
    EXPECT_EQ((std::vector<std::string>{"Simulated device_1", "Simulated device_3"}), cameras());
    // 5 is the type of an Operator, so the user loaded at login has the type chosen in the dialog.
    __tagQdUserInfo me;
    m_client->GetCurrentUserInfo(&me);
    EXPECT_EQ(5, me.userType);

    // Live of his first camera goes; his password stays.
    logInAsAdmin();
    // Both password fields stay empty, which must leave the stored hash alone; the login after it
    // with the old password proves that. The click on row 0, column 1 switches off VideoLive for
    // device_1.
    editOperator("", {{0, 1}});
    EXPECT_EQ("0", sql("SELECT u.VideoLive AS v FROM usercameras u JOIN channel c ON c.Guid = u.Camera_Guid "
                       "WHERE u.User_Guid = '" + m_guid + "' AND c.DisplayName = 'Simulated device_1'"));
    EXPECT_EQ(7, logIn("op7", "pw seven"));

    logInAsAdmin();
    editOperator("n3w pw", {});
    // Both logins are needed: 8 shows that the old password no longer works, 7 that the new one
    // does.
    EXPECT_EQ(8, logIn("op7", "pw seven"));
    EXPECT_EQ(7, logIn("op7", "n3w pw"));
    logInAsAdmin();
    // This password starts like the stored hashes. It has to be hashed as any other text is; taken
    // for a finished hash and stored as typed, it would not let him log in with it.
    editOperator("$argon2id$v=19$m=6553", {});
    EXPECT_EQ(7, logIn("op7", "$argon2id$v=19$m=6553"));

    logInAsAdmin();
    {
        YqUserMgrPage page;
        page.resize(900, 600);
        page.show();
        auto* table = page.findChild<QTableWidget*>("userTable");
        // value(0) gives null when nothing matches, so a missing row fails the assertion below
        // instead of reading past an empty list.
        QTableWidgetItem* row = table->findItems("op7", Qt::MatchExactly).value(0);
        ASSERT_NE(nullptr, row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualItemRect(row).center());
        Boxes boxes;
        boxes.answerNext("Yes");
        page.findChild<QPushButton*>("btnDeleteUser")->click();
        // One box means that only the question came up; a failed delete would have added a
        // message.
        EXPECT_EQ(1, boxes.texts.size());
    }
    // Each entry holds a table and the column that names the user, and the loop completes it to a
    // condition such as userrights WHERE User_Guid = '...'. The message tells which table still
    // has rows.
    for (const char* table : {"userinfo WHERE Guid", "userrights WHERE User_Guid", "usercameras WHERE User_Guid",
                              "viewgroupinfo WHERE UserGuid"})
        EXPECT_EQ("0", sql("SELECT COUNT(*) AS v FROM " + std::string(table) + " = '" + m_guid + "'")) << table;
    // This password was accepted just before the delete, so the 8 comes from the missing user and
    // not from a wrong password.
    EXPECT_EQ(8, logIn("op7", "$argon2id$v=19$m=6553"));
}
