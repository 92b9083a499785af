// The main window as an operator uses it, logged in to the server host
// seeded with four simulated devices of four channels and a 4x4 view: the
// left bar's trees, a view opened into a workspace and detached into a
// window of its own, full screen, a device alarm in the alarm list, the
// strip while the server is away, and the about box. Clicks are aimed with
// the widget places the client reports; what reached a page is read from
// the calls the pages report, recorded by the page call spy.
#include "MainWindowTest.h"
#include "ConfigDatabase.h"

#include <Screenshot.h>
#include <WidgetPlaces.h>
#include <WindowLookup.h>

#include <ConfigStore.h>
#include <qd/QdRecords.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::LoginDialogDriver;
using wardex_testing::LoginInput;
using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

const int kDevices = 4;
const int kChannels = 4;
const char* const kView4x4 = "Simulated devices 4x4";
const char* const kDefaultView = "Simulated device";

// How many lines of text are exactly line, or begin with it when it ends
// in a space.
int countLines(const std::string& text, const std::string& line)
{
    const bool prefix = !line.empty() && line.back() == ' ';
    std::istringstream lines(text);
    std::string each;
    int count = 0;
    while (std::getline(lines, each))
        count += (prefix ? each.compare(0, line.size(), line) == 0 : each == line) ? 1 : 0;
    return count;
}

class ClientMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_device.Start({"--port", "0", "--devices", std::to_string(m_devices), "--channels",
                                    std::to_string(kChannels), "--frame-size", "1000"}))
            << m_device.Output();
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), serverOptions())) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        driveDialogs();
        watchPlaces();
        ASSERT_TRUE(m_client->watchPageCalls());
        prepareDatabase();
        if (HasFatalFailure())
            return;
        logIn();
    }

    // Changes to the seeded configuration before the client logs in.
    virtual void prepareDatabase() {}

    wardex_testing::ServerOptions serverOptions() const
    {
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--devices", std::to_string(m_devices), "--device-channels", std::to_string(kChannels),
                             "--view-4x4"};
        if (m_alarmSubscription)
            options.extraArgs.push_back("--alarm-subscription");
        return options;
    }

    bool waitGone(const std::string& kind, const std::string& name, const std::string& text = std::string())
    {
        return m_places->waitGone(kind, name, text, kUiTime);
    }

    // The press of a click alone, on the middle of a place.
    void press(const WidgetPlace& target)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        ASSERT_TRUE(m_input.press(m_main, target.centreX() - origin.x, target.centreY() - origin.y));
    }

    void clickWidget(const std::string& name)
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", name, "", &button)) << name;
        click(button);
    }

    // The main window as it is now, into the artefacts.
    void shoot(const std::string& name) { EXPECT_FALSE(m_client->screenshot(m_main, name).empty()) << name; }

    // Waits until standard error holds line at least count times.
    bool waitLines(const std::string& line, int count)
    {
        return waitCount([this] { return m_client->errorOutput(); }, line, count);
    }
    int lines(const std::string& line) const { return countLines(m_client->errorOutput(), line); }

    // The same over the calls the pages reported.
    bool waitPageCalls(const std::string& line, int count)
    {
        return waitCount([this] { return m_client->pageCalls(); }, line, count);
    }
    int pageCalls(const std::string& line) const { return countLines(m_client->pageCalls(), line); }

    bool waitCount(const std::function<std::string()>& text, const std::string& line, int count)
    {
        auto until = std::chrono::steady_clock::now() + kUiTime;
        while (countLines(text(), line) < count) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    int m_devices = kDevices;
    // Seeded as scripts/run seeds: the administrator takes the alarms.
    bool m_alarmSubscription = false;
};

