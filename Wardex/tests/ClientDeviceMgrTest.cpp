// The device management page in the program, used as an operator uses it,
// against the server host, the configuration database and simulated
// devices on loopback: the LAN search lists a device that is not configured;
// "Add to" takes it into the add dialog, where two default device users are
// entered (their passwords kept by a private Secret Service) and "Next
// step" logs in with the second; "Add" puts it into the list and the
// database. A device typed by hand with a wrong password ends in "Connect
// failed", with the right one "Auto" finds its protocol after the ONVIF
// try failed, and a configured one is "Aready added". The first device is
// renamed in the edit dialog and the second deleted, both read back from
// the database. No password of the run appears in any log. Screenshots of
// every step are kept.
#include "MainWindowTest.h"
#include "RecordIds.h"

#include <LogSecrets.h>
#include <Screenshot.h>
#include <SecretServiceSession.h>

#include <qd/QdEnums.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using wardex_testing::WidgetPlace;
using namespace std::chrono_literals;

namespace {

constexpr int kFoundChannels = 2;

std::string runWord(const char* stem)
{
    // Letters and digits only: the default users' editor takes no other.
    return std::string(stem) + std::to_string(getpid()) + "x" + std::to_string(time(nullptr) % 100000);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ClientDeviceMgrTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        if (!wardex_testing::SecretServiceSession::installed())
            GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
        m_secrets = std::make_unique<wardex_testing::SecretServiceSession>();
        ASSERT_TRUE(m_secrets->ready());
        m_client->addEnvironment("DBUS_SESSION_BUS_ADDRESS=" + m_secrets->busAddress());
        startServer();
        if (HasFatalFailure())
            return;
        // Found on the LAN, not configured.
        ASSERT_TRUE(m_found.Start({"--port", "0", "--frame-size", "1000", "--channels", std::to_string(kFoundChannels),
                                   "--search-port", "0", "--user", "admin", "--password", m_foundPassword}))
            << m_found.Output();
        m_client->addEnvironment("WARDEX_DEVICE_SEARCH_TARGET=127.0.0.1:" + std::to_string(m_found.SearchPort()));
        // Typed in by hand.
        ASSERT_TRUE(m_typed.Start({"--port", "0", "--frame-size", "1000", "--user", "admin", "--password",
                                   m_typedPassword}))
            << m_typed.Output();
        driveDialogs();
        watchPlaces();
        logIn();
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    WidgetPlace waitPlace(const std::string& kind, const std::string& name, const std::string& text = "",
                          std::chrono::milliseconds timeout = kUiTime)
    {
        WidgetPlace place;
        EXPECT_TRUE(m_places->wait(kind, name, text, timeout, place))
            << kind << " " << name << " " << text << "\n"
            << m_client->errorOutput().substr(m_client->errorOutput().size() > 3000 ? m_client->errorOutput().size() - 3000 : 0);
        return place;
    }

    void clickAt(int x, int y)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        ASSERT_TRUE(m_input.click(m_main, x - origin.x, y - origin.y));
    }

    void clickButton(const std::string& owner, const std::string& text)
    {
        const WidgetPlace button = waitPlace("widget", owner + "/QPushButton", text);
        if (!HasFailure())
            click(button);
    }

    // The row's check box: the left pixels of its first cell.
    void tickRow(const WidgetPlace& row) { clickAt(row.place.x + 9, row.centreY()); }

    // The places once each: a dialog's widgets are listed under every
    // window it lies in.
    static std::vector<WidgetPlace> unique(std::vector<WidgetPlace> places)
    {
        std::vector<WidgetPlace> out;
        for (const WidgetPlace& p : places) {
            const bool seen = std::any_of(out.begin(), out.end(), [&](const WidgetPlace& o) {
                return o.place.x == p.place.x && o.place.y == p.place.y;
            });
            if (!seen)
                out.push_back(p);
        }
        std::sort(out.begin(), out.end(), [](const WidgetPlace& a, const WidgetPlace& b) {
            return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
        });
        return out;
    }

