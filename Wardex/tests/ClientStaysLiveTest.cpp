// An operator's day without a hand on the client: the 4x4 view of sixteen
// cameras through the server host comes back by itself after the server
// host was away for 10 s, and after the client stood still for 60 s; the
// large views open every tile at the first try; a device that takes
// connections and never answers leaves the window responsive while every
// tile says it failed; rounds of live view, playback and live view again
// keep the client's memory flat. On a desktop with a window manager,
// driven with xdotool; the GUI thread's timer is watched throughout.
#include "LiveViewTest.h"

#include <WindowManagerProcess.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using wardex_testing::WidgetPlace;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char* const kView4x4 = "Simulated devices 4x4";
const char* const kView8x8 = "Simulated devices 8x8";
const int kChannels = 16;
// The tile's wait before it connects again.
constexpr auto kReconnectTime = 20s;
// What the client may take beyond the tile's wait on a loaded machine.
constexpr auto kMargin = 25s;
// The GUI thread stood still for seconds when tiles logged in or closed
// their streams on it: a login waits for the silent device's answer for
// many seconds. The bound lies below that fault and above the scheduling
// delays of a heavily loaded machine (over half a second seen at load 180
// on 8 cores). The measured figure is printed.
constexpr long long kStillMs = 2000;

// Failure texts a tile shows over its picture.
bool failureText(const std::string& text)
{
    for (const char* start : {"Real-Play stream closed", "Real-Play stream start failed", "Connection failed"}) {
        if (text.rfind(start, 0) == 0)
            return true;
    }
    return false;
}

int rounds(int fallback)
{
    const char* text = std::getenv("WARDEX_TEST_ROUNDS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class ClientStaysLiveTest : public LiveViewTest {
protected:
    void SetUp() override { startOn(1, kChannels, {"--view-4x4"}, Road::ThroughServer); }

    // devices simulated devices of channels each, the server host seeded
    // with them, a window manager on the display, the client's GUI timer
    // watched and the client logged in on that road.
    void startOn(int devices, int channels, std::vector<std::string> views, Road road)
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        if (wardex_testing::WindowManagerProcess::installed()) {
            ASSERT_TRUE(m_windowManager.start(m_display.display()));
        }
        ASSERT_TRUE(m_device.Start({"--port", "0", "--devices", std::to_string(devices), "--channels",
                                    std::to_string(channels), "--clips", live_view::clipsDir()}))
            << m_device.Output();
        m_serverOptions.extraArgs = {"--devices", std::to_string(devices), "--device-channels",
                                     std::to_string(channels)};
        m_serverOptions.extraArgs.insert(m_serverOptions.extraArgs.end(), views.begin(), views.end());
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), m_serverOptions)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        if (road == Road::Direct) {
            ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        }
        ASSERT_TRUE(m_client->watchGuiLateness());
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // The view opened; its cells in reading order, cell i showing channel
    // i of its device.
    void openGrid(const char* view, size_t count, std::vector<Expected>& expected, const std::string& shot)
    {
        // A view of many cells takes a while to lay out on a loaded machine;
        // its cells, not the tab's name, say it is there.
        WidgetPlace row;
        ASSERT_TRUE(waitFor("row", "viewTree", view, &row));
        click(row, true);
        const auto until = Clock::now() + 60s;
        do {
            m_cells = waitCells(geometry(m_main), count);
        } while (m_cells.size() != count && Clock::now() < until);
        ASSERT_EQ(m_cells.size(), count) << m_client->errorOutput();
        expected.clear();
        for (size_t cell = 0; cell < count; ++cell)
            expected.push_back({m_cells[cell].place, static_cast<int>(cell % kChannels)});
        const std::string wrong = waitPictures(expected, shot);
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    }

    // Every cell shows its picture again within time.
    void expectAllLive(const std::vector<Expected>& expected, const std::string& shot, std::chrono::seconds time)
    {
        const std::string wrong = waitPictures(expected, shot, time);
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    }

    // The failure texts the cells show now.
    size_t cellsFailing()
    {
        size_t failing = 0;
        for (const WidgetPlace& cell : m_cells)
            failing += failureText(tileText(cell)) ? 1 : 0;
        return failing;
    }

    bool mainWindowShown() { return m_client->window(wardex_testing::LoginDialogDriver::kMainTitle, 1s) == m_main; }

    // The tiles' tries after a failure so far, from the debug line each
    // writes.
    size_t retries() const
    {
        return occurrences(m_client->errorOutput() + m_client->standardOutput(), "---autoReconnect()---");
    }

    // The live streams the client closed for bringing nothing for the
    // stall time, from its log.
    size_t stalls() const { return occurrences(m_client->log(), "no data on the live stream"); }

    static size_t occurrences(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    // Why streams ended: the client's, the server host's and the device's
    // lines that tell of a stream closed, refused or failed.
    std::string streamEnds() const
    {
        std::string lines;
        const std::pair<const char*, std::string> logs[] = {
            {"client", m_client->log()}, {"server host", m_server.Output()}, {"device", m_device.Output()}};
        for (const auto& [who, text] : logs) {
            std::istringstream in(text);
            std::string line;
            while (std::getline(in, line)) {
                const bool told = line.find("closed") != std::string::npos || line.find("fail") != std::string::npos
                                  || line.find("refus") != std::string::npos || line.find("drop") != std::string::npos;
                if (told)
                    lines += std::string(who) + ": " + line + "\n";
            }
        }
        return lines;
    }

    wardex_testing::WindowManagerProcess m_windowManager;
    wardex_testing::ServerOptions m_serverOptions;
    std::vector<WidgetPlace> m_cells;
};

