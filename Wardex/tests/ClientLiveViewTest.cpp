// Live pictures in the program's live view, through the server host, from
// one simulated device whose sixteen channels each play a clip of their
// own flat colour: the seeded 4x4 view shows every channel in its cell, and
// a camera dragged from the device tree onto an empty cell plays there, in
// the main window and in a detached workspace. What a cell shows is read
// from the pixels of a screenshot of the whole screen.
#include "MainWindowTest.h"

#include <ChannelLook.h>
#include <ProgramRun.h>
#include <Screenshot.h>
#include <TestPaths.h>
#include <WidgetPlaces.h>
#include <WindowLookup.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
using wardex_testing::WindowGeometry;

namespace {

const int kChannels = 16;
const char* const kView4x4 = "Simulated devices 4x4";
const char* const kDefaultView = "Simulated device";
// Sixteen streams to connect and decode on a shared machine.
const auto kPictureTime = 60s;
// Half the least distance between two channels' colours, squared.
const int kColourSlack = 37 * 37;

std::string clipsDir()
{
    return testing_support::workDir() + "/media/channels";
}

// Cells of a grid in reading order, as the view numbers them.
std::vector<WidgetPlace> inReadingOrder(std::vector<WidgetPlace> cells)
{
    std::sort(cells.begin(), cells.end(), [](const WidgetPlace& a, const WidgetPlace& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    return cells;
}

bool inside(const WindowGeometry& outer, const WindowGeometry& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
        inner.y + inner.height <= outer.y + outer.height;
}

// The mean colour of a small square around a point of the image.
devicesim::Rgb meanAround(const QImage& image, int x, int y)
{
    const int half = 3;
    int red = 0;
    int green = 0;
    int blue = 0;
    int count = 0;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            if (!image.valid(x + dx, y + dy))
                continue;
            const QRgb pixel = image.pixel(x + dx, y + dy);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return {red / count, green / count, blue / count};
}

// True when the cell's picture holds the channel's flat colour at two
// points clear of the title bar, the channel's number in the middle and
// the moving frame number at the bottom; what was seen goes into seen.
bool cellShows(const QImage& screen, const WindowGeometry& cell, int channel, std::string& seen)
{
    const double points[][2] = {{0.2, 0.38}, {0.8, 0.62}};
    std::ostringstream text;
    bool shows = true;
    for (const auto& point : points) {
        const devicesim::Rgb colour = meanAround(screen, cell.x + static_cast<int>(cell.width * point[0]),
                                                 cell.y + static_cast<int>(cell.height * point[1]));
        int distance = 0;
        const int nearest = devicesim::ChannelLook::NearestColour(colour, &distance);
        shows = shows && nearest == channel && distance <= kColourSlack;
        text << " (" << colour.red << "," << colour.green << "," << colour.blue << ")";
    }
    seen = text.str();
    return shows;
}

class ClientLiveViewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(kChannels), "--clips", clipsDir()}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(kChannels), "--view-4x4"};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // Screen coordinates into the main window's, where xdotool aims.
    void toMain(int& x, int& y)
    {
        WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        x -= origin.x;
        y -= origin.y;
    }

    // A press on from, the pointer carried in steps onto to, and the
    // release there, in one xdotool run so that the steps come in order.
    void drag(const WidgetPlace& from, const WidgetPlace& to)
    {
        int x = from.centreX();
        int y = from.centreY();
        toMain(x, y);
        std::vector<std::string> args = {"xdotool", "mousemove", "--window", std::to_string(m_main),
                                         std::to_string(x), std::to_string(y), "mousedown", "1"};
        const int steps = 12;
        for (int step = 1; step <= steps; ++step) {
            const int stepX = from.centreX() + (to.centreX() - from.centreX()) * step / steps;
            const int stepY = from.centreY() + (to.centreY() - from.centreY()) * step / steps;
            args.insert(args.end(), {"sleep", "0.05", "mousemove", std::to_string(stepX), std::to_string(stepY)});
        }
        args.insert(args.end(), {"sleep", "0.2", "mouseup", "1"});
        wardex_testing::ProgramOptions options;
        options.environment = {"DISPLAY=" + m_display.display()};
        ASSERT_EQ(wardex_testing::ProgramRun::run(args, 30s, options), 0);
    }

