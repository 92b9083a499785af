// The grid with real tiles over the client SDK's test plug-ins: a view
// change while the old view's tiles are still connecting. Each tile's stop
// waits for its connect; meanwhile the carousel ticks and another view is
// asked for, and neither may open a view over the one being opened.
#include "GridWorld.h"

#include <QdRightHelper.h>
#include <VideoWnd.h>
#include <YqLogic.h>

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using grid_test::GridWorld;
using grid_test::ItemSpec;

namespace {

std::vector<ItemSpec> cameras(int count)
{
    std::vector<ItemSpec> items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, QD_CAMERA_VIEW_ITEM, "ch-" + std::to_string(i % 4 + 1)});
    return items;
}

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
