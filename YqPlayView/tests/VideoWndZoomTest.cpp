// The tile's geometry over the client SDK's test plug-ins and the recording
// display bridge: the letterboxed layout, the digital zoom and its pan as
// rectangles the SDK is told, and the fisheye sub-views with their frames
// and look-at steps, read back byte by byte.
#include "TileFixture.h"
#include "VideoWndPlayWidget.h"

#include <qd/QdDisplayPlugin.h>

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

using namespace tile_test;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
QT_END_NAMESPACE

namespace {

using Rect = std::array<int, 4>; // left, top, right, bottom
using LookAt = std::array<float, 5>;

template <typename Record>
Record recordOf(const sdk_test::DisplayCall& call)
{
    Record record;
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(sizeof record, call.bytes.size()) << call.entry;
    std::memcpy(&record, call.bytes.data(), std::min(sizeof record, call.bytes.size()));
    return record;
}

// A rectangle, or nothing for the whole picture.
std::optional<Rect> rectOf(const sdk_test::DisplayCall& call)
{
    if (call.bytes.empty())
        return std::nullopt;
    const auto r = recordOf<QD_RECT>(call);
    return Rect{r.left, r.top, r.right, r.bottom};
}

LookAt lookAtOf(const sdk_test::DisplayCall& call)
{
    const auto r = recordOf<QD_FISHEYE_LOOKAT_PARAM>(call);
    return LookAt{r.value[0], r.value[1], r.value[2], r.value[3], r.value[4]};
}

void press(QWidget* tile, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, tile->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(tile, &event);
}

void dragTo(QWidget* tile, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, tile->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &event);
}

void wheel(QWidget* tile, int delta)
{
    const QPoint pos(10, 20);
    QWheelEvent event(pos, tile->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(tile, &event);
}

} // namespace

class TileZoomTest : public TileTest {
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        CClientContent data = tileContent();
        __tagQdDeviceParam lens = sdk_test::deviceRecord(13, QD_DEVICE_TYPE_FISHEYE, "10.0.9.2", "dev-fe");
        qd::writeText(lens.serverGuid, "server-1");
        data.devices.push_back(lens);
        data.channels.push_back(channel("ch-fe", "dev-fe", "Lobby"));
        startWorld(data);
        // Shown, so that a new geometry reaches the tile as a resize.
        m_host.resize(1200, 1000);
        m_host.show();
    }

    void TearDown() override
    {
        TileTest::TearDown();
        for (CTreeNodeInfo* node : m_ownNodes)
            CTreeNodeInfo::ReleaseTreeNode(node);
    }

    // A live tile whose play widget is 400 x 300 below its title, with the
    // picture reaching the display bridge.
    VideoWnd* liveTile(const std::string& guid, const std::string& device)
    {
        __tagQdChannelParam record = channel(guid, device, "");
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &record, 1);
        m_ownNodes.push_back(node);
        VideoWnd* tile = newTile(YQ::RealPlayTab);
        tile->setPos(0, 0, 400, 315);
        tile->setNode(node, nullptr);
        EXPECT_TRUE(waitFor([&] { return tile->isPlaying() && displayCount("QdInputData") > 0; }))
            << shown(tile).toStdString();
        EXPECT_EQ(QRect(0, 15, 400, 300), tile->playWidget()->geometry());
        tile->setClicked(true);
        return tile;
    }

    VideoWnd* lensTile(int fisheyeAction)
    {
        VideoWnd* tile = liveTile("ch-fe", "dev-fe");
        EXPECT_TRUE(tile->isFisheye());
        tile->onToolBarBtnClicked(fisheyeAction);
        return tile;
    }

    std::vector<sdk_test::DisplayCall> callsOf(const std::string& entry)
    {
        std::vector<sdk_test::DisplayCall> out;
        for (const sdk_test::DisplayCall& call : display().calls()) {
            if (call.entry == entry)
                out.push_back(call);
        }
        return out;
    }

    std::optional<Rect> lastShown()
    {
        const auto calls = callsOf("QdShowRect");
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? std::optional<Rect>(Rect{-1, -1, -1, -1}) : rectOf(calls.back());
    }

    static void command(VideoWnd* tile, YQ::NotifyType type, void* data)
    {
        YQ::_NOTIFY_PARAM n;
        n.type = type;
        n.data = data;
        tile->setNotify(&n);
    }

    int ptzCommands() { return count(server().calls(), "QdPtzControl") + count(device().calls(), "QdPtzControl"); }

    std::vector<CTreeNodeInfo*> m_ownNodes;
};

