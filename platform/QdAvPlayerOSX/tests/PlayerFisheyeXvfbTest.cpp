// The stream player dewarping a fisheye stream into a window of an Xvfb
// server: the four views of mode 3, one of them steered by look-at steps
// sent to it alone, each matched on the window's pixels against v360's
// render of the same decoded picture; and the frame around the selected
// view, drawn in that view's own corner.
#include <H264AccessUnits.h>
#include "FisheyeReference.h"
#include "FisheyeViews.h"
#include "XvfbServer.h"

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
#include <thread>
#include <vector>

using avplayer::FisheyeCamera;
using avplayer::FisheyeViews;

namespace {

std::atomic<int> g_draws{0};

int countDraw(void*, void*, void*)
{
    ++g_draws;
    return 0;
}

} // namespace

TEST(PlayerFisheyeXvfb, FourViewsMatchV360AndTheSelectedViewIsFramed)
{
    wardex_testing::XvfbServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);

    // Ten pictures of the fisheye scene, nearly lossless, and the decoded
    // picture the references are made from.
    const int width = 960;
    const int height = 1080;
    ASSERT_TRUE(fisheye_test::loadFisheye(width, height));
    const std::string dir = fisheye_test::workDir();
    const std::string source = dir + "/fisheye-960x1080.yuv";
    const std::string clip = dir + "/fisheye-960x1080.h264";
    const std::string decoded = dir + "/fisheye-960x1080-decoded.yuv";
    ASSERT_TRUE(fisheye_test::run("ffmpeg -hide_banner -nostdin -y -stream_loop 9 -f rawvideo -pix_fmt yuv420p -s 960x1080 -i " +
                                  source + " -c:v libx264 -qp 8 -g 10 -bf 0 -f h264 " + clip));
    ASSERT_TRUE(fisheye_test::run("ffmpeg -hide_banner -nostdin -y -i " + clip +
                                  " -vf 'select=eq(n\\,9)' -frames:v 1 -f rawvideo -pix_fmt yuv420p " + decoded));
    std::vector<std::vector<uint8_t>> units = wardex_testing::h264AccessUnits(clip);
    ASSERT_EQ(units.size(), 10u);

    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);
    const int windowWidth = 640;
    const int windowHeight = 360;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, windowWidth, windowHeight, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);

    _AV_STREAM_INFO info{};
    info.videoCodec = 96;
    info.frameRate = 25;
    info.value12 = 1;
    void* handle = nullptr;
    ASSERT_EQ(QD_OpenStream(&info, &handle), 0);
    ASSERT_EQ(QD_SetDrawCallBack(handle, &countDraw, nullptr), 0);
    ASSERT_EQ(QD_Play2(handle, reinterpret_cast<void*>(window), 1), 0);
    ASSERT_EQ(QD_SetWindowMode(handle, 3), 0);
    // Two steps for view 2 that add up; none for the others; one for a view
    // the mode does not have.
    _AV_LOOKAT_PARAM step{{0.0f, 0.0f, -0.8f, 6.0f, -20.0f}};
    EXPECT_EQ(QD_SetLookAtParam(handle, 2, &step), 0);
    step.values[2] = 0.0f;
    EXPECT_EQ(QD_SetLookAtParam(handle, 2, &step), 0);
    EXPECT_EQ(QD_SetLookAtParam(handle, 4, &step), -1);
    // The frame the tile sends for selected view 3: its own corners, one
    // pixel in, right and bottom on the view's far edges.
    __tagQdPaintParam shape{};
    shape.subView = 3;
    shape.corners[0] = {1, 1};
    shape.corners[1] = {windowWidth / 2, 1};
    shape.corners[2] = {windowWidth / 2, windowHeight / 2};
    shape.corners[3] = {1, windowHeight / 2};
    shape.colour[2] = 255;
    shape.colour[3] = 255;
    QD_PaintShape(handle, &shape, 1);
    for (size_t i = 0; i < units.size(); ++i) {
        _AV_FRAME_INFO frame{};
        frame.videoCodec = 96;
        frame.timeStamp = 40 * i;
        ASSERT_GE(QD_InputData(handle, units[i].data(), static_cast<int>(units[i].size()), &frame), 0);
    }
    // The decoder holds no picture back (no B-frames); the last one drawn is
    // the tenth.
    for (int i = 0; i < 1000 && g_draws.load() < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(g_draws.load(), 10);

    XSync(x, False);
    XImage* image = XGetImage(x, window, 0, 0, windowWidth, windowHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);

    FisheyeViews views;
    views.setMode(3);
    views.setAspect(static_cast<double>(windowWidth) / windowHeight);
    views.step(2, -0.8, 12, -40);
    for (int view = 0; view < 4; ++view) {
        SCOPED_TRACE("view " + std::to_string(view));
        const int left = (view % 2) * windowWidth / 2;
        const int top = (view / 2) * windowHeight / 2;
        const int viewWidth = windowWidth / 2;
        const int viewHeight = windowHeight / 2;
        FisheyeCamera camera = views.camera(view);
        std::vector<uint32_t> drawn(static_cast<size_t>(viewWidth) * viewHeight);
        for (int row = 0; row < viewHeight; ++row)
            for (int column = 0; column < viewWidth; ++column)
                drawn[static_cast<size_t>(row) * viewWidth + column] =
                    static_cast<uint32_t>(XGetPixel(image, left + column, top + row));
        std::vector<uint8_t> reference = fisheye_test::v360View(decoded, width, height, camera, viewWidth, viewHeight);
        ASSERT_EQ(reference.size(), drawn.size() * 3);
        // The frame's lines are not the picture's: left out.
        if (view == 3) {
            for (int row = 0; row < viewHeight; ++row) {
                for (int column = 0; column < viewWidth; ++column) {
                    if (row > 1 && column > 1 && row < viewHeight - 1 && column < viewWidth - 1)
                        continue;
                    size_t i = static_cast<size_t>(row) * viewWidth + column;
                    drawn[i] = (static_cast<uint32_t>(reference[i * 3]) << 16) |
                               (static_cast<uint32_t>(reference[i * 3 + 1]) << 8) | reference[i * 3 + 2];
                }
            }
        }
        fisheye_test::Difference difference = fisheye_test::compare(drawn, reference, camera, viewWidth, viewHeight);
        ASSERT_GT(difference.compared, drawn.size() / 3);
        EXPECT_LE(difference.mean, 2.5);
        EXPECT_LE(difference.farShare, 0.01);
        std::printf("view %d: mean %.2f, far %.3f %%\n", view, difference.mean, 100.0 * difference.farShare);
    }
    // The frame: blue, from one pixel in to the view's last row and column.
    auto blue = [&](int px, int py) { return (XGetPixel(image, px, py) & 0xffffff) == 0x0000ff; };
    EXPECT_TRUE(blue(321, 270));
    EXPECT_TRUE(blue(639, 270));
    EXPECT_TRUE(blue(480, 181));
    EXPECT_TRUE(blue(480, 359));
    EXPECT_FALSE(blue(320, 270));
    EXPECT_FALSE(blue(480, 180));
    XDestroyImage(image);

    EXPECT_EQ(QD_Stop(handle), 0);
    EXPECT_EQ(QD_CloseStream(handle), 0);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}
