// The grid: layouts and aspect ratios, views opened into the cells, fills,
// double-clicked cameras, maximising, swaps, the view carousel, routing of
// notifications, and a view change while a tile's stop waits for its
// connect.
#include "GridWorld.h"

#include <LayoutItem.h>
#include <PlayView.h>

#include <yq/YqTypes.h>

#include <QEventLoop>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using grid_test::GridWorld;
using grid_test::ItemSpec;
using grid_test::cameras;
using grid_test::ViewSpec;

namespace {

// Checks PlayView from outside, either bare for cell geometry or in a GridWorld, whose fake
// windows note the calls and notifications they get. Views are opened by node, the grid puts a
// window into each filled cell, and the tests read the result from the cells, the fakes and
// world.sent, which holds what the grid itself sent out. The view carousel is stepped by calling
// its timer slot, so no real seconds pass. Where a test needs the grid in the middle of closing a
// view, it hangs code on a fake's onStop, which runs inside that stop.
std::vector<ItemSpec> empties(int count)
{
    std::vector<ItemSpec> items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, QD_EMPTY_VIEW_ITEM, ""});
    return items;
}

} // namespace

TEST(PlayViewLayout, CellsTileTheGridAsEachLayoutSays)
{
    struct Case {
        int layout;
        int width;
        int height;
        int count;
        std::vector<std::pair<int, QRect>> cells;
    };
    // Expected rectangles follow from rows and columns. 3X4 is 3 rows by 4 columns: 1000 / 4 = 250
    // wide, 600 / 3 = 200 high, so cell 5 is row 1, column 1 at (250, 200). 1P12 is a 4 by 4
    // raster of 200 pixels whose cell 5 takes the middle four squares, 1P5 a 3 by 3 raster whose
    // cell 0 takes 2 by 2. For 2X3 on 1001 pixels the columns start at 333.67 and 667.33, cut to
    // 333 and 667, with a width of 333, so pixel 666 belongs to no cell.
    const Case cases[] = {
        {QD_LAYOUT_3X4, 1000, 600, 12, {{0, {0, 0, 250, 200}}, {5, {250, 200, 250, 200}}, {11, {750, 400, 250, 200}}}},
        {QD_LAYOUT_1P12, 800, 800, 13,
         {{0, {0, 0, 200, 200}}, {4, {0, 200, 200, 200}}, {5, {200, 200, 400, 400}}, {6, {600, 200, 200, 200}},
          {7, {0, 400, 200, 200}}, {8, {600, 400, 200, 200}}, {9, {0, 600, 200, 200}}, {12, {600, 600, 200, 200}}}},
        {QD_LAYOUT_2P18, 1200, 600, 20,
         {{0, {0, 0, 600, 300}}, {1, {600, 0, 600, 300}}, {2, {0, 300, 200, 100}}, {7, {1000, 300, 200, 100}},
          {8, {0, 400, 200, 100}}, {19, {1000, 500, 200, 100}}}},
        {QD_LAYOUT_1P5, 900, 600, 6,
         {{0, {0, 0, 600, 400}}, {1, {600, 0, 300, 200}}, {2, {600, 200, 300, 200}}, {3, {0, 400, 300, 200}},
          {5, {600, 400, 300, 200}}}},
        {QD_LAYOUT_1P7, 800, 400, 8,
         {{0, {0, 0, 600, 300}}, {1, {600, 0, 200, 100}}, {3, {600, 200, 200, 100}}, {4, {0, 300, 200, 100}},
          {7, {600, 300, 200, 100}}}},
        // Three columns on 1001 pixels: truncation leaves 1-pixel seams.
        {QD_LAYOUT_2X3, 1001, 600, 6, {{0, {0, 0, 333, 300}}, {1, {333, 0, 333, 300}}, {2, {667, 0, 333, 300}}}},
        {QD_LAYOUT_1X1, 640, 480, 1, {{0, {0, 0, 640, 480}}}},
        {QD_LAYOUT_2X2, 640, 480, 4, {{3, {320, 240, 320, 240}}}},
        {QD_LAYOUT_3X2, 600, 600, 6, {{5, {300, 400, 300, 200}}}},
        {QD_LAYOUT_3X3, 900, 900, 9, {{8, {600, 600, 300, 300}}}},
        {QD_LAYOUT_4X4, 800, 800, 16, {{15, {600, 600, 200, 200}}}},
        {QD_LAYOUT_5X5, 1000, 1000, 25, {{24, {800, 800, 200, 200}}}},
        {QD_LAYOUT_6X6, 600, 600, 36, {{35, {500, 500, 100, 100}}}},
        {QD_LAYOUT_7X7, 700, 700, 49, {{48, {600, 600, 100, 100}}}},
        {QD_LAYOUT_8X8, 800, 800, 64, {{63, {700, 700, 100, 100}}}},
        {QD_LAYOUT_9X9, 900, 900, 81, {{80, {800, 800, 100, 100}}}},
        {QD_LAYOUT_10X10, 1000, 1000, 100, {{99, {900, 900, 100, 100}}}},
        {QD_LAYOUT_4X3, 600, 800, 12, {{11, {400, 600, 200, 200}}}},
        {QD_LAYOUT_6X8, 800, 600, 48, {{47, {700, 500, 100, 100}}}},
        {QD_LAYOUT_8X6, 600, 800, 48, {{47, {500, 700, 100, 100}}}},
        {QD_LAYOUT_9X12, 1200, 900, 108, {{107, {1100, 800, 100, 100}}}},
        {QD_LAYOUT_12X9, 900, 1200, 108, {{107, {800, 1100, 100, 100}}}},
    };
    // One grid serves all the layouts, so a change to a smaller one must also hide the cells the
    // larger one had shown.
    PlayView view;
    view.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        view.resize(c.width, c.height);
        view.setLayoutType(static_cast<__enumQdViewLayoutType>(c.layout), QD_ASPECT_1_1);
        EXPECT_EQ(c.count, view.numToShow());
        // The grid keeps a fixed set of cells and a layout only decides how many of them show;
        // those from its count upwards must be hidden.
        for (int i = 0; i < PlayView::kCellCount; ++i)
            ASSERT_EQ(i >= c.count, view.item(i)->isHidden()) << "cell " << i;
        for (const auto& [index, rect] : c.cells)
            EXPECT_EQ(rect, view.item(index)->geometry()) << "cell " << index;
    }
    // A resize places the cells again: 9 columns of 44.4 and 12 rows of 33.3.
    view.resize(400, 400);
    // Cell 107 is row 11, column 8 of the last layout: 8 * 400 / 9 = 355.6 and 11 * 400 / 12 =
    // 366.7, both cut down. Position and size are each computed from the fraction; 8 * 44 = 352
    // would be wrong.
    EXPECT_EQ(QRect(355, 366, 44, 33), view.item(107)->geometry());
}

