// Fisheye dewarping: every mode's views of one fisheye picture against
// ffmpeg's v360 renders of the same picture and direction, and the views'
// aims: look-at steps add up on the view they name and are clamped.
#include "FisheyeReference.h"
#include "FisheyeRemap.h"
#include "FisheyeViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using avplayer::FisheyeCamera;
using avplayer::FisheyeRemap;
using avplayer::FisheyeViews;

namespace {

FisheyeViews viewsOf(int mode, double aspect = 16.0 / 9.0)
{
    FisheyeViews views;
    views.setMode(mode);
    views.setAspect(aspect);
    return views;
}

} // namespace

TEST(FisheyeViews, ModesLayTheirViewsOutInTheWindow)
{
    struct Case {
        int mode;
        std::vector<FisheyeViews::Place> places;
    } cases[] = {
        {0, {}},
        {1, {{0, 0, 1, 1}}},
        {2, {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        {3, {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {4, {{0, 0, 1, 0.5}}},
        {5, {}},
        {6, {}},
        {7, {{0, 0, 1, 1}}},
        {-1, {}},
        {8, {}},
    };
    for (const Case& c : cases) {
        FisheyeViews views = viewsOf(c.mode);
        EXPECT_EQ(views.dewarps(), !c.places.empty()) << c.mode;
        ASSERT_EQ(views.count(), static_cast<int>(c.places.size())) << c.mode;
        for (size_t i = 0; i < c.places.size(); ++i) {
            FisheyeViews::Place place = views.place(static_cast<int>(i));
            EXPECT_EQ(place.left, c.places[i].left) << c.mode << " view " << i;
            EXPECT_EQ(place.top, c.places[i].top) << c.mode << " view " << i;
            EXPECT_EQ(place.width, c.places[i].width) << c.mode << " view " << i;
            EXPECT_EQ(place.height, c.places[i].height) << c.mode << " view " << i;
        }
    }
}

// The four views of mode 3 look a quarter turn apart; the two panoramas of
// mode 2 look opposite ways.
TEST(FisheyeViews, ViewsOfAModeLookDifferentWays)
{
    FisheyeViews quad = viewsOf(3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.camera(i).projection, FisheyeCamera::Projection::Perspective);
        EXPECT_NEAR(std::remainder(quad.camera(i).roll - 90.0 * i, 360.0), 0.0, 1e-9) << i;
        EXPECT_EQ(quad.camera(i).pitch, 45.0);
    }
    FisheyeViews pair = viewsOf(2);
    EXPECT_NEAR(std::remainder(pair.camera(1).roll - pair.camera(0).roll, 360.0), 180.0, 1e-9);
    EXPECT_EQ(pair.camera(0).horizontalFov, 180.0);
    EXPECT_EQ(viewsOf(4).camera(0).horizontalFov, 360.0);
}

// Steps sent to one view add up on that view alone: two steps land where
// one step of their sum lands, and the other views do not move.
TEST(FisheyeViews, LookAtStepsAddUpPerView)
{
    for (int mode : {1, 2, 3, 4, 7}) {
        FisheyeViews stepped = viewsOf(mode);
        FisheyeViews once = viewsOf(mode);
        const FisheyeViews untouched = viewsOf(mode);
        int view = stepped.count() - 1;
        // Down from the start: a panorama starts with its upper edge on
        // the horizon.
        ASSERT_TRUE(stepped.step(view, 0, -6, -10));
        ASSERT_TRUE(stepped.step(view, 0, 2, -4));
        ASSERT_TRUE(once.step(view, 0, -4, -14));
        EXPECT_EQ(stepped.camera(view), once.camera(view)) << mode;
        EXPECT_NE(stepped.camera(view), untouched.camera(view)) << mode;
        for (int other = 0; other < view; ++other)
            EXPECT_EQ(stepped.camera(other), untouched.camera(other)) << mode << " view " << other;
    }
    // Perspective views: up is away from the lens axis, right turns about
    // it; half a degree a step at the start, a quarter at twice the zoom.
    FisheyeViews single = viewsOf(1);
    ASSERT_TRUE(single.step(0, 0, 5, 5));
    EXPECT_DOUBLE_EQ(single.camera(0).pitch, 47.5);
    EXPECT_DOUBLE_EQ(single.camera(0).roll, 2.5);
    ASSERT_TRUE(single.step(0, -0.8, 0, 0));
    ASSERT_TRUE(single.step(0, -0.8, 0, 0));
    EXPECT_NEAR(single.camera(0).horizontalFov, 90.0 / 1.5625, 1e-9);
    ASSERT_TRUE(single.step(0, 0, -5, 0));
    EXPECT_NEAR(single.camera(0).pitch, 47.5 - 2.5 / 1.5625, 1e-9);
    // A wall lens turns right and looks up.
    FisheyeViews wall = viewsOf(7);
    ASSERT_TRUE(wall.step(0, -0.8 * 4, 10, -10));
    EXPECT_LT(wall.camera(0).latitude, 0.0);
    EXPECT_LT(wall.camera(0).yaw, 0.0);
}

// Many steps one way stop at the limit, and one step back moves at once:
// nothing piles up beyond the limit.
TEST(FisheyeViews, StepsAreClampedToTheZoomRangeAndTheLens)
{
    struct Case {
        int mode;
        double minFov;
        double maxFov;
    } cases[] = {{1, 20, 120}, {3, 20, 120}, {2, 30, 90}, {4, 30, 90}, {7, 45, 180}};
    for (const Case& c : cases) {
        FisheyeViews views = viewsOf(c.mode);
        auto fov = [&] {
            FisheyeCamera camera = views.camera(0);
            return c.mode == 2 || c.mode == 4 ? camera.verticalFov : camera.horizontalFov;
        };
        for (int i = 0; i < 100; ++i)
            views.step(0, -0.8, 0, 0);
        EXPECT_DOUBLE_EQ(fov(), c.minFov) << c.mode;
        views.step(0, 0.8, 0, 0);
        EXPECT_NEAR(fov(), c.minFov * 1.25, 1e-9) << c.mode;
        for (int i = 0; i < 100; ++i)
            views.step(0, 0.8, 0, 0);
        EXPECT_DOUBLE_EQ(fov(), c.maxFov) << c.mode;

        views.step(0, -0.8, 0, 0);
        // Far up: the view's upper edge at the horizon (ceiling lens), or
        // at the lens's upper edge (wall lens); one step back moves at once.
        auto upperEdge = [&] {
            FisheyeCamera camera = views.camera(0);
            if (c.mode == 1 || c.mode == 3)
                return camera.pitch + camera.verticalFov / 2.0;   // from the axis
            if (c.mode == 7)
                return camera.verticalFov / 2.0 - camera.latitude;   // above the lens's middle
            return 90.0 - camera.latitude + camera.verticalFov / 2.0;   // from the axis
        };
        for (int i = 0; i < 1000; ++i)
            views.step(0, 0, 5, 0);
        EXPECT_NEAR(upperEdge(), 90.0, 1e-9) << c.mode;
        views.step(0, 0, -1, 0);
        EXPECT_LT(upperEdge(), 90.0) << c.mode;
        // Far down: the view's middle on the axis (ceiling perspective
        // view), the panorama's lower edge on the axis (ceiling) or on the
        // lens's lower edge (wall).
        for (int i = 0; i < 1000; ++i)
            views.step(0, 0, -5, 0);
        FisheyeCamera camera = views.camera(0);
        if (c.mode == 1 || c.mode == 3)
            EXPECT_NEAR(camera.pitch, 0.0, 1e-9) << c.mode;
        else
            EXPECT_NEAR(camera.latitude + camera.verticalFov / 2.0, 90.0, 1e-9) << c.mode;
    }
    // Around the ceiling lens a view turns freely; a wall lens's view stops
    // at the lens's side.
    FisheyeViews ceiling = viewsOf(3);
    ceiling.step(1, 0, 0, 720);
    EXPECT_NEAR(std::remainder(ceiling.camera(1).roll - viewsOf(3).camera(1).roll, 360.0), 0.0, 1e-9);
    FisheyeViews wall = viewsOf(7);
    wall.step(0, 0, 0, 1000);
    EXPECT_DOUBLE_EQ(wall.camera(0).yaw, 0.0);
    wall.step(0, -0.8 * 3, 0, 1000);
    EXPECT_NEAR(wall.camera(0).yaw + wall.camera(0).horizontalFov / 2.0, 90.0, 1e-9);
}

TEST(FisheyeViews, StepsForMissingViewsOrOfNoNumberChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    FisheyeViews views = viewsOf(3);
    const FisheyeViews before = viewsOf(3);
    struct Case {
        int view;
        double zoom, vertical, horizontal;
    } cases[] = {{-1, 0, 1, 1}, {4, 0, 1, 1}, {0, nan, 0, 0}, {1, 0, inf, 0}, {2, 0, 0, -inf}};
    for (const Case& c : cases)
        EXPECT_FALSE(views.step(c.view, c.zoom, c.vertical, c.horizontal)) << c.view;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(views.camera(i), before.camera(i));
    EXPECT_FALSE(viewsOf(0).step(0, 0, 1, 1));
    // Huge steps are clamped like long rows of steps.
    EXPECT_TRUE(views.step(0, 1e30f, -1e30f, 1e30f));
    EXPECT_DOUBLE_EQ(views.camera(0).horizontalFov, 120.0);
    EXPECT_TRUE(std::isfinite(views.camera(0).roll));
    // A new mode starts afresh; the same mode again keeps the aims.
    views.setMode(3);
    EXPECT_DOUBLE_EQ(views.camera(0).horizontalFov, 120.0);
    views.setMode(1);
    views.setMode(3);
    EXPECT_EQ(views.camera(0), before.camera(0));
}

// Each mode's views of one fisheye picture (960 x 1080, the test world's
// shape: the lens fills an upright ellipse) drawn into a 640 x 360 window,
// and one view steered off its start, against v360 with the same camera.
// Stated error: within the lens, the mean difference per colour channel is
// at most 2.5 levels of 255 and at most 1 % of the pixels is off by more
// than 48 in a channel. A view turned by one degree misses it.
TEST(FisheyeDewarp, EveryModesViewsMatchV360)
{
    const int width = 960;
    const int height = 1080;
    std::unique_ptr<fisheye_test::Picture> picture = fisheye_test::loadFisheye(width, height);
    ASSERT_TRUE(picture) << "ffmpeg could not make the fisheye picture";
    const std::string source = fisheye_test::workDir() + "/fisheye-960x1080.yuv";
    const int windowWidth = 640;
    const int windowHeight = 360;
    struct Case {
        int mode;
        int steeredView;   // -1: none
    } cases[] = {{1, -1}, {1, 0}, {2, -1}, {2, 1}, {3, -1}, {3, 2}, {4, -1}, {4, 0}, {7, -1}, {7, 0}};
    for (const Case& c : cases) {
        FisheyeViews views = viewsOf(c.mode, static_cast<double>(windowWidth) / windowHeight);
        if (c.steeredView >= 0) {
            ASSERT_TRUE(views.step(c.steeredView, -0.8, 12, -40));
        }
        for (int i = 0; i < views.count(); ++i) {
            FisheyeViews::Place place = views.place(i);
            int viewWidth = static_cast<int>(std::lround(place.width * windowWidth));
            int viewHeight = static_cast<int>(std::lround(place.height * windowHeight));
            FisheyeCamera camera = views.camera(i);
            FisheyeRemap remap;
            ASSERT_TRUE(remap.build(width, height, viewWidth, viewHeight, camera));
            std::vector<uint32_t> drawn(static_cast<size_t>(viewWidth) * viewHeight, 0xdeadbeef);
            ASSERT_TRUE(remap.apply(picture->frame.get(), drawn.data(), viewWidth));
            std::vector<uint8_t> reference =
                fisheye_test::v360View(source, width, height, camera, viewWidth, viewHeight);
            fisheye_test::Difference difference =
                fisheye_test::compare(drawn, reference, camera, viewWidth, viewHeight);
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " view " + std::to_string(i) +
                         (c.steeredView == i ? " steered" : ""));
            ASSERT_GT(difference.compared, drawn.size() / 3);
            EXPECT_LE(difference.mean, 2.5);
            EXPECT_LE(difference.farShare, 0.01);
            std::printf("mode %d view %d%s: mean %.2f, far %.3f %%\n", c.mode, i,
                        c.steeredView == i ? " steered" : "", difference.mean, 100.0 * difference.farShare);
        }
    }
    // The bound is tight enough to see a view one degree off.
    FisheyeViews single = viewsOf(1, static_cast<double>(windowWidth) / windowHeight);
    FisheyeCamera camera = single.camera(0);
    FisheyeCamera turned = camera;
    turned.roll += 1.0;
    FisheyeRemap remap;
    ASSERT_TRUE(remap.build(width, height, windowWidth, windowHeight, turned));
    std::vector<uint32_t> drawn(static_cast<size_t>(windowWidth) * windowHeight);
    ASSERT_TRUE(remap.apply(picture->frame.get(), drawn.data(), windowWidth));
    fisheye_test::Difference off = fisheye_test::compare(
        drawn, fisheye_test::v360View(source, width, height, camera, windowWidth, windowHeight), camera, windowWidth,
        windowHeight);
    EXPECT_GT(off.farShare, 0.01);
}

// Outside the lens the views are black, and a picture of another size or
// format is refused rather than read out of bounds.
TEST(FisheyeDewarp, OutsideTheLensIsBlackAndOtherPicturesAreRefused)
{
    fisheye_test::Picture picture;
    picture.width = 64;
    picture.height = 48;
    picture.bytes.assign(64 * 48 + 2 * 32 * 24, 200);
    ASSERT_TRUE(picture.wrap());
    FisheyeViews views = viewsOf(7);
    views.step(0, 0, 0, 0);
    FisheyeCamera camera = views.camera(0);
    camera.horizontalFov = 270.0;   // wider than the lens
    FisheyeRemap remap;
    ASSERT_TRUE(remap.build(64, 48, 90, 30, camera));
    std::vector<uint32_t> drawn(90 * 30, 0xdeadbeef);
    ASSERT_TRUE(remap.apply(picture.frame.get(), drawn.data(), 90));
    EXPECT_EQ(drawn[15 * 90 + 2] & 0xffffffu, 0u);    // 130 degrees to the left
    EXPECT_NE(drawn[15 * 90 + 45] & 0xffffffu, 0u);   // straight ahead

    picture.frame->width = 66;
    EXPECT_FALSE(remap.apply(picture.frame.get(), drawn.data(), 90));
    picture.frame->width = 64;
    picture.frame->format = 25;   // not 4:2:0 8-bit
    EXPECT_FALSE(remap.apply(picture.frame.get(), drawn.data(), 90));
    EXPECT_FALSE(remap.build(1, 48, 90, 30, camera));
    EXPECT_FALSE(remap.apply(picture.frame.get(), drawn.data(), 90));
    EXPECT_FALSE(remap.build(64, 48, 0, 30, camera));
}
