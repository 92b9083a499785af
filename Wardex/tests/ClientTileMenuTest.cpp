// A live tile's context menu in the program: a right click on the playing
// tile opens it, and its "User Start/Stop" entry stops the tile and starts
// it again, as the title bar's state word and colour show; its "Sub stream"
// entry reconnects the tile to the channel's small stream, whose lower data
// rate the title bar shows. Screenshots of the open menu and of the stopped
// tile are kept.
#include "MainWindowTest.h"

#include <Screenshot.h>
#include <TestPaths.h>
#include <WidgetPlaces.h>

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

const char* const kDefaultView = "Simulated device";
const char* const kTitleLabels = "videoWndTitleBar/QLabel";
// The skin's title colour of a tile in user stop.
const QRgb kUserStopColour = qRgb(0x7a, 0x3b, 0x3b);

// Bits per second of a data rate text ("1.2 Mbps ", "480.0 Kbps ",
// "12 bps "); -1 for any other text.
double bitsPerSecond(const std::string& text)
{
    std::istringstream in(text);
    double value = 0;
    std::string unit;
    if (!(in >> value >> unit))
        return -1;
    if (unit == "Mbps")
        return value * 1e6;
    if (unit == "Kbps")
        return value * 1e3;
    return unit == "bps" ? value : -1;
}

class ClientTileMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        startWorld();
        if (HasFatalFailure())
            return;
        driveDialogs();
        watchPlaces();
        logIn();
    }

    virtual void startWorld() { startServer(); }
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
    ASSERT_TRUE(waitFor("item", kTileMenu, "User Start/Stop", &entry)) << m_client->errorOutput();
    for (const char* text : {"Independent Play", "Snapshot", "Local Record", "Speaker", "Microphone", "Digital Zoom",
                             "Bit stream", "Fisheye mode"})
        EXPECT_TRUE(waitFor("item", kTileMenu, text)) << text;
    Screenshot::ofScreen(m_display.display(), "tile-menu-open");
    clickWith(entry, 1);
    ASSERT_TRUE(m_places->waitGone("item", kTileMenu, "User Start/Stop", kUiTime));

    ASSERT_TRUE(waitFor("widget", kTitleLabels, "User stop")) << m_client->errorOutput();
    const QImage stopped(QString::fromStdString(Screenshot::ofScreen(m_display.display(), "tile-in-user-stop")));
    ASSERT_FALSE(stopped.isNull());
    // The middle of the bar lies between its name and its marks.
    EXPECT_EQ(kUserStopColour & 0xffffffu, stopped.pixel(bar.centreX(), bar.centreY()) & 0xffffffu);

    chooseFromTileMenu(tile, "User Start/Stop");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor("widget", kTitleLabels, "Real")) << m_client->errorOutput();
}

// The device plays each channel's own clips: a 1080p main stream and a
// 360p sub stream.
class ClientTileStreamTest : public ClientTileMenuTest {
protected:
    void startWorld() override
    {
        const std::string clips = testing_support::workDir() + "/media/channels";
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", "1", "--clips", clips})) << m_device.Output();
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port())) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
    }

    // The mean data rate the title bar shows over the last two of five
    // seconds of play; -1 when it showed none.
    double settledRate()
    {
        double sum = 0;
        int samples = 0;
        for (int pass = 0; pass < 50; ++pass) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (pass < 30)
                continue;
            for (const WidgetPlace& label : m_places->find("widget", kTitleLabels, "bps")) {
                const double rate = bitsPerSecond(label.text);
                if (rate > 0) {
                    sum += rate;
                    ++samples;
                }
            }
        }
        return samples > 0 ? sum / samples : -1;
    }
};

TEST_F(ClientTileStreamTest, SubStreamFromTheMenuReconnectsTheTileToTheSmallStream)
{
    WidgetPlace row;
    ASSERT_TRUE(waitFor("row", "viewTree", kDefaultView, &row));
    click(row, true);
    ASSERT_TRUE(waitFor("widget", kTitleLabels, "Real")) << m_client->errorOutput();
    WidgetPlace bar;
    ASSERT_TRUE(waitFor("widget", "videoWndTitleBar", "", &bar));
    WidgetPlace tile = bar;
    tile.place.y += bar.place.height + 40;
    const double main = settledRate();
    ASSERT_GT(main, 0) << "the main stream's rate";

    clickWith(tile, 3);
    WidgetPlace entry;
    ASSERT_TRUE(waitFor("item", kTileMenu, "Bit stream", &entry)) << m_client->errorOutput();
    clickWith(entry, 1);
    ASSERT_TRUE(waitFor("item", "QMenu", "Sub stream", &entry)) << m_client->errorOutput();
    clickWith(entry, 1);
    ASSERT_TRUE(m_places->waitGone("item", "QMenu", "Sub stream", kUiTime));
    ASSERT_TRUE(waitFor("widget", kTitleLabels, "Real")) << m_client->errorOutput();
    const double sub = settledRate();
    ASSERT_GT(sub, 0) << "the sub stream's rate";
    // The sub clip holds 37 % of the main clip's bytes; the stream's own
    // framing adds the same to both (here main 187, sub 109 kbit/s).
    EXPECT_LT(sub * 1.4, main) << "main " << main << " bit/s, sub " << sub << " bit/s";
}

} // namespace
