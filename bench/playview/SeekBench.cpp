// A seek on the play page's time line during playback, straight to the
// simulated device, beside a bare client-SDK playback opened at the same
// kind of time into a bare X window, side by side in one run on a private
// X server with the device plug-in and the display bridge:
//   the tile: a play view in the playback tab under the page's time-line
//   bar, playing a day's first recording (50 minutes); the time line is set
//   to a time minutes away (as a drag's end or a picked time sets it: the
//   bar hands it to the view, the tile seeks its open stream) until the
//   first picture of that time shows on the tile;
//   the bare window: QdSdkConnectDevice .. QdSdkStartPlayback at such a
//   time until its first picture shows.
// The recording plays a clip whose every second has a flat colour of its
// own (eight colours in turn, a key frame at every second's start), so
// the colour a window shows tells the second it draws; the window is
// sampled every millisecond. The tile is paused while the bare window plays.
// A second run seeks as the end of a drag of the time line does: the tile
// was held paused for the drag's 3 s, and resumes and seeks at once (the
// device goes on sending while the tile holds still).
// Rounds: PLAYVIEW_BENCH_ROUNDS (default 5), real timers.
#include "../support/EnvNumber.h"
#include "../support/LoadAverage.h"
#include "BareStream.h"
#include "PixelWatch.h"
#include "PlayViewBenchWorld.h"
#include "RunOnDisplay.h"
#include "SecondsClip.h"
#include "../support/Range.h"

#include <ClientWorld.h>

#include <ChannelLook.h>
#include <DeviceSimProcess.h>
#include <TestPaths.h>

#include <ClientParams.h>
#include <LayoutItem.h>
#include <PageTimeLineBar.h>
#include <PlayController.h>
#include <PlayView.h>
#include <QdRightHelper.h>
#include <TimeLine.h>
#include <VideoWnd.h>
#include <VideoWndPlayWidget.h>
#include <YqLogic.h>

#include <IClientUiElement.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros that Qt's headers use as names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kDay = "2026-03-14";
// The day's first recording: 00:00:00 for 50 minutes.
constexpr int kRecordingSeconds = 50 * 60;
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 540;
constexpr int kBarHeight = 110;
constexpr auto kPictureWait = 20s;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the event loop as the program's main loop would, without sleeping
// longer than a millisecond, until done holds or the time is up.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    return true;
}

void runFor(std::chrono::milliseconds time)
{
    runUntil([] { return false; }, time);
}

__tagQdDeviceParam simDevice(uint16_t port)
{
    __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-sim");
    device.port = port;
    device.port2 = port;
    qd::writeText(device.password, "123456");
    qd::writeText(device.name, "dev-sim");
    device.channelCount = 1;
    return device;
}

// The private X server, the device with the day's recordings of the
// seconds clip, and the client holding the device, its tiles connecting
// straight to it.
class SeekWorld {
public:
    bool startDisplay(std::string* error) { return m_display.startDisplay(error); }

    bool start(std::string* error)
    {
        if (!secondsclip::make(error))
            return false;
        if (!m_device.Start({"--port", "0", "--channels", "1", "--clip", secondsclip::path(), "--recordings", kDay},
                            30000)) {
            *error = "the simulated device did not start: " + m_device.Output();
            return false;
        }
        ClientParams::setDefaultFolder(m_params.path());
        ClientParams().setConnectDeviceDirectly(true);
        QdRightHelper::_enableRightControl = false;
        CClientContent data;
        data.login = sdk_test::serverRecord("login-key");
        qd::writeText(data.login.guid, "server-1");
        data.devices = {simDevice(m_device.Port())};
        __tagQdChannelParam channel = yq_test::channel("ch-0", "dev-sim", "Sim 1");
        channel.number = 0;
        data.channels = {channel};
        qd::writeText(data.user.guid, "user-1");
        sdk_test::SdkOptions options;
        options.display = sdk_test::realDisplayPath();
        options.device = testing_support::binDir() + "/libZULAccess.so";
        m_client = std::make_unique<yq_test::ClientWorld>(data, true, options);
        for (CTreeNodeInfo* node : CTreeNodeInfo::DeviceTreeToDeviceList(m_client->client()->GetDeviceTree(),
                                                                          nullptr, TreeNodeType_Channel))
            m_channel = node;
        if (m_channel == nullptr) {
            *error = "the device tree holds no channel";
            return false;
        }
        return true;
    }

    void stop()
    {
        YqLogic::ReleaseInstance();
        m_client.reset();
        ClientParams::setDefaultFolder(QString());
        QdRightHelper::_enableRightControl = true;
        m_device.Stop();
        m_display.stop();
    }