TEST(PlayViewLayout, TheAspectPropertyReachesEveryPlacedWindowAndNoLayoutHidesAll)
{
    GridWorld world({{"v", QD_LAYOUT_3X4, QD_ASPECT_4_3, 0, cameras(12)}});
    world.open("v");
    ASSERT_EQ(12u, world.tiles.size());
    struct Case {
        int property;
        double ratio;
    };
    // The last two values, 9 and -3, are no known aspect and have to fall back to 1.0.
    const Case cases[] = {{QD_ASPECT_4_3, 1.33}, {QD_ASPECT_4_3_PORTRAIT, 0.75}, {QD_ASPECT_16_9, 1.78},
                          {QD_ASPECT_16_9_PORTRAIT, 0.56}, {QD_ASPECT_1_1, 1.0}, {9, 1.0}, {-3, 1.0}};
    for (const Case& c : cases) {
        world.view->setLayoutType(QD_LAYOUT_3X4, static_cast<__enumQdViewLayoutTypeProperty>(c.property));
        EXPECT_DOUBLE_EQ(c.ratio, world.view->scale());
        // The grid's own scale is not enough: the ratio must also have been handed to the window
        // in every shown cell.
        for (int i = 0; i < 12; ++i)
            EXPECT_DOUBLE_EQ(c.ratio, world.tileIn(i)->scale()) << "property " << c.property << " cell " << i;
    }

    world.view->setSelectedWndIndex(3);
    // A layout the grid does not know shows no cells, yet it neither clears the selection nor
    // destroys the windows, so a later valid layout can show them again.
    world.view->setLayoutType(static_cast<__enumQdViewLayoutType>(-1), QD_ASPECT_4_3);
    EXPECT_EQ(0, world.view->numToShow());
    for (int i = 0; i < PlayView::kCellCount; ++i)
        EXPECT_TRUE(world.view->item(i)->isHidden());
    EXPECT_EQ(3, world.view->getSelectedWndIndex());
    EXPECT_NE(nullptr, world.view->getVideoWndInfo(3)) << "hidden cells keep their windows";
    EXPECT_EQ(nullptr, world.view->getVideoWndInfo(-1));
    EXPECT_EQ(nullptr, world.view->getVideoWndInfo(121));
}

