// The live view's tiles beside the same streams opened straight through
// the client SDK into bare X windows, side by side in one run, on a private
// X server, with the real access plug-ins, display bridge, server host and
// simulated device:
//   a drop (or double-click) of a camera on an empty cell to its first
//   picture drawn in the tile, beside QdSdkConnectDevice .. start of the
//   live stream to its first picture in a bare window, directly to the
//   device and through the server host; the end on both sides is the
//   channel's colour showing on the window (sampled every millisecond);
//   sixteen 1080p25 tiles in a 4x4 grid beside sixteen bare windows:
//   frames the device sent against frames the display bridge drew, the
//   process's CPU time, and how late a 10 ms timer on the GUI thread fires;
//   the 4x4 view opened through the server host to its sixteen pictures,
//   beside sixteen bare windows whose streams open at once over the same
//   server;
//   closing sixteen tiles whose connects hang on a silent device, and the
//   CPU time after.
// Rounds and seconds: PLAYVIEW_BENCH_ROUNDS (default 3) and
// PLAYVIEW_BENCH_SECONDS (the measured time of each side of the 16-tile
// run, default 60); PLAYVIEW_BENCH_CLOUD=1 adds the road through the
// simulated cloud, real timers.
#include "../support/EnvNumber.h"
#include "../support/LoadAverage.h"
#include "BareGrid.h"
#include "BareStream.h"
#include "CpuClock.h"
#include "GuiLatency.h"
#include "PixelWatch.h"
#include "PlayingGrid.h"
#include "PlayViewBenchWorld.h"
#include "RunOnDisplay.h"
#include "ViewGrid.h"
#include "../support/Range.h"

#include <LayoutItem.h>
#include <PlayView.h>
#include <VideoWnd.h>
#include <VideoWndPlayWidget.h>

#include <IClientUiElement.h>
#include <qd/QdClientSDK.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Last: Xlib defines macros that Qt's headers use as names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kTiles = PlayingGrid::kCells;
// The grid of the 16-tile run.
constexpr int kGridWidth = PlayingGrid::kWidth;
constexpr int kGridHeight = PlayingGrid::kHeight;
// A tile's picture in that grid: the cell less its border and title bar.
constexpr int kTileWidth = 370;
constexpr int kTileHeight = 208;
// The single cell of the first-picture runs.
constexpr int kCellWidth = 960;
constexpr int kCellHeight = 540;
constexpr auto kFirstPictureWait = 20s;
constexpr auto kPlayingWait = 90s;
constexpr auto kWarmUp = 3s;
// How long the closed hanging tiles are watched.
constexpr auto kAfterClose = 5s;

