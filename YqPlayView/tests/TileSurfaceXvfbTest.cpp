// The windows the client SDK draws the tiles' pictures into, on a real X
// server: each tile's surface is its only native window, and through
// layout changes, a tile made large and back, cells swapped by their
// animation, the grid moved inside its window and taken into a window of
// its own and back, every surface keeps the window the SDK was given, at
// the place and size of its widget on screen (or out of sight while its
// cell has no room), mapped exactly while the widget is visible.
#include "GridWorld.h"

#include <QdRightHelper.h>
#include <VideoWnd.h>
#include <VideoWndPlayWidget.h>
#include <YqLogic.h>

#include <SdkTestSupport.h>

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

// Last: Xlib defines macros that Qt's headers use as names.
#include <X11/Xlib.h>

using grid_test::GridWorld;
using grid_test::cameras;

namespace {

struct RightsOff {
    RightsOff() { QdRightHelper::_enableRightControl = false; }
    ~RightsOff() { QdRightHelper::_enableRightControl = true; }
};

struct XWindowState {
    bool exists = false;
    QRect geometry;
    unsigned long parent = 0;
    bool viewable = false;
};

int swallowXError(Display*, XErrorEvent*)
{
    return 0;
}

XWindowState stateOf(Display* x, unsigned long window)
{
    XWindowState s;
    XErrorHandler previous = XSetErrorHandler(swallowXError);
    XWindowAttributes a;
    if (XGetWindowAttributes(x, window, &a) != 0) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, window, &root, &parent, &children, &count) != 0) {
            s.exists = true;
            s.geometry = QRect(a.x, a.y, a.width, a.height);
            s.parent = parent;
            s.viewable = a.map_state == IsViewable;
        }
        if (children != nullptr)
            XFree(children);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    return s;
}

class TileSurfaceXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, m_x);
    }
    void TearDown() override
    {
        if (m_x != nullptr)
            XCloseDisplay(m_x);
    }

    std::vector<VideoWnd*> tiles(GridWorld& world) const
    {
        std::vector<VideoWnd*> found;
        for (int i = 0; i < 64; ++i) {
            if (auto* tile = dynamic_cast<VideoWnd*>(world.view->item(i)->child()))
                found.push_back(tile);
        }
        return found;
    }

    // What is wrong with the tiles' windows now; empty when nothing.
    std::string wrongWindows(GridWorld& world) const
    {
        std::ostringstream wrong;
        for (VideoWnd* tile : tiles(world)) {
            VideoWndPlayWidget* surface = tile->playWidget();
            const auto given = m_given.find(tile);
            if (given != m_given.end() && given->second != surface->winId())
                wrong << "a tile's window was made anew; ";
            const XWindowState s = stateOf(m_x, surface->winId());
            if (!s.exists) {
                wrong << "a tile's window is gone; ";
                continue;
            }
            QWidget* native = surface->nativeParentWidget();
            if (native == nullptr || s.parent != native->winId())
                wrong << "a tile's window hangs under another window; ";
            // A window of no size is unmapped, as Qt keeps it.
            const bool shown = surface->isVisible() && !surface->size().isEmpty();
            if (s.viewable != shown)
                wrong << "a tile's window is " << (s.viewable ? "" : "not ") << "mapped; ";
            if (!shown)
                continue;
            const QRect expected = surface->windowPlace();
            if (s.geometry != expected) {
                wrong << "a tile's window is at " << s.geometry.x() << "," << s.geometry.y() << " "
                      << s.geometry.width() << "x" << s.geometry.height() << " instead of " << expected.x() << ","
                      << expected.y() << " " << expected.width() << "x" << expected.height() << "; ";
            }
        }
        return wrong.str();
    }

    // Waits until the X server shows the windows as the widgets say.
    void expectWindowsRight(GridWorld& world, const char* when)
    {
        SCOPED_TRACE(when);
        std::string wrong;
        yq_test::waitFor(
            [&] {
                wrong = wrongWindows(world);
                return wrong.empty();
            },
            10000);
        EXPECT_EQ("", wrong);
    }

    // The windows the tiles handed the client SDK when they were made.
    void rememberWindows(GridWorld& world)
    {
        m_given.clear();
        for (VideoWnd* tile : tiles(world))
            m_given[tile] = tile->playWidget()->winId();
    }

    bool allPlaying(GridWorld& world, size_t count)
    {
        return yq_test::waitFor([&] {
            const std::vector<VideoWnd*> now = tiles(world);
            if (now.size() != count)
                return false;
            for (VideoWnd* tile : now) {
                if (!tile->isPlaying() || !tile->playWidget()->isVisible())
                    return false;
            }
            return true;
        });
    }

    Display* m_x = nullptr;
    std::map<VideoWnd*, WId> m_given;
};