    // The editors of the add dialog's first hardware row, left to right:
    // check box, address, port, user, password, channel count, protocol.
    std::vector<WidgetPlace> rowCells(size_t row = 0)
    {
        std::vector<WidgetPlace> cells = unique(m_places->find("widget", "CellPannel"));
        std::vector<int> tops;
        for (const WidgetPlace& cell : cells)
            tops.push_back(cell.place.y);
        std::sort(tops.begin(), tops.end());
        tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
        std::vector<WidgetPlace> out;
        if (row >= tops.size())
            return out;
        for (const WidgetPlace& cell : cells) {
            if (cell.place.y == tops[row])
                out.push_back(cell);
        }
        std::sort(out.begin(), out.end(), [](const WidgetPlace& a, const WidgetPlace& b) { return a.place.x < b.place.x; });
        return out;
    }

    // Clicks into an edit and types over what it holds.
    void typeInto(const WidgetPlace& edit, const std::string& text)
    {
        click(edit);
        ASSERT_TRUE(m_input.key({"ctrl+a"}));
        ASSERT_TRUE(m_input.type(text));
    }

    // The link of the add dialog's description: the blue words of its last
    // line, found on a picture of the label as an operator finds them.
    void clickDefaultUsersLink()
    {
        const WidgetPlace label = waitPlace("widget", "descriptionLabel");
        ASSERT_FALSE(HasFailure());
        const std::string shot = wardex_testing::Screenshot::ofArea(m_display.display(), label.place, "add-dialog-description");
        QImage image(QString::fromStdString(shot));
        ASSERT_FALSE(image.isNull());
        int left = image.width();
        int right = -1;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 150 && c.blue() > c.red() + 80 && c.blue() > c.green() + 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, 0) << "no link drawn in " << shot;
        clickAt(label.place.x + (left + right) / 2, label.place.y + (top + bottom) / 2);
    }

    // The default device users dialog: two users typed cell by cell (a
    // guest with a wrong password, then the device's own user), the
    // passwords shown masked, saved.
    void enterDefaultUsers()
    {
        clickDefaultUsersLink();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(m_client->window("Set Default User", 120s), 0u) << m_client->errorOutput();
        clickButton("devLoginCfg", "Add");
        ASSERT_TRUE(waitFor("row", "tbDefault", " | "));
        clickButton("devLoginCfg", "Add");
        std::vector<WidgetPlace> rows;
        for (int i = 0; i < 100 && rows.size() < 2; ++i) {
            rows = unique(m_places->find("row", "tbDefault"));
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(2u, rows.size());
        click(rows.front());
        ASSERT_TRUE(m_input.type("guest"));
        ASSERT_TRUE(m_input.key({"Tab"}));
        ASSERT_TRUE(m_input.type(m_wrongPassword));
        ASSERT_TRUE(m_input.key({"Tab"}));
        ASSERT_TRUE(m_input.type("admin"));
        ASSERT_TRUE(m_input.key({"Tab"}));
        ASSERT_TRUE(m_input.type(m_foundPassword));
        ASSERT_TRUE(m_input.key({"Return"}));
        ASSERT_TRUE(waitFor("row", "tbDefault", "admin | ******")) << "the password shows masked";
        EXPECT_TRUE(waitFor("row", "tbDefault", "guest | ******"));
        EXPECT_FALSE(m_client->screenshot(m_client->window("Set Default User", 30s), "default-users-dialog").empty());
        clickButton("devLoginCfg", "OK");
        ASSERT_TRUE(m_driver->waitGone("Set Default User", kUiTime));
    }

    std::unique_ptr<wardex_testing::SecretServiceSession> m_secrets;
    wardex_testing::DeviceSimProcess m_found;
    wardex_testing::DeviceSimProcess m_typed;
    const std::string m_foundPassword = runWord("Found");
    const std::string m_typedPassword = runWord("Typed");
    const std::string m_wrongPassword = runWord("Wrong");
};

