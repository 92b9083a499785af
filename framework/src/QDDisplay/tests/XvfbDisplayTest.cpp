// A native X11 window fed the clip through the display entries shows the
// picture: the window's pixels are read back and the test pattern's bars
// found where they belong. Runs on a private Xvfb server; one screenshot is
// kept in <build>/tests/artefacts/.
#include "ClipFrames.h"
#include "Contexts.h"
#include "DisplayPlugin.h"
#include "XvfbServer.h"

#include "VideoDecoder.h"
#include "X11Renderer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace display_test;
using wardex_testing::XvfbServer;

namespace {

// The first picture of the 480p test clip.
avplayer::FramePtr firstPicture()
{
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    avplayer::VideoDecoder decoder;
    if (clip->size() != 100u || !decoder.open(AV_CODEC_ID_H264))
        return nullptr;
    avplayer::FramePtr picture;
    for (size_t i = 0; i < 5 && !picture; ++i)
        decoder.decode(clip->frames[i].data(), static_cast<int>(clip->frames[i].size()), 0,
                       [&picture](AVFrame* frame) { picture.reset(av_frame_clone(frame)); });
    decoder.drain([&picture](AVFrame* frame) {
        if (!picture)
            picture.reset(av_frame_clone(frame));
    });
    return picture;
}

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb pixel(XImage* image, int x, int y)
{
    unsigned long value = XGetPixel(image, x, y);
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}

bool near(const Rgb& seen, const Rgb& want)
{
    return std::abs(seen.r - want.r) < 60 && std::abs(seen.g - want.g) < 60 && std::abs(seen.b - want.b) < 60;
}

// Writes the image as a PPM and turns it into a PNG with ffmpeg.
void keepScreenshot(XImage* image, const std::string& png)
{
    std::string ppm = png + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << image->width << " " << image->height << "\n255\n";
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                Rgb c = pixel(image, x, y);
                out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
            }
        }
    }
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + ppm + "' '" + png + "'";
    if (std::system(command.c_str()) == 0)
        std::remove(ppm.c_str());
}

std::atomic<int> g_draws{0};

void countDraw(void* drawingContext, void*)
{
    if (drawingContext != nullptr)
        ++g_draws;
}

// Holds the worker inside one position callback (before that picture is
// drawn) while the test stops the display, and notes draws that come once
// the stop has returned.
struct StopWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::atomic<int> positions{0};
    std::atomic<int> draws{0};
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> lateDraw{false};

    static int position(__tagQdPositionParam*, void* user)
    {
        auto* self = static_cast<StopWatch*>(user);
        if (self->positions.fetch_add(1) != 5)
            return 0;
        std::unique_lock<std::mutex> lock(self->mutex);
        self->held = true;
        self->changed.notify_all();
        self->changed.wait_for(lock, std::chrono::milliseconds(300), [self] { return self->released; });
        return 0;
    }
    static void draw(void* drawingContext, void* user)
    {
        auto* self = static_cast<StopWatch*>(user);
        if (drawingContext == nullptr)
            return;
        ++self->draws;
        if (self->stopReturned)
            self->lateDraw = true;
    }
};

} // namespace

TEST(XvfbDisplay, NothingIsDrawnOnceStopReturns)
{
    XvfbServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    DisplayPlugin& plugin = DisplayPlugin::instance();
    ASSERT_TRUE(plugin.loaded());
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    ASSERT_EQ(clip->size(), 100u);

    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);

    StopWatch watch;
    CodecContext codec = streamContext(clip->header);
    WindowContext windowCtx = windowContext(window);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin.QdOpenCodecObject(codec.get()), 1);
    ASSERT_EQ(plugin.QdCreatePlayWindow(windowCtx.get()), 1);
    ASSERT_EQ(plugin.QdStartPlay(codec.get(), windowCtx.get()), 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plugin.QdSetVideoDrawCallback(codec.get(), &StopWatch::draw, &watch), 0);
    ASSERT_EQ(plugin.QdSetPlayerPositionCallback(codec.get(), &StopWatch::position, &watch), 0);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(plugin.QdInputData(codec.get(), clip->frame(i)), 0);
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        ASSERT_TRUE(watch.changed.wait_for(lock, std::chrono::seconds(10), [&] { return watch.held; }));
    }
    EXPECT_GT(watch.draws.load(), 0);

    // The held picture must not reach the window the caller may now destroy.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin.QdStopPlay(codec.get(), windowCtx.get()), 0);
    ::testing::internal::GetCapturedStdout();
    watch.stopReturned = true;
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.released = true;
    }
    watch.changed.notify_all();
    // Later pictures are decoded still (the decoder keeps a few back).
    for (int i = 0; i < 500 && watch.positions.load() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(watch.positions.load(), 20);
    EXPECT_FALSE(watch.lateDraw.load());
    XDestroyWindow(x, window);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin.QdCloseCodecObject(codec.get()), 1);
    ::testing::internal::GetCapturedStdout();
    XCloseDisplay(x);
}

