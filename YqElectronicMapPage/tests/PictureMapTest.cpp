// The picture map view offscreen over the map world: the scene rectangle,
// the bounds of moved items, zoom levels and the compass, drag scrolling,
// clicks, double clicks and the preview, deleting with its question, the
// camera list's click, and what is painted.
#include "MapWorld.h"

#include <CompassBar.h>
#include <CustomizeMapView.h>
#include <MyGraphicsItem.h>
#include <MyGraphicsScene.h>
#include <MyGraphicsView.h>

#include <PreviewVideoWnd.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using emap_page::CompassBar;
using emap_page::CustomizeMapView;
using emap_page::MyGraphicsItem;
using emap_page::MyGraphicsView;
using map_test::MapWorld;

namespace {

// Each test starts with one world, its tree and one visible view of 1000 x 600. Nodes are looked
// up by GUID through the world, scene points are mapped to the viewport, and mouse events go
// straight to the viewport, so the expected numbers depend on the view's size, zoom and scroll
// position at that moment.
class PictureMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString picture = map_test::writePicture(m_dir.filePath("plant.png"), QColor(10, 120, 200));
        CClientContent content = map_test::mapContent(picture);
        // With this camera the plant map shows three items: cameras it-1 and it-4 and the hall
        // region. The deletion test counts on that number.
        content.mapItems.push_back(map_test::cameraRecord("it-4", map_test::plant(), "ch-4", "-100", "-50"));
        world = std::make_unique<MapWorld>(content);
        yqEMapTree()->create();
        view = std::make_unique<CustomizeMapView>();
        // The size must be set before the first map is shown, because that moment fixes the scene
        // rectangle the tests compute with.
        view->resize(1000, 600);
        view->show();
        QApplication::processEvents();
        world->setReceiver(nullptr);
    }
    void TearDown() override
    {
        // The view goes first: its items hold pointers to nodes that were looked up through the
        // world.
        view.reset();
        world.reset();
    }

    void show(const std::string& guid, YQ::StateType state = YQ::NormalState)
    {
        view->setState(state);
        view->showMap(world->node(guid));
        QApplication::processEvents();
    }
    // Finds the item by comparing node pointers, skipping scene items of other types, for which
    // the cast gives null. Returns null when the shown map has no item for the node, as for a
    // camera that stands on another map.
    MyGraphicsItem* item(const std::string& guid)
    {
        for (QGraphicsItem* each : view->scene()->items()) {
            auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(each);
            if (mapItem != nullptr && mapItem->node() == world->node(guid))
                return mapItem;
        }
        return nullptr;
    }
    QPoint onViewport(const QPointF& scenePoint) { return view->graphicsView()->mapFromScene(scenePoint); }
    // A press, moves and a release on the viewport with the left button held.
    void mouse(QEvent::Type type, const QPoint& at)
    {
        QWidget* port = view->graphicsView()->viewport();
        // Qt reports the button that caused an event apart from the buttons still held: a move has
        // no causing button but keeps the left one held, and a release names the left button with
        // none held any more.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, port->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
    // A move with no button held, as the pointer hovers.
    void hover(const QPoint& at)
    {
        QWidget* port = view->graphicsView()->viewport();
        QMouseEvent event(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
    void click(const QPoint& at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    void doubleClick(const QPoint& at)
    {
        // Qt delivers the second press as a double-click event, so a real double click begins with
        // a full click. That click's own notifications are sent too, and tests pick the type they
        // want.
        click(at);
        mouse(QEvent::MouseButtonDblClick, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    QList<PreviewVideoWnd*> previews() { return view->findChildren<PreviewVideoWnd*>(); }

    QTemporaryDir m_dir;
    std::unique_ptr<MapWorld> world;
    std::unique_ptr<CustomizeMapView> view;
};

// SetUp's 1000 x 600 view gives a rectangle of 0.8 times its size, 800 x 480, centred on the
// origin. At 1200 x 700 the same ratio would give 960 x 560, so the second check would catch a
// rectangle computed anew.
TEST_F(PictureMap, TheFirstMapShownFixesTheSceneRectangleForGood)
{
    show(map_test::plant());
    EXPECT_EQ(QRectF(-400, -240, 800, 480), view->scene()->sceneRect());
    view->resize(1200, 700);
    QApplication::processEvents();
    show(map_test::hall());
    EXPECT_EQ(QRectF(-400, -240, 800, 480), view->scene()->sceneRect()) << "another size and map keep it";
    EXPECT_EQ(1u, view->scene()->items().size()) << "the region's camera only";
}

TEST_F(PictureMap, MovedItemsStayInsideButMayStandHalfOutOnTheRight)
{
    show(map_test::plant(), YQ::SettingState);
    MyGraphicsItem* cam = item("it-1");
    ASSERT_NE(nullptr, cam);
    // Half the item's width cut to a whole number: a width of 27 would give 13. The left limit is
    // moved in by this much.
    const double hw = static_cast<int>(0.5 * cam->boundingRect().width());
    struct Row {
        const char* what;
        QPointF to;
        QPointF expected;
    };
    // The rectangle runs from -400 to 400 and from -240 to 240. On the left the item's position
    // keeps half a width away from the edge, above and below it keeps 12, but on the right it may
    // reach 400 itself. An axis within its limits stays as asked; the corner row bounds both at
    // once.
    const Row rows[] = {
        {"inside", {5, 6}, {5, 6}},
        {"beyond the left", {-1000, 0}, {-400 + hw, 0}},
        {"beyond the right", {1000, 0}, {400, 0}},
        {"beyond the top", {0, -1000}, {0, -240 + 12}},
        {"beyond the bottom", {0, 1000}, {0, 240 - 12}},
        {"a corner", {-1000, 1000}, {-400 + hw, 240 - 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cam->setPos(row.to);
        EXPECT_EQ(row.expected, cam->pos());
        EXPECT_EQ(row.expected, world->node("it-1")->nodeData(EMapDataPos).toPointF()) << "stored in the node";
    }
    EXPECT_EQ(EMapStatusModified, world->node("it-1")->nodeDataStatus());

    // The state changes without showing the map again, so the same item goes from bounded to free.
    // The node keeps the position of the last row, the corner, where 240 - 12 gives 228.
    view->setState(YQ::NormalState);
    cam->setPos(2000, 0);
    EXPECT_EQ(QPointF(2000, 0), cam->pos()) << "outside the edit state nothing is bounded";
    EXPECT_EQ(QPointF(-400 + hw, 228), world->node("it-1")->nodeData(EMapDataPos).toPointF()) << "nor stored";
}

TEST_F(PictureMap, ZoomLevelsScaleTheViewAndTheSliderFollows)
{
    show(map_test::plant());
    MyGraphicsView* g = view->graphicsView();
    QSignalSpy zooms(g, &MyGraphicsView::zoomChanged);
    QSignalSpy scales(g, &MyGraphicsView::scaleChanged);
    struct Row {
        int asked;
        int level;
        double scale;
        bool zoomSignal;
        bool scaleSignal;
    };
    // Rows run in order, each starting from the level the previous one left, with 1 as the first.
    // Requests are held within 0 to 10, so -3 after 0 and 11 after 10 change nothing and emit
    // nothing. The scale is 1.25 to the power of the level for 2 (1.5625) and 8 (about 5.96), but
    // 1.0 at level 1 and 0.8 at level 0. Levels 9 and 10 share 7.45, so going from 9 to 10 emits
    // zoomChanged without scaleChanged.
    const Row rows[] = {
        {1, 1, 1.0, false, false},      {2, 2, 1.5625, true, true}, {0, 0, 0.8, true, true},
        {-3, 0, 0.8, false, false},     {8, 8, 5.9604644775390625, true, true}, {9, 9, 7.45, true, true},
        {10, 10, 7.45, true, false},    {11, 10, 7.45, false, false}, {1, 1, 1.0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        zooms.clear();
        scales.clear();
        g->setZoom(row.asked);
        EXPECT_EQ(row.level, g->zoom());
        EXPECT_DOUBLE_EQ(row.scale, g->scaleFactor());
        EXPECT_DOUBLE_EQ(row.scale, g->transform().m11());
        EXPECT_EQ(row.zoomSignal ? 1 : 0, zooms.count());
        EXPECT_EQ(row.scaleSignal ? 1 : 0, scales.count());
        EXPECT_EQ(row.level, view->compassBar()->slider()->value());
    }

    // The wheel: one level per event whatever its size, then centred.
    g->setZoom(0);
    g->centerOn(300, 200);
    zooms.clear();
    // Three notches down at level 0: the level cannot fall, so no signal comes, yet the view must
    // still end up centred on the origin.
    QWheelEvent down(QPointF(500, 300), QPointF(500, 300), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(g->viewport(), &down);
    EXPECT_EQ(0, zooms.count());
    EXPECT_LT(QLineF(g->mapToScene(g->viewport()->rect().center()), QPointF(0, 0)).length(), 2.0) << "centred";
    // 360 is three notches of 120, yet the level rises from 0 to 1 and not to 3.
    QWheelEvent up(QPointF(500, 300), QPointF(500, 300), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(g->viewport(), &up);
    EXPECT_EQ(1, g->zoom());
}

TEST_F(PictureMap, TheCompassArrowsSliderAndButtons)
{
    struct Hit {
        int x, y, direction;
    };
    // For an 86 x 86 compass 0 is right, 1 down, 2 left, 3 up and -1 none. Several points sit on
    // the limits: x 42 is right and 41 left, x 16 still hits and 15 misses, y 67 hits and 68
    // misses. The point (34,34), on the diagonal, counts as left.
    const Hit hits[] = {{42, 42, 0}, {41, 42, 2}, {10, 10, -1}, {16, 42, 2}, {15, 42, -1}, {42, 16, 3},
                        {42, 67, 1}, {42, 68, -1}, {67, 50, -1}, {67, 49, 0}, {34, 34, 2}, {42, 34, 3}};
    for (const Hit& hit : hits)
        EXPECT_EQ(hit.direction, CompassBar::directionAt(hit.x, hit.y, 86, 86)) << hit.x << "," << hit.y;

    show(map_test::plant());
    CompassBar* bar = view->compassBar();
    QSignalSpy directions(bar, &CompassBar::directionChanged);
    QTest::mousePress(bar->compass(), Qt::LeftButton, Qt::NoModifier, QPoint(42, 42));
    QTest::mousePress(bar->compass(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(bar->compass(), Qt::RightButton, Qt::NoModifier, QPoint(41, 42));
    ASSERT_EQ(1, directions.count());
    EXPECT_EQ(0, directions[0][0].toInt());

    QSignalSpy zooms(bar, &CompassBar::zoomChanged);
    QTest::mousePress(bar->slider(), Qt::LeftButton, Qt::NoModifier, QPoint(17, 0));
    QTest::mousePress(bar->slider(), Qt::LeftButton, Qt::NoModifier, QPoint(17, 0));
    ASSERT_EQ(1, zooms.count()) << "the same level again emits nothing";
    EXPECT_EQ(10, zooms[0][0].toInt());
    EXPECT_EQ(10, view->graphicsView()->zoom());
    QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(1, zooms.count()) << "no level above 10";
    QTest::mousePress(bar->slider(), Qt::LeftButton, Qt::NoModifier, QPoint(17, 109));
    EXPECT_EQ(0, view->graphicsView()->zoom());
    // A double click comes as a press, a release, a double-click event and
    // a release.
    QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
    // QWidget treats a double-click event as another press by default, so a plain button would
    // click twice here and take the level from 0 to 2.
    QTest::mouseDClick(bar->zoomInButton(), Qt::LeftButton);
    QTest::mouseRelease(bar->zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(1, view->graphicsView()->zoom()) << "a double click steps once";
    QTest::mouseClick(bar->zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(0, view->graphicsView()->zoom());
    EXPECT_EQ(0, bar->slider()->value());

    zooms.clear();
    QWheelEvent wheel(QPointF(17, 50), QPointF(17, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar->slider(), &wheel);
    EXPECT_EQ(0, zooms.count());
    EXPECT_EQ(0, bar->slider()->value()) << "the wheel does nothing over the compass";
}

TEST_F(PictureMap, DraggingEmptyGroundScrollsATenthOfTheWayFromThePress)
{
    show(map_test::plant());
    MyGraphicsView* g = view->graphicsView();
    QScrollBar* h = g->horizontalScrollBar();
    QScrollBar* v = g->verticalScrollBar();
    const QPoint press(100, 100);

    // At levels 0 and 1 nothing scrolls.
    h->setValue(0);
    mouse(QEvent::MouseButtonPress, press);
    mouse(QEvent::MouseMove, QPoint(60, 80));
    mouse(QEvent::MouseButtonRelease, QPoint(60, 80));
    EXPECT_EQ(0, h->value());

    g->setZoom(3);
    const int h0 = h->value();
    const int v0 = v->value();
    mouse(QEvent::MouseButtonPress, press);
    mouse(QEvent::MouseMove, QPoint(60, 80));
    // From (100,100) to (60,80) the pointer moved by -40 and -20; a tenth of each, with the sign
    // turned, gives +4 and +2.
    EXPECT_EQ(h0 + 4, h->value());
    EXPECT_EQ(v0 + 2, v->value());
    // The pointer does not move, but the event adds another tenth of the full distance from the
    // press: 4 + 4 = 8 across and 2 + 2 = 4 down.
    mouse(QEvent::MouseMove, QPoint(60, 80));
    EXPECT_EQ(h0 + 8, h->value()) << "the press point stays the reference";
    EXPECT_EQ(Qt::SizeAllCursor, g->viewport()->cursor().shape());
    mouse(QEvent::MouseButtonRelease, QPoint(60, 80));
    EXPECT_EQ(Qt::ArrowCursor, g->viewport()->cursor().shape());

    // A press at (0,0) counts as none.
    mouse(QEvent::MouseButtonPress, QPoint(0, 0));
    mouse(QEvent::MouseMove, QPoint(40, 40));
    EXPECT_EQ(h0 + 8, h->value());
    mouse(QEvent::MouseButtonRelease, QPoint(40, 40));

    // Over an item the hand shows and nothing scrolls.
    const QPoint onItem = onViewport(item("it-1")->scenePos());
    mouse(QEvent::MouseButtonPress, onItem + QPoint(30, 30));
    mouse(QEvent::MouseMove, onItem);
    EXPECT_EQ(h0 + 8, h->value());
    EXPECT_EQ(Qt::OpenHandCursor, g->viewport()->cursor().shape());
    mouse(QEvent::MouseButtonRelease, onItem);

    // The arrows move by 15 while magnified, and not at level 1.
    view->onCompassBarDirectionChanged(0);
    // Direction 0, right, lowers the horizontal bar, so the picture itself moves right; direction
    // 3, up, raises the vertical bar. The 4 in v0 + 4 + 15 comes from the two drag moves.
    EXPECT_EQ(h0 + 8 - 15, h->value());
    view->onCompassBarDirectionChanged(3);
    EXPECT_EQ(v0 + 4 + 15, v->value());
    g->setZoom(1);
    const int h1 = h->value();
    view->onCompassBarDirectionChanged(2);
    EXPECT_EQ(h1, h->value());
}

TEST_F(PictureMap, ClicksAndDoubleClicksOnItemsTheMapAndAroundIt)
{
    world->setReceiver(view.get());
    show(map_test::plant());
    world->sent.clear();
    click(onViewport(QPointF(200, 100)));
    click(onViewport(item("it-1")->scenePos()));
    click(QPoint(50, 50)); // outside the scene rectangle
    // Three clicks give two notifications, in click order: empty ground selects the map's own
    // node, the camera its node, and the click outside nothing.
    EXPECT_EQ((std::vector<const void*>{world->node(map_test::plant()), world->node("it-1")}),
              world->sentData(YQ::NotifyEMapNodeSelected));

    world->sent.clear();
    doubleClick(onViewport(item(map_test::hall())->scenePos()));
    EXPECT_EQ((std::vector<const void*>{world->node(map_test::hall())}), world->sentData(YQ::NotifyEMapRegionOpen));

    // A camera in the view state: one preview per double click, frameless
    // and on top, titled with the camera's name.
    view->setState(YQ::SettingState);
    doubleClick(onViewport(item("it-1")->scenePos()));
    EXPECT_TRUE(previews().empty()) << "no preview while editing";
    view->setState(YQ::NormalState);
    doubleClick(onViewport(item("it-1")->scenePos()));
    doubleClick(onViewport(item("it-1")->scenePos()));
    ASSERT_EQ(2, previews().size());
    PreviewVideoWnd* preview = previews().front();
    EXPECT_TRUE(preview->isWindow());
    EXPECT_TRUE(preview->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QStringLiteral("Cam 1"), preview->titleLabel()->text());
    EXPECT_FALSE(preview->titleRow()->isHidden());
    const QPoint expected = view->graphicsView()->viewport()->mapToGlobal(onViewport(item("it-1")->scenePos()));
    EXPECT_EQ(expected, preview->pos());
}

TEST_F(PictureMap, TheCameraListsClickSelectsTheCamerasItem)
{
    show(map_test::plant());
    world->sent.clear();
    struct Row {
        CTreeNodeInfo* node;
        MyGraphicsItem* selected;
    };
    // The first row selects it-1 and the others must leave that selection alone, so the order of
    // the rows matters.
    const Row rows[] = {{world->channel("ch-1"), item("it-1")},
                        {world->channel("ch-2"), item("it-1")}, // on the region, not on this map
                        {nullptr, item("it-1")},
                        {world->client()->GetDeviceTree(), item("it-1")}};
    for (const Row& row : rows) {
        YQ::_NOTIFY_PARAM n;
        n.type = YQ::NotifyEMapCameraClicked;
        n.data = row.node;
        view->setNotify(&n);
        ASSERT_EQ(1, view->scene()->selectedItems().size());
        EXPECT_EQ(row.selected, view->scene()->selectedItems().front());
    }
    // Four notifications went in and one selection came out: the rows that change nothing send
    // nothing.
    EXPECT_EQ((std::vector<const void*>{world->node("it-1")}), world->sentData(YQ::NotifyEMapNodeSelected));
    EXPECT_EQ(nullptr, view->scene()->findItem(QString()));
}

TEST_F(PictureMap, DeletingARegionAndTwoCamerasAsksOnceForTheRegion)
{
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer == 0 ? "Ok" : "Cancel");
        // Built anew for each answer because the previous pass deleted nodes; it comes before
        // show(), which looks up the map's node in the new tree.
        yqEMapTree()->create();
        show(map_test::plant(), YQ::SettingState);
        world->boxes.clear();
        world->sent.clear();
        for (QGraphicsItem* each : view->scene()->items())
            each->setSelected(true);
        ASSERT_EQ(3, view->scene()->selectedItems().size());
        world->answers = {answer};
        map_test::sendCommand(*view, 25);
        EXPECT_EQ((std::vector<std::string>{"Are you sure about deleting this hot region?"}), world->boxes);
        for (const char* camera : {"it-1", "it-4"})
            EXPECT_EQ(nullptr, world->node(camera)) << "marked deleted: " << camera;
        EXPECT_EQ(answer == 0 ? 0u : 1u, view->scene()->items().size());
        EXPECT_EQ(answer == 0, world->node(map_test::hall()) == nullptr);
        EXPECT_EQ(answer == 0, world->node("it-2") == nullptr) << "the region's subtree goes with it";
        // Ok sends three notifications, for the two cameras and the region, and Cancel two. The
        // region's own camera it-2 disappears with Ok but gets no notification of its own.
        EXPECT_EQ(answer == 0 ? 3u : 2u, world->sentData(YQ::NotifyEMapItemDeleted).size());
    }

    // Outside the edit state the command deletes nothing.
    yqEMapTree()->create();
    show(map_test::plant());
    for (QGraphicsItem* each : view->scene()->items())
        each->setSelected(true);
    map_test::sendCommand(*view, 25);
    EXPECT_EQ(3u, view->scene()->items().size());
}

// Pixels of the viewport near colour inside r.
int pixelsNear(const QImage& image, const QRect& r, const QColor& colour)
{
    int count = 0;
    // QRect's right and bottom belong to the rectangle, hence the inclusive ends. Clipping to the
    // image keeps pixelColor within range when r reaches past the edge; with no overlap the count
    // is 0.
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A channel may differ by up to 39. The picture's (10,120,200) is 41 and 55 away from
            // the frame's blue (51,153,255) in red and blue, so the ground does not count as
            // frame.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

TEST_F(PictureMap, PaintsThePictureOrWhiteAndTheHoverAndSelectionFrames)
{
    show(map_test::plant());
    MyGraphicsView* g = view->graphicsView();
    const QPoint middle = onViewport(QPointF(200, 150));
    QImage shot = g->viewport()->grab().toImage();
    EXPECT_EQ(QColor(10, 120, 200), shot.pixelColor(middle)) << "the picture over the scene rectangle";
    EXPECT_EQ(QColor(10, 120, 200), shot.pixelColor(onViewport(QPointF(-398, -238))));

    MyGraphicsItem* cam = item("it-1");
    const QRect frame = g->mapFromScene(cam->mapToScene(QRectF(cam->boundingRect().left(), -12, 26, 26)))
                            .boundingRect();
    const QColor blue(51, 153, 255);
    const QColor red(255, 0, 0);
    EXPECT_EQ(0, pixelsNear(shot, frame, blue));
    EXPECT_EQ(0, pixelsNear(shot, frame, red));

    hover(onViewport(cam->scenePos()));
    ASSERT_TRUE(cam->isHovered());
    shot = g->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(shot, frame, blue), 20) << "a dotted blue frame while hovered";
    EXPECT_EQ(0, pixelsNear(shot, frame, red));

    // The pointer leaves the item first; otherwise hover and selection would both apply in the
    // next shot.
    hover(onViewport(QPointF(300, 200)));
    cam->setSelected(true);
    shot = g->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(shot, frame, red), 20) << "a dotted red frame while selected";
    EXPECT_EQ(0, pixelsNear(shot, frame, blue));

    // A new picture for the shown map is drawn at once.
    const QString orange = map_test::writePicture(m_dir.filePath("orange.png"), QColor(230, 140, 20), 300, 100);
    world->node(map_test::plant())->setNodeData(EMapDataImagePath, orange);
    QApplication::processEvents();
    shot = g->viewport()->grab().toImage();
    EXPECT_EQ(QColor(230, 140, 20), shot.pixelColor(middle));

    // A map whose picture cannot be read is white.
    QFile broken(m_dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    world->node(map_test::hall())->setNodeData(EMapDataImagePath, broken.fileName());
    show(map_test::hall());
    shot = g->viewport()->grab().toImage();
    EXPECT_EQ(QColor(Qt::white), shot.pixelColor(onViewport(QPointF(200, 150))));
}

} // namespace