    const std::string& display() const { return m_display.display(); }
    Display* x() const { return m_display.x(); }
    CTreeNodeInfo* channel() const { return m_channel; }
    // The client's time of a second into the recording.
    static unsigned int timeOf(int second) { return wardex_testing::DeviceSimProcess::ClientTimeOf(kDay, second); }

private:
    // Only its X server is used.
    PlayViewBenchWorld m_display;
    wardex_testing::DeviceSimProcess m_device;
    QTemporaryDir m_params;
    std::unique_ptr<yq_test::ClientWorld> m_client;
    CTreeNodeInfo* m_channel = nullptr;
};

SeekWorld& TheWorld()
{
    static SeekWorld world;
    return world;
}

// The play page's playback tab in a top-level window at the screen's
// corner: the view over the time-line bar, the channel in its one cell.
class PlaybackPage {
public:
    PlaybackPage()
    {
        m_host = std::make_unique<QWidget>();
        m_host->setGeometry(0, 0, kViewWidth, kViewHeight + kBarHeight);
        view = new PlayView(m_host.get());
        view->setGeometry(0, 0, kViewWidth, kViewHeight);
        bar = new PageTimeLineBar(m_host.get());
        bar->setGeometry(0, kViewHeight, kViewWidth, kBarHeight);
        m_host->show();
        view->init(YQ::PlayBackTab, YQ::NormalState, view);
        view->setLayoutType(QD_LAYOUT_1X1, QD_ASPECT_16_9);
        bar->init(YQ::PlayBackTab, YQ::NormalState, view);
        runUntil([this] { return m_host->windowHandle() != nullptr && m_host->windowHandle()->isExposed(); }, 5s);
        view->item(0)->setDropNode(TheWorld().channel());
        runFor(100ms);
    }
    ~PlaybackPage()
    {
        bar->unInit(view);
        view->unInit(view);
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PlaybackPage(const PlaybackPage&) = delete;
    PlaybackPage& operator=(const PlaybackPage&) = delete;

    VideoWnd* tile() const { return dynamic_cast<VideoWnd*>(view->item(0)->child()); }
    VideoWndPlayWidget* surface() const
    {
        VideoWnd* wnd = tile();
        return wnd != nullptr ? wnd->findChild<VideoWndPlayWidget*>() : nullptr;
    }
    // As the bar's button: play, pause, resume.
    void clickForward() { QTest::mouseClick(bar->findChild<QPushButton*>("forwardBtn"), Qt::LeftButton); }
    void setTime(unsigned int time) { bar->timeLine()->setMiddleDateTime(QDateTime::fromSecsSinceEpoch(time)); }
    // The second into the recording the tile last reported.
    int playingSecond() const
    {
        VideoWnd* wnd = tile();
        const int at = wnd != nullptr ? wnd->playBackPlayingTime() : 0;
        return at > 0 ? at - static_cast<int>(SeekWorld::timeOf(0)) : -1;
    }

    PlayView* view = nullptr;
    PageTimeLineBar* bar = nullptr;

private:
    std::unique_ptr<QWidget> m_host;
};

// Where the colour is read: inside the picture whatever bars keep its
// aspect, clear of the tile's texts.
int sampleX(int width)
{
    return width / 5;
}
int sampleY(int height)
{
    return height * 38 / 100;
}

// A second minutes from `from` whose colour differs from those the tile
// shows in the seconds around `from`.
int targetFrom(int from, int round)
{
    int target = from + 150 + 37 * round;
    if (target > kRecordingSeconds - 60)
        target = 60 + (37 * round) % 600;
    constexpr int colours = secondsclip::kColours;
    while (((target - from) % colours + colours) % colours != colours / 2)
        ++target;
    return target;
}

struct TileSeek {
    double ms = -1;       // to the picture of the new time
    double returnMs = -1; // until the time line's change returned
    double positionMs = -1; // until the tile reported the new time
};

// The tile's seek: from the time line's change to the first picture of
// the new time on the tile.
TileSeek tileSeek(PlaybackPage& page, int target)
{
    TileSeek seek;
    VideoWndPlayWidget* surface = page.surface();
    if (surface == nullptr)
        return seek;
    PixelWatch watch(TheWorld().display());
    watch.start(static_cast<unsigned long>(surface->winId()), sampleX(surface->width()), sampleY(surface->height()),
                secondsclip::colourOfSecond(target));
    // The watch's own connection is open before the clock starts.
    runFor(30ms);
    const auto start = Clock::now();
    page.setTime(SeekWorld::timeOf(target));
    seek.returnMs = msBetween(start, Clock::now());
    const bool seen = runUntil(
        [&] {
            const int at = page.playingSecond();
            if (seek.positionMs < 0 && at >= target && at <= target + 2)
                seek.positionMs = msBetween(start, Clock::now());
            return watch.seen();
        },
        kPictureWait);
    watch.stop();
    if (seen)
        seek.ms = msBetween(start, watch.seenAt());
    return seek;
}

// The bare playback opened at the target, in a window of the tile's
// picture size beside the page.
double bareOpen(int target, int width, int height, std::string* error)
{
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam found;
    if (CClient::GetInstence()->GetDeviceParam(TheWorld().channel()->GetGuid(), devices, 1, &found) != 1) {
        *error = "no device record";
        return -1;
    }
    found.streamType = QD_STREAM_MAIN;
    BareStream bare(TheWorld().x(), kViewWidth, 0, width, height);
    PixelWatch watch(TheWorld().display());
    watch.start(bare.window(), sampleX(width), sampleY(height), secondsclip::colourOfSecond(target));
    std::this_thread::sleep_for(30ms);
    const auto start = Clock::now();
    if (!bare.playBack(devices, 1, found, SeekWorld::timeOf(target), error))
        return -1;
    const auto until = Clock::now() + kPictureWait;
    while (!watch.seen() && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    watch.stop();
    if (!watch.seen()) {
        *error = "no picture";
        return -1;
    }
    return msBetween(start, watch.seenAt());
}

void seekBesideBareOpen(benchmark::State& state, std::chrono::milliseconds pausedBefore)
{
    PlaybackPage page;
    page.setTime(SeekWorld::timeOf(120));
    page.clickForward();
    if (!runUntil([&] { return page.playingSecond() >= 120; }, kPictureWait)) {
        state.SkipWithError("the tile did not play");
        return;
    }
    benchsupport::Range tile;
    benchsupport::Range bare;
    int round = 0;
    for (auto _ : state) {
        runFor(1500ms);
        if (pausedBefore.count() > 0) {
            page.clickForward();
            runFor(pausedBefore);
            page.clickForward();
        }
        const int from = page.playingSecond();
        const int target = targetFrom(from, round);
        const TileSeek seek = tileSeek(page, target);
        const double t = seek.ms;
        const int landed = page.playingSecond();
        if (t < 0) {
            state.SkipWithError(("the tile showed no picture of second " + std::to_string(target) + " (at " +
                                 std::to_string(landed) + ")")
                                    .c_str());
            break;
        }
        // The tile holds still while the bare window plays.
        page.clickForward();
        runFor(300ms);
        VideoWndPlayWidget* surface = page.surface();
        std::string error;
        const int bareTarget = targetFrom(landed, round + 1);
        const double b = bareOpen(bareTarget, surface->width(), surface->height(), &error);
        page.clickForward();
        if (b < 0) {
            state.SkipWithError(("bare: " + error).c_str());
            break;
        }
        state.SetIterationTime(t / 1000);
        tile.Add(t);
        bare.Add(b);
        std::fprintf(stderr,
                     "%s round %d: tile %d s -> %d s %.1f ms (the call %.1f ms, the new time reported at %.1f ms), "
                     "bare open at %d s %.1f ms (%dx%d), load %s\n",
                     pausedBefore.count() > 0 ? "seek after a 3 s pause" : "seek", ++round, from, target, t, seek.returnMs, seek.positionMs, bareTarget, b, surface->width(),
                     surface->height(), loadAverage().c_str());
    }
    state.counters["tile_min_ms"] = tile.low;
    state.counters["tile_max_ms"] = tile.high;
    state.counters["bare_min_ms"] = bare.low;
    state.counters["bare_max_ms"] = bare.high;
}

} // namespace

int main(int argc, char** argv)
{
    return runOnDisplay(argc, argv, TheWorld(), "seek bench", nullptr, nullptr, [] {
        benchmark::RegisterBenchmark("BM_SeekOnTheTimeLineBesideBareOpen",
                                     [](benchmark::State& s) { seekBesideBareOpen(s, 0ms); })
            ->UseManualTime()
            ->Iterations(envNumber("PLAYVIEW_BENCH_ROUNDS", 5))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SeekAtTheEndOfADragBesideBareOpen",
                                     [](benchmark::State& s) { seekBesideBareOpen(s, 3000ms); })
            ->UseManualTime()
            ->Iterations(envNumber("PLAYVIEW_BENCH_ROUNDS", 5))
            ->Unit(benchmark::kMillisecond);
    });
}