TEST_F(TileSurfaceXvfb, EverySurfaceKeepsItsWindowInPlaceThroughLayoutChangesAndMoves)
{
    RightsOff rights;
    {
        GridWorld world({{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}}, 1, true, true);
        ASSERT_TRUE(world.clientWorld().loggedIn());
        world.fakeTiles = false;
        world.clientWorld().server().setClip(display_test::mediaPath("clip_480p.h264"), 640, 480, 25);
        QWidget* window = world.view->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        world.open("a");
        ASSERT_TRUE(allPlaying(world, 4));
        rememberWindows(world);
        for (VideoWnd* tile : tiles(world)) {
            EXPECT_EQ(0u, tile->internalWinId()) << "a tile made native";
            EXPECT_EQ(0u, tile->parentWidget()->internalWinId()) << "a cell made native";
        }
        EXPECT_EQ(window, tiles(world).front()->playWidget()->nativeParentWidget());
        expectWindowsRight(world, "opened");

        // Cells 0 and 3 change places: same sizes, new places.
        world.view->onItemSwitchLayoutItemRequested(world.view->item(0), world.view->item(3));
        ASSERT_TRUE(yq_test::waitFor([&] { return world.view->item(0)->geometry().topLeft() == QPoint(400, 400); }));
        expectWindowsRight(world, "cells swapped");

        // The grid moved inside its window, its size kept.
        world.view->move(37, 23);
        expectWindowsRight(world, "grid moved");

        world.view->setLayoutType(QD_LAYOUT_3X3, QD_ASPECT_1_1);
        expectWindowsRight(world, "3x3");
        world.view->setLayoutType(QD_LAYOUT_1X1, QD_ASPECT_1_1);
        expectWindowsRight(world, "1x1");
        world.view->setLayoutType(QD_LAYOUT_2X2, QD_ASPECT_1_1);
        expectWindowsRight(world, "2x2 again");

        // A cell made as large as the grid, the others left no room; and back.
        const QPoint inCell = world.view->item(1)->geometry().center();
        QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, inCell);
        ASSERT_EQ(world.view->size(), world.view->item(1)->size());
        expectWindowsRight(world, "one cell large");
        for (int i : {0, 2, 3}) {
            auto* tile = dynamic_cast<VideoWnd*>(world.view->item(i)->child());
            ASSERT_NE(nullptr, tile);
            EXPECT_LT(tile->playWidget()->windowPlace().right(), 0) << "cell " << i << " shows its picture";
        }
        QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, inCell);
        expectWindowsRight(world, "back from large");

        // The grid taken into a window of its own, as a detached page is,
        // larger there, and put back.
        QWidget* home = world.view->parentWidget();
        world.view->setParent(nullptr);
        world.view->setGeometry(100, 100, 1000, 700);
        world.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(world.view));
        expectWindowsRight(world, "own window");
        world.view->setParent(home);
        world.view->setGeometry(0, 0, 800, 800);
        world.view->show();
        expectWindowsRight(world, "put back");
        EXPECT_EQ(window, tiles(world).front()->playWidget()->nativeParentWidget());
    }
    YqLogic::ReleaseInstance();
}

} // namespace