TEST(PlayViewOpen, AViewFillsItsCellsByPositionAndReportsItsChannels)
{
    // The items of "v" are listed out of order (3, 0, 1, 2), so a grid that filled cells in list
    // order instead of by position would fail. "short" has 3 items for 4 cells, and "far" puts its
    // item at position 5 of a one-cell layout.
    GridWorld world({{"v",
                      QD_LAYOUT_2X2,
                      QD_ASPECT_1_1,
                      0,
                      {{3, QD_CAMERA_VIEW_ITEM, "ch-2"},
                       {0, QD_WEB_VIEW_ITEM, ""},
                       {1, QD_EMPTY_VIEW_ITEM, ""},
                       {2, QD_CAMERA_VIEW_ITEM, "ch-1"}}},
                     {"short", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(3)},
                     {"far", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{5, QD_CAMERA_VIEW_ITEM, "ch-1"}}}});
    world.open("v");
    EXPECT_EQ(world.viewNode("v"), world.view->viewNode());
    // The numbers are the cells' child types as they come out here: 2 for the web item, 0 for the
    // empty one, 1 for a camera.
    const std::vector<int> kinds{2, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kinds[i], world.view->item(i)->childType()) << "cell " << i;

    // The window's life in its cell, in order; it covers the cell less the
    // frame.
    FakeWnd* tile = world.tileIn(3);
    ASSERT_NE(nullptr, tile);
    // Tab, state and scale have to be known before init, and the node comes after init. The cell
    // is 400 by 400, and a frame of 1 pixel on each side leaves 398 by 398 at (1, 1).
    EXPECT_EQ((QStringList{"setTab:1", "setState:0", "setScale:1", "init", "setNode", "setShow:1",
                           "setPos:1,1,398,398"}),
              tile->calls.mid(0, 7));
    EXPECT_EQ("ch-2", tile->channelGuid());

    // 26 before, 27 after, then the channels in cell order.
    const std::vector<int> types = world.sentTypes();
    // Other notifications may come in between, so just the first and the last two are fixed.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(YQ::NotifyViewOpening, types.front());
    EXPECT_EQ((std::vector<int>{YQ::NotifyViewOpened, YQ::NotifyCellChannels}),
              std::vector<int>(types.end() - 2, types.end()));
    const auto* channels = static_cast<const std::vector<__tagQdChannelParam*>*>(world.sent.back().data);
    // Cell 2 holds ch-1 and cell 3 ch-2, so the expected order is that of the cells and the
    // reverse of the item list. The web and the empty cell add nothing.
    ASSERT_EQ(2u, channels->size());
    EXPECT_EQ("ch-1", qd::readText((*channels)[0]->guid));
    EXPECT_EQ("ch-2", qd::readText((*channels)[1]->guid));

    // Opening another view unInits every window first.
    world.open("short");
    // The fake records its deletion and stays readable, so the old pointer can still be asked
    // after the view has changed.
    EXPECT_TRUE(tile->calls.contains("unInit"));
    EXPECT_TRUE(tile->deleted);
    EXPECT_EQ(4, world.view->numToShow()) << "an item count unlike the layout's gives an empty grid";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, world.view->item(i)->child());
    world.open("far");
    EXPECT_EQ(nullptr, world.view->item(0)->child()) << "a position outside the layout fills nothing";

    // Opening null is how a view is closed: no node stays and no cell is shown.
    world.send(YQ::NotifyOpenView, nullptr);
    EXPECT_EQ(nullptr, world.view->viewNode());
    EXPECT_EQ(0, world.view->numToShow());
}

