// Carousel cells in the grid with real tiles over the client SDK's test
// plug-ins: carousels turning fast while their views reopen, the tab
// changes and stop all and start all come, with frames and events coming
// from the plug-ins' threads (under the thread sanitizer, the carousel's
// race check).
#include "GridWorld.h"

#include <LoopPlayWnd.h>
#include <QdRightHelper.h>
#include <VideoWnd.h>
#include <YqLogic.h>

#include <SdkTestSupport.h>
#include <qd/QdEvents.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using grid_test::GridWorld;
using grid_test::ItemSpec;

namespace {

// The carousels' rotation step: they turn fast.
constexpr int kTickMs = 5;

struct Seams {
    Seams()
    {
        QdRightHelper::_enableRightControl = false;
        LoopPlayWnd::setTickInterval(kTickMs);
    }
    ~Seams()
    {
        QdRightHelper::_enableRightControl = true;
        LoopPlayWnd::setTickInterval(1000);
    }
};

// Gives every carousel cell of the view its entries, as the shared-data
// library fills them: an array of its own for each record.
void fillCarousels(CTreeNodeInfo* view, const std::vector<std::string>& channels)
{
    for (CTreeNodeInfo* node : view->GetChildrenNode()) {
        QD_VIEW_ITEM_RECORD* item = node->GetViewItem();
        if (item == nullptr || item->itemKind != QD_CAROUSEL_VIEW_ITEM)
            continue;
        auto* entries = new __tagQdCarouselItem[channels.size()];
        std::memset(entries, 0, sizeof(__tagQdCarouselItem) * channels.size());
        for (size_t i = 0; i < channels.size(); ++i) {
            // Each cell starts elsewhere in the list.
            const std::string& channel = channels[(i + static_cast<size_t>(item->itemNumber)) % channels.size()];
            qd::writeText(entries[i].ChannelGuid, channel);
            entries[i].ShowTime = 1;
            entries[i].nIndex = static_cast<int>(i);
            entries[i].VideoStreamType = static_cast<int>(i % 2);
        }
        item->carouselItems = entries;
        item->carouselCount = static_cast<int>(channels.size());
    }
}

// Each carousel's entry, whether its timer runs and whether its tile could
// stop now: what a carousel that did not turn was doing.
std::string describe(const std::vector<QPointer<LoopPlayWnd>>& carousels)
{
    std::string out;
    for (const QPointer<LoopPlayWnd>& wnd : carousels) {
        if (wnd == nullptr) {
            out += " [gone]";
            continue;
        }
        out += " [entry " + std::to_string(wnd->currentIndex()) + (wnd->isTurning() ? " turning" : " still") +
               (wnd->tile()->canStopNow() ? " idle]" : " connecting]");
    }
    return out;
}

std::vector<QPointer<LoopPlayWnd>> carouselsOf(PlayView* view, int cells)
{
    std::vector<QPointer<LoopPlayWnd>> out;
    for (int i = 0; i < cells; ++i) {
        if (auto* wnd = dynamic_cast<LoopPlayWnd*>(view->item(i)->child()))
            out.emplace_back(wnd);
    }
    return out;
}

// Every cell's tile, a carousel's own included, has finished connecting.
bool allTilesIdle(PlayView* view, int cells)
{
    for (int i = 0; i < cells; ++i) {
        IChild* child = view->item(i)->child();
        VideoWnd* tile = dynamic_cast<VideoWnd*>(child);
        if (auto* wnd = dynamic_cast<LoopPlayWnd*>(child))
            tile = wnd->tile();
        if (tile == nullptr || !tile->canStopNow())
            return false;
    }
    return true;
}

} // namespace