// --- layout ----------------------------------------------------------------

TEST_F(TileZoomTest, LayoutLetterboxesByTheCellsAspectUnlessStretchedOrAPreview)
{
    struct Case {
        const char* what;
        double aspect;
        QSize tile;
        QRect play;
    };
    const Case cases[] = {
        {"square fills the area", 1.0, {400, 215}, {0, 15, 400, 200}},
        {"tall, limited by the height", 0.56, {400, 215}, {144, 15, 112, 200}},
        {"tall, too wide: limited by the width", 0.56, {100, 415}, {0, 126, 100, 178}},
        {"wide, limited by the width", 1.78, {400, 415}, {0, 103, 400, 224}},
        {"wide, too high: limited by the height", 1.33, {400, 215}, {67, 15, 266, 200}},
    };
    for (const Case& c : cases) {
        VideoWnd* tile = newTile(YQ::RealPlayTab);
        tile->setScale(c.aspect);
        tile->setPos(0, 0, c.tile.width(), c.tile.height());
        EXPECT_EQ(c.play, tile->playWidget()->geometry()) << c.what;
        EXPECT_EQ(c.play, tile->infoLabel()->geometry()) << c.what;
        EXPECT_EQ(QRect(0, 0, c.tile.width(), 15), tile->titleBar()->geometry()) << c.what;
        // A stretched picture takes the whole area whatever the aspect.
        tile->setStreach(true);
        EXPECT_EQ(QRect(0, 15, c.tile.width(), c.tile.height() - 15), tile->playWidget()->geometry()) << c.what;
        tile->setStreach(false);
        EXPECT_EQ(c.play, tile->playWidget()->geometry()) << c.what;
    }

    // The preview form has no title bar and no letterbox.
    VideoWnd* preview = newTile(YQ::PlayBackTab, false);
    preview->setVideoWndType(VideoWnd::PreviewTile);
    preview->setScale(0.56);
    preview->setPos(0, 0, 400, 215);
    EXPECT_TRUE(preview->titleBar()->isHidden());
    EXPECT_EQ(QRect(0, 0, 400, 215), preview->playWidget()->geometry());
}

// --- digital zoom ----------------------------------------------------------

TEST_F(TileZoomTest, ZoomStepsAroundTheShownCentreClampedToOneAndTen)
{
    VideoWnd* tile = liveTile("ch-1", "dev-1");
    display().reset();

    // On from the menu: 2.0 around the widget's centre, told to the SDK in
    // picture pixels of the 640 x 480 picture.
    tile->onToolBarBtnClicked(DigitalZoomAction);
    ASSERT_TRUE(tile->isZoomMode());
    EXPECT_EQ(QRect(100, 75, 200, 150), tile->playRect());
    EXPECT_EQ((Rect{160, 120, 480, 360}), lastShown());

    // Out to 1.0 in wheel steps (1.6, 1.28, 1.024, 1.0): the whole picture.
    for (int i = 0; i < 4; ++i)
        wheel(tile, -120);
    EXPECT_EQ(1.0, tile->zoomTimes());
    EXPECT_EQ(QRect(0, 0, 400, 300), tile->playRect());
    EXPECT_EQ(std::nullopt, lastShown());
    const size_t atOne = callsOf("QdShowRect").size();
    wheel(tile, -120);
    wheel(tile, 0);
    EXPECT_EQ(atOne, callsOf("QdShowRect").size()) << "at 1.0 a step out sends nothing";

    // In once: 1.25, 320 x 240 around the old centre (199, 149).
    wheel(tile, 120);
    EXPECT_EQ(1.25, tile->zoomTimes());
    EXPECT_EQ(QRect(39, 29, 320, 240), tile->playRect());
    EXPECT_EQ((Rect{62, 46, 574, 430}), lastShown());

    // The tile's zoom buttons step the same way while zooming.
    tile->onZoomButtonClicked(0, 0);
    tile->onZoomButtonClicked(0, 1);
    EXPECT_DOUBLE_EQ(1.5625, tile->zoomTimes());

    // Up to 10.0, where a step in asks 12.5 and sends nothing.
    for (int i = 0; i < 20; ++i)
        wheel(tile, 120);
    EXPECT_EQ(10.0, tile->zoomTimes());
    EXPECT_EQ(QSize(40, 30), tile->playRect().size());
    const size_t atTen = callsOf("QdShowRect").size();
    wheel(tile, 120);
    EXPECT_EQ(atTen, callsOf("QdShowRect").size());

    // Off from the menu: the whole picture again.
    tile->onToolBarBtnClicked(DigitalZoomAction);
    EXPECT_FALSE(tile->isZoomMode());
    EXPECT_EQ(std::nullopt, lastShown());
    // Without zoom mode the wheel leaves the zoom alone.
    wheel(tile, 120);
    EXPECT_EQ(1.0, tile->zoomTimes());
}