TEST_F(ClientDeviceMgrTest, DevicesAreFoundProbedAddedEditedAndDeletedAsTheOperatorDoesIt)
{
    const std::string foundPort = std::to_string(m_found.Port());
    const std::string typedPort = std::to_string(m_typed.Port());
    WidgetPlace seen;
    click(waitPlace("widget", "deviceMgrBtn"));
    ASSERT_TRUE(waitFor("tab", "", "Device Management")) << m_client->errorOutput();

    // The search runs with its busy indicator over the lower list; it ends
    // with the device found, not configured.
    if (m_places->wait("widget", "busyLabel", "", 5s, seen)) {
        EXPECT_FALSE(m_client->screenshot(m_main, "device-page-searching").empty());
    }
    const WidgetPlace found = waitPlace("row", "onlineDevicesTable", "127.0.0.1 | " + foundPort + " | No", 120s);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_places->waitGone("widget", "busyLabel", "", 120s));
    EXPECT_TRUE(waitFor("widget", "onlineDevicesLabel", "Online Devices    ( Devices:1, Selected:0, Total Channels:2 )"));
    EXPECT_FALSE(m_client->screenshot(m_main, "device-page-lists").empty());

    // "Add to": the dialog starts from the found device without
    // credentials; the default users log in.
    tickRow(found);
    ASSERT_TRUE(waitFor("widget", "onlineDevicesLabel", "Selected:1"));
    clickButton("addDevicesWidget", "Add to");
    ASSERT_TRUE(waitFor("window", "addDevicesDlg")) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("widget", "CellPannel", "127.0.0.1"));
    enterDefaultUsers();
    ASSERT_FALSE(HasFatalFailure());
    const std::string usercfig = readFile(m_client->folder() + "/usercfig.ini");
    EXPECT_NE(std::string::npos, usercfig.find("2\\Username=admin")) << usercfig;
    EXPECT_EQ(std::string::npos, usercfig.find(m_foundPassword)) << "no clear text on disk";
    EXPECT_EQ(std::string::npos, usercfig.find(m_wrongPassword));
    clickButton("addDevicesDlg", "Next step");
    ASSERT_TRUE(waitFor("widget", "lbStatus", "Connect ok")) << m_client->errorOutput();
    EXPECT_TRUE(waitFor("widget", "countLabel", "1 of 1 device(s) will be added to your system."));
    EXPECT_FALSE(m_client->screenshot(m_main, "add-dialog-connect-ok").empty());
    clickButton("addDevicesDlg", "Add");
    const WidgetPlace added = waitPlace("row", "devicesTable", "127.0.0.1 | " + foundPort);
    ASSERT_FALSE(HasFailure());
    const std::string where = " FROM device WHERE IPAddress = '127.0.0.1' AND HttpPort = " + foundPort;
    EXPECT_EQ("1", sql("SELECT COUNT(*) AS v" + where));
    // The second default user logged in; the device keeps its password to
    // log in with.
    EXPECT_EQ("admin", sql("SELECT UserName AS v" + where));
    EXPECT_EQ(m_foundPassword, sql("SELECT Password AS v" + where));
    const std::string foundGuid = sql("SELECT Guid AS v" + where);
    EXPECT_EQ(std::to_string(kFoundChannels),
              sql("SELECT COUNT(*) AS v FROM channel WHERE Device_Guid = '" + foundGuid + "'"));

    // By hand: a device with "Auto" and a wrong password, and in the next
    // row the configured one.
    clickButton("addDevicesWidget", "Add");
    ASSERT_TRUE(waitFor("window", "addDevicesDlg"));
    std::vector<WidgetPlace> cells = rowCells();
    ASSERT_EQ(7u, cells.size());
    typeInto(cells[1], "127.0.0.1");
    typeInto(cells[2], typedPort);
    typeInto(cells[3], "admin");
    typeInto(cells[4], m_wrongPassword);
    // Pressing into the last row's address added a row.
    std::vector<WidgetPlace> second;
    for (int i = 0; i < 100 && second.size() < 7; ++i) {
        second = rowCells(1);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(7u, second.size());
    typeInto(second[1], "127.0.0.1");
    typeInto(second[2], foundPort);
    // The typed device keeps still for a while: its row shows the probe
    // running until the device answers again.
    ASSERT_EQ("ok", m_typed.Command("silent"));
    clickButton("addDevicesDlg", "Next step");
    // The configured device is never probed; the other one tries every
    // protocol and none logs in.
    ASSERT_TRUE(waitFor("widget", "lbStatus", "Aready added"));
    EXPECT_TRUE(m_places->wait("widget", "pbProgress", "", kUiTime, seen));
    // One turn of the dialog's 300 ms poll greys "Next step" and "Cancel".
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(m_client->screenshot(m_main, "add-dialog-probing").empty());
    ASSERT_EQ("ok", m_typed.Command("resume"));
    ASSERT_TRUE(m_places->wait("widget", "lbStatus", "Connect failed", 120s, seen)) << m_client->errorOutput();
    EXPECT_TRUE(waitFor("widget", "btnTry", "Try again"));
    EXPECT_FALSE(m_client->screenshot(m_main, "add-dialog-connect-failed").empty());

    // The right password: "Auto" finds the maker's camera after the ONVIF
    // try fails.
    cells = rowCells();
    ASSERT_GE(cells.size(), 5u);
    typeInto(cells[4], m_typedPassword);
    click(waitPlace("widget", "btnTry", "Try again"));
    ASSERT_TRUE(m_places->wait("widget", "lbStatus", "Connect ok", 120s, seen)) << m_client->errorOutput();
    EXPECT_NE(std::string::npos, m_client->log().find("no access plug-in serves vendor 14 device type 201"));
    EXPECT_TRUE(waitFor("widget", "lbStatus", "Aready added"));
    EXPECT_TRUE(waitFor("widget", "countLabel", "1 of 2 device(s) will be added to your system."));
    EXPECT_FALSE(m_client->screenshot(m_main, "add-dialog-already-added").empty());
    clickButton("addDevicesDlg", "Add");
    ASSERT_TRUE(waitFor("row", "devicesTable", "127.0.0.1 | " + typedPort));
    const std::string typedWhere = " FROM device WHERE IPAddress = '127.0.0.1' AND HttpPort = " + typedPort;
    EXPECT_EQ(std::to_string(QD_VENDER_QUENDRA), sql("SELECT VenderType AS v" + typedWhere));
    EXPECT_EQ(std::to_string(QD_DEVICE_TYPE_IPC), sql("SELECT DeviceType AS v" + typedWhere));
    EXPECT_EQ("1", sql("SELECT COUNT(*) AS v FROM device WHERE HttpPort = " + foundPort)) << "not added twice";

    // Edit: a double click on the found device's row, a new name.
    click(waitPlace("row", "devicesTable", "127.0.0.1 | " + foundPort), true);
    ASSERT_NE(m_client->window("Edit Devices", 120s), 0u) << m_client->errorOutput();
    typeInto(waitPlace("widget", "nameEdit"), "Hall camera");
    EXPECT_FALSE(m_client->screenshot(m_client->window("Edit Devices", 30s), "edit-dialog").empty());
    clickButton("editDevicesDlg", "Ok");
    ASSERT_TRUE(waitFor("row", "devicesTable", "Hall camera"));
    EXPECT_EQ("Hall camera", sql("SELECT DisplayName AS v" + where));
    EXPECT_EQ("Hall camera_1,Hall camera_2",
              sql("SELECT GROUP_CONCAT(DisplayName ORDER BY Num) AS v FROM channel WHERE Device_Guid = '" + foundGuid +
                  "'"));
    EXPECT_EQ(m_foundPassword, sql("SELECT Password AS v" + where)) << "what the form did not change stays";

    // The ids of the records about to go may be in the logs.
    wardex_testing::LogSecrets secrets;
    wardex_testing::allowRecordIds(m_database, secrets);

    // Delete: the typed device's box, "Delete", "Ok".
    tickRow(waitPlace("row", "devicesTable", "127.0.0.1 | " + typedPort));
    clickButton("addDevicesWidget", "Delete");
    ASSERT_NE(m_client->window("Question", 120s), 0u);
    clickButton("qt_msgbox_buttonbox", "Ok");
    ASSERT_TRUE(m_places->waitGone("row", "devicesTable", "127.0.0.1 | " + typedPort, kUiTime));
    EXPECT_EQ("0", sql("SELECT COUNT(*) AS v" + typedWhere));
    EXPECT_EQ("1", sql("SELECT COUNT(*) AS v" + where));
    EXPECT_FALSE(m_client->screenshot(m_main, "device-page-after-delete").empty());

    wardex_testing::allowRecordIds(m_database, secrets);
    secrets.addSecret("the administrator's password", m_server.Password());
    secrets.addSecret("the storage account's password", m_server.StoragePassword());
    secrets.addSecret("the database password", m_database.settings().password);
    secrets.addSecret("the pre-login password", m_database.prelogin().password);
    secrets.addSecret("the found device's password", m_foundPassword);
    secrets.addSecret("the typed device's password", m_typedPassword);
    secrets.addSecret("the wrong password", m_wrongPassword);
    EXPECT_GE(secrets.addLogFolder(m_client->folder()), 3);
    secrets.addLog("the server host's output", m_server.Output());
    secrets.addLog("the found device's output", m_found.Output());
    secrets.addLog("the typed device's output", m_typed.Output());
    EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
}

} // namespace
