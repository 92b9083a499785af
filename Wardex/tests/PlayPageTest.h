// The program logged in against one simulated device of four channels that
// each list a day of recordings, the seeded view filled with the four
// cameras by drags from the device tree, and the play page switched to its
// playback tab from the tool bar: what the play page and export tests start
// from.
#pragma once

#include "LiveViewTest.h"
#include "RecordIds.h"

#include <DeviceSimProcess.h>
#include <LogSecrets.h>
#include <Screenshot.h>
#include <WidgetPlaces.h>

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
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
                                    live_view::clipsDir(), "--recordings", m_day, "--password", m_devicePassword}))
            << m_device.Output();
        m_serverOptions.extraArgs = {"--device-channels", std::to_string(kChannels), "--device-password",
                                     m_devicePassword};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), m_serverOptions)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        if (road == Road::Direct) {
            ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        }
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // The client's time of a moment of the recordings' day: the simulated
    // device counts its local wall clock, the simulated cloud UTC.
    unsigned int dayTime(int hour, int minute, int second = 0) const
    {
        const int seconds = hour * 3600 + minute * 60 + second;
        if (!m_utcDay)
            return wardex_testing::DeviceSimProcess::ClientTimeOf(m_day.c_str(), seconds);
        const QDate day = QDate::fromString(QString::fromStdString(m_day), Qt::ISODate);
        return static_cast<unsigned int>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + seconds);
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
        // A drop the cell missed (its picture does not come) is dragged
        // once more.
        using namespace std::chrono_literals;
        for (int channel = 1; channel < kChannels; ++channel) {
            const wardex_testing::WidgetPlace& cell = m_cells[static_cast<size_t>(channel)];
            for (int attempt = 0; attempt < 2; ++attempt) {
                wardex_testing::WidgetPlace camera;
                ASSERT_TRUE(waitFor("row", "deviceTree", "Simulated device_" + std::to_string(channel + 1), &camera));
                drag(camera, cell);
                if (HasFatalFailure())
                    return;
                if (waitPictures({{cell.place, channel}}, "play-page-live-tab", 60s).empty())
                    break;
            }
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

    // The titles' times once every cell shows one: a title takes its time
    // from the first picture's stamp, and the places that report it come
    // a while after the picture on a loaded machine.
    std::vector<long long> waitTitleTimes(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::vector<long long> times = titleTimes();
        while (std::count(times.begin(), times.end(), -1) > 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            times = titleTimes();
        }
        return times;
    }

    // Steps a section of a time edit ("HH:mm:ss") up (or down, for a
    // negative count): offset is its digits' distance from the edit's left.
    void stepSection(const wardex_testing::WidgetPlace& edit, int offset, int steps)
    {
        wardex_testing::WidgetPlace digits = edit;
        digits.place = {edit.place.x + offset, edit.centreY(), 0, 0};
        clickWith(digits, 1);
        if (steps == 0)
            return;
        const std::vector<std::string> keys(static_cast<size_t>(std::abs(steps)), steps > 0 ? "Up" : "Down");
        ASSERT_TRUE(m_input.key(keys));
    }

    // A selection from the line's time (a whole minute) plus from to plus
    // to seconds, both within its hour, set in the bar's date-time picker,
    // which proposes the line's time and 15 s after it; a screenshot of the
    // picker and of the line with the selection.
    void selectFromLine(int from, int to)
    {
        const long long base = lineTime();
        clickBarButton("dateTimeBtn");
        wardex_testing::WidgetPlace picker;
        ASSERT_TRUE(waitFor("widget", "twoCalendarPicker", "", &picker));
        // The popup is its own window and a child of the bar: each of its
        // widgets is reported twice.
        std::vector<wardex_testing::WidgetPlace> edits;
        for (const wardex_testing::WidgetPlace& edit : m_places->find("widget", "timeEdit")) {
            const bool known = std::any_of(edits.begin(), edits.end(), [&](const wardex_testing::WidgetPlace& other) {
                return other.place.x == edit.place.x && other.place.y == edit.place.y;
            });
            if (!known && live_view::inside(picker.place, edit.place))
                edits.push_back(edit);
        }
        ASSERT_EQ(edits.size(), 2u);
        std::sort(edits.begin(), edits.end(), [](const wardex_testing::WidgetPlace& a,
                                                 const wardex_testing::WidgetPlace& b) {
            return a.place.x < b.place.x;
        });
        const int minutes = 27;
        const int seconds = 46;
        stepSection(edits[0], minutes, from / 60);
        stepSection(edits[0], seconds, from % 60);
        stepSection(edits[1], minutes, to / 60);
        stepSection(edits[1], seconds, to % 60 - 15);
        if (HasFatalFailure())
            return;
        wardex_testing::Screenshot::ofScreen(m_display.display(), "play-page-picker");
        wardex_testing::WidgetPlace goTo;
        ASSERT_TRUE(waitFor("widget", "twoCalendarPicker/QPushButton", "Go to", &goTo));
        clickWith(goTo, 1);
        ASSERT_TRUE(m_places->waitGone("widget", "twoCalendarPicker", "", kUiTime));
        // The line moves to the selection's start.
        ASSERT_EQ(waitLineTime(base + from), base + from);
        wardex_testing::Screenshot::ofScreen(m_display.display(), "play-page-selection");
    }

    // The export check boxes of these cells checked besides the selected
    // cell's, which the selection mode checks (it shows one in every cell).
    void checkCells(const std::vector<size_t>& cells)
    {
        using namespace std::chrono_literals;
        std::vector<wardex_testing::WidgetPlace> boxes;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until && boxes.size() != static_cast<size_t>(kChannels)) {
            std::this_thread::sleep_for(100ms);
            boxes = m_places->find("widget", "mac_checkBox");
        }
        ASSERT_EQ(boxes.size(), static_cast<size_t>(kChannels)) << "no export check boxes";
        // The box nearest the cell's top right corner, where the cell puts
        // it: one box a cell, even where the cell's place was read while
        // the page still moved.
        for (size_t cell : cells) {
            const wardex_testing::WindowGeometry& place = m_cells[cell].place;
            const wardex_testing::WidgetPlace* nearest = nullptr;
            long long least = 0;
            for (const wardex_testing::WidgetPlace& box : boxes) {
                const long long dx = box.place.x + box.place.width - (place.x + place.width);
                const long long dy = box.place.y - place.y;
                if (nearest == nullptr || dx * dx + dy * dy < least) {
                    nearest = &box;
                    least = dx * dx + dy * dy;
                }
            }
            ASSERT_NE(nearest, nullptr);
            click(*nearest);
        }
        wardex_testing::Screenshot::ofScreen(m_display.display(), "play-page-cells-checked");
    }

    // The tool bar's Export, the dialog's folder replaced by folder and its
    // Export pressed; the name the dialog proposed.
    std::string exportTo(const std::string& folder)
    {
        wardex_testing::WidgetPlace button;
        EXPECT_TRUE(waitFor("widget", "exportBtn", "", &button));
        click(button);
        const unsigned long dialog = m_client->window("Export Video", kUiTime);
        EXPECT_NE(dialog, 0u) << m_client->errorOutput();
        if (dialog == 0)
            return {};
        const wardex_testing::WindowGeometry place = geometry(dialog);
        wardex_testing::WidgetPlace name;
        wardex_testing::WidgetPlace path;
        wardex_testing::WidgetPlace accept;
        EXPECT_TRUE(inWindow(place, "nameEdit", name) && inWindow(place, "pathEdit", path) &&
                    inWindow(place, "exportBtn", accept));
        if (accept.kind.empty())
            return {};
        click(path);
        EXPECT_TRUE(m_input.key({"ctrl+a"}));
        EXPECT_TRUE(m_input.type(folder));
        wardex_testing::Screenshot::ofScreen(m_display.display(), "export-dialog");
        click(accept);
        EXPECT_TRUE(m_places->waitGone("widget", "nameEdit", "", kUiTime));
        return name.text;
    }

    // A widget of that name inside a window's place, waited for.
    bool inWindow(const wardex_testing::WindowGeometry& window, const std::string& name,
                  wardex_testing::WidgetPlace& found) const
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            for (const wardex_testing::WidgetPlace& each : m_places->find("widget", name)) {
                if (live_view::inside(window, each.place)) {
                    found = each;
                    return true;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The export list's rows, their column texts (create time, name,
    // channel, seconds, seconds done, state, state), with the row's place.
    struct ListRow {
        wardex_testing::WidgetPlace place;
        std::vector<std::string> columns;
        std::string column(size_t index) const { return index < columns.size() ? columns[index] : std::string(); }
    };
    std::vector<ListRow> listRows() const
    {
        std::vector<ListRow> rows;
        for (const wardex_testing::WidgetPlace& row : m_places->find("row", "TableView")) {
            ListRow each{row, {}};
            size_t from = 0;
            while (true) {
                const size_t bar = row.text.find(" | ", from);
                const size_t length = bar == std::string::npos ? std::string::npos : bar - from;
                each.columns.push_back(row.text.substr(from, length));
                if (bar == std::string::npos)
                    break;
                from = bar + 3;
            }
            rows.push_back(each);
        }
        return rows;
    }

    // The run's device password is a secret of the logs too.
    void expectNoSecretInLogs(wardex_testing::LogSecrets& secrets)
    {
        secrets.addSecret("the device's password", m_devicePassword);
        LiveViewTest::expectNoSecretInLogs(secrets);
    }

    // A password no other text of a log holds by chance, so that a log
    // line that shows it is found.
    const std::string m_devicePassword = "Dv-" + std::to_string(getpid()) + "-pw";
    wardex_testing::ServerOptions m_serverOptions;
    std::string m_day;
    bool m_utcDay = false;
    wardex_testing::WidgetPlace m_bar;
    wardex_testing::WidgetPlace m_line;
    std::vector<wardex_testing::WidgetPlace> m_cells;
};
