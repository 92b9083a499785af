// The program logged in against one simulated device of four channels that
// each list a day of recordings, the seeded view filled with the four
// cameras by drags from the device tree, and the play page switched to its
// playback tab from the tool bar: what the play page and export tests start
// from.
#pragma once

#include "LiveViewTest.h"

#include <DeviceSimProcess.h>
#include <WidgetPlaces.h>

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class PlayPageTest : public LiveViewTest {
protected:
    static constexpr int kChannels = 4;
    static constexpr const char* kDefaultView = "Simulated device";

    // The recordings' day is yesterday: the whole day lies inside the
    // page's 30-day search, which ends now.
    void startPlayWorld(Road road)
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        m_day = QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString();
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(kChannels), "--clips",
                                    live_view::clipsDir(), "--recordings", m_day}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(kChannels)};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        if (road == Road::Direct) {
            ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        }
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // The client's time of a moment of the recordings' day.
    unsigned int dayTime(int hour, int minute, int second = 0) const
    {
        return wardex_testing::DeviceSimProcess::ClientTimeOf(m_day.c_str(), hour * 3600 + minute * 60 + second);
    }

    // The default view opened (its first cell holds the first channel), the
    // other three channels dragged onto its empty cells, every cell's live
    // picture checked and kept as a screenshot.
    void openFullView()
    {
        wardex_testing::WidgetPlace tab;
        openView(kDefaultView, tab);
        if (HasFatalFailure())
            return;
        m_cells = waitCells(geometry(m_main), kChannels);
        ASSERT_EQ(m_cells.size(), static_cast<size_t>(kChannels)) << m_client->errorOutput();
        for (int channel = 1; channel < kChannels; ++channel) {
            wardex_testing::WidgetPlace camera;
            ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_" + std::to_string(channel + 1), &camera));
            drag(camera, m_cells[static_cast<size_t>(channel)]);
            if (HasFatalFailure())
                return;
        }
        const std::string wrong = waitPictures(expectedPictures(), "play-page-live-tab");
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    }

    std::vector<Expected> expectedPictures() const
    {
        std::vector<Expected> expected;
        for (int channel = 0; channel < kChannels; ++channel)
            expected.push_back({m_cells[static_cast<size_t>(channel)].place, channel});
        return expected;
    }

    // The tool bar's Playback: the page lays itself out anew for the tab.
    void toPlaybackTab()
    {
        wardex_testing::WidgetPlace playback;
        ASSERT_TRUE(waitFor("widget", "playbackBtn", "", &playback));
        click(playback);
        relocate();
    }

    // The cells where they are now, once two readings a moment apart agree:
    // a notice strip or another tab moves them.
    void relocate()
    {
        using namespace std::chrono_literals;
        std::vector<wardex_testing::WidgetPlace> last;
        for (int reading = 0; reading < 30; ++reading) {
            std::this_thread::sleep_for(300ms);
            m_cells = waitCells(geometry(m_main), kChannels);
            if (m_cells.size() == static_cast<size_t>(kChannels) && sameCells(m_cells, last))
                break;
            last = m_cells;
        }
        ASSERT_EQ(m_cells.size(), static_cast<size_t>(kChannels));
    }

    static bool sameCells(const std::vector<wardex_testing::WidgetPlace>& a,
                          const std::vector<wardex_testing::WidgetPlace>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const wardex_testing::WindowGeometry& p = a[i].place;
            const wardex_testing::WindowGeometry& q = b[i].place;
            if (p.x != q.x || p.y != q.y || p.width != q.width || p.height != q.height)
                return false;
        }
        return true;
    }

    // The page's bar and its time line, once the bar shows.
    void findBar()
    {
        ASSERT_TRUE(waitFor("widget", "timelineBar", "", &m_bar)) << m_client->errorOutput();
        for (const wardex_testing::WidgetPlace& line : m_places->find("widget", "timeLine")) {
            if (live_view::inside(m_bar.place, line.place))
                m_line = line;
        }
        ASSERT_FALSE(m_line.kind.empty()) << "no time line in the bar";
    }

    // The time the bar's line shows in its middle; -1 without one.
    long long lineTime() const
    {
        return live_view::lineSeconds(m_places->find("widget", "dateLabel"), m_places->find("widget", "timeLabel"),
                                      m_line.place);
    }

    // Waits for the line to show time; the time last seen.
    long long waitLineTime(long long time, std::chrono::seconds wait = kUiTime) const
    {
        using namespace std::chrono_literals;
        long long shown = -1;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            shown = lineTime();
            if (shown == time)
                return shown;
            std::this_thread::sleep_for(100ms);
        }
        return shown;
    }

    // A click on one of the bar's buttons.
    void clickBarButton(const std::string& name)
    {
        wardex_testing::WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", name, "", &button)) << name;
        ASSERT_TRUE(live_view::inside(m_bar.place, button.place)) << name << " outside the bar";
        click(button);
    }

    // The playback times the cells' titles show, by cell; -1 for a cell
    // that shows none.
    std::vector<long long> titleTimes() const
    {
        std::vector<long long> times(m_cells.size(), -1);
        for (const wardex_testing::WidgetPlace& label : m_places->find("widget", "videoWndTitleBar/QLabel")) {
            const long long seconds = live_view::titleSeconds(label.text);
            for (size_t cell = 0; cell < m_cells.size(); ++cell) {
                if (seconds > 0 && live_view::inside(m_cells[cell].place, label.place))
                    times[cell] = seconds;
            }
        }
        return times;
    }

    std::string m_day;
    wardex_testing::WidgetPlace m_bar;
    wardex_testing::WidgetPlace m_line;
    std::vector<wardex_testing::WidgetPlace> m_cells;
};
