// User management in the program, used as an administrator uses it: the
// page opened from the tool bar, an Operator added with two of the four
// cameras, who logs in with a second client (on a screen of its own) and
// finds only those two; his rights and his password changed from the
// first client, after which his next login finds the one camera left; an
// Administrator's page; the Operator deleted. Screenshots of the page for
// each user type and of both dialogs are kept.
#include "MainWindowTest.h"

#include <PasswordHash.h>
#include <Screenshot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::LoginDialogDriver;
using wardex_testing::LoginInput;
using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

const int kChannels = 4;
const char* const kOperator = "op7";
const char* const kAdministrator = "boss";
const char* const kAdministratorPassword = "boss pw";

// What a client's failed login leaves to go by: the boxes it showed, its log
// and its error output.
std::string output(const DrivenClient& client)
{
    std::string boxes;
    for (const std::string& box : client.client->messageBoxes())
        boxes += "box: " + box + "\n";
    return boxes + client.client->log() + client.client->errorOutput();
}

std::string everything(const DrivenClient& client)
{
    return client.client->log() + client.client->errorOutput() + client.client->standardOutput();
}

size_t count(const DrivenClient& client, const std::string& kind, const std::string& name, const std::string& text)
{
    return client.places->find(kind, name, text).size();
}

bool clickOn(DrivenClient& client, const std::string& kind, const std::string& name)
{
    WidgetPlace target;
    return client.waitFor(kind, name, "", &target) && client.click(target);
}

void stop(DrivenClient& client)
{
    client.client->stop();
    client.main = 0;
}

class ClientUserManagementTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        logInToChannels(kChannels);
        if (HasFatalFailure())
            return;
        // An Administrator beside the seeded Super User and storage account.
        ASSERT_GE(m_database.admin().Execute(m_database.name(),
                                             "CALL user_add('u-boss', '" + std::string(kAdministrator) + "', '" +
                                                 stowbase::PasswordHash::hash(kAdministratorPassword) +
                                                 "', 2, '', '', '', '', 63)"),
                  0);
        // Another client of the same server, on a screen of its own so that
        // its windows never lie over the first one's.
        ASSERT_FALSE(m_second.display.display().empty());
        ASSERT_TRUE(m_second.prepare(m_database));
        ASSERT_TRUE(m_second.client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        ASSERT_TRUE(m_second.driveDialogs());
        ASSERT_TRUE(m_second.watchPlaces());
    }

    // The second client up to its main window's first workspace.
    ::testing::AssertionResult logInSecond(const std::string& user, const std::string& password,
                                           const std::string& shotName)
    {
        return m_second.logIn(LoginInput(user, password), shotName, kUserFieldY, kFirstTab);
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    void clickPlace(const std::string& kind, const std::string& name, const std::string& text = std::string())
    {
        WidgetPlace target;
        ASSERT_TRUE(waitFor(kind, name, text, &target)) << kind << " " << name << " " << text << "\n"
                                                          << m_client->errorOutput();
        click(target);
    }
    // Clicks a field and types into it.
    void typeInto(const std::string& field, const std::string& text)
    {
        clickPlace("widget", field);
        ASSERT_TRUE(m_input.key({"ctrl+a"}));
        ASSERT_TRUE(m_input.type(text));
    }
    // Clicks a column of a camera row of the open dialog.
    void clickCamera(const std::string& camera, int column)
    {
        WidgetPlace row;
        ASSERT_TRUE(waitFor("row", "userCamerasView", camera, &row)) << camera;
        if (column == 0)
            return click(row);
        for (const WidgetPlace& cell : m_places->find("cell", "userCamerasView", std::to_string(column))) {
            if (cell.place.y == row.place.y)
                return click(cell);
        }
        FAIL() << "no column " << column << " beside " << camera;
    }
    std::string cameraRight(const std::string& user, const std::string& camera, const std::string& right)
    {
        return sql("SELECT u." + right + " AS v FROM usercameras u JOIN channel c ON c.Guid = u.Camera_Guid "
                   "JOIN userinfo i ON i.Guid = u.User_Guid WHERE i.UserName = '" + user +
                   "' AND c.DisplayName = '" + camera + "'");
    }
    std::string storedHash() { return sql("SELECT Password AS v FROM userinfo WHERE UserName = 'op7'"); }

    // The second client logged in as the user, finding the cameras given
    // and none of the others.
    void checkCameras(const std::string& password, const std::vector<std::string>& shown, const std::string& shot)
    {
        ASSERT_TRUE(logInSecond(kOperator, password, shot + "-login")) << output(m_second);
        for (const std::string& camera : shown)
            EXPECT_TRUE(m_second.waitFor("row", "deviceTree", camera)) << camera;
        for (int channel = 1; channel <= kChannels; ++channel) {
            const std::string camera = "Simulated device_" + std::to_string(channel);
            if (std::find(shown.begin(), shown.end(), camera) == shown.end()) {
                EXPECT_EQ(0u, count(m_second, "row", "deviceTree", camera)) << camera;
            }
        }
        EXPECT_FALSE(m_second.client->screenshot(m_second.main, shot).empty());
    }

    DrivenClient m_second{"1920x1080x24"};
};

} // namespace

