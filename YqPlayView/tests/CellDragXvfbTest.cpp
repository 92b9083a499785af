// Real drags on an X display, given by xdotool as a person gives them: a
// cell dragged onto another cell of its grid asks for the swap, and a
// camera dragged from a channel list fills the cell it is dropped on. Only
// such drags have a source in this process, which the cells insist on.
#include "GridWorld.h"

#include <VideoListModel.h>

#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using grid_test::GridWorld;
using grid_test::ItemSpec;

namespace {

// Presses at from, moves in steps to to and releases there; returns at once
// so that the drag's own event loop can take the motion.
bool dragWithXdotool(const QPoint& from, const QPoint& to)
{
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (int step = 1; step <= 8; ++step) {
        const QPoint p = from + (to - from) * step / 8;
        args << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    args << "sleep" << "0.2" << "mouseup" << "1";
    return QProcess::startDetached(QStringLiteral("xdotool"), args);
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

TEST(CellDragXvfb, CellsSwapAndCamerasFillByRealDrags)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    GridWorld world({{"v",
                      QD_LAYOUT_2X2,
                      QD_ASPECT_1_1,
                      0,
                      {{0, QD_CAMERA_VIEW_ITEM, "ch-1"},
                       {1, QD_EMPTY_VIEW_ITEM, ""},
                       {2, QD_EMPTY_VIEW_ITEM, ""},
                       {3, QD_CAMERA_VIEW_ITEM, "ch-2"}}}});
    world.open("v");
    QWidget* window = world.view->window();
    window->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QSignalSpy swap(world.view->item(3), &LayoutItem::switchLayoutItemRequested);
    ASSERT_TRUE(dragWithXdotool(centreOf(world.view->item(0)), centreOf(world.view->item(3))));
    ASSERT_TRUE(yq_test::waitFor([&] { return swap.count() == 1; }));
    EXPECT_EQ(world.view->item(0), swap.at(0).at(0).value<LayoutItem*>());
    EXPECT_EQ(world.view->item(3), swap.at(0).at(1).value<LayoutItem*>());
    ASSERT_TRUE(yq_test::waitFor([&] { return world.view->item(0)->geometry() == QRect(400, 400, 400, 400); }));

    VideoListModel channels;
    channels.reSetDeviceTreeNode(world.client()->GetDeviceTree());
    QListView list;
    list.setModel(&channels);
    list.setDragEnabled(true);
    list.setGeometry(820, 20, 180, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QModelIndex third = channels.index(2);
    ASSERT_EQ("ch-3", std::string(static_cast<CTreeNodeInfo*>(third.internalPointer())->GetGuid()));
    const QPoint row = list.viewport()->mapToGlobal(list.visualRect(third).center());
    ASSERT_TRUE(dragWithXdotool(row, centreOf(world.view->item(2))));
    ASSERT_TRUE(yq_test::waitFor([&] { return world.tileIn(2) != nullptr; }));
    EXPECT_EQ("ch-3", world.tileIn(2)->channelGuid());
    EXPECT_TRUE(world.view->item(2)->isUserDrop());
    EXPECT_EQ(2, world.view->getSelectedWndIndex());
}