TEST_F(TileZoomTest, ADragPansInsideTheWidgetAndAResizeKeepsTheShownPart)
{
    VideoWnd* tile = liveTile("ch-1", "dev-1");
    tile->onToolBarBtnClicked(DigitalZoomAction);
    ASSERT_EQ(QRect(100, 75, 200, 150), tile->playRect());
    display().reset();

    // The pointer 100 px left: the picture follows, 50 px of the widget at
    // zoom 2 (100 * 200 / 400).
    press(tile, {200, 150});
    dragTo(tile, {100, 150});
    EXPECT_EQ(QRect(150, 75, 200, 150), tile->playRect());
    EXPECT_EQ((Rect{240, 120, 560, 360}), lastShown());

    // Far past the edge: the right edge stops on the last column; a further
    // drag sends the same rectangle again.
    dragTo(tile, {-1000, 150});
    EXPECT_EQ(QRect(200, 75, 200, 150), tile->playRect());
    EXPECT_EQ(399, tile->playRect().right());
    dragTo(tile, {-2000, 150});
    const auto shown = callsOf("QdShowRect");
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(rectOf(shown[1]), rectOf(shown[2]));
    EXPECT_EQ((Rect{320, 120, 640, 360}), rectOf(shown[2]));

    // Up and left past the corner; a move without the button pans nothing.
    press(tile, {0, 0});
    dragTo(tile, {5000, 5000});
    EXPECT_EQ(QRect(0, 0, 200, 150), tile->playRect());
    QMouseEvent hover(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &hover);
    EXPECT_EQ(QRect(0, 0, 200, 150), tile->playRect());

    // Pan to a quarter of the width, then resize: the left edge is a quarter
    // of the new width and the SDK is not told again.
    press(tile, {200, 0});
    dragTo(tile, {0, 0});
    ASSERT_EQ(QRect(100, 0, 200, 150), tile->playRect());
    const size_t before = callsOf("QdShowRect").size();
    tile->setPos(0, 0, 800, 615);
    EXPECT_EQ(QRect(200, 0, 400, 300), tile->playRect());
    EXPECT_EQ(before, callsOf("QdShowRect").size());
}

TEST_F(TileZoomTest, DisplayScaleCommandStretchesOrZooms)
{
    struct Case {
        int value;
        QRect play; // with the cell's aspect 1.78
        double zoom;
        bool zoomMode;
    };
    const Case cases[] = {
        {1, {0, 15, 400, 300}, 1.0, false}, // stretched
        {0, {0, 53, 400, 224}, 1.0, false}, // the cell's aspect again
        {3, {0, 53, 400, 224}, 2.0, true},
        {4, {0, 53, 400, 224}, 3.0, true},
        {2, {0, 53, 400, 224}, 1.0, false},
        {7, {0, 53, 400, 224}, 1.0, false}, // no such value: nothing
    };
    VideoWnd* tile = liveTile("ch-1", "dev-1");
    tile->setScale(1.78);
    for (const Case& c : cases) {
        YQ::_TOOLBAR_COMMAND scale{};
        scale.command = 1;
        scale.value = c.value;
        command(tile, YQ::NotifyToolBarCommand, &scale);
        EXPECT_EQ(c.play, tile->playWidget()->geometry()) << c.value;
        EXPECT_EQ(c.zoom, tile->zoomTimes()) << c.value;
        EXPECT_EQ(c.zoomMode, tile->isZoomMode()) << c.value;
    }
    // 3.0 around the centre of 400 x 224: 133 x 74 at (134, 75).
    YQ::_TOOLBAR_COMMAND zoom3{};
    zoom3.command = 1;
    zoom3.value = 4;
    command(tile, YQ::NotifyToolBarCommand, &zoom3);
    EXPECT_EQ(QRect(134, 75, 133, 74), tile->playRect());
}

