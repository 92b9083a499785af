// The grid with real tiles over the client SDK's test plug-ins: a view
// change while the old view's tiles are still connecting. Each tile's stop
// waits for its connect; meanwhile the carousel ticks and another view is
// asked for, and neither may open a view over the one being opened.
#include "GridWorld.h"

#include <QdRightHelper.h>
#include <VideoWnd.h>
#include <YqLogic.h>

#include <SdkTestSupport.h>
#include <qd/QdEvents.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using grid_test::GridWorld;
using grid_test::ItemSpec;
using grid_test::cameras;

namespace {

struct RightsOff {
    RightsOff() { QdRightHelper::_enableRightControl = false; }
    ~RightsOff() { QdRightHelper::_enableRightControl = true; }
};

} // namespace

TEST(GridTiles, AViewChangeDuringSlowConnectsWaitsForThemAndOpensOnce)
{
    RightsOff rights;
    {
        GridWorld world({{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)},
                         {"b", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)},
                         {"c", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)}},
                        1, true, true);
        ASSERT_TRUE(world.clientWorld().loggedIn());
        world.fakeTiles = false;
        sdk_test::TestPluginControl& server = world.clientWorld().server();
        server.setResult("QdConnectDevice.hold", 1);

        std::vector<CTreeNodeInfo*> views{world.viewNode("a"), world.viewNode("b")};
        world.send(YQ::NotifyViewCarousel, &views);
        ASSERT_EQ(world.viewNode("a"), world.view->viewNode());
        std::vector<QPointer<VideoWnd>> old;
        for (int i = 0; i < 4; ++i) {
            auto* tile = dynamic_cast<VideoWnd*>(world.view->item(i)->child());
            ASSERT_NE(nullptr, tile);
            EXPECT_FALSE(tile->canStopNow()) << "cell " << i << " is connecting";
            old.emplace_back(tile);
        }

        int refusedTicks = 0;
        bool openingMeanwhile = false;
        QTimer::singleShot(0, [&] {
            openingMeanwhile = world.view->isOpeningView();
            for (; refusedTicks < 5; ++refusedTicks)
                world.view->onCarouselTimerTimeout();
            world.open("c");
            server.setResult("QdConnectDevice.hold", 0);
        });
        // View "a" has time 0: the second tick opens "b", whose stop of the
        // old tiles waits for their connects.
        world.view->onCarouselTimerTimeout();
        world.view->onCarouselTimerTimeout();

        EXPECT_TRUE(openingMeanwhile);
        EXPECT_EQ(world.viewNode("b"), world.view->viewNode());
        EXPECT_FALSE(world.view->isOpeningView());
        EXPECT_TRUE(world.view->isViewCarouseling());
        for (int i = 0; i < 4; ++i) {
            auto* tile = dynamic_cast<VideoWnd*>(world.view->item(i)->child());
            ASSERT_NE(nullptr, tile) << "cell " << i;
            EXPECT_TRUE(old[i].isNull() || old[i] != tile);
        }
        ASSERT_TRUE(yq_test::waitFor([&] {
            for (const QPointer<VideoWnd>& tile : old) {
                if (!tile.isNull())
                    return false;
            }
            return true;
        })) << "the old tiles go once their connects have ended";
    }
    YqLogic::ReleaseInstance();
}

// Sixteen real tiles take stream frames and events from the plug-ins'
// threads while views open, rotate, are swapped for a view being deleted
// and the tab changes: nothing is lost track of, and no tile is left behind
// (run under the thread sanitizer, this is the grid's race check).
TEST(GridTiles, SixteenTilesFedFromPluginThreadsAsViewsOpenRotateAndClose)
{
    RightsOff rights;
    {
        GridWorld world({{"a", QD_LAYOUT_4X4, QD_ASPECT_1_1, 0, cameras(16)},
                         {"b", QD_LAYOUT_4X4, QD_ASPECT_1_1, 0, cameras(16)},
                         {"c", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}},
                        1, true, true);
        ASSERT_TRUE(world.clientWorld().loggedIn());
        world.fakeTiles = false;
        sdk_test::TestPluginControl& device = world.clientWorld().server();
        device.setClip(display_test::mediaPath("clip_480p.h264"), 640, 480, 25);
        device.setPace(4);

        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::thread events([&] {
            // Stream started, no data, and a heartbeat, round and round. Each
            // next one waits for a turn of the GUI thread: every event becomes
            // one for each tile there, and a feed faster than the GUI thread
            // handles them (as under the race detector) only heaps them up.
            const int types[] = {qd::plugin_event::StreamStarted, qd::plugin_event::NoData,
                                 qd::plugin_event::Heartbeat};
            for (int i = 0; !stop.load() && i < 20000; ++i) {
                device.fireEvent(types[i % 3], {});
                QMetaObject::invokeMethod(qApp, [] {}, Qt::BlockingQueuedConnection);
            }
            ended.store(true);
        });
        std::vector<CTreeNodeInfo*> rotation{world.viewNode("a"), world.viewNode("b")};
        for (int round = 0; round < 4; ++round) {
            world.open("a");
            yq_test::waitFor([] { return false; }, 150);
            world.send(YQ::NotifyViewCarousel, &rotation);
            world.view->onCarouselTimerTimeout();
            world.view->onCarouselTimerTimeout();
            yq_test::waitFor([] { return false; }, 150);
            world.send(YQ::NotifyViewDeleting, world.view->viewNode());
            world.open("c");
            world.view->setTab(YQ::PlayBackTab);
            world.view->setTab(YQ::RealPlayTab);
            yq_test::waitFor([] { return false; }, 100);
        }
        world.open("b");
        EXPECT_TRUE(yq_test::waitFor([&] {
            for (int i = 0; i < 16; ++i) {
                auto* tile = dynamic_cast<VideoWnd*>(world.view->item(i)->child());
                if (tile == nullptr || !tile->isPlaying())
                    return false;
            }
            return true;
        })) << "the last view's 16 tiles play";
        stop.store(true);
        // The event thread may be waiting for the GUI thread.
        EXPECT_TRUE(yq_test::waitFor([&] { return ended.load(); }));
        events.join();
        EXPECT_EQ(world.viewNode("b"), world.view->viewNode());
    }
    YqLogic::ReleaseInstance();
}