TEST_F(ClientMainWindowTest, TheSeededViewOpensInAWorkspaceThatStillHearsItsNotificationsWhenDetached)
{
    // The tree is taller than its pane: what the first rows hold, then the
    // last device's channels once the wheel has scrolled there.
    WidgetPlace deviceTree;
    ASSERT_TRUE(waitFor("widget", "deviceTree", "", &deviceTree));
    for (int device = 1; device <= kDevices; ++device) {
        const std::string name = "Simulated device " + std::to_string(device);
        EXPECT_TRUE(waitFor("row", "deviceTree", name)) << name;
        for (int channel = 1; channel <= kChannels && device < kDevices; ++channel)
            EXPECT_TRUE(waitFor("row", "deviceTree", name + "_" + std::to_string(channel))) << name << channel;
    }
    WidgetPlace view;
    ASSERT_TRUE(waitFor("row", "viewTree", kView4x4, &view));
    WidgetPlace defaultView;
    ASSERT_TRUE(waitFor("row", "viewTree", kDefaultView, &defaultView));
    WidgetPlace leftBar;
    ASSERT_TRUE(waitFor("widget", "leftBar", "", &leftBar));
    EXPECT_FALSE(Screenshot::ofArea(m_display.display(), leftBar.place, "left-bar-devices-and-views").empty());
    wardex_testing::WindowGeometry origin;
    ASSERT_TRUE(m_lookup.geometry(m_main, origin));
    for (int turn = 0; turn < 5; ++turn)
        ASSERT_TRUE(m_input.click(m_main, deviceTree.centreX() - origin.x, deviceTree.centreY() - origin.y, 5));
    for (int channel = 1; channel <= kChannels; ++channel) {
        const std::string name = "Simulated device 4_" + std::to_string(channel);
        EXPECT_TRUE(waitFor("row", "deviceTree", name)) << name;
    }
    EXPECT_FALSE(Screenshot::ofArea(m_display.display(), leftBar.place, "left-bar-scrolled-to-device-4").empty());

    click(view, true);
    WidgetPlace tab;
    ASSERT_TRUE(waitFor("tab", "", kView4x4, &tab)) << m_client->errorOutput();
    const std::string opened = "page 1 setNotify 8 0";
    EXPECT_TRUE(waitPageCalls(opened, 1)) << m_client->pageCalls();
    shoot("workspace-of-the-4x4-view");

    WidgetPlace detach;
    for (const WidgetPlace& button : m_places->find("widget", "independentBtn")) {
        if (tab.holds(button.centreX(), button.centreY()))
            detach = button;
    }
    ASSERT_FALSE(detach.kind.empty()) << "no detach button on the view's tab";
    click(detach);
    unsigned long window = m_client->window(kView4x4, kUiTime);
    ASSERT_NE(window, 0u) << m_client->errorOutput();
    EXPECT_TRUE(waitGone("tab", "", kView4x4));
    EXPECT_TRUE(waitFor("tab", "", "New Workspace"));
    // A new window opens at the screen's corner, over the main window's
    // left bar: moved to the right of the main window.
    ASSERT_TRUE(m_lookup.geometry(m_main, origin));
    ASSERT_TRUE(m_input.move(window, origin.x + origin.width + 10, origin.y));
    EXPECT_FALSE(m_client->screenshot(window, "detached-4x4-view-window").empty());
    EXPECT_FALSE(m_client->screenshot(0, "screen-with-the-detached-window-aside").empty());

    // A click on the main window's tool bar makes the main window the
    // active one (Qt asks for the focus at the press); the button sends its
    // command at the release. Which window is active by then decides where
    // the command goes: each case held apart between press and release.
    const std::string stopAll = "page 1 setNotify 7 5";
    const int commands = lines("notify type:7");
    WidgetPlace button;
    ASSERT_TRUE(waitFor("widget", "stopAllBtn", "", &button));
    ASSERT_TRUE(m_input.focus(window));
    ASSERT_TRUE(waitFor("active", "pagePannel", kView4x4));
    press(button);
    EXPECT_TRUE(waitFor("active", "mainWindow"));
    ASSERT_TRUE(m_input.release());
    // The main window's own current workspace, the empty one, makes no
    // page for it, and the detached page hears nothing.
    ASSERT_TRUE(waitLines("notify type:7", commands + 1)) << m_client->errorOutput();
    EXPECT_EQ(pageCalls(stopAll), 0) << m_client->pageCalls();

    press(button);
    ASSERT_TRUE(m_input.focus(window));
    EXPECT_TRUE(waitFor("active", "pagePannel", kView4x4));
    ASSERT_TRUE(m_input.release());
    EXPECT_TRUE(waitPageCalls(stopAll, 1)) << m_client->pageCalls();
    EXPECT_EQ(lines("notify type:7"), commands + 2);
    EXPECT_EQ(pageCalls("page 1 init 1 0"), 1) << m_client->pageCalls();
}