TEST(XvfbDisplay, WindowShowsTheTestPattern)
{
    XvfbServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    DisplayPlugin& plugin = DisplayPlugin::instance();
    ASSERT_TRUE(plugin.loaded());
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    ASSERT_EQ(clip->size(), 100u);

    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    const int width = 400;
    const int height = 300;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, width, height, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);

    CodecContext codec = streamContext(clip->header);
    WindowContext windowCtx = windowContext(window);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin.QdOpenCodecObject(codec.get()), 1);
    ASSERT_EQ(plugin.QdCreatePlayWindow(windowCtx.get()), 1);
    ASSERT_EQ(plugin.QdStartPlay(codec.get(), windowCtx.get()), 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plugin.QdSetVideoDrawCallback(codec.get(), &countDraw, nullptr), 0);
    // A shape in an odd colour, in picture pixels over the black bar.
    __tagQdPaintParam shape{};
    shape.corners[0] = {10, 200};
    shape.corners[1] = {60, 200};
    shape.corners[2] = {60, 300};
    shape.corners[3] = {10, 300};
    shape.colour[0] = 250;
    shape.colour[1] = 128;
    shape.colour[2] = 5;
    ASSERT_EQ(plugin.QdPaintShape(codec.get(), &shape, 1), 0);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(plugin.QdInputData(codec.get(), clip->frame(i)), 0);
    for (int i = 0; i < 500 && g_draws.load() < 25; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(g_draws.load(), 25);

    XSync(x, False);
    XImage* image = XGetImage(x, window, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::string folder = testing_support::workDir() + "/artefacts";
    mkdir(folder.c_str(), 0755);
    keepScreenshot(image, folder + "/xvfb_display.png");

    // Bars of the pattern (640 wide, bars 80 wide; the second is cyan inside
    // the circle), scaled to the window.
    struct Bar {
        double x;
        Rgb colour;
    } bars[] = {{0.0625, {0, 0, 0}},    {0.1875, {0, 255, 255}},   {0.3125, {255, 0, 255}},
                {0.4375, {0, 0, 255}},  {0.5625, {255, 255, 0}}, {0.6875, {0, 255, 0}},
                {0.9375, {255, 255, 255}}};
    for (const Bar& bar : bars) {
        Rgb seen = pixel(image, static_cast<int>(bar.x * width), static_cast<int>(0.15 * height));
        EXPECT_TRUE(near(seen, bar.colour)) << bar.x << ": " << seen.r << "," << seen.g << "," << seen.b;
    }
    // The shape's left edge: picture x 10 is window x 6.
    Rgb edge = pixel(image, 6, static_cast<int>(250 * height / 480.0));
    EXPECT_TRUE(near(edge, {250, 128, 5})) << edge.r << "," << edge.g << "," << edge.b;
    XDestroyImage(image);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin.QdStopPlay(codec.get(), windowCtx.get()), 0);
    EXPECT_EQ(plugin.QdCloseCodecObject(codec.get()), 1);
    ::testing::internal::GetCapturedStdout();
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

// The renderer's two ways to the server give the same picture: shared
// memory images (the server is on this machine) and plain XPutImage (the
// way to a server elsewhere). A window resized while pictures are drawn is
// filled at its new size, known from its configure events.
TEST(XvfbDisplay, SharedMemoryAndPlainImagesDrawAlikeAndFollowTheWindowSize)
{
    XvfbServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    avplayer::FramePtr picture = firstPicture();
    ASSERT_TRUE(picture);
    avplayer::View whole;
    whole.source = avplayer::SourceRect{0, 0, picture->width, picture->height};

    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    for (bool sharedMemory : {true, false}) {
        Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(x, window);
        XSync(x, False);
        avplayer::X11Renderer renderer(sharedMemory);
        ASSERT_TRUE(renderer.attach(window));
        for (const auto& size : {std::make_pair(400, 300), std::make_pair(320, 180)}) {
            XResizeWindow(x, window, static_cast<unsigned>(size.first), static_cast<unsigned>(size.second));
            XSync(x, False);
            bool drawn = false;
            // The configure event reaches the renderer's own connection soon.
            for (int i = 0; i < 100 && renderer.drawingContext()->width != size.first; ++i) {
                drawn = renderer.render(picture.get(), {whole}, {});
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_TRUE(drawn);
            EXPECT_EQ(renderer.usesSharedMemory(), sharedMemory);
            EXPECT_EQ(renderer.drawingContext()->width, size.first) << sharedMemory;
            EXPECT_EQ(renderer.drawingContext()->height, size.second) << sharedMemory;
            renderer.render(picture.get(), {whole}, {});
            renderer.detach();
            ASSERT_TRUE(renderer.attach(window));
            XSync(x, False);
            XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(size.first),
                                      static_cast<unsigned>(size.second), AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            // The magenta and the yellow bar of the pattern.
            Rgb magenta = pixel(image, static_cast<int>(0.3125 * size.first), static_cast<int>(0.15 * size.second));
            Rgb yellow = pixel(image, static_cast<int>(0.5625 * size.first), static_cast<int>(0.15 * size.second));
            EXPECT_TRUE(near(magenta, {255, 0, 255})) << sharedMemory << " " << magenta.r << "," << magenta.g << ","
                                                     << magenta.b;
            EXPECT_TRUE(near(yellow, {255, 255, 0})) << sharedMemory << " " << yellow.r << "," << yellow.g << ","
                                                    << yellow.b;
            XDestroyImage(image);
        }
        renderer.detach();
        XDestroyWindow(x, window);
    }
    XCloseDisplay(x);
}

// A widget's window is often handed over at its first size and resized by
// the program's own connection right after. Whenever the resize lands
// while the renderer takes the window, the renderer learns the new size:
// it never keeps drawing at the old one into a corner of the window.
TEST(XvfbDisplay, AWindowResizedWhileTheRendererTakesItIsDrawnAtItsNewSize)
{
    XvfbServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    avplayer::FramePtr picture = firstPicture();
    ASSERT_TRUE(picture);
    avplayer::View whole;
    whole.source = avplayer::SourceRect{0, 0, picture->width, picture->height};
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    Display* resizer = XOpenDisplay(server.display().c_str());
    ASSERT_NE(resizer, nullptr);
    int stale = 0;
    for (int round = 0; round < 600; ++round) {
        Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 30, 0, 0, 0);
        XMapWindow(x, window);
        XSync(x, False);
        avplayer::X11Renderer renderer(false);
        // The resize goes out a few microseconds either side of the
        // renderer's first look at the window.
        std::atomic<bool> go{false};
        std::thread resize([&] {
            while (!go.load())
                std::this_thread::yield();
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 60);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            XResizeWindow(resizer, window, 400, 300);
            XSync(resizer, False);
        });
        go = true;
        const bool attached = renderer.attach(window);
        resize.join();
        ASSERT_TRUE(attached);
        for (int i = 0; i < 50 && renderer.windowWidth() != 400; ++i) {
            renderer.render(picture.get(), {whole}, {});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (renderer.windowWidth() != 400 || renderer.windowHeight() != 300)
            ++stale;
        renderer.detach();
        XDestroyWindow(x, window);
    }
    EXPECT_EQ(0, stale) << "rounds whose renderer kept the first size";
    XCloseDisplay(resizer);
    XCloseDisplay(x);
}
