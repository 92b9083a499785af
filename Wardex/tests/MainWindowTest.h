// The client logged in to its main window, driven as an operator drives it:
// the widget places the client reports say where to aim, and xdotool clicks
// relative to the main window, whatever lies under the pointer.
#pragma once

#include "ClientWorldTest.h"

#include <WidgetPlaces.h>
#include <WindowLookup.h>

#include <chrono>
#include <memory>
#include <string>

class MainWindowTest : public ClientWorldTest {
protected:
    static constexpr int kUserFieldY = 121;
    // What the program shows is waited for this long at most, for a loaded
    // machine; the waits end as soon as it shows.
    static constexpr std::chrono::seconds kUiTime{60};
    // The tab of the workspace the window opens after the login.
    static constexpr const char* kFirstTab = "View(2x2)";

    // The widget places are watched from the next start of the client on.
    void watchPlaces()
    {
        ASSERT_TRUE(m_client->watchWidgetPlaces());
        m_places = std::make_unique<wardex_testing::WidgetPlaces>(m_client->widgetPlacesPath());
    }

    // Up to the main window with its first live view workspace, which the
    // window opens by itself after the login with the 2x2 layout.
    void logIn()
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(m_client->start());
        unsigned long dialog = m_client->window(wardex_testing::LoginDialogDriver::kDialogTitle, 120s);
        ASSERT_NE(dialog, 0u) << m_client->errorOutput();
        ASSERT_TRUE(m_driver->typeLogin(dialog, wardex_testing::LoginInput("admin", m_server.Password()),
                                        "login-dialog", kUserFieldY));
        m_main = m_client->window(wardex_testing::LoginDialogDriver::kMainTitle, 120s);
        ASSERT_NE(m_main, 0u) << m_client->log();
        ASSERT_TRUE(waitFor("tab", "", kFirstTab)) << m_client->errorOutput();
    }

    // The simulated device with that many channels, the server host seeded
    // with them, then the login up to the first workspace.
    void logInToChannels(int channels)
    {
        startServerWithChannels(channels);
        if (HasFatalFailure())
            return;
        driveDialogs();
        watchPlaces();
        logIn();
    }

    bool waitFor(const std::string& kind, const std::string& name, const std::string& text = std::string(),
                 wardex_testing::WidgetPlace* found = nullptr)
    {
        wardex_testing::WidgetPlace place;
        bool there = m_places->wait(kind, name, text, kUiTime, place);
        if (found != nullptr)
            *found = place;
        return there;
    }

    // Clicks the middle of a place.
    void click(const wardex_testing::WidgetPlace& target, bool twice = false)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        const int x = target.centreX() - origin.x;
        const int y = target.centreY() - origin.y;
        ASSERT_TRUE(twice ? m_input.doubleClick(m_main, x, y) : m_input.click(m_main, x, y));
    }

    // Clicks a place with a mouse button (1 left, 3 right).
    void clickWith(const wardex_testing::WidgetPlace& target, int button)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        ASSERT_TRUE(m_input.click(m_main, target.centreX() - origin.x, target.centreY() - origin.y, button));
    }

    // A right click on a tile, then a click on an entry of its menu.
    void chooseFromTileMenu(const wardex_testing::WidgetPlace& tile, const std::string& entry)
    {
        clickWith(tile, 3);
        wardex_testing::WidgetPlace item;
        ASSERT_TRUE(waitFor("item", kTileMenu, entry, &item)) << m_client->errorOutput();
        clickWith(item, 1);
        ASSERT_TRUE(m_places->waitGone("item", kTileMenu, entry, kUiTime));
    }

    static constexpr const char* kTileMenu = "videoWndMenu";

    wardex_testing::XdoTool m_input{m_display.display()};
    wardex_testing::WindowLookup m_lookup{m_display.display()};
    std::unique_ptr<wardex_testing::WidgetPlaces> m_places;
    unsigned long m_main = 0;
};