TEST_F(ClientUserManagementTest, AnOperatorIsAddedLogsInToHisCamerasIsChangedAndDeleted)
{
    clickPlace("widget", "userMgrBtn");
    ASSERT_TRUE(waitFor("tab", "", "User Management")) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "userTable", "admin | Super User"));
    ASSERT_TRUE(waitFor("row", "userTable", std::string(kAdministrator) + " | Administrator"));
    ASSERT_TRUE(waitFor("row", "userTable", "hhyxkyccyf | System Account"));
    EXPECT_FALSE(m_client->screenshot(m_main, "page-super-user").empty());

    // Added with the first and third cameras only.
    clickPlace("widget", "btnAddUser");
    ASSERT_TRUE(waitFor("widget", "btn_Save_Add")) << m_client->errorOutput();
    typeInto("editUserName", kOperator);
    typeInto("editUserPassword", "pw seven");
    typeInto("editUserPassword2", "pw seven");
    clickPlace("row", "userRightsView", "All Cameras");
    clickCamera("Simulated device_1", 0);
    clickCamera("Simulated device_3", 0);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(m_client->screenshot(m_client->window("Add User", 60s), "add-user-dialog").empty());
    clickPlace("widget", "btn_Save_Add");
    ASSERT_TRUE(m_places->waitGone("widget", "btn_Save_Add", "", kUiTime)) << m_client->messageBoxes().size();
    ASSERT_TRUE(waitFor("row", "userTable", "op7 | Operator"));
    const std::string first = storedHash();
    EXPECT_EQ(0u, first.rfind("$argon2id$", 0));
    EXPECT_EQ("1", cameraRight(kOperator, "Simulated device_3", "Access"));
    EXPECT_EQ("0", cameraRight(kOperator, "Simulated device_2", "Access"));

    checkCameras("pw seven", {"Simulated device_1", "Simulated device_3"}, "operator-cameras");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(clickOn(m_second, "widget", "userMgrBtn"));
    ASSERT_TRUE(m_second.waitFor("row", "userTable", "op7 | Operator")) << output(m_second);
    EXPECT_EQ(1u, count(m_second, "row", "userTable", ""));
    EXPECT_FALSE(m_second.client->screenshot(m_second.main, "page-operator").empty());
    stop(m_second);

    // The first camera's Camera and the third's Live go; a new password.
    clickPlace("row", "userTable", "op7");
    clickPlace("widget", "btnEditUser");
    ASSERT_TRUE(waitFor("widget", "btn_Save_Set")) << m_client->errorOutput();
    clickCamera("Simulated device_1", 0);
    clickCamera("Simulated device_3", 1);
    typeInto("editUserPassword", "n3w pw");
    typeInto("editUserPassword2", "n3w pw");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(m_client->screenshot(m_client->window("Edit User", 60s), "edit-user-dialog").empty());
    clickPlace("widget", "btn_Save_Set");
    ASSERT_TRUE(m_places->waitGone("widget", "btn_Save_Set", "", kUiTime));
    EXPECT_EQ("0", cameraRight(kOperator, "Simulated device_1", "Access"));
    EXPECT_EQ("0", cameraRight(kOperator, "Simulated device_3", "VideoLive"));
    EXPECT_EQ("1", cameraRight(kOperator, "Simulated device_3", "VideoBrowse"));
    EXPECT_NE(first, storedHash());
    EXPECT_TRUE(stowbase::PasswordHash::verify(storedHash(), "n3w pw"));

    checkCameras("n3w pw", {"Simulated device_3"}, "operator-cameras-after-the-edit");
    if (HasFatalFailure())
        return;
    stop(m_second);

    // An Administrator sees himself and the Operators.
    ASSERT_TRUE(logInSecond(kAdministrator, kAdministratorPassword, "administrator-login")) << output(m_second);
    ASSERT_TRUE(clickOn(m_second, "widget", "userMgrBtn"));
    ASSERT_TRUE(m_second.waitFor("row", "userTable", "op7 | Operator"));
    EXPECT_TRUE(m_second.waitFor("row", "userTable", std::string(kAdministrator) + " | Administrator"));
    EXPECT_EQ(0u, count(m_second, "row", "userTable", "admin |"));
    EXPECT_FALSE(m_second.client->screenshot(m_second.main, "page-administrator").empty());
    stop(m_second);

    const std::string guid = sql("SELECT Guid AS v FROM userinfo WHERE UserName = 'op7'");
    clickPlace("row", "userTable", "op7");
    clickPlace("widget", "btnDeleteUser");
    // The question's title is the main window's too: its Yes is found by
    // its place.
    WidgetPlace yes;
    ASSERT_TRUE(waitFor("widget", "qt_msgbox_buttonbox/QPushButton", "Yes", &yes)) << m_client->errorOutput();
    ASSERT_EQ(1u, m_client->messageBoxes().size());
    EXPECT_EQ("Wardex\tDelete the selected user?", m_client->messageBoxes()[0]);
    EXPECT_FALSE(Screenshot::ofScreen(m_display.display(), "delete-question").empty());
    click(yes);
    ASSERT_TRUE(m_places->waitGone("row", "userTable", "op7", kUiTime));
    for (const char* table : {"userinfo WHERE Guid", "userrights WHERE User_Guid", "usercameras WHERE User_Guid",
                              "viewgroupinfo WHERE UserGuid"})
        EXPECT_EQ("0", sql("SELECT COUNT(*) AS v FROM " + std::string(table) + " = '" + guid + "'")) << table;
    EXPECT_FALSE(m_client->screenshot(m_main, "page-after-the-delete").empty());

    // No password typed, nor any hash, in what the programs wrote.
    const std::pair<std::string, std::string> logs[] = {
        {"the first client", m_client->log() + m_client->errorOutput() + m_client->standardOutput()},
        {"the second client", everything(m_second)},
        {"the server host", m_server.Output()},
    };
    for (const auto& log : logs) {
        EXPECT_GT(log.second.size(), 0u) << log.first;
        for (const char* secret : {"pw seven", "n3w pw", "$argon2"})
            EXPECT_EQ(std::string::npos, log.second.find(secret)) << secret << " in " << log.first;
    }
}
