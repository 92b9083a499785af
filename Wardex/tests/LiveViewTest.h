// The program logged in against one simulated device whose channels each
// play a clip of their own flat colour, seen through the server host or
// straight from the device: views opened by double-click, cameras dragged
// with the pointer, and what a cell shows read from the pixels of a
// screenshot of the whole screen or from the texts its widgets report.
#pragma once

#include "MainWindowTest.h"
#include "RecordIds.h"

#include <ChannelPicture.h>
#include <ProgramRun.h>
#include <Screenshot.h>
#include <TestPaths.h>
#include <WidgetPlaces.h>
#include <WindowLookup.h>

#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace live_view {

using namespace std::chrono_literals;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

// Sixteen streams to connect and decode on a shared machine.
constexpr auto kPictureTime = 120s;

inline std::string clipsDir()
{
    return testing_support::workDir() + "/media/channels";
}

// Cells of a grid in reading order, as the view numbers them.
inline std::vector<WidgetPlace> inReadingOrder(std::vector<WidgetPlace> cells)
{
    std::sort(cells.begin(), cells.end(), [](const WidgetPlace& a, const WidgetPlace& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    return cells;
}

inline bool inside(const WindowGeometry& outer, const WindowGeometry& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
        inner.y + inner.height <= outer.y + outer.height;
}

// True when the cell's picture holds the channel's colour; what was seen
// goes into seen.
inline bool cellShows(const QImage& screen, const WindowGeometry& cell, int channel, std::string& seen)
{
    return wardex_testing::ChannelPicture::shows(screen, cell.x, cell.y, cell.width, cell.height, channel, seen);
}

// Seconds since 1970 of the title's playback time "- yyyy/MM/dd HH:mm:ss";
// -1 for any other text.
inline long long titleSeconds(const std::string& text)
{
    const QDateTime time =
        QDateTime::fromString(QString::fromStdString(text), QStringLiteral("'- 'yyyy/MM/dd HH:mm:ss"));
    return time.isValid() ? time.toSecsSinceEpoch() : -1;
}

// Seconds since 1970 of what the time line's middle labels show
// ("yyyy-MM-dd" and "HH:mm:ss.zzz") inside cell; -1 without them.
inline long long lineSeconds(const std::vector<WidgetPlace>& dates, const std::vector<WidgetPlace>& times,
                             const WindowGeometry& cell)
{
    std::string date;
    std::string time;
    for (const WidgetPlace& each : dates) {
        if (inside(cell, each.place))
            date = each.text;
    }
    for (const WidgetPlace& each : times) {
        if (inside(cell, each.place))
            time = each.text;
    }
    const QDateTime shown = QDateTime::fromString(QString::fromStdString(date + " " + time),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return shown.isValid() ? shown.toSecsSinceEpoch() : -1;
}

} // namespace live_view

class LiveViewTest : public MainWindowTest {
protected:
    // Neither a password of the run nor a session token in the client's
    // log, standard output and error, nor in what the server host and the
    // simulated device wrote.
    void expectNoSecretInLogs(wardex_testing::LogSecrets& secrets)
    {
        secrets.addSecret("the administrator's password", m_server.Password());
        secrets.addSecret("the storage account's password", m_server.StoragePassword());
        secrets.addSecret("the database password", m_database.settings().password);
    secrets.addSecret("the pre-login password", m_database.prelogin().password);
        wardex_testing::allowRecordIds(m_database, secrets);
        EXPECT_GE(secrets.addLogFolder(m_client->folder()), 3) << "the client's log, output and error";
        secrets.addLog("the server host's output", m_server.Output());
        secrets.addLog("the simulated device's output", m_device.Output());
        std::printf("sought secrets in %zu logs of %zu bytes\n", secrets.logCount(), secrets.logBytes());
        EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
    }

    // Which road the tiles take to the device.
    enum class Road { ThroughServer, Direct };

    // The device with channels clips, the server host seeded for it with
    // serverArgs on top, and the client logged in on that road.
    // params: values of the program's params.ini ("section/key") set before
    // it starts.
    void startWorld(int channels, std::vector<std::string> serverArgs, Road road,
                    const std::vector<std::pair<std::string, std::string>>& params = {})
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(channels), "--clips",
                                    live_view::clipsDir()}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(channels)};
        options.extraArgs.insert(options.extraArgs.end(), serverArgs.begin(), serverArgs.end());
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        if (road == Road::Direct) {
            ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        }
        for (const auto& param : params)
            ASSERT_TRUE(m_client->writeParam(param.first, param.second)) << param.first;
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // Screen coordinates into the main window's, where xdotool aims.
    void toMain(int& x, int& y)
    {
        wardex_testing::WindowGeometry origin;
        ASSERT_TRUE(m_lookup.geometry(m_main, origin));
        x -= origin.x;
        y -= origin.y;
    }

    // A press on from, the pointer carried in steps onto to, and the
    // release there, in one xdotool run so that the steps come in order.
    void drag(const wardex_testing::WidgetPlace& from, const wardex_testing::WidgetPlace& to)
    {
        using namespace std::chrono_literals;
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
    std::vector<wardex_testing::WidgetPlace> waitCells(const wardex_testing::WindowGeometry& area, size_t count)
    {
        using namespace std::chrono_literals;
        std::vector<wardex_testing::WidgetPlace> cells;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            cells.clear();
            for (const wardex_testing::WidgetPlace& cell : m_places->find("widget", "layoutItem")) {
                if (live_view::inside(area, cell.place))
                    cells.push_back(cell);
            }
            if (cells.size() == count)
                return live_view::inReadingOrder(cells);
            std::this_thread::sleep_for(100ms);
        }
        return live_view::inReadingOrder(cells);
    }

    wardex_testing::WindowGeometry geometry(unsigned long window)
    {
        wardex_testing::WindowGeometry place;
        EXPECT_TRUE(m_lookup.geometry(window, place));
        return place;
    }

    struct Expected {
        wardex_testing::WindowGeometry cell;
        int channel;
    };

    // Screenshots of the screen until every cell shows its channel's
    // colour or the time is up; the last one stays as name. Empty when all
    // showed, else what the wrong cells showed.
    std::string waitPictures(const std::vector<Expected>& cells, const std::string& name,
                             std::chrono::seconds time = live_view::kPictureTime)
    {
        using namespace std::chrono_literals;
        std::string wrong = "no screenshot";
        int shots = 0;
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            const std::string path = wardex_testing::Screenshot::ofScreen(m_display.display(), name);
            QImage screen(QString::fromStdString(path));
            if (screen.isNull()) {
                std::this_thread::sleep_for(500ms);
                continue;
            }
            ++shots;
            std::ostringstream text;
            for (const Expected& each : cells) {
                std::string seen;
                if (!live_view::cellShows(screen, each.cell, each.channel, seen))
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
    void openView(const std::string& view, wardex_testing::WidgetPlace& tab)
    {
        wardex_testing::WidgetPlace row;
        ASSERT_TRUE(waitFor("row", "viewTree", view, &row));
        click(row, true);
        ASSERT_TRUE(waitFor("tab", "", view, &tab)) << m_client->errorOutput();
    }

    // The text over the cell's picture ("" while the picture shows).
    std::string tileText(const wardex_testing::WidgetPlace& cell)
    {
        for (const wardex_testing::WidgetPlace& label : m_places->find("widget", "videoInfoLabel")) {
            if (live_view::inside(cell.place, label.place))
                return label.text;
        }
        return {};
    }

    // Waits up to time for the cell's text to begin with start; the text
    // last seen.
    std::string waitTileText(const wardex_testing::WidgetPlace& cell, const std::string& start,
                             std::chrono::seconds time)
    {
        return waitTileTextWhere(
            cell, [&](const std::string& text) { return text.compare(0, start.size(), start) == 0; }, time);
    }

    // The cell's text once it has none left (a picture can show before the
    // stream's start reaches the GUI thread and clears the text), or the
    // last one read when time is up.
    std::string waitTileTextCleared(const wardex_testing::WidgetPlace& cell, std::chrono::seconds time)
    {
        return waitTileTextWhere(cell, [](const std::string& text) { return text.empty(); }, time);
    }

    // The cell's first text that meets the wish, or the last one read when
    // time is up.
    std::string waitTileTextWhere(const wardex_testing::WidgetPlace& cell,
                                  const std::function<bool(const std::string&)>& wish, std::chrono::seconds time)
    {
        using namespace std::chrono_literals;
        std::string text;
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            text = tileText(cell);
            if (wish(text))
                return text;
            std::this_thread::sleep_for(100ms);
        }
        return text;
    }
};