    // The grid cells shown now inside area, in reading order, once count of
    // them are there.
    std::vector<WidgetPlace> waitCells(const WindowGeometry& area, size_t count)
    {
        std::vector<WidgetPlace> cells;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            cells.clear();
            for (const WidgetPlace& cell : m_places->find("widget", "layoutItem")) {
                if (inside(area, cell.place))
                    cells.push_back(cell);
            }
            if (cells.size() == count)
                return inReadingOrder(cells);
            std::this_thread::sleep_for(100ms);
        }
        return inReadingOrder(cells);
    }

    WindowGeometry geometry(unsigned long window)
    {
        WindowGeometry place;
        EXPECT_TRUE(m_lookup.geometry(window, place));
        return place;
    }

    struct Expected {
        WindowGeometry cell;
        int channel;
    };

    // Screenshots of the screen until every cell shows its channel's
    // colour or the time is up; the last one stays as name. Empty when all
    // showed, else what the wrong cells showed.
    std::string waitPictures(const std::vector<Expected>& cells, const std::string& name)
    {
        std::string wrong = "no screenshot";
        int shots = 0;
        const auto until = std::chrono::steady_clock::now() + kPictureTime;
        while (std::chrono::steady_clock::now() < until) {
            const std::string path = Screenshot::ofScreen(m_display.display(), name);
            QImage screen(QString::fromStdString(path));
            if (screen.isNull()) {
                std::this_thread::sleep_for(500ms);
                continue;
            }
            ++shots;
            std::ostringstream text;
            for (const Expected& each : cells) {
                std::string seen;
                if (!cellShows(screen, each.cell, each.channel, seen))
                    text << "\ncell at " << each.cell.x << "," << each.cell.y << " for channel " << each.channel + 1
                         << ":" << seen;
            }
            wrong = text.str();
            if (wrong.empty())
                return wrong;
            std::this_thread::sleep_for(500ms);
        }
        return "after " + std::to_string(shots) + " screenshots:" + wrong;
    }

    // Opens a seeded view into the current workspace by double-click.
    void openView(const std::string& view, WidgetPlace& tab)
    {
        WidgetPlace row;
        ASSERT_TRUE(waitFor("row", "viewTree", view, &row));
        click(row, true);
        ASSERT_TRUE(waitFor("tab", "", view, &tab)) << m_client->errorOutput();
    }

};

TEST_F(ClientLiveViewTest, TheSeededFourByFourViewShowsEveryChannelInItsCell)
{
    WidgetPlace tab;
    openView(kView4x4, tab);
    if (HasFatalFailure())
        return;
    const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), kChannels);
    ASSERT_EQ(cells.size(), static_cast<size_t>(kChannels)) << m_client->errorOutput();
    std::vector<Expected> expected;
    for (int channel = 0; channel < kChannels; ++channel)
        expected.push_back({cells[static_cast<size_t>(channel)].place, channel});
    const std::string wrong = waitPictures(expected, "live-4x4-view");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
}

TEST_F(ClientLiveViewTest, ACameraDroppedOnAnEmptyCellPlaysAlsoInADetachedWorkspace)
{
    // The default view lays out four cells: its first holds the first
    // channel, the other three are empty.
    WidgetPlace tab;
    openView(kDefaultView, tab);
    if (HasFatalFailure())
        return;
    std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    WidgetPlace camera;
    ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_6", &camera));
    drag(camera, cells[1]);
    std::string wrong = waitPictures({{cells[1].place, 5}}, "camera-dropped-in-the-main-window");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

    WidgetPlace detach;
    for (const WidgetPlace& button : m_places->find("widget", "independentBtn")) {
        if (tab.holds(button.centreX(), button.centreY()))
            detach = button;
    }
    ASSERT_FALSE(detach.kind.empty()) << "no detach button on the view's tab";
    click(detach);
    ASSERT_TRUE(m_places->waitGone("tab", "", kDefaultView, kUiTime));
    unsigned long window = m_client->window(kDefaultView, kUiTime);
    ASSERT_NE(window, 0u) << m_client->errorOutput();
    // The new window opens at the screen's corner over the device tree:
    // moved beside the tree, over the main window's empty workspace.
    WidgetPlace leftBar;
    ASSERT_TRUE(waitFor("widget", "leftBar", "", &leftBar));
    ASSERT_TRUE(m_input.move(window, leftBar.place.x + leftBar.place.width + 40, leftBar.place.y + 40));
    cells = waitCells(geometry(window), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_11", &camera));
    drag(camera, cells[2]);
    // The camera dropped before the workspace left goes on playing in it.
    wrong = waitPictures({{cells[1].place, 5}, {cells[2].place, 10}},
                         "camera-dropped-in-the-detached-window");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
}

} // namespace