TEST_F(TileZoomTest, NoPictureSizeOrNoWidgetAreaSendsNothingAndKeepsTheFractions)
{
    // Without a stream the zoom state follows and nothing is sent.
    VideoWnd* idle = newTile(YQ::RealPlayTab);
    idle->setPos(0, 0, 400, 315);
    idle->onToolBarBtnClicked(DigitalZoomAction);
    EXPECT_EQ(QRect(100, 75, 200, 150), idle->playRect());

    VideoWnd* tile = liveTile("ch-1", "dev-1");
    EXPECT_TRUE(callsOf("QdShowRect").empty());
    struct Case {
        const char* what;
        int width, height, result;
    };
    const Case cases[] = {{"failed", 640, 480, -1}, {"no picture yet", 0, 0, 0}, {"no height", 640, 0, 0}};
    for (const Case& c : cases) {
        display().reset();
        display().setVideoSize(c.width, c.height, c.result);
        tile->onToolBarBtnClicked(DigitalZoomAction);
        EXPECT_EQ(2.0, tile->zoomTimes()) << c.what << ": the zoom state follows";
        EXPECT_EQ(1u, callsOf("QdGetVideoSize").size()) << c.what;
        EXPECT_TRUE(callsOf("QdShowRect").empty()) << c.what;
        tile->onToolBarBtnClicked(DigitalZoomAction);
        EXPECT_EQ(std::nullopt, lastShown()) << c.what << ": the whole picture needs no size";
    }
    display().reset();

    // Zoomed and panned to a quarter, then squeezed to a 1 px play widget:
    // zoom and pan send nothing and the fractions survive to the next size.
    tile->onToolBarBtnClicked(DigitalZoomAction);
    press(tile, {200, 150});
    dragTo(tile, {400, 150});
    ASSERT_EQ(QRect(0, 75, 200, 150), tile->playRect());
    press(tile, {200, 150});
    dragTo(tile, {0, 150});
    ASSERT_EQ(QRect(100, 75, 200, 150), tile->playRect());
    const size_t before = callsOf("QdShowRect").size();
    for (const QSize& tiny : {QSize(1, 16), QSize(0, 0), QSize(400, 16)}) {
        tile->setPos(0, 0, tiny.width(), tiny.height());
        ASSERT_LT(std::min(tile->playWidgetW(), tile->playWidgetH()), 2);
        wheel(tile, 120);
        wheel(tile, -120);
        press(tile, {0, 0});
        dragTo(tile, {1, 1});
        EXPECT_EQ(before, callsOf("QdShowRect").size()) << tiny.width() << "x" << tiny.height();
    }
    tile->setPos(0, 0, 400, 315);
    EXPECT_EQ(2.0, tile->zoomTimes());
    EXPECT_EQ(QRect(100, 75, 200, 150), tile->playRect());
}

TEST_F(TileZoomTest, AShownPartGivenAsFractionsIsClampedAndTold)
{
    VideoWnd* tile = liveTile("ch-1", "dev-1");
    display().reset();
    tile->onPlayRectChanged(0.25, 0.5, 2.0);
    EXPECT_EQ(QRect(100, 150, 200, 150), tile->playRect());
    EXPECT_EQ((Rect{160, 240, 480, 480}), lastShown());
    // Past the edge, beyond the factors, no numbers.
    tile->onPlayRectChanged(5.0, -1.0, 50.0);
    EXPECT_EQ(10.0, tile->zoomTimes());
    EXPECT_EQ(QRect(360, 0, 40, 30), tile->playRect());
    const size_t before = callsOf("QdShowRect").size();
    tile->onPlayRectChanged(std::nan(""), 0.0, 2.0);
    tile->onPlayRectChanged(0.0, 0.0, std::nan(""));
    EXPECT_EQ(before, callsOf("QdShowRect").size());
    EXPECT_EQ(10.0, tile->zoomTimes());
}

// --- fisheye ---------------------------------------------------------------

