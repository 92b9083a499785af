// The stream player's shown part of the picture under a drag, in a window
// of an Xvfb server: new parts come far faster than the last picture can be
// drawn again for each, yet the stream's pictures go on being decoded and
// drawn, and the last part sent is the one shown once the drag ends.
#include <H264AccessUnits.h>
#include "XvfbServer.h"
#include <TestPaths.h>

#include <avplayer/AvTypes.h>
#include <qd/QdDisplayPlugin.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_draws{0};

int countDraw(void*, void*, void*)
{
    ++g_draws;
    return 0;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool red(XImage* image, int x, int y)
{
    unsigned long pixel = XGetPixel(image, x, y);
    return ((pixel >> 16) & 0xff) > 200 && ((pixel >> 8) & 0xff) < 60 && (pixel & 0xff) < 60;
}

} // namespace

TEST(PlayerShowRectXvfb, ALiveStreamIsDrawnThroughADragAndTheLastPartSentIsShown)
{
    wardex_testing::XvfbServer server("1920x1080x24");
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);

    // 50 pictures of a moving pattern whose left quarter is red.
    std::string dir = testing_support::workDir() + "/showrect-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    const std::string clip = dir + "/red-quarter.h264";
    const std::string command = "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "
                                "testsrc2=size=1920x1080:rate=25 -frames:v 50 -vf "
                                "drawbox=x=0:y=0:w=480:h=1080:color=red:t=fill -c:v libx264 -preset veryfast "
                                "-threads 2 -pix_fmt yuv420p -g 25 -bf 0 -f h264 " + clip;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::vector<uint8_t>> units = wardex_testing::h264AccessUnits(clip);
    ASSERT_EQ(units.size(), 50u);

    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    const int width = 1920;
    const int height = 1080;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, width, height, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);

    _AV_STREAM_INFO info{};
    info.videoCodec = 96;
    info.frameRate = 25;
    info.value12 = 1;
    void* handle = nullptr;
    ASSERT_EQ(QD_OpenStream(&info, &handle), 0);
    ASSERT_EQ(QD_SetDrawCallBack(handle, &countDraw, nullptr), 0);
    ASSERT_EQ(QD_Play2(handle, reinterpret_cast<void*>(window), 0), 0);
    auto feed = [&](size_t i) {
        _AV_FRAME_INFO frame{};
        frame.videoCodec = 96;
        frame.timeStamp = 40 * i;
        return QD_InputData(handle, units[i].data(), static_cast<int>(units[i].size()), &frame);
    };
    ASSERT_GE(feed(0), 0);
    ASSERT_TRUE(waitFor([] { return g_draws.load() == 1; }, std::chrono::seconds(120)));
    XSync(x, False);
    XImage* whole = XGetImage(x, window, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(whole, nullptr);
    const bool wholeShown = red(whole, 10, 10) && !red(whole, width - 10, height - 10);
    XDestroyImage(whole);
    ASSERT_TRUE(wholeShown);

    // The drag: a new x2 part sent as fast as the caller can, far faster
    // than the last picture can be drawn again, while the camera's next
    // pictures wait in the player.
    std::atomic<bool> dragging{true};
    std::atomic<int> moves{0};
    std::thread drag([&] {
        for (int i = 0; dragging.load(); ++i) {
            __tagQdRect rect{(i % 480) * 2, 270, (i % 480) * 2 + 960, 810};
            QD_ShowRect(handle, &rect);
            ++moves;
            std::this_thread::yield();
        }
    });
    if (!waitFor([&] { return moves.load() > 1000; }, std::chrono::seconds(120))) {
        dragging = false;
        drag.join();
        FAIL() << "the drag did not get going";
    }
    for (size_t i = 1; i < units.size(); ++i)
        EXPECT_GE(feed(i), 0);
    const bool drawnDuringDrag = waitFor([] { return g_draws.load() == 50; }, std::chrono::seconds(120));
    const int drawn = g_draws.load();
    dragging = false;
    drag.join();
    EXPECT_TRUE(drawnDuringDrag) << drawn << " of 50 pictures drawn while the drag went on";

    // The drag ends on the red quarter's top: it fills the window once
    // drawn, where the whole picture shows it only on the left.
    __tagQdRect last{0, 0, 480, 270};
    QD_ShowRect(handle, &last);
    bool shown = waitFor(
        [&] {
            XSync(x, False);
            XImage* image = XGetImage(x, window, 0, 0, width, height, AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            bool filled = red(image, 10, 10) && red(image, width - 10, height - 10);
            XDestroyImage(image);
            return filled;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(shown) << "the last part sent was not drawn";

    EXPECT_EQ(QD_Stop(handle), 0);
    EXPECT_EQ(QD_CloseStream(handle), 0);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}