TEST_F(ClientStaysLiveTest, AfterTheServerHostWasAwayTenSecondsEveryTilePlaysAgainWithoutALogOut)
{
    std::vector<Expected> expected;
    openGrid(kView4x4, kChannels, expected, "server-restart-before");
    if (HasFatalFailure())
        return;
    for (int round = 1; round <= rounds(3); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto stopAt = Clock::now();
        ASSERT_TRUE(m_server.Stop(30s)) << m_server.Output();
        std::printf("round %d: the server host ended %.2f s after SIGTERM with 16 streams\n", round,
                    secondsSince(stopAt));
        std::this_thread::sleep_for(10s);
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), m_serverOptions)) << m_server.Output();
        const auto back = Clock::now();
        expectAllLive(expected, "server-restart-round-" + std::to_string(round), kReconnectTime + kMargin + 15s);
        if (HasFatalFailure())
            return;
        std::printf("round %d: every tile played %.1f s after the server host was back\n", round, secondsSince(back));
        EXPECT_TRUE(mainWindowShown()) << "the main window went away";
        EXPECT_EQ(m_client->window(wardex_testing::LoginDialogDriver::kDialogTitle, 0s), 0u) << "a new login";
    }
    // Past the server host's 10 s for a login: what the client holds is
    // logged in, and plays on.
    std::this_thread::sleep_for(12s);
    expectAllLive(expected, "server-restart-after", 10s);
}