TEST_F(TileZoomTest, AClickSelectsTheSubViewUnderItAndFramesIt)
{
    struct Case {
        const char* what;
        int action;
        QPoint click;
        int view;                                // -1: none selected
        std::array<int, 8> corners;              // as sent
    };
    const Case cases[] = {
        {"fisheye: nothing", FisheyeAction, {390, 300}, -1, {}},
        {"single", SingleExpansionAction, {390, 300}, 0, {1, 1, 400, 1, 400, 300, 1, 300}},
        {"double, upper", DoubleExpansionAction, {390, 100}, 0, {1, 1, 400, 1, 400, 150, 1, 150}},
        // 315 rows split at 157: the last row is still the lower view.
        {"double, lowest row", DoubleExpansionAction, {390, 314}, 1, {1, 1, 400, 1, 400, 150, 1, 150}},
        {"four, lower right", FourExpansionAction, {390, 300}, 3, {1, 1, 200, 1, 200, 150, 1, 150}},
        {"four, upper right", FourExpansionAction, {399, 10}, 1, {1, 1, 200, 1, 200, 150, 1, 150}},
        {"four, lower left", FourExpansionAction, {0, 200}, 2, {1, 1, 200, 1, 200, 150, 1, 150}},
        {"panoramic", PanoramicSingleExpansionAction, {10, 300}, 0, {1, 1, 400, 1, 400, 150, 1, 150}},
        {"wall mounted", WallMountedAction, {10, 10}, 0, {1, 1, 400, 1, 400, 300, 1, 300}},
    };
    VideoWnd* tile = liveTile("ch-fe", "dev-fe");
    for (const Case& c : cases) {
        tile->onToolBarBtnClicked(c.action);
        EXPECT_EQ(-1, tile->fisheyeSelectedView()) << c.what;
        display().reset();
        press(tile, c.click, Qt::RightButton);
        EXPECT_EQ(c.view, tile->fisheyeSelectedView()) << c.what;
        const auto shapes = callsOf("QdPaintShape");
        if (c.view < 0) {
            EXPECT_TRUE(shapes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(1u, shapes.size()) << c.what;
        EXPECT_EQ(1, shapes[0].value) << c.what;
        const auto shape = recordOf<QD_PAINT_PARAM>(shapes[0]);
        EXPECT_EQ(c.view, shape.subView) << c.what;
        const std::array<int, 8> corners = {shape.corners[0].x, shape.corners[0].y, shape.corners[1].x,
                                            shape.corners[1].y, shape.corners[2].x, shape.corners[2].y,
                                            shape.corners[3].x, shape.corners[3].y};
        EXPECT_EQ(c.corners, corners) << c.what;
        EXPECT_EQ((std::array<int, 4>{0, 0, 255, 255}),
                  (std::array<int, 4>{shape.colour[0], shape.colour[1], shape.colour[2], shape.colour[3]}));
        EXPECT_EQ((std::array<int, 3>{2, 0, 1}), (std::array<int, 3>{shape.value40, shape.value44, shape.value48}));
    }

    // A click on the picture reaches the tile, in the tile's coordinates.
    tile->onToolBarBtnClicked(FourExpansionAction);
    QTest::mouseClick(tile->playWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(390, 285));
    ASSERT_EQ(3, tile->fisheyeSelectedView());

    // Outside the tile (a press the grab delivers) or on a tile too small
    // to split, the selection stays.
    for (const QPoint& outside : {QPoint(-1, 10), QPoint(400, 10), QPoint(10, 315), QPoint(-300, -300)})
        press(tile, outside);
    EXPECT_EQ(3, tile->fisheyeSelectedView());
    tile->setPos(0, 0, 1, 1);
    press(tile, {0, 0});
    EXPECT_EQ(3, tile->fisheyeSelectedView());
}

TEST_F(TileZoomTest, WheelAndDragSendLookAtStepsToTheirSubViews)
{
    VideoWnd* tile = lensTile(FourExpansionAction);
    display().reset();
    wheel(tile, 120);
    EXPECT_TRUE(callsOf("QdSetFisheyeLookAt").empty()) << "no sub-view selected yet";

    press(tile, {390, 300});
    wheel(tile, 120);
    wheel(tile, -120);
    auto sent = callsOf("QdSetFisheyeLookAt");
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(3, sent[0].value);
    EXPECT_EQ((LookAt{0, 0, -0.8f, 0, 0}), lookAtOf(sent[0]));
    EXPECT_EQ((LookAt{0, 0, 0.8f, 0, 0}), lookAtOf(sent[1]));

    // A drag steers the sub-view under the pointer, not the selected one:
    // vertical step from the rows moved, horizontal from the columns.
    display().reset();
    press(tile, {50, 50});
    dragTo(tile, {60, 45});
    dragTo(tile, {250, 45});
    dragTo(tile, {-20, 45}); // outside: nothing, but the point moves on
    dragTo(tile, {10, 200});
    sent = callsOf("QdSetFisheyeLookAt");
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(0, tile->fisheyeSelectedView());
    EXPECT_EQ(0, sent[0].value);
    EXPECT_EQ((LookAt{0, 0, 0, 5, -10}), lookAtOf(sent[0]));
    EXPECT_EQ(1, sent[1].value);
    EXPECT_EQ((LookAt{0, 0, 0, 0, -190}), lookAtOf(sent[1]));
    EXPECT_EQ(2, sent[2].value);
    EXPECT_EQ((LookAt{0, 0, 0, -155, -30}), lookAtOf(sent[2]));
    EXPECT_EQ(0, tile->fisheyeSelectedView());

    // Double: the lower row is sub-view 1; panoramic and wall mounted steer
    // by no drag.
    tile->onToolBarBtnClicked(DoubleExpansionAction);
    display().reset();
    press(tile, {10, 10});
    dragTo(tile, {10, 314});
    sent = callsOf("QdSetFisheyeLookAt");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].value);
    for (int action : {PanoramicSingleExpansionAction, WallMountedAction}) {
        tile->onToolBarBtnClicked(action);
        display().reset();
        press(tile, {10, 10});
        dragTo(tile, {30, 30});
        EXPECT_TRUE(callsOf("QdSetFisheyeLookAt").empty()) << action;
    }
}

