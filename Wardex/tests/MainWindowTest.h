// The client logged in to its main window, driven as an operator drives it:
// the widget places the client reports say where to aim, and xdotool clicks
// relative to the main window, whatever lies under the pointer.
#pragma once

#include "ClientWorldTest.h"

#include <chrono>
#include <memory>
#include <string>

class MainWindowTest : public ClientWorldTest {
protected:
    static constexpr int kUserFieldY = 121;
    static constexpr std::chrono::seconds kUiTime = DrivenClient::kUiTime;
    // The tab of the workspace the window opens after the login.
    static constexpr const char* kFirstTab = "View(2x2)";

    // The widget places are watched from the next start of the client on.
    void watchPlaces() { ASSERT_TRUE(m_seat.watchPlaces()); }

    // Up to the main window with its first live view workspace, which the
    // window opens by itself after the login with the 2x2 layout.
    void logIn()
    {
        ASSERT_TRUE(m_seat.logIn(wardex_testing::LoginInput("admin", m_server.Password()), "login-dialog",
                                 kUserFieldY, kFirstTab));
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
        return m_seat.waitFor(kind, name, text, found);
    }

    // Clicks the middle of a place.
    void click(const wardex_testing::WidgetPlace& target, bool twice = false)
    {
        ASSERT_TRUE(m_seat.click(target, 1, twice));
    }

    // Clicks a place with a mouse button (1 left, 3 right).
    void clickWith(const wardex_testing::WidgetPlace& target, int button) { ASSERT_TRUE(m_seat.click(target, button)); }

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

    wardex_testing::XdoTool& m_input = m_seat.input;
    wardex_testing::WindowLookup& m_lookup = m_seat.lookup;
    std::unique_ptr<wardex_testing::WidgetPlaces>& m_places = m_seat.places;
    unsigned long& m_main = m_seat.main;
};
