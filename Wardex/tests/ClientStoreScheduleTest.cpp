// The storage schedule page in the program, used as a new operator uses
// it on the system the run script starts: opened from the tool bar, a
// camera's record mode changed in its row and saved, a profile added from
// the row's schedule and its Monday drawn on the week editor with the
// mouse, a refused name, OK; the camera's record, the profile's week and
// what the server host took are read back from the configuration database,
// and the page shows them again after the client restarted. Screenshots of
// the clean and changed page, the drawn week and the refusal are kept.
#include "MainWindowTest.h"
#include "RecordIds.h"

#include <LogSecrets.h>
#include <Screenshot.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

using namespace std::chrono_literals;

const int kChannels = 4;
const char* const kCamera = "Simulated device_2";
const char* const kProfile = "Weekdays";

class ClientStoreScheduleTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        startServerWithChannels(kChannels);
        if (HasFatalFailure())
            return;
        // As the installation has it: the server's address in the
        // configuration, the storage account's password beside the program.
        ASSERT_GE(m_database.admin().Execute(m_database.name(),
                                             "INSERT INTO serverinfo (Guid, DisplayName, PrivateAddress, PrivatePort) "
                                             "VALUES ('server-1', 'Wardex server', '127.0.0.1', "
                                                 + std::to_string(m_server.Port()) + ")"),
                  0);
        const std::string password = m_client->folder() + "/storage-password";
        std::ofstream(password) << m_server.StoragePassword() << "\n";
        chmod(password.c_str(), 0600);
        driveDialogs();
        watchPlaces();
        logIn();
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }
    std::string storage(const std::string& column)
    {
        return sql("SELECT s." + column + " AS v FROM storage s JOIN channel c ON c.Guid = s.Channel_Guid "
                   "WHERE c.DisplayName = '" + kCamera + "'");
    }

    void openPage()
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", "storeScheduleBtn", "", &button)) << m_client->errorOutput();
        click(button);
        ASSERT_TRUE(waitFor("tab", "", "Store Schedule")) << m_client->errorOutput();
        ASSERT_TRUE(waitFor("row", "storeCameraTable", kCamera)) << m_client->errorOutput();
    }

    // The place of a column of the camera's row in the camera table.
    WidgetPlace cell(int column)
    {
        WidgetPlace row;
        EXPECT_TRUE(waitFor("row", "storeCameraTable", kCamera, &row));
        for (const WidgetPlace& c : m_places->find("cell", "storeCameraTable", std::to_string(column))) {
            if (c.text == std::to_string(column) && c.place.y == row.place.y)
                return c;
        }
        ADD_FAILURE() << "no column " << column << " in the row of " << kCamera;
        return row;
    }

    // A click on a place of another top-level window of the program.
    void clickIn(unsigned long window, const WidgetPlace& target)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(window, origin));
        ASSERT_TRUE(m_input.click(window, target.centreX() - origin.x, target.centreY() - origin.y));
    }

    // A left-button drag along a line of the screen, in small steps.
    void dragOnScreen(int fromX, int toX, int y)
    {
        std::vector<std::string> args = {"xdotool", "mousemove", std::to_string(fromX), std::to_string(y),
                                         "mousedown", "1"};
        for (int step = 1; step <= 12; ++step)
            args.insert(args.end(), {"sleep", "0.05", "mousemove", std::to_string(fromX + (toX - fromX) * step / 12),
                                     std::to_string(y)});
        args.insert(args.end(), {"sleep", "0.2", "mouseup", "1"});
        wardex_testing::ProgramOptions options;
        options.environment = {"DISPLAY=" + m_display.display()};
        ASSERT_EQ(wardex_testing::ProgramRun::run(args, 30s, options), 0);
    }

    // Types a name into the input box of that title and confirms it.
    void answerInput(const std::string& title, const std::string& name)
    {
        unsigned long input = m_client->window(title, kUiTime);
        ASSERT_NE(input, 0u) << title << "\n" << m_client->errorOutput();
        ASSERT_TRUE(m_input.focus(input));
        ASSERT_TRUE(m_input.type(name));
        ASSERT_TRUE(m_input.key({"Return"}));
    }

    // "title<TAB>text" of the message boxes shown so far that hold text.
    bool boxShown(const std::string& text)
    {
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& box : m_client->messageBoxes()) {
                if (box.find(text) != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

} // namespace

TEST_F(ClientStoreScheduleTest, AModeAndADrawnWeekAreSavedAndShownAgainAfterARestart)
{
    openPage();
    ASSERT_TRUE(waitFor("row", "storeCameraTable", std::string(kCamera) + " | Never"));
    EXPECT_TRUE(m_places->find("widget", "btnSave", "Save").empty()) << "the page opens clean";
    Screenshot::ofScreen(m_display.display(), "store-schedule-clean");

    // Record mode: the row's editor opens with the click; End picks the
    // last mode.
    click(cell(2));
    ASSERT_TRUE(m_input.key({"End"}));
    WidgetPlace save;
    ASSERT_TRUE(waitFor("widget", "btnSave", "Save", &save)) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "storeCameraTable", std::string(kCamera) + " | Timer recording | ALWAYS"));
    Screenshot::ofScreen(m_display.display(), "store-schedule-changed");
    click(save);
    ASSERT_TRUE(m_places->waitGone("widget", "btnSave", "Save", kUiTime)) << m_client->errorOutput();
    EXPECT_EQ(storage("DbSaveMode"), "3");
    EXPECT_EQ(storage("SchedulesGuid"), sql("SELECT Guid AS v FROM recordschedules WHERE Name = 'ALWAYS'"));

    // The row's schedule: "Edit" opens the profiles dialog for the camera.
    click(cell(3));
    ASSERT_TRUE(m_input.key({"Home"}));
    unsigned long dialog = m_client->window(std::string("Schedule Properties - ") + kCamera, kUiTime);
    ASSERT_NE(dialog, 0u) << m_client->errorOutput();
    WidgetPlace combo;
    ASSERT_TRUE(waitFor("widget", "scheduleCombo", "", &combo));
    clickIn(dialog, combo);
    ASSERT_TRUE(m_input.key({"Up", "Return"})) << "from ALWAYS up to \"Add new...\"";
    answerInput("Add profile", kProfile);

    // Monday from 08:00 to 12:00, drawn on its scale.
    WidgetPlace monday;
    ASSERT_TRUE(waitFor("widget", "daySchedule0", "", &monday));
    const int left = monday.place.x + 20;
    const int width = monday.place.width - 40;
    dragOnScreen(left + width * 8 / 24, left + width * 12 / 24, monday.centreY() + 5);
    ASSERT_TRUE(waitFor("widget", "daySchedule0/CLabel")) << "a block on Monday";
    Screenshot::ofScreen(m_display.display(), "schedule-dialog-week");

    // A name the dialog refuses, before the save.
    WidgetPlace rename;
    ASSERT_TRUE(waitFor("widget", "scheduleRename", "Rename", &rename));
    clickIn(dialog, rename);
    answerInput("Rename profile", "ALWAYS");
    ASSERT_TRUE(boxShown("Name already exists")) << m_client->errorOutput();
    Screenshot::ofScreen(m_display.display(), "schedule-refusal-box");
    // The box bears the main window's title: it is the one on top once it
    // is mapped, which a loaded machine may do after the box was made.
    unsigned long box = 0;
    const auto mapped = std::chrono::steady_clock::now() + kUiTime;
    while ((box == 0 || box == m_main) && std::chrono::steady_clock::now() < mapped) {
        box = m_client->window("Wardex", kUiTime);
        if (box == m_main)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(box != 0 && box != m_main);
    ASSERT_TRUE(m_input.focus(box));
    ASSERT_TRUE(m_input.key({"Return"}));

    WidgetPlace ok;
    ASSERT_TRUE(waitFor("widget", "scheduleOk", "OK", &ok));
    clickIn(dialog, ok);
    ASSERT_TRUE(m_places->waitGone("widget", "scheduleOk", "OK", kUiTime)) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "storeCameraTable", std::string(kCamera) + " | Timer recording | " + kProfile));

    const std::string guid = sql(std::string("SELECT Guid AS v FROM recordschedules WHERE Name = '") + kProfile + "'");
    ASSERT_FALSE(guid.empty());
    EXPECT_EQ(sql(std::string("SELECT Schedules AS v FROM recordschedules WHERE Name = '") + kProfile + "'"),
              "(96,144)");
    EXPECT_EQ(sql(std::string("SELECT SchedulesType AS v FROM recordschedules WHERE Name = '") + kProfile + "'"), "3");
    EXPECT_EQ(storage("SchedulesGuid"), guid);
    EXPECT_EQ(storage("DbSaveMode"), "3");
    EXPECT_TRUE(m_client->messageBoxes().size() == 1u) << "no server error";

    // A fresh start of the client shows what was stored.
    ASSERT_TRUE(m_client->stop());
    logIn();
    openPage();
    EXPECT_TRUE(waitFor("row", "storeCameraTable", std::string(kCamera) + " | Timer recording | " + kProfile))
        << m_client->errorOutput();

    wardex_testing::LogSecrets secrets;
    secrets.addSecret("the administrator's password", m_server.Password());
    secrets.addSecret("the storage account's password", m_server.StoragePassword());
    secrets.addSecret("the database password", m_database.settings().password);
    secrets.addSecret("the pre-login password", m_database.prelogin().password);
    wardex_testing::allowRecordIds(m_database, secrets);
    EXPECT_GE(secrets.addLogFolder(m_client->folder()), 3);
    secrets.addLog("the server host's output", m_server.Output());
    EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
}