// A view of more windows than one turn makes: the call fills the first
// cells, later turns the rest, and the open ends with 27 and 20 as a whole
// one does. A notification that comes meanwhile first has every cell
// filled, and only then reaches them.
TEST(PlayViewOpen, ALargeViewFillsItsCellsOverTurnsAndWhateverComesMeanwhileMeetsThemAllFilled)
{
    // Nine windows are more than kWindowsPerTurn, which the test needs to catch the grid half
    // filled.
    GridWorld world({{"nine", QD_LAYOUT_3X3, QD_ASPECT_1_1, 0, cameras(9)}});
    const auto filled = [&] {
        int count = 0;
        for (int i = 0; i < 9; ++i)
            count += world.tileIn(i) != nullptr ? 1 : 0;
        return count;
    };
    // Returns the types sent after a remembered position, so the second round does not see the
    // notifications of the first.
    const auto sentSince = [&](size_t from) {
        const std::vector<int> types = world.sentTypes();
        return std::vector<int>(types.begin() + static_cast<long>(from), types.end());
    };

    // The second round opens the view that is already on screen. That only kWindowsPerTurn cells
    // are filled right after the request shows that the old windows were removed first.
    for (bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "a notification meanwhile" : "left to the event loop");
        const size_t before = world.sent.size();
        // Sent as a plain notification, so that control comes back while cells are still unfilled
        // and the pending state can be checked.
        world.send(YQ::NotifyOpenView, world.viewNode("nine"));
        EXPECT_TRUE(world.view->isOpeningView());
        EXPECT_EQ(PlayView::kWindowsPerTurn, filled());
        EXPECT_EQ(std::vector<int>{YQ::NotifyViewOpening}, sentSince(before));
        if (interrupted) {
            const int play = YQ::PlayControlForward;
            // Handling this notification has to finish the pending fill first. Otherwise cells
            // filled later would miss it, and the loop below would find a null tile or an older
            // lastNotify.
            world.send(YQ::NotifyPlayControl, &play);
            for (int i = 0; i < 9; ++i) {
                ASSERT_NE(nullptr, world.tileIn(i)) << "cell " << i;
                EXPECT_EQ(YQ::NotifyPlayControl, world.tileIn(i)->lastNotify) << "cell " << i;
            }
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !world.view->isOpeningView(); }, 60000));
        }
        EXPECT_FALSE(world.view->isOpeningView());
        EXPECT_EQ(9, filled());
        const std::vector<int> types = sentSince(before);
        ASSERT_GE(types.size(), 3u);
        // 26, 27 and 20 must come first and in this order in both rounds, even when the
        // notification forces the fill to end early.
        EXPECT_EQ((std::vector<int>{YQ::NotifyViewOpening, YQ::NotifyViewOpened, YQ::NotifyCellChannels}),
                  std::vector<int>(types.begin(), types.begin() + 3));
    }
}

TEST(PlayViewOpen, DeletingTheShownViewClosesIt)
{
    GridWorld world(
        {{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)}, {"w", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)}});
    world.open("v");
    // The deletion of a view that is not on screen must leave the shown one alone; the second one
    // names the shown view and closes it.
    world.send(YQ::NotifyViewDeleting, world.viewNode("w"));
    EXPECT_EQ(world.viewNode("v"), world.view->viewNode());
    world.send(YQ::NotifyViewDeleting, world.viewNode("v"));
    EXPECT_EQ(nullptr, world.view->viewNode());
}

TEST(PlayViewFill, ANodeListFillsTheVisibleCellsOnlyAndNotAMaximisedGrid)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, empties(4)},
                     {"w", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, empties(4)}});
    world.open("v");
    // Six nodes for four cells, with channels 1, 2, 3, 4, 1, 2. The last two find no visible cell
    // and must be dropped, not put into the hidden cells 4 and 5.
    std::vector<CTreeNodeInfo*> nodes;
    for (int i = 0; i < 6; ++i)
        nodes.push_back(world.channelNode("ch-" + std::to_string(i % 4 + 1)));
    world.send(YQ::NotifyAutoFill, &nodes);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ("ch-" + std::to_string(i + 1), world.tileIn(i)->channelGuid());
    EXPECT_EQ(nullptr, world.view->item(4)->child());
    EXPECT_EQ(4u, world.tiles.size());
    EXPECT_EQ(3, world.view->getSelectedWndIndex()) << "each drop selects its cell";

    world.open("w");
    // In the 800 by 800 grid the point (500, 500) lies in cell 3. While it is maximised the other
    // cells have no area, and the fill must put nothing into them.
    QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    ASSERT_EQ(world.view->item(3), world.view->maxItem());
    world.send(YQ::NotifyAutoFill, &nodes);
    EXPECT_EQ(nullptr, world.view->item(0)->child());
}