TEST_F(ClientMainWindowTest, FullScreenHidesTheBarsAndEscapeBringsThemBack)
{
    const std::vector<std::string> bars = {"toolBar", "unloginBtn", "leftBar", "hideToolBarBtn"};
    for (const std::string& bar : bars)
        ASSERT_TRUE(waitFor("widget", bar)) << bar;
    shoot("normal-mode-before-full-screen");

    clickWidget("fullScreenBtn");
    for (const std::string& bar : bars)
        EXPECT_TRUE(waitGone("widget", bar)) << bar;
    EXPECT_TRUE(waitGone("tab", "")) << "the tab bar still shows";
    EXPECT_TRUE(waitFor("widget", "tabWidget"));
    shoot("full-screen-without-bars");

    ASSERT_TRUE(m_input.focus(m_main));
    ASSERT_TRUE(m_input.key({"Escape"}));
    for (const std::string& bar : bars)
        EXPECT_TRUE(waitFor("widget", bar)) << bar;
    EXPECT_TRUE(waitFor("tab", "", kFirstTab));
    EXPECT_TRUE(m_places->find("widget", "showToolBarBtn").empty());
    shoot("normal-mode-after-escape");
}

// The seeded administrator may see the channels but receives no alarms
// from them: the alarm subscription is given for the first channel only.
// One device: the alarm path tells devices apart by address and channel
// number, and the simulated devices share 127.0.0.1.
class ClientMainWindowAlarmTest : public ClientMainWindowTest {
protected:
    ClientMainWindowAlarmTest() { m_devices = 1; }

    void prepareDatabase() override
    {
        wardex_testing::ConfigDatabase config(m_database);
        ASSERT_TRUE(config.ready());
        std::vector<__tagQdChannelParam> channels;
        ASSERT_TRUE(sharedata::ConfigStore::channels(nullptr, channels));
        std::string subscribed;
        for (const __tagQdChannelParam& channel : channels) {
            if (qd::readText(channel.name) == kSubscribed)
                subscribed = qd::readText(channel.guid);
        }
        ASSERT_FALSE(subscribed.empty());
        __tagQdUserChannelRights key;
        qd::zeroFill(key);
        qd::writeText(key.channelGuid, subscribed);
        std::vector<__tagQdUserChannelRights> rights;
        ASSERT_TRUE(sharedata::ConfigStore::channelRights(&key, rights));
        ASSERT_EQ(rights.size(), 1u);
        rights.front().SubscriptionAlarm = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeChannelRights(dev_req_update_channel_rights, rights.data(), 1), 0);
    }

    static constexpr const char* kSubscribed = "Simulated device_1";
};

