// A live tile's context menu in the program: a right click on the playing
// tile opens it, and its "User Start/Stop" entry stops the tile and starts
// it again, as the title bar's state word and colour show. Screenshots of
// the open menu and of the stopped tile are kept.
#include "MainWindowTest.h"

#include <Screenshot.h>
#include <WidgetPlaces.h>

#include <QImage>

#include <gtest/gtest.h>

#include <string>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

const char* const kDefaultView = "Simulated device";
const char* const kTitleLabels = "videoWndTitleBar/QLabel";
const char* const kMenu = "videoWndMenu";
// The skin's title colour of a tile in user stop.
const QRgb kUserStopColour = qRgb(0x7a, 0x3b, 0x3b);

class ClientTileMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        startServer();
        if (HasFatalFailure())
            return;
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // Clicks a place with a mouse button, aimed relative to the main window.
    void clickWith(const WidgetPlace& target, int button)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        ASSERT_TRUE(m_input.click(m_main, target.centreX() - origin.x, target.centreY() - origin.y, button));
    }

    // A right click on the tile, then a click on one of its menu's entries.
    void choose(const WidgetPlace& tile, const std::string& entry)
    {
        clickWith(tile, 3);
        WidgetPlace item;
        ASSERT_TRUE(waitFor("item", kMenu, entry, &item)) << m_client->errorOutput();
        clickWith(item, 1);
        ASSERT_TRUE(m_places->waitGone("item", kMenu, entry, kUiTime));
    }
};

TEST_F(ClientTileMenuTest, TheMenuStopsAndStartsTheTileAsTheUserAsks)
{
    WidgetPlace row;
    ASSERT_TRUE(waitFor("row", "viewTree", kDefaultView, &row));
    click(row, true);
    WidgetPlace state;
    ASSERT_TRUE(waitFor("widget", kTitleLabels, "Real", &state)) << m_client->errorOutput();
    WidgetPlace bar;
    ASSERT_TRUE(waitFor("widget", "videoWndTitleBar", "", &bar));
    // The picture's area, under the title bar.
    WidgetPlace tile = bar;
    tile.place.y += bar.place.height + 40;

    clickWith(tile, 3);
    WidgetPlace entry;
    ASSERT_TRUE(waitFor("item", kMenu, "User Start/Stop", &entry)) << m_client->errorOutput();
    for (const char* text : {"Independent Play", "Snapshot", "Local Record", "Speaker", "Microphone", "Digital Zoom",
                             "Bit stream", "Fisheye mode"})
        EXPECT_TRUE(waitFor("item", kMenu, text)) << text;
    Screenshot::ofScreen(m_display.display(), "tile-menu-open");
    clickWith(entry, 1);
    ASSERT_TRUE(m_places->waitGone("item", kMenu, "User Start/Stop", kUiTime));

    ASSERT_TRUE(waitFor("widget", kTitleLabels, "User stop")) << m_client->errorOutput();
    const QImage stopped(QString::fromStdString(Screenshot::ofScreen(m_display.display(), "tile-in-user-stop")));
    ASSERT_FALSE(stopped.isNull());
    // The middle of the bar lies between its name and its marks.
    EXPECT_EQ(kUserStopColour & 0xffffffu, stopped.pixel(bar.centreX(), bar.centreY()) & 0xffffffu);

    choose(tile, "User Start/Stop");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor("widget", kTitleLabels, "Real")) << m_client->errorOutput();
}

} // namespace