TEST(PlayViewDoubleClick, ACameraGoesToTheNextEmptyCellFromTheSelectedOneWithoutWrapping)
{
    GridWorld world({{"v",
                      QD_LAYOUT_2X2,
                      QD_ASPECT_1_1,
                      0,
                      {{0, QD_EMPTY_VIEW_ITEM, ""},
                       {1, QD_CAMERA_VIEW_ITEM, "ch-1"},
                       {2, QD_EMPTY_VIEW_ITEM, ""},
                       {3, QD_CAMERA_VIEW_ITEM, "ch-2"}}}});
    world.open("v");
    CTreeNodeInfo* camera = world.channelNode("ch-3");
    CTreeNodeInfo* device = camera->GetParentNode();

    // Opening a view leaves no cell selected, and without a starting cell the camera has nowhere
    // to go, although cells 0 and 2 are empty.
    world.send(YQ::NotifyPlayCamera, camera);
    EXPECT_EQ(nullptr, world.view->item(0)->child()) << "no cell selected";

    // The search runs upwards from the selected cell: from 1 the next empty one is 2. The device
    // node in between must not use that cell up.
    world.view->setSelectedWndIndex(1);
    world.send(YQ::NotifyPlayCamera, device);
    EXPECT_EQ(nullptr, world.view->item(2)->child()) << "only cameras";
    world.send(YQ::NotifyPlayCamera, camera);
    ASSERT_NE(nullptr, world.tileIn(2));
    EXPECT_EQ("ch-3", world.tileIn(2)->channelGuid());
    EXPECT_EQ(2, world.view->getSelectedWndIndex());

    // From cell 2 every cell to the last is full: cell 0 stays empty.
    world.send(YQ::NotifyPlayCamera, world.channelNode("ch-4"));
    // The camera just placed has moved the selection to cell 2, and from there cells 2 and 3 are
    // full. The search ends at the last cell instead of wrapping to the empty cell 0.
    EXPECT_EQ(nullptr, world.view->item(0)->child());
}

TEST(PlayViewMaximise, ADoubleClickMaximisesTheCellAndASecondRestoresTheLayout)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}});
    world.open("v");
    QTest::mouseDClick(world.view, Qt::RightButton, Qt::NoModifier, QPoint(500, 100));
    EXPECT_EQ(nullptr, world.view->maxItem()) << "left button only";

    // The point (500, 100) is in the right half and the upper row, hence cell 1.
    QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    LayoutItem* cell = world.view->item(1);
    ASSERT_EQ(cell, world.view->maxItem());
    EXPECT_EQ(QRect(0, 0, 800, 800), cell->geometry());
    // The other cells are shrunk to nothing rather than hidden, so the maximised one receives
    // every later click.
    EXPECT_EQ(QRect(0, 0, 0, 0), world.view->item(0)->geometry());
    EXPECT_TRUE(world.tileIn(1)->maxed());
    // A resize while maximised must keep the cell over the whole grid and not lay out the 2 by 2
    // cells again.
    world.view->resize(600, 600);
    EXPECT_EQ(QRect(0, 0, 600, 600), cell->geometry());

    // The point (10, 10) would be cell 0 in the normal layout, but the maximised cell covers it,
    // so this click restores. The layout then uses the new size: 600 / 2 = 300.
    QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(nullptr, world.view->maxItem());
    EXPECT_FALSE(world.tileIn(1)->maxed());
    EXPECT_EQ(QRect(300, 0, 300, 300), cell->geometry());

    // A tab change restores a maximised cell too.
    QTest::mouseDClick(world.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The double click before this hit cell 0, since the layout was normal again; the tab change
    // has to undo it without another click.
    world.view->preSetTab();
    EXPECT_EQ(nullptr, world.view->maxItem());
    EXPECT_EQ(QRect(0, 0, 300, 300), world.view->item(0)->geometry());
}