TEST_F(TileZoomTest, PtzCommandsTurnIntoLookAtStepsOnTheSelectedSubView)
{
    struct Case {
        int command;
        LookAt lookAt;
    };
    const Case cases[] = {
        {7, {0, 0, -0.8f, 0, 0}}, {8, {0, 0, 0.8f, 0, 0}},   {13, {0, 0, 0, 5, 0}},
        {14, {0, 0, 0, -5, 0}},   {15, {0, 0, 0, 0, -5}},    {16, {0, 0, 0, 0, 5}},
        {17, {0, 0, 0, 5, -5}},   {18, {0, 0, 0, 5, 5}},     {19, {0, 0, 0, -5, -5}},
        {20, {0, 0, 0, -5, 5}},   {1, {0, 0, 0, 0, 0}},      {21, {0, 0, 0, 0, 0}},
    };
    VideoWnd* tile = lensTile(DoubleExpansionAction);
    press(tile, {10, 300});
    ASSERT_EQ(1, tile->fisheyeSelectedView());
    const int deviceCommands = ptzCommands();
    for (const Case& c : cases) {
        display().reset();
        QD_PTZ_PARAM ptz{1, c.command, 0};
        command(tile, YQ::NotifyPtz, &ptz);
        const auto sent = callsOf("QdSetFisheyeLookAt");
        ASSERT_EQ(1u, sent.size()) << c.command;
        EXPECT_EQ(1, sent[0].value) << c.command;
        EXPECT_EQ(c.lookAt, lookAtOf(sent[0])) << c.command;
    }
    EXPECT_EQ(deviceCommands, ptzCommands()) << "the lens itself is not moved";

    // The tool bar's ring sends a stop with the same command on release.
    display().reset();
    QD_PTZ_PARAM released{2, 13, 0};
    command(tile, YQ::NotifyPtz, &released);
    EXPECT_TRUE(callsOf("QdSetFisheyeLookAt").empty()) << "a release adds no step";

    // The tile's own ring: a press steps once, its release adds none.
    display().reset();
    tile->onControlButtonClicked(2, 0);
    tile->onControlButtonClicked(2, 1);
    tile->onControlButtonClicked(8, 0); // the centre has no command
    auto sent = callsOf("QdSetFisheyeLookAt");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((LookAt{0, 0, 0, 5, 0}), lookAtOf(sent[0]));

    // A new mode selects nothing: the commands send nothing until a click.
    tile->onToolBarBtnClicked(FourExpansionAction);
    display().reset();
    QD_PTZ_PARAM up{1, 13, 0};
    command(tile, YQ::NotifyPtz, &up);
    EXPECT_TRUE(callsOf("QdSetFisheyeLookAt").empty());
}

TEST_F(TileZoomTest, TheTilesRingMovesAPlainCameraUntilReleasedOrItsBarHides)
{
    VideoWnd* tile = liveTile("ch-1", "dev-1");
    const int before = ptzCommands();
    tile->onControlButtonClicked(0, 0);
    tile->onControlButtonClicked(0, 1);
    tile->onZoomButtonClicked(0, 0);
    tile->onToolBarIsHided(true); // the zoom-in release never comes
    tile->onToolBarIsHided(true); // nothing held any more
    EXPECT_EQ(before + 4, ptzCommands());
}