PlayViewBenchWorld& TheWorld()
{
    static PlayViewBenchWorld world;
    return world;
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Where the colour is read: clear of the channel's number and of the
// moving frame count, inside the picture whatever bars keep its aspect.
int sampleX(int width)
{
    return width / 5;
}
int sampleY(int height)
{
    return height * 38 / 100;
}

// The cloud camera plays the first channel's clip whatever its number.
devicesim::Rgb colourOf(CTreeNodeInfo* channel)
{
    if (TheWorld().withCloud() && channel == TheWorld().cloudChannel())
        return devicesim::ChannelLook::Colour(0);
    return devicesim::ChannelLook::Colour(channel->GetChannelParam()->number);
}

enum class Entry { Drop, DoubleClick };

struct TileRound {
    double ms = -1;
    int records = 0; // 1 straight to the device, 2 through the server
    int streamType = 0;
    int width = 0;
    int height = 0;
};

// A drop on the empty cell (as the cell's drop event hands it on once
// decoded), or a double-click on the camera in the tree (as the tree
// notifies the grid, the cell selected), to the first picture.
TileRound tileToFirstPicture(CTreeNodeInfo* channel, Entry entry)
{
    TileRound round;
    Grid grid(kCellWidth, kCellHeight, QD_LAYOUT_1X1);
    PixelWatch watch(TheWorld().display());
    if (entry == Entry::DoubleClick)
        grid.view->setSelectedWndIndex(0);
    const auto start = Clock::now();
    if (entry == Entry::Drop) {
        grid.view->item(0)->setDropNode(channel);
    } else {
        YQ::_NOTIFY_PARAM n;
        n.type = YQ::NotifyPlayCamera;
        n.data = channel;
        grid.view->setNotify(&n);
    }
    VideoWnd* tile = grid.tile(0);
    if (tile == nullptr)
        return round;
    round.records = tile->deviceCount();
    round.streamType = tile->defaultStreamType();
    auto* surface = tile->findChild<VideoWndPlayWidget*>();
    round.width = surface->width();
    round.height = surface->height();
    watch.start(Grid::surfaceOf(tile), sampleX(round.width), sampleY(round.height), colourOf(channel));
    if (runUntil([&] { return watch.seen(); }, kFirstPictureWait))
        round.ms = msBetween(start, watch.seenAt());
    watch.stop();
    return round;
}

// The same records and stream, straight through the SDK into a bare window
// of the tile's picture size.
double bareToFirstPicture(CTreeNodeInfo* channel, bool direct, const TileRound& tile, std::string* error)
{
    const int width = tile.width;
    const int height = tile.height;
    PlayViewBenchWorld& world = TheWorld();
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam found;
    const int count = world.records(channel, direct, devices, &found);
    if (count <= 0) {
        *error = "no device records";
        return -1;
    }
    found.streamType = static_cast<__enumQdStreamType>(tile.streamType);
    BareStream bare(world.x(), 0, 0, width, height);
    PixelWatch watch(world.display());
    watch.start(bare.window(), sampleX(width), sampleY(height), colourOf(channel));
    const auto start = Clock::now();
    if (!bare.play(devices, count, found, error))
        return -1;
    const auto until = Clock::now() + kFirstPictureWait;
    while (!watch.seen() && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    watch.stop();
    if (!watch.seen()) {
        *error = "no picture";
        return -1;
    }
    return msBetween(start, watch.seenAt());
}

enum class Road { Direct, Server, Cloud };

const char* nameOf(Road road)
{
    return road == Road::Direct ? "direct" : road == Road::Server ? "server" : "cloud";
}

void firstPicture(benchmark::State& state, Road road, Entry entry)
{
    PlayViewBenchWorld& world = TheWorld();
    const bool direct = road != Road::Server;
    world.setConnectDirectly(direct);
    std::string why;
    if (road == Road::Server && !world.putDeviceBehindServer(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    CTreeNodeInfo* channel = road == Road::Cloud ? world.cloudChannel() : world.channels().front();
    if (channel == nullptr) {
        state.SkipWithError("no cloud camera");
        return;
    }
    benchsupport::Range tile;
    benchsupport::Range bare;
    int round = 0;
    for (auto _ : state) {
        const TileRound t = tileToFirstPicture(channel, entry);
        // The tile's stream has closed; the device is idle again.
        runFor(300ms);
        std::string error;
        const double b = t.ms < 0 ? -1 : bareToFirstPicture(channel, direct, t, &error);
        if (t.ms < 0 || b < 0) {
            state.SkipWithError((t.ms < 0 ? std::string("the tile showed no picture") : "bare: " + error).c_str());
            break;
        }
        state.SetIterationTime(t.ms / 1000);
        tile.Add(t.ms);
        bare.Add(b);
        std::fprintf(stderr, "%s %s round %d: tile %.1f ms, bare %.1f ms (%dx%d, %d records, stream %d), load %s\n",
                     nameOf(road), entry == Entry::Drop ? "drop" : "double-click", ++round, t.ms, b,
                     t.width, t.height, t.records, t.streamType, loadAverage().c_str());
        runFor(300ms);
    }
    state.counters["tile_min_ms"] = tile.low;
    state.counters["tile_max_ms"] = tile.high;
    state.counters["bare_min_ms"] = bare.low;
    state.counters["bare_max_ms"] = bare.high;
}

// One side of the 16-stream run, measured over the same window of time.
struct SideFigures {
    double cpuSeconds = 0;
    double guiCpuSeconds = 0; // of the GUI thread alone
    double seconds = 0;
    long sent = 0;
    long drawn = 0;
    double lateMaxMs = 0;
    double lateP99Ms = 0;
    std::string lateTicks;
};

long framesSent()
{
    const std::string answer = TheWorld().devices().Command("frames-sent");
    return answer.empty() ? -1 : std::atol(answer.c_str());
}

SideFigures measure(const std::function<long()>& drawn, std::chrono::seconds time)
{
    SideFigures f;
    GuiLatency latency;
    runFor(kWarmUp);
    const long sent0 = framesSent();
    const long drawn0 = drawn();
    const double cpu0 = processCpuSeconds();
    const double gui0 = threadCpuSeconds();
    const auto start = Clock::now();
    latency.start();
    runFor(time);
    latency.stop();
    f.seconds = msBetween(start, Clock::now()) / 1000;
    f.cpuSeconds = processCpuSeconds() - cpu0;
    f.guiCpuSeconds = threadCpuSeconds() - gui0;
    f.drawn = drawn() - drawn0;
    f.sent = framesSent() - sent0;
    f.lateMaxMs = latency.maxMs();
    f.lateP99Ms = latency.p99Ms();
    f.lateTicks = latency.lateTicks();
    return f;
}

struct DrawCount {
    std::atomic<long> frames{0};
    static void add(void*, void* user) { ++static_cast<DrawCount*>(user)->frames; }
};

// The grid filled as a view opening fills it: every cell the main stream.
bool tilesSide(std::chrono::seconds time, SideFigures* figures, int* width, int* height, int* streamType)
{
    PlayingGrid grid(TheWorld().channels());
    if (!grid.waitPlaying(kPlayingWait))
        return false;
    // The tile's own draw callback does nothing: counting in its place
    // changes nothing else.
    std::array<DrawCount, kTiles> counts;
    for (int i = 0; i < kTiles; ++i)
        QdSdkSetVideoDrawCallback(grid.tile(i)->streamHandle(), &DrawCount::add, &counts[static_cast<size_t>(i)]);
    auto* surface = grid.tile(0)->findChild<VideoWndPlayWidget*>();
    *width = surface->width();
    *height = surface->height();
    *streamType = grid.tile(0)->defaultStreamType();
    *figures = measure(
        [&] {
            long sum = 0;
            for (const DrawCount& c : counts)
                sum += c.frames.load();
            return sum;
        },
        time);
    for (int i = 0; i < kTiles; ++i)
        QdSdkSetVideoDrawCallback(grid.tile(i)->streamHandle(), nullptr, nullptr);
    return true;
}

bool bareSide(std::chrono::seconds time, int width, int height, SideFigures* figures, std::string* error)
{
    BareGrid bare(kGridWidth / 4, kGridHeight / 4, width, height);
    if (!bare.play(TheWorld(), true, error))
        return false;
    const std::vector<std::unique_ptr<BareStream>>& streams = bare.streams();
    if (!runUntil(
            [&] {
                for (const auto& s : streams) {
                    if (s->drawn() == 0)
                        return false;
                }
                return true;
            },
            kPlayingWait)) {
        *error = "not every bare window drew";
        return false;
    }
    *figures = measure(
        [&] {
            long sum = 0;
            for (const auto& s : streams)
                sum += s->drawn();
            return sum;
        },
        time);
    return true;
}

void reportSide(const char* side, const SideFigures& f)
{
    std::fprintf(stderr,
                 "  %s: %.1f s, CPU %.2f s (%.0f %% of a core; GUI thread %.2f s), sent %ld, drawn %ld, lost %ld, "
                 "GUI timer late max %.1f ms p99 %.1f ms, load %s\n",
                 side, f.seconds, f.cpuSeconds, 100 * f.cpuSeconds / f.seconds, f.guiCpuSeconds, f.sent, f.drawn,
                 f.sent - f.drawn,
                 f.lateMaxMs, f.lateP99Ms, loadAverage().c_str());
    if (!f.lateTicks.empty())
        std::fprintf(stderr, "    late ticks %s\n", f.lateTicks.c_str());
}

void BM_SixteenTilesBesideBareWindows(benchmark::State& state)
{
    PlayViewBenchWorld& world = TheWorld();
    world.setConnectDirectly(true);
    const std::chrono::seconds time(envNumber("PLAYVIEW_BENCH_SECONDS", 60));
    benchsupport::Range ratio;
    benchsupport::Range tileLost;
    benchsupport::Range bareLost;
    benchsupport::Range lateMax;
    benchsupport::Range lateP99;
    benchsupport::Range bareLateMax;
    int round = 0;
    for (auto _ : state) {
        SideFigures tiles;
        SideFigures bare;
        int width = 0;
        int height = 0;
        int streamType = -1;
        std::string error;
        // Every other round the bare windows go first, so that a drift of
        // the shared machine's load favours neither side.
        const bool bareFirst = round % 2 == 1;
        if (bareFirst && !bareSide(time, kTileWidth, kTileHeight, &bare, &error)) {
            state.SkipWithError(("bare: " + error).c_str());
            break;
        }
        if (!tilesSide(time, &tiles, &width, &height, &streamType)) {
            state.SkipWithError("not every tile played");
            break;
        }
        runFor(1s);
        if (!bareFirst && !bareSide(time, width, height, &bare, &error)) {
            state.SkipWithError(("bare: " + error).c_str());
            break;
        }
        state.SetIterationTime(tiles.seconds);
        const double r = (tiles.cpuSeconds / tiles.seconds) / (bare.cpuSeconds / bare.seconds);
        ratio.Add(r);
        tileLost.Add(static_cast<double>(tiles.sent - tiles.drawn));
        bareLost.Add(static_cast<double>(bare.sent - bare.drawn));
        lateMax.Add(tiles.lateMaxMs);
        lateP99.Add(tiles.lateP99Ms);
        bareLateMax.Add(bare.lateMaxMs);
        std::fprintf(stderr, "16 tiles round %d (%dx%d pictures, stream %d, %s first): CPU tiles/bare %.2f\n", ++round,
                     width, height, streamType, bareFirst ? "bare" : "tiles", r);
        reportSide("tiles", tiles);
        reportSide("bare ", bare);
        runFor(1s);
    }
    state.counters["cpu_ratio_min"] = ratio.low;
    state.counters["cpu_ratio_max"] = ratio.high;
    state.counters["bare_lost_min"] = bareLost.low;
    state.counters["tile_lost_min"] = tileLost.low;
    state.counters["tile_lost_max"] = tileLost.high;
    state.counters["bare_lost_max"] = bareLost.high;
    state.counters["gui_late_max_ms"] = lateMax.high;
    state.counters["gui_late_p99_max_ms"] = lateP99.high;
    state.counters["bare_gui_late_max_ms"] = bareLateMax.high;
}

// Sixteen tiles connecting to a device that answers nothing, closed while
// they wait: how long the close takes, how late the GUI timer fires
// meanwhile, and the CPU the process uses in the seconds after.
void BM_CloseSixteenHangingTiles(benchmark::State& state)
{
    PlayViewBenchWorld& world = TheWorld();
    world.setConnectDirectly(true);
    benchsupport::Range closeMs;
    benchsupport::Range closeLate;
    benchsupport::Range afterCpu;
    int round = 0;
    for (auto _ : state) {
        // The process with nothing open, for comparison.
        const double idle0 = processCpuSeconds();
        const auto idleStart = Clock::now();
        runFor(2s);
        const double idle = (processCpuSeconds() - idle0) / (msBetween(idleStart, Clock::now()) / 1000);
        if (world.devices().Command("silent") != "ok") {
            state.SkipWithError("the device took no command");
            break;
        }
        auto grid = std::make_unique<Grid>(kGridWidth, kGridHeight, QD_LAYOUT_4X4);
        for (int i = 0; i < kTiles; ++i)
            grid->view->item(i)->setDropNode(world.channels()[static_cast<size_t>(i)]);
        runFor(500ms);
        int connecting = 0;
        for (int i = 0; i < kTiles; ++i) {
            VideoWnd* tile = grid->tile(i);
            connecting += tile != nullptr && !tile->isAllStop() && !tile->isPlaying() ? 1 : 0;
        }
        GuiLatency latency;
        latency.start();
        const auto start = Clock::now();
        grid.reset();
        const double ms = msBetween(start, Clock::now());
        runFor(20ms);
        latency.stop();
        const double cpu0 = processCpuSeconds();
        const auto after = Clock::now();
        runFor(kAfterClose);
        const double share = (processCpuSeconds() - cpu0) / (msBetween(after, Clock::now()) / 1000);
        world.devices().Command("resume");
        state.SetIterationTime(ms / 1000);
        closeMs.Add(ms);
        closeLate.Add(latency.maxMs());
        afterCpu.Add(100 * share);
        std::fprintf(stderr,
                     "close 16 hanging tiles round %d (%d connecting): close %.1f ms, GUI timer late max %.1f ms, "
                     "CPU after %.1f %% of a core (idle before %.1f %%), load %s\n",
                     ++round, connecting, ms, latency.maxMs(), 100 * share, 100 * idle, loadAverage().c_str());
        // The connects given up by then, the device serves again.
        runFor(12s);
    }
    state.counters["close_max_ms"] = closeMs.high;
    state.counters["close_gui_late_max_ms"] = closeLate.high;
    state.counters["cpu_after_max_pct"] = afterCpu.high;
}


// A saved 4x4 view of the first 16 channels, as the view tree holds it.
class ViewNode {
public:
    explicit ViewNode(const std::vector<CTreeNodeInfo*>& channels)
    {
        QD_VIEW_RECORD view;
        qd::zeroFill(view);
        qd::writeText(view.guid, "bench-view-4x4");
        qd::writeText(view.name, "bench 4x4");
        view.layoutType = QD_LAYOUT_4X4;
        view.aspect = QD_ASPECT_16_9;
        m_node = CTreeNodeInfo::CreateNode(TreeNodeType_View, &view, 1);
        for (int i = 0; i < kTiles; ++i) {
            CTreeNodeInfo* channel = channels[static_cast<size_t>(i)];
            QD_VIEW_ITEM_RECORD item;
            qd::zeroFill(item);
            qd::writeText(item.guid, std::string("bench-view-item-") + channel->GetGuid());
            item.itemKind = QD_CAMERA_VIEW_ITEM;
            item.itemNumber = i;
            qd::writeText(item.channelGuid, channel->GetGuid());
            item.streamType = QD_STREAM_MAIN;
            m_node->AddChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1));
        }
    }
    ~ViewNode() { CTreeNodeInfo::ReleaseTreeNode(m_node); }
    ViewNode(const ViewNode&) = delete;
    ViewNode& operator=(const ViewNode&) = delete;
    CTreeNodeInfo* node() const { return m_node; }

private:
    CTreeNodeInfo* m_node = nullptr;
};

// Sixteen watches, one on each of sixteen windows: when the first and the
// last showed its channel's colour.
class SixteenWatches {
public:
    SixteenWatches()
    {
        for (int i = 0; i < kTiles; ++i)
            m_watches.push_back(std::make_unique<PixelWatch>(TheWorld().display()));
    }
    void start(int i, unsigned long window, int width, int height)
    {
        m_watches[static_cast<size_t>(i)]->start(window, sampleX(width), sampleY(height),
                                                 colourOf(TheWorld().channels()[static_cast<size_t>(i)]));
    }
    int seen() const
    {
        int count = 0;
        for (const auto& w : m_watches)
            count += w->seen() ? 1 : 0;
        return count;
    }
    void stop()
    {
        for (const auto& w : m_watches)
            w->stop();
    }
    // The ms from start to the first and the last window's colour.
    std::pair<double, double> times(Clock::time_point start) const
    {
        double first = -1;
        double last = -1;
        for (const auto& w : m_watches) {
            const double ms = msBetween(start, w->seenAt());
            first = first < 0 ? ms : std::min(first, ms);
            last = std::max(last, ms);
        }
        return {first, last};
    }

private:
    std::vector<std::unique_ptr<PixelWatch>> m_watches;
};

struct OpenFigures {
    double firstMs = -1;
    double allMs = -1;
    double lateMaxMs = 0;
    std::string lateTicks;
    // The view's close: the call, and the GUI timer over it and the second
    // after.
    double closeMs = -1;
    double closeLateMaxMs = 0;
    // The open call itself, all of it on the GUI thread: its time, and the
    // thread's CPU time in it (what the X server's waits and the machine's
    // load leave out).
    double openCallMs = -1;
    double openCallCpuMs = -1;
    // To the open's end, its last cell filled.
    double openEndMs = -1;
    std::string steps;
};

// The view opened as a double-click on it in the view tree opens it, to
// every tile's first picture; the GUI timer watched meanwhile.
bool openViewSide(OpenFigures* figures, int* width, int* height)
{
    ViewNode view(TheWorld().channels());
    Grid grid(kGridWidth, kGridHeight, QD_LAYOUT_4X4);
    SixteenWatches watches;
    GuiLatency latency;
    latency.start();
    const auto start = Clock::now();
    const double cpu0 = threadCpuSeconds();
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyViewClicked;
    n.data = view.node();
    grid.view->setNotify(&n);
    figures->openCallMs = msBetween(start, Clock::now());
    figures->openCallCpuMs = 1000 * (threadCpuSeconds() - cpu0);
    // A view of many windows fills its later cells on later turns.
    if (!runUntil([&] { return !grid.view->isOpeningView(); }, kPlayingWait))
        return false;
    figures->openEndMs = msBetween(start, Clock::now());
    for (int i = 0; i < kTiles; ++i) {
        VideoWnd* tile = grid.tile(i);
        if (tile == nullptr)
            return false;
        auto* surface = tile->findChild<VideoWndPlayWidget*>();
        *width = surface->width();
        *height = surface->height();
        watches.start(i, Grid::surfaceOf(tile), surface->width(), surface->height());
    }
    const bool all = runUntil([&] { return watches.seen() == kTiles; }, kPlayingWait);
    latency.stop();
    watches.stop();
    if (!all)
        return false;
    std::tie(figures->firstMs, figures->allMs) = watches.times(start);
    figures->lateMaxMs = latency.maxMs();
    figures->lateTicks = latency.lateTicks();
    runFor(1s);
    GuiLatency closing;
    closing.start();
    const auto closeStart = Clock::now();
    grid.close();
    figures->closeMs = msBetween(closeStart, Clock::now());
    runFor(1s);
    closing.stop();
    figures->closeLateMaxMs = closing.maxMs();
    return true;
}

// Sixteen bare windows in the same places, their streams opened at once
// over the same server (or straight to the device), each from a thread of
// its own.
bool bareOpenSide(bool direct, int width, int height, OpenFigures* figures, std::string* error)
{
    PlayViewBenchWorld& world = TheWorld();
    std::vector<std::unique_ptr<BareStream>> streams;
    struct Records {
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam found;
        int count = 0;
    };
    std::vector<Records> records(kTiles);
    SixteenWatches watches;
    for (int i = 0; i < kTiles; ++i) {
        Records& r = records[static_cast<size_t>(i)];
        r.count = world.records(world.channels()[static_cast<size_t>(i)], direct, r.devices, &r.found);
        if (r.count <= 0) {
            *error = "no device records";
            return false;
        }
        r.found.streamType = QD_STREAM_MAIN;
        streams.push_back(std::make_unique<BareStream>(world.x(), (i % 4) * (kGridWidth / 4),
                                                       (i / 4) * (kGridHeight / 4), width, height));
        watches.start(i, streams.back()->window(), width, height);
    }
    std::vector<std::string> errors(kTiles);
    std::vector<std::thread> openers;
    const auto start = Clock::now();
    for (int i = 0; i < kTiles; ++i) {
        openers.emplace_back([&, i] {
            const Records& r = records[static_cast<size_t>(i)];
            streams[static_cast<size_t>(i)]->play(r.devices, r.count, r.found, &errors[static_cast<size_t>(i)]);
        });
    }
    for (std::thread& t : openers)
        t.join();
    const bool all = runUntil([&] { return watches.seen() == kTiles; }, kPlayingWait);
    watches.stop();
    for (const std::string& e : errors) {
        if (!e.empty()) {
            *error = e;
            return false;
        }
    }
    if (!all) {
        *error = "not every bare window showed its picture";
        return false;
    }
    std::tie(figures->firstMs, figures->allMs) = watches.times(start);
    // Where the time of the sixteen went: the latest of each step.
    double connected = 0;
    double loggedIn = 0;
    double started = 0;
    for (const auto& s : streams) {
        connected = std::max(connected, msBetween(start, s->steps().connected));
        loggedIn = std::max(loggedIn, msBetween(start, s->steps().loggedIn));
        started = std::max(started, msBetween(start, s->steps().started));
    }
    figures->steps = "connected by " + std::to_string(static_cast<int>(connected)) + " ms, logged in by " +
                     std::to_string(static_cast<int>(loggedIn)) + " ms, started by " +
                     std::to_string(static_cast<int>(started)) + " ms";
    return true;
}

// The seeded 4x4 view opened through the server host beside sixteen bare
// SDK windows opened at once over the same server: to the first and to
// the sixteenth picture.
void BM_OpenFourByFourViewThroughServer(benchmark::State& state)
{
    PlayViewBenchWorld& world = TheWorld();
    world.setConnectDirectly(false);
    std::string why;
    if (!world.putDeviceBehindServer(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    benchsupport::Range viewAll;
    benchsupport::Range viewFirst;
    benchsupport::Range bareAll;
    benchsupport::Range bareFirst;
    benchsupport::Range lateMax;
    benchsupport::Range closeLateMax;
    benchsupport::Range bareDirectAll;
    benchsupport::Range openCall;
    int round = 0;
    for (auto _ : state) {
        OpenFigures view;
        OpenFigures bare;
        int width = kTileWidth;
        int height = kTileHeight;
        std::string error;
        if (!openViewSide(&view, &width, &height)) {
            state.SkipWithError("not every tile showed its picture");
            break;
        }
        // The view's streams have closed; the server and device are idle.
        runFor(1s);
        if (!bareOpenSide(false, width, height, &bare, &error)) {
            state.SkipWithError(("bare: " + error).c_str());
            break;
        }
        runFor(1s);
        // The same straight to the device: what the server's road adds.
        OpenFigures direct;
        if (!bareOpenSide(true, width, height, &direct, &error)) {
            state.SkipWithError(("bare direct: " + error).c_str());
            break;
        }
        runFor(1s);
        state.SetIterationTime(view.allMs / 1000);
        viewAll.Add(view.allMs);
        viewFirst.Add(view.firstMs);
        bareAll.Add(bare.allMs);
        bareFirst.Add(bare.firstMs);
        lateMax.Add(view.lateMaxMs);
        closeLateMax.Add(view.closeLateMaxMs);
        openCall.Add(view.openCallMs);
        std::fprintf(stderr,
                     "4x4 view through the server round %d: view first %.1f ms, all 16 %.1f ms (GUI timer late "
                     "max %.1f ms; close %.1f ms, late max %.1f ms); bare first %.1f ms, all 16 %.1f ms; load %s\n",
                     ++round, view.firstMs, view.allMs, view.lateMaxMs, view.closeMs, view.closeLateMaxMs,
                     bare.firstMs, bare.allMs, loadAverage().c_str());
        std::fprintf(stderr, "    bare: %s; bare straight to the device: first %.1f ms, all 16 %.1f ms\n",
                     bare.steps.c_str(), direct.firstMs, direct.allMs);
        std::fprintf(stderr, "    the view's open call %.1f ms, GUI thread CPU in it %.1f ms, the open ended after %.1f ms\n",
                     view.openCallMs, view.openCallCpuMs, view.openEndMs);
        bareDirectAll.Add(direct.allMs);
        if (!view.lateTicks.empty())
            std::fprintf(stderr, "    late ticks %s\n", view.lateTicks.c_str());
    }
    state.counters["view_all_min_ms"] = viewAll.low;
    state.counters["view_all_max_ms"] = viewAll.high;
    state.counters["view_first_max_ms"] = viewFirst.high;
    state.counters["bare_all_min_ms"] = bareAll.low;
    state.counters["bare_all_max_ms"] = bareAll.high;
    state.counters["bare_first_max_ms"] = bareFirst.high;
    state.counters["gui_late_max_ms"] = lateMax.high;
    state.counters["close_gui_late_max_ms"] = closeLateMax.high;
    state.counters["bare_direct_all_max_ms"] = bareDirectAll.high;
    state.counters["open_call_min_ms"] = openCall.low;
    state.counters["open_call_max_ms"] = openCall.high;
}

} // namespace

int main(int argc, char** argv)
{
    return runOnDisplay(argc, argv, TheWorld(), "playview bench", &dropNotification, nullptr, [] {
        const int rounds = envNumber("PLAYVIEW_BENCH_ROUNDS", 3);
        auto firstPictureBench = [&](const char* name, Road road, Entry entry) {
            benchmark::RegisterBenchmark(name, [road, entry](benchmark::State& s) { firstPicture(s, road, entry); })
                ->UseManualTime()
                ->Iterations(rounds)
                ->Unit(benchmark::kMillisecond);
        };
        firstPictureBench("BM_DropToFirstPictureDirect", Road::Direct, Entry::Drop);
        firstPictureBench("BM_DoubleClickToFirstPictureDirect", Road::Direct, Entry::DoubleClick);
        firstPictureBench("BM_DropToFirstPictureThroughServer", Road::Server, Entry::Drop);
        if (TheWorld().withCloud())
            firstPictureBench("BM_DropToFirstPictureThroughCloud", Road::Cloud, Entry::Drop);
        benchmark::RegisterBenchmark("BM_OpenFourByFourViewThroughServer", &BM_OpenFourByFourViewThroughServer)
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SixteenTilesBesideBareWindows", &BM_SixteenTilesBesideBareWindows)
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("BM_CloseSixteenHangingTiles", &BM_CloseSixteenHangingTiles)
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
    });
}