TEST(PlayViewSwap, TwoCellsTradePlacesOnceAndASecondRequestDuringTheAnimationIsIgnored)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}});
    world.open("v");
    LayoutItem* a = world.view->item(0);
    LayoutItem* b = world.view->item(3);
    LayoutItem* c = world.view->item(1);
    world.view->onItemSwitchLayoutItemRequested(a, b);
    // Comes while the first swap is still moving. Taking it would start a new move from half-way
    // positions, so cell 1 must end where it began.
    world.view->onItemSwitchLayoutItemRequested(a, c);
    auto* animation = world.view->findChildren<QPropertyAnimation*>().front();
    // The end positions hold only once the animation has stopped, so the geometry must not be read
    // earlier.
    ASSERT_TRUE(yq_test::waitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(QRect(400, 400, 400, 400), a->geometry());
    EXPECT_EQ(QRect(0, 0, 400, 400), b->geometry());
    EXPECT_EQ(QRect(400, 0, 400, 400), c->geometry());
    // The swap is one of appearance: the cell keeps its Index, and outside view editing the stored
    // item keeps its number too.
    EXPECT_EQ(0, a->Index);
    EXPECT_EQ(0, a->viewItemNode()->GetViewItem()->itemNumber) << "outside view editing the items keep their places";

    // In view editing the items' positions change with the cells.
    world.view->setState(YQ::SettingState);
    // In view editing the numbers are exchanged at the request itself, not at the end of the
    // animation, so they can be read right away: c gets 3 and b gets 1. The model is marked as
    // changed too, since the stored view now differs.
    world.view->onItemSwitchLayoutItemRequested(c, b);
    EXPECT_EQ(3, c->viewItemNode()->GetViewItem()->itemNumber);
    EXPECT_EQ(1, b->viewItemNode()->GetViewItem()->itemNumber);
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
    ASSERT_TRUE(yq_test::waitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    // The next layout pass puts every cell back at its index.
    world.view->resize(800, 800);
    // Places cells by Index and not by where the swap had left them, so a returns to the upper
    // left. The size is already 800 by 800, so the layout call is what starts the pass.
    world.view->setLayoutType(QD_LAYOUT_2X2, QD_ASPECT_1_1);
    EXPECT_EQ(QRect(0, 0, 400, 400), a->geometry());
}

TEST(PlayViewCarousel, EachViewStaysItsCarouselTimePlusTwoTicks)
{
    GridWorld world({{"a", QD_LAYOUT_1X1, QD_ASPECT_1_1, 3, cameras(1)},
                     {"b", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)},
                     {"c", QD_LAYOUT_1X1, QD_ASPECT_1_1, 1, cameras(1)}});
    std::vector<CTreeNodeInfo*> one{world.viewNode("a")};
    world.send(YQ::NotifyViewCarousel, &one);
    EXPECT_FALSE(world.view->isViewCarouseling()) << "one view is no carousel";

    // Times 3, 0 and 1 give stays of 5, 2 and 3 ticks.
    std::vector<CTreeNodeInfo*> views{world.viewNode("a"), world.viewNode("b"), world.viewNode("c")};
    world.send(YQ::NotifyViewCarousel, &views);
    ASSERT_TRUE(world.view->isViewCarouseling());
    // One object is read before and after the stop, so the flag has to come from the shared
    // settings each time, not from a copy made here.
    ClientParams params;
    EXPECT_TRUE(params.viewCarouseling());

    // The view shown after each tick; a view of time T stays T + 2 ticks,
    // and after the last the first comes again.
    const char* expected[] = {"a", "a", "a", "a", "b", "b", "c", "c", "c", "a"};
    // "a" is on screen before the first tick, so its 5 ticks are the four that leave it there and
    // the fifth, which opens "b". "b" leaves at tick 7 and "c" at tick 10, back to "a".
    EXPECT_EQ(world.viewNode("a"), world.view->viewNode());
    for (const char* guid : expected) {
        world.view->onCarouselTimerTimeout();
        EXPECT_EQ(world.viewNode(guid), world.view->viewNode()) << guid;
    }

    // A carousel list stops a running carousel whatever it holds; the view
    // on screen stays.
    world.send(YQ::NotifyViewCarousel, &one);
    // The list holds one view, too few for a new carousel, but the running one is stopped all the
    // same.
    EXPECT_FALSE(world.view->isViewCarouseling());
    EXPECT_FALSE(params.viewCarouseling());
    EXPECT_EQ(world.viewNode("a"), world.view->viewNode());

    world.send(YQ::NotifyViewCarousel, &views);
    // Being told the real-time tab leaves the carousel running; just the change to playback ends
    // it.
    world.view->setTab(YQ::RealPlayTab);
    EXPECT_TRUE(world.view->isViewCarouseling());
    world.view->setTab(YQ::PlayBackTab);
    EXPECT_FALSE(world.view->isViewCarouseling()) << "the playback tab stops it";
}