TEST_F(ClientMainWindowAlarmTest, ADeviceAlarmComesIntoTheAlarmListOnlyForASubscribedChannel)
{
    clickWidget("alarmListBtn");
    ASSERT_TRUE(waitFor("tab", "", "Alarm List")) << m_client->errorOutput();
    EXPECT_TRUE(m_places->find("row", "QTableView").empty());

    // The second channel (protocol number 1) is not subscribed.
    EXPECT_EQ(m_device.Command("alarm 1 3000"), "ok");
    EXPECT_TRUE(waitLines("Received Alarm,But No SubscriptionAlarm", 1)) << m_client->errorOutput();
    EXPECT_EQ(m_device.Command("alarm 0 3000"), "ok");
    WidgetPlace row;
    ASSERT_TRUE(waitFor("row", "QTableView", kSubscribed, &row)) << m_client->errorOutput();
    shoot("alarm-list-with-the-device-alarm");
    // The live view page in the other workspace heard it too; the refused
    // alarm reached no page and no row.
    EXPECT_TRUE(waitPageCalls("page 1 setEvent 300 ", 1)) << m_client->pageCalls();
    EXPECT_TRUE(m_places->find("row", "QTableView", "Simulated device_2").empty());
}

// Seeded as scripts/run seeds, the administrator takes the seeded
// channels' alarms with nothing changed by hand: the device's alarm is a
// row of his alarm list, and once the device stops reporting it, its end
// follows with the begin and end times.
class ClientSeededAlarmTest : public ClientMainWindowTest {
protected:
    ClientSeededAlarmTest()
    {
        m_devices = 1;
        m_alarmSubscription = true;
    }
};

TEST_F(ClientSeededAlarmTest, TheSeededAdministratorSeesTheAlarmAndItsEndInTheAlarmList)
{
    clickWidget("alarmListBtn");
    ASSERT_TRUE(waitFor("tab", "", "Alarm List")) << m_client->errorOutput();
    // Reported every 2 s until stopped, as the README's example does.
    EXPECT_EQ(m_device.Command("alarm 0 2000"), "ok");
    ASSERT_TRUE(waitFor("row", "QTableView", "Simulated device_1")) << m_client->errorOutput();
    EXPECT_EQ(m_places->find("row", "QTableView").size(), 1u) << "one alarm while the reports go on";

    // The alarm ends 10 s after the last report.
    EXPECT_EQ(m_device.Command("alarm-stop 0"), "ok");
    std::string ended;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (ended.empty() && std::chrono::steady_clock::now() < until) {
        for (const WidgetPlace& row : m_places->find("row", "QTableView")) {
            // "begin ~ end" in the alarm time column; an open alarm has no end.
            const size_t end = row.text.find(" ~ ");
            if (end != std::string::npos && end + 3 < row.text.size()
                && std::isdigit(static_cast<unsigned char>(row.text[end + 3])))
                ended = row.text;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(ended.empty()) << m_client->errorOutput();
    EXPECT_NE(ended.find("Simulated device_1"), std::string::npos) << ended;
    shoot("alarm-list-with-the-alarm-and-its-end");
}

TEST_F(ClientMainWindowTest, TheStripShowsTheErrorWhileTheServerIsAway)
{
    EXPECT_TRUE(m_places->find("widget", "notifyWidget").empty());
    ASSERT_TRUE(m_server.Stop());
    WidgetPlace title;
    ASSERT_TRUE(waitFor("widget", "notifyWidget/QLabel", "Error!", &title)) << m_client->errorOutput();
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", "service is stoped"));
    shoot("strip-error-server-stopped");

    ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), serverOptions())) << m_server.Output();
    // The client's connection is restored every few seconds.
    EXPECT_TRUE(m_places->waitGone("widget", "notifyWidget", "", 120s)) << m_client->errorOutput();
    shoot("strip-gone-server-back");
}

TEST_F(ClientMainWindowTest, TheAboutBoxOpensAndClosesWithItsOkButton)
{
    clickWidget("aboutBtn");
    unsigned long about = m_client->window("About", kUiTime);
    ASSERT_NE(about, 0u) << m_client->errorOutput();
    WidgetPlace version;
    EXPECT_TRUE(waitFor("widget", "aboutVersion", "Version", &version));
    EXPECT_FALSE(m_client->screenshot(about, "about-box").empty());

    clickWidget("aboutOkBtn");
    EXPECT_TRUE(waitGone("window", "", "About"));
    EXPECT_TRUE(waitGone("widget", "aboutOkBtn"));
}

} // namespace