TEST(CarouselGrid, CarouselsTurnAsViewsReopenTabsChangeAndStopAllComes)
{
    Seams seams;
    {
        const int carousel = QD_CAROUSEL_VIEW_ITEM;
        GridWorld world({{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0,
                          {{0, carousel, ""}, {1, carousel, ""}, {2, carousel, ""}, {3, carousel, ""}}},
                         {"b", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0,
                          {{0, carousel, ""}, {1, QD_CAMERA_VIEW_ITEM, "ch-1"}, {2, carousel, ""},
                           {3, QD_CAMERA_VIEW_ITEM, "ch-4"}}}},
                        1, true, true);
        ASSERT_TRUE(world.clientWorld().loggedIn());
        world.fakeTiles = false;
        fillCarousels(world.viewNode("a"), {"ch-1", "ch-2", "ch-3"});
        fillCarousels(world.viewNode("b"), {"ch-2", "ch-4"});
        sdk_test::TestPluginControl& server = world.clientWorld().server();
        server.setClip(display_test::mediaPath("clip_480p.h264"), 640, 480, 25);
        server.setPace(4);

        std::atomic<bool> stop{false};
        std::thread events([&] {
            const int types[] = {qd::plugin_event::StreamStarted, qd::plugin_event::NoData,
                                 qd::plugin_event::Heartbeat};
            for (int i = 0; !stop.load() && i < 20000; ++i) {
                server.fireEvent(types[i % 3], {});
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

        YQ::_TOOLBAR_COMMAND stopAll;
        std::memset(&stopAll, 0, sizeof(stopAll));
        stopAll.command = 5;
        YQ::_TOOLBAR_COMMAND startAll = stopAll;
        startAll.command = 6;
        struct Step {
            const char* what;
            std::function<void()> run;
        };
        const std::vector<Step> steps{
            {"open a", [&] { world.open("a"); }},
            {"open b", [&] { world.open("b"); }},
            {"stop all", [&] { world.send(YQ::NotifyToolBarCommand, &stopAll); }},
            {"start all", [&] { world.send(YQ::NotifyToolBarCommand, &startAll); }},
            {"playback tab", [&] { world.view->setTab(YQ::PlayBackTab); }},
            {"real-time tab", [&] { world.view->setTab(YQ::RealPlayTab); }},
            {"open a again", [&] { world.open("a"); }},
        };
        std::vector<QPointer<LoopPlayWnd>> earlier;
        for (int round = 0; round < 3; ++round) {
            for (const Step& step : steps) {
                step.run();
                yq_test::waitFor([] { return false; }, 120);
                for (const QPointer<LoopPlayWnd>& wnd : carouselsOf(world.view, 4))
                    earlier.push_back(wnd);
            }
        }

        // The last view but one is left only once all its tiles have
        // connected, its carousels held still meanwhile: closing it then
        // waits for no connect, so nothing but the event loop deletes the
        // windows closed before it.
        LoopPlayWnd::setTickInterval(3600 * 1000);
        world.open("b");
        EXPECT_TRUE(yq_test::waitFor([&] { return allTilesIdle(world.view, 4); })) << "the tiles of b connected";
        LoopPlayWnd::setTickInterval(kTickMs);
        // The last view's four carousels turn on: each plays another entry
        // within a bounded wait.
        world.open("a");
        std::vector<QPointer<LoopPlayWnd>> last = carouselsOf(world.view, 4);
        ASSERT_EQ(4u, last.size());
        std::vector<int> first;
        for (const QPointer<LoopPlayWnd>& wnd : last)
            first.push_back(wnd->currentIndex());
        EXPECT_TRUE(yq_test::waitFor([&] {
            for (size_t i = 0; i < last.size(); ++i) {
                if (last[i] == nullptr || last[i]->currentIndex() == first[i])
                    return false;
            }
            return true;
        })) << "every carousel turned:" << describe(last);
        stop.store(true);
        events.join();

        // The windows of the views closed meanwhile are gone. The test turns
        // the events without an event loop running, where a deletion the
        // grid posted from the test's own call is carried out only on an
        // explicit request (or inside a stop that waited for a connect):
        // requested here, as the application's loop would carry it out.
        EXPECT_TRUE(yq_test::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const QPointer<LoopPlayWnd>& wnd : earlier) {
                if (wnd != nullptr && std::find(last.begin(), last.end(), wnd) == last.end())
                    return false;
            }
            return true;
        })) << "windows left of closed views:" << describe(earlier);
    }
    YqLogic::ReleaseInstance();
}