// A tile's stop waits, turning the event loop without user input, until its
// connect worker is done. Meanwhile the carousel ticks and another view is
// asked for: neither may open a view over the one being opened.
TEST(PlayViewCarousel, TicksAndViewRequestsWaitWhileAStopWaitsForASlowConnect)
{
    GridWorld world({{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)},
                     {"b", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)},
                     {"c", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)}});
    std::vector<CTreeNodeInfo*> views{world.viewNode("a"), world.viewNode("b")};
    world.send(YQ::NotifyViewCarousel, &views);
    ASSERT_EQ(world.viewNode("a"), world.view->viewNode());

    // The tile in cell 0 is still connecting when the next view opens.
    std::atomic<bool> release{false};
    // Plays the part of a connect worker: it runs until release is set, which happens after the
    // nested ticks and the view request. The stop therefore cannot end before they were tried.
    std::unique_ptr<QThread> connect(QThread::create([&] {
        while (!release.load())
            QThread::msleep(1);
    }));
    connect->start();
    int ticksDuringStop = 0;
    bool openingDuringStop = false;
    // Called by the grid while it closes view "a" on the way to "b", so what happens in here meets
    // the grid half-way through an opening.
    world.tileIn(0)->onStop = [&] {
        QEventLoop wait;
        QObject::connect(connect.get(), &QThread::finished, &wait, &QEventLoop::quit);
        // Queued now and run by the loop below, as a real timer or click handler would be during
        // such a wait.
        QTimer::singleShot(0, [&] {
            openingDuringStop = world.view->isOpeningView();
            // View "b" has time 0 and would be left after 2 ticks, so 5 ticks are enough to carry
            // the carousel past it if they were counted.
            for (int i = 0; i < 5; ++i, ++ticksDuringStop)
                world.view->onCarouselTimerTimeout();
            world.open("c");
            release = true;
        });
        if (connect->isRunning())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    };
    // Ticks up to the change: view "a" has time 0, so the second tick opens "b".
    world.view->onCarouselTimerTimeout();
    // This second tick starts the change to "b" and returns only after the nested wait has ended.
    world.view->onCarouselTimerTimeout();
    // The thread must have ended before its QThread object is destroyed.
    connect->wait();

    EXPECT_TRUE(openingDuringStop);
    EXPECT_EQ(5, ticksDuringStop);
    EXPECT_EQ(world.viewNode("b"), world.view->viewNode());
    EXPECT_FALSE(world.view->isOpeningView());
    EXPECT_EQ(4, world.view->numToShow());
    // Cells filled for "b" must still hold living windows; an opening of "c" in between would have
    // replaced or deleted them.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(nullptr, world.tileIn(i)) << "cell " << i;
        EXPECT_FALSE(world.tileIn(i)->deleted);
    }
    EXPECT_TRUE(world.view->isViewCarouseling());

    // The held ticks were not counted: "b" (time 0) stays two more ticks.
    world.view->onCarouselTimerTimeout();
    // One tick after the change still shows "b" and the second goes on to "a". Had the five held
    // ticks been counted, "b" would be gone already.
    EXPECT_EQ(world.viewNode("b"), world.view->viewNode());
    world.view->onCarouselTimerTimeout();
    EXPECT_EQ(world.viewNode("a"), world.view->viewNode());
}

