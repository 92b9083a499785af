// One client program on an X server of its own, driven as a person drives
// it: the program in a folder of its own using the scratch database, its
// message boxes and widget places recorded, the login dialog typed into,
// and clicks aimed with the widget places, relative to its main window
// whatever lies under the pointer. The test's thread only.
#pragma once

#include "LoginDialogDriver.h"

#include <ClientProcess.h>
#include <MariaDbFixture.h>
#include <WidgetPlaces.h>
#include <WindowLookup.h>
#include <XdoTool.h>
#include <XvfbServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

class DrivenClient {
public:
    // What the program shows is waited for this long at most, for a loaded
    // machine; the waits end as soon as it shows.
    static constexpr std::chrono::seconds kUiTime{60};

    explicit DrivenClient(const std::string& screen) : display(screen) {}

    // The client on this X server; database.ini names the pre-login
    // account, as on an Operator's machine, and after a login the client
    // works as the user's own.
    ::testing::AssertionResult prepare(testing_support::ScratchDatabase& database)
    {
        client = std::make_unique<wardex_testing::ClientProcess>(display.display());
        if (!client->ready())
            return ::testing::AssertionFailure() << "the client's folder could not be made";
        const testing_support::MariaDbSettings s = database.prelogin();
        if (!client->useDatabase(s.host, s.port, s.user, s.password, database.name()))
            return ::testing::AssertionFailure() << "the client's database.ini could not be written";
        return ::testing::AssertionSuccess();
    }

    // The message boxes recorded, and the dialog driven as a person drives
    // it.
    bool driveDialogs()
    {
        driver = std::make_unique<wardex_testing::LoginDialogDriver>(display.display(), *client);
        return client->watchMessageBoxes();
    }

    // The widget places are watched from the next start of the client on.
    bool watchPlaces()
    {
        if (!client->watchWidgetPlaces())
            return false;
        places = std::make_unique<wardex_testing::WidgetPlaces>(client->widgetPlacesPath());
        return true;
    }

    // Started, logged in, up to the main window with its first workspace,
    // whose tab is firstTab.
    ::testing::AssertionResult logIn(const wardex_testing::LoginInput& input, const std::string& shotName,
                                     int userFieldY, const std::string& firstTab)
    {
        using namespace std::chrono_literals;
        if (!client->start())
            return ::testing::AssertionFailure() << "the client did not start";
        const unsigned long dialog = client->window(wardex_testing::LoginDialogDriver::kDialogTitle, 120s);
        if (dialog == 0)
            return ::testing::AssertionFailure() << "no login dialog\n" << client->errorOutput();
        if (!driver->typeLogin(dialog, input, shotName, userFieldY))
            return ::testing::AssertionFailure() << "the login could not be typed";
        main = client->window(wardex_testing::LoginDialogDriver::kMainTitle, 120s);
        if (main == 0)
            return ::testing::AssertionFailure() << "no main window\n" << client->log();
        if (!waitFor("tab", "", firstTab))
            return ::testing::AssertionFailure() << "no tab " << firstTab << "\n" << client->errorOutput();
        return ::testing::AssertionSuccess();
    }

    bool waitFor(const std::string& kind, const std::string& name, const std::string& text = std::string(),
                 wardex_testing::WidgetPlace* found = nullptr)
    {
        wardex_testing::WidgetPlace place;
        const bool there = places->wait(kind, name, text, kUiTime, place);
        if (found != nullptr)
            *found = place;
        return there;
    }

    // Clicks the middle of a place with a mouse button (1 left, 3 right),
    // twice for a double click.
    bool click(const wardex_testing::WidgetPlace& target, int button = 1, bool twice = false)
    {
        wardex_testing::WindowGeometry origin;
        if (!lookup.geometry(main, origin))
            return false;
        const int x = target.centreX() - origin.x;
        const int y = target.centreY() - origin.y;
        return twice ? input.doubleClick(main, x, y) : input.click(main, x, y, button);
    }

    wardex_testing::XvfbServer display;
    std::unique_ptr<wardex_testing::ClientProcess> client;
    std::unique_ptr<wardex_testing::LoginDialogDriver> driver;
    std::unique_ptr<wardex_testing::WidgetPlaces> places;
    wardex_testing::XdoTool input{display.display()};
    wardex_testing::WindowLookup lookup{display.display()};
    unsigned long main = 0;
};