TEST_F(ClientStaysLiveTest, AfterAMinuteStandingStillEveryTilePlaysAgainWithinHalfAMinute)
{
    std::vector<Expected> expected;
    openGrid(kView4x4, kChannels, expected, "pause-before");
    if (HasFatalFailure())
        return;
    const size_t retriesBefore = retries();
    ASSERT_EQ(::kill(m_client->pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(60s);
    ASSERT_EQ(::kill(m_client->pid(), SIGCONT), 0);
    const auto resumed = Clock::now();
    expectAllLive(expected, "pause-after", 30s + kMargin);
    if (HasFatalFailure())
        return;
    std::printf("every tile played %.1f s after the client went on\n", secondsSince(resumed));
    EXPECT_TRUE(mainWindowShown());
    // A frozen picture reads as the right one: past the client's stall
    // time, the pictures still there and no tile having lost its stream
    // say they are live. The server kept every stream, so the stand-still,
    // the client's own, is no failure to reconnect from.
    std::this_thread::sleep_for(10s);
    expectAllLive(expected, "pause-later", 10s);
    std::printf("%zu tiles reconnected after the pause\n", retries() - retriesBefore);
    EXPECT_EQ(retries(), retriesBefore) << streamEnds();
}

TEST_F(ClientStaysLiveTest, RoundsOfLiveViewPlaybackAndLiveViewKeepTheMemoryFlat)
{
    std::vector<Expected> expected;
    openGrid(kView4x4, kChannels, expected, "memory-first");
    if (HasFatalFailure())
        return;
    WidgetPlace live;
    WidgetPlace playback;
    ASSERT_TRUE(waitFor("widget", "liveViewBtn", "", &live));
    ASSERT_TRUE(waitFor("widget", "playbackBtn", "", &playback));
    long long first = -1;
    long long worstLate = 0;
    const int count = rounds(10);
    for (int round = 1; round <= count; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto start = Clock::now();
        click(playback);
        // The playback tab stops every live stream; its tiles wait for a
        // play command.
        const auto until = Clock::now() + 30s;
        while (Clock::now() < until && tileText(m_cells.back()).empty())
            std::this_thread::sleep_for(100ms);
        click(live);
        expectAllLive(expected, "memory-round", 60s);
        if (HasFatalFailure())
            return;
        const long long late = m_client->guiLatenessSince(start);
        worstLate = std::max(worstLate, late);
        const long long resident = m_client->residentKb();
        std::printf("round %d: resident %lld kB, GUI timer at most %lld ms late\n", round, resident, late);
        if (round == 1)
            first = resident;
    }
    const long long last = m_client->residentKb();
    ASSERT_GT(first, 0);
    std::printf("resident after the first round %lld kB, after round %d %lld kB (%+.1f %%)\n", first, count, last,
                100.0 * static_cast<double>(last - first) / static_cast<double>(first));
    EXPECT_LE(last, first + first / 5) << "more than 20 % above the first round";
    std::printf("the GUI timer was at most %lld ms late over the rounds\n", worstLate);
}

class ClientLargeViewTest : public ClientStaysLiveTest {
protected:
    // Four devices of sixteen channels: sixty-four cameras.
    void SetUp() override { startOn(4, kChannels, {"--view-4x4", "--view-8x8"}, Road::ThroughServer); }

    // Empty once the open has ended: "Entering View..." gone and every
    // cell's title bar saying it plays live. The pictures alone do not
    // tell, the play surfaces draw without the GUI thread.
    std::string openUnfinished(std::chrono::seconds time)
    {
        if (!m_places->waitGone("widget", "maskScreen", "", time))
            return "\"Entering View...\" still shown";
        const auto until = Clock::now() + time;
        size_t titled = 0;
        do {
            titled = 0;
            const std::vector<WidgetPlace> states = m_places->find("widget", "videoWndTitleBar/QLabel", "Real");
            for (const WidgetPlace& cell : m_cells) {
                const bool live = std::any_of(states.begin(), states.end(), [&](const WidgetPlace& state) {
                    return state.text == "Real" && live_view::inside(cell.place, state.place);
                });
                titled += live ? 1 : 0;
            }
            if (titled == m_cells.size())
                return {};
            std::this_thread::sleep_for(200ms);
        } while (Clock::now() < until);
        return std::to_string(titled) + " of " + std::to_string(m_cells.size()) + " title bars say \"Real\"";
    }
};

TEST_F(ClientLargeViewTest, EveryTileOfAFourByFourAndAnEightByEightViewOpensAtTheFirstTry)
{
    for (int round = 1; round <= rounds(2); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& view : {std::make_pair(kView4x4, size_t{16}), std::make_pair(kView8x8, size_t{64})}) {
            SCOPED_TRACE(view.first);
            const auto opened = Clock::now();
            const size_t retriesBefore = retries();
            const size_t stallsBefore = stalls();
            std::vector<Expected> expected;
            openGrid(view.first, view.second, expected, "large-view");
            if (HasFatalFailure())
                return;
            const double played = secondsSince(opened);
            const std::string unfinished = openUnfinished(60s);
            EXPECT_TRUE(unfinished.empty()) << unfinished << "\n" << m_client->errorOutput();
            // Each picture came from the tile's first connection. Under a
            // sanitizer the world of 64 tiles computes several times slower
            // and a stream may bring nothing for the stall time, which
            // closes it by design; only a second try for another cause (a
            // refused connection, a failed start) counts there.
            const size_t unexplained = kSanitized ? stalls() - stallsBefore : 0;
            EXPECT_EQ(retries() - retriesBefore, unexplained) << "a tile took a second try:\n" << streamEnds();
            EXPECT_EQ(cellsFailing(), 0u);
            std::printf("round %d: %zu tiles played %.1f s and had their titles %.1f s after the view was opened, "
                        "the GUI timer at most %lld ms late\n",
                        round, view.second, played, secondsSince(opened), m_client->guiLatenessSince(opened));
        }
    }
}

class ClientSilentDeviceTest : public ClientStaysLiveTest {
protected:
    // The tiles reach the device itself, so that its silence reaches them.
    void SetUp() override { startOn(1, kChannels, {"--view-4x4"}, Road::Direct); }
};

TEST_F(ClientSilentDeviceTest, ADeviceThatNeverAnswersLeavesTheWindowResponsiveAndEveryTileSaysSo)
{
    std::vector<Expected> expected;
    openGrid(kView4x4, kChannels, expected, "silent-before");
    if (HasFatalFailure())
        return;
    const auto silent = Clock::now();
    ASSERT_EQ(m_device.Command("silent"), "ok");
    ASSERT_EQ(m_device.Command("drop-all"), "ok");
    // The drop ends the streams; the tiles connect again after their wait,
    // the device takes the connections and answers nothing.
    const auto until = Clock::now() + kReconnectTime + kMargin + 30s;
    size_t failing = 0;
    bool retried = false;
    while (Clock::now() < until) {
        failing = cellsFailing();
        retried = retried || secondsSince(silent) > std::chrono::duration<double>(kReconnectTime).count() + 5;
        if (retried && failing == m_cells.size())
            break;
        std::this_thread::sleep_for(200ms);
    }
    wardex_testing::Screenshot::ofScreen(m_display.display(), "silent-device");
    EXPECT_EQ(failing, m_cells.size()) << m_client->errorOutput();
    const long long late = m_client->guiLatenessSince(silent);
    std::printf("GUI timer at most %lld ms late while 16 tiles met the silent device (%.0f s)\n", late,
                secondsSince(silent));
    EXPECT_GE(late, 0) << "the timer wrote nothing";
    EXPECT_LT(late, kStillMs);
}

} // namespace