TEST(PlayViewCarousel, AViewAskedForWhileTheGridStopsItsTilesIsNotOpened)
{
    GridWorld world(
        {{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}, {"b", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, cameras(1)}});
    world.open("a");
    // The request arrives from inside unInit(), when some tiles are stopped and others not yet.
    // Opening "b" there would fill cells that the rest of unInit() still has to empty.
    world.tileIn(1)->onStop = [&] { world.open("b"); };
    world.view->unInit(world.view);
    EXPECT_EQ(nullptr, world.view->viewNode());
    EXPECT_EQ(0, world.view->numToShow());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, world.view->item(i)->child());
    // The refusal must last only as long as the closing, so a lock left set behind unInit() would
    // show here.
    world.open("b");
    EXPECT_EQ(world.viewNode("b"), world.view->viewNode()) << "afterwards views open again";
}

TEST(PlayViewRouting, NotificationsReachAllCellsOrTheSelectedOneAsTheirCodeSays)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, cameras(4)}});
    world.open("v");
    auto counts = [&] {
        std::vector<int> n;
        for (int i = 0; i < 4; ++i)
            n.push_back(world.tileIn(i)->notifyCount);
        return n;
    };
    auto reset = [&] {
        for (int i = 0; i < 4; ++i)
            world.tileIn(i)->notifyCount = 0;
    };
    YQ::_TOOLBAR_COMMAND stopAll{};
    stopAll.command = 5;
    YQ::_TOOLBAR_COMMAND other{};
    other.command = 9;
    struct Case {
        const char* what;
        YQ::NotifyType type;
        const void* data;
        bool sync;
        // Notifications each of the four tiles is expected to get, by cell index.
        std::vector<int> none;     // no cell selected
        std::vector<int> selected; // cell 2 selected
    };
    const Case cases[] = {
        {"PTZ", YQ::NotifyPtz, nullptr, true, {0, 0, 0, 0}, {0, 0, 1, 0}},
        {"stop all", YQ::NotifyToolBarCommand, &stopAll, true, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"another command", YQ::NotifyToolBarCommand, &other, true, {0, 0, 0, 0}, {0, 0, 1, 0}},
        {"record data", YQ::NotifyRecordDataChanged, nullptr, false, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"play control, in sync", YQ::NotifyPlayControl, nullptr, true, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"play control, alone", YQ::NotifyPlayControl, nullptr, false, {0, 0, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Opening the view again clears the selection left by the case before, which the "none"
        // column depends on.
        world.open("v");
        world.view->setSyncControl(c.sync);
        // Opening and selecting may send notifications of their own, so the counters are cleared
        // right before each send that is measured.
        reset();
        world.send(c.type, c.data);
        EXPECT_EQ(c.none, counts()) << c.what;
        world.view->setSelectedWndIndex(2);
        reset();
        world.send(c.type, c.data);
        EXPECT_EQ(c.selected, counts()) << c.what;
    }

    YQ::_TOOLBAR_COMMAND layout{};
    layout.command = 2;
    layout.layoutType = QD_LAYOUT_3X3;
    // This command is for the grid itself: it takes the layout from the record, and nine cells
    // show.
    world.send(YQ::NotifyToolBarCommand, &layout);
    EXPECT_EQ(9, world.view->numToShow());

    const int mode = YQ::ExportSelectionMode;
    world.send(YQ::NotifyMode, &mode);
    EXPECT_EQ(YQ::ExportSelectionMode, world.view->mode());
    // The mode also reaches a cell the layout does not show, so a cell that appears later already
    // has it.
    EXPECT_EQ(YQ::ExportSelectionMode, world.view->item(120)->mode());

    // Server events reach every cell, but none in view editing.
    world.view->setEvent(nullptr, 1, 0);
    EXPECT_EQ(1, world.tileIn(0)->eventCount);
    EXPECT_EQ(1, world.tileIn(3)->eventCount);
    world.view->setState(YQ::SettingState);
    // The second event must leave the count at 1, because view editing keeps server events from
    // the cells.
    world.view->setEvent(nullptr, 1, 0);
    EXPECT_EQ(1, world.tileIn(0)->eventCount);
}
