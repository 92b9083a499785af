// The map page's two views at 1920 x 1080 with 500 items:
// - a whole frame of the picture map (a 4000 x 3000 picture, 500 cameras)
//   and a frame of a drag scroll over it at zoom 5, beside a bare
//   QGraphicsView that draws the same picture over its scene and 500
//   pixmap items with their names;
// - the GIS view loading its page and filling it with 500 markers, beside
//   a bare QWebView loading the same page.
// Each frame renders the whole viewport into an image, as a repaint does.
#include <CustomizeMapView.h>
#include <GisMapView.h>
#include <IClientUiElement.h>
#include <MyGraphicsScene.h>
#include <MyGraphicsView.h>
#include <MyWebView.h>

#include <EMapTree.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebFrame>
#include <QWebView>

#include <memory>
#include <string>

namespace {

// Fills a grid of 25 columns (i % 25) and 20 rows (i / 25) exactly, both in the map items and in
// the bare view.
constexpr int kItems = 500;
const QSize kScreen(1920, 1080);

QString picturePath()
{
    // The folder is static because QTemporaryDir deletes its contents when it is destroyed: the
    // file has to outlive this call and serve later ones.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&picture);
        for (int y = 0; y < 3000; y += 100) {
            // The remainder keeps each colour part within 0 to 255: the tile at x 3000, y 2900
            // gets red 300 % 256 = 44 and green 2900 / 12 = 241.
            for (int x = 0; x < 4000; x += 100)
                painter.fillRect(x, y, 100, 100, QColor((x / 10) % 256, (y / 12) % 256, 120));
        }
        painter.end();
        path = dir.filePath("plan.jpg");
        picture.save(path, "JPG", 90);
    }
    return path;
}

// 500 channels; a picture map and a GIS map holding a camera for each.
CClientContent content()
{
    CClientContent c;
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, "dev");
    c.devices.push_back(device);
    QD_EMAP_INFO picture;
    qd::zeroFill(picture);
    qd::writeText(picture.mapGuid, "pm");
    qd::writeText(picture.mapName, "Plant");
    qd::writeText(picture.imagePath, picturePath().toStdString());
    picture.mapType = QD_EMAP_PICTURE;
    QD_EMAP_INFO gis;
    qd::zeroFill(gis);
    qd::writeText(gis.mapGuid, "gm");
    qd::writeText(gis.mapName, "City");
    qd::writeText(gis.posX, "113.275");
    qd::writeText(gis.posY, "23.117");
    gis.zoom = 13;
    gis.mapType = QD_EMAP_GIS;
    c.maps = {picture, gis};
    for (int i = 0; i < kItems; ++i) {
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, "ch-" + std::to_string(i));
        qd::writeText(channel.deviceGuid, "dev");
        qd::writeText(channel.name, "Camera " + std::to_string(i));
        c.channels.push_back(channel);
        // Each channel gets one item on either map, both pointing back to it through refGuid; the
        // map's name in front keeps the item GUIDs distinct.
        for (const char* map : {"pm", "gm"}) {
            QD_EMAP_ITEM_PARAM item;
            qd::zeroFill(item);
            qd::writeText(item.itemGuid, std::string(map) + "-it-" + std::to_string(i));
            qd::writeText(item.mapGuid, map);
            qd::writeText(item.refGuid, "ch-" + std::to_string(i));
            item.itemType = QD_EMAP_ITEM_CAMERA;
            const bool onPicture = map[0] == 'p';
            // The picture map takes scene units around a centre of 0, the GIS map degrees around
            // the centre set above. The last camera, i = 499, is in column 24 and row 19: -700 +
            // 24 * 56 = 644 and -380 + 19 * 38 = 342 on the picture, 113.344 and 23.183 on the GIS
            // map. Six significant digits are enough to write these without loss.
            const double x = onPicture ? -700 + (i % 25) * 56 : 113.2 + (i % 25) * 0.006;
            const double y = onPicture ? -380 + (i / 25) * 38 : 23.05 + (i / 25) * 0.007;
            qd::writeText(item.posX, QString::number(x, 'g', 6).toStdString());
            qd::writeText(item.posY, QString::number(y, 'g', 6).toStdString());
            c.mapItems.push_back(item);
        }
    }
    return c;
}

// The client data shared by the benchmarks. The content goes in before the map tree is created,
// and node() then finds a map in that tree by its GUID.
class World {
public:
    World()
    {
        m_client = CClient::CreateInstence();
        m_client->SetContent(content());
        IClientUiElement::setNotifyCallBack([](const YQ::_NOTIFY_PARAM*, void*) { return 0; }, nullptr);
        yqEMapTree()->create();
    }
    EMapTreeNode* node(const char* guid) { return yqEMapTree()->findNode(guid, EMapDataGuid, nullptr); }

private:
    CClient* m_client = nullptr;
};

World& world()
{
    // Built at the first call, from inside a benchmark, and not before main(). The benchmarks call
    // world() ahead of their loops so that this work stays out of the timing.
    static World w;
    return w;
}

// Draws straight away within the call, without waiting for a paint event, so the time measured
// around it holds the whole frame.
void renderFrame(QWidget* viewport, QImage& frame)
{
    QPainter painter(&frame);
    viewport->render(&painter);
}

// The bare reference: the picture stretched over the scene rectangle and
// a pixmap with its name per camera.
class BareView : public QGraphicsView {
public:
    BareView()
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_picture.load(picturePath());
        setScene(&m_scene);
        // A fixed rectangle keeps the scene from following the extent of its items, and it is also
        // the area the background picture fills.
        m_scene.setSceneRect(-768, -432, 1536, 864);
        const QPixmap icon = yqSkinMgr()->getPixmap("EMap", "channel.png", QSize(), -1, -1).scaled(25, 25);
        for (int i = 0; i < kItems; ++i) {
            auto* item = m_scene.addPixmap(icon);
            // Half of the 25-pixel icon, rounded down, is taken off so that the camera's position
            // falls in its middle: the first icon starts at -712 for a camera at -700.
            item->setPos(-700 + (i % 25) * 56 - 12, -380 + (i / 25) * 38 - 12);
            auto* name = m_scene.addSimpleText(QStringLiteral("Camera %1").arg(i));
            name->setPos(-700 + (i % 25) * 56 + 15, -380 + (i / 25) * 38 - 8);
        }
    }

protected:
    void drawBackground(QPainter* painter, const QRectF&) override
    {
        // The exposed rectangle is ignored and the whole picture is drawn each time, squeezed from
        // 4000 x 3000 to 1536 x 864 without keeping its proportions.
        painter->drawPixmap(sceneRect().toRect(), m_picture);
    }

private:
    QGraphicsScene m_scene;
    QPixmap m_picture;
};

void picturePaint(benchmark::State& state, bool drag)
{
    world();
    emap_page::CustomizeMapView view;
    view.resize(kScreen);
    view.show();
    // Lets the shown window settle at its size before the viewport is measured for the frame
    // image.
    QApplication::processEvents();
    view.setState(YQ::SettingState);
    view.showMap(world().node("pm"));
    emap_page::MyGraphicsView* g = view.graphicsView();
    QImage frame(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // One frame is drawn ahead of the loop, so work done only at the first paint is not timed.
    renderFrame(g->viewport(), frame);
    if (drag)
        g->setZoom(5);
    // Starting near the bottom right corner leaves room for the drag, which goes up to 400 pixels
    // left and 200 up.
    const QPoint press(g->viewport()->width() - 20, g->viewport()->height() - 20);
    if (drag) {
        QMouseEvent down(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &down);
    }
    int step = 0;
    for (auto _ : state) {
        if (drag) {
            // Step 0 is 10 left and 5 up of the press point, step 39 is 400 left and 200 up. After
            // that the view is centred again and the next move starts over at 10 and 5.
            const QPoint at = press + QPoint(-(step % 40) * 10 - 10, -(step % 40) * 5 - 5);
            // A move is caused by no button, so the held left one appears only in the set of
            // pressed buttons.
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &move);
            if (++step % 40 == 0)
                g->centerOn(g->sceneRect().center());
        }
        renderFrame(g->viewport(), frame);
    }
    state.counters["items"] = static_cast<double>(view.scene()->items().size());
}

void barePaint(benchmark::State& state, bool drag)
{
    world();
    BareView view;
    view.resize(kScreen);
    view.show();
    QApplication::processEvents();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The factor is 1.25 to the fifth power. It enlarges the scene to about 4688 x 2637 pixels,
    // more than the viewport, which gives the scroll bars a range to move in; hidden bars still
    // scroll.
    if (drag)
        view.setTransform(QTransform::fromScale(3.0517578125, 3.0517578125));
    int step = 0;
    for (auto _ : state) {
        if (drag) {
            // The steps grow from 1 to 40 pixels across and from 1 to 20 down, 820 and 420 in all
            // over 40 frames. That stays within the distance from the centre to the edge, so the
            // view keeps moving until it is centred again.
            view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() - 1 - step % 40);
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 1 - step % 40 / 2);
            if (++step % 40 == 0)
                view.centerOn(view.sceneRect().center());
        }
        renderFrame(view.viewport(), frame);
    }
}

void BM_PictureMapFrame(benchmark::State& state) { picturePaint(state, false); }
void BM_BareGraphicsViewFrame(benchmark::State& state) { barePaint(state, false); }
void BM_PictureMapDragScrollFrame(benchmark::State& state) { picturePaint(state, true); }
void BM_BareGraphicsViewScrollFrame(benchmark::State& state) { barePaint(state, true); }

BENCHMARK(BM_PictureMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BareGraphicsViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PictureMapDragScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BareGraphicsViewScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Waits with the event loop running until done holds; false after 20 s.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        // Handles events for about a millisecond at most before done is asked again, so a finished
        // load is noticed soon.
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_GisPageLoadAndFill500(benchmark::State& state)
{
    world();
    emap_page::GisMapView view;
    view.resize(kScreen);
    view.show();
    view.setState(YQ::SettingState);
    bool failed = false;
    for (auto _ : state) {
        bool finished = false;
        // Connected before the load starts so that the signal cannot be missed, and disconnected
        // in the same iteration because the lambda holds a reference to finished, which ends with
        // it.
        auto connection = QObject::connect(view.webView(), &QWebView::loadFinished, [&](bool) { finished = true; });
        view.showMap(world().node("gm"));
        // spinUntil() stands on the left of the || so that it still runs after an earlier
        // iteration failed. The loaded page alone is not enough: the wait also covers
        // itemsReady().
        failed = !spinUntil([&] { return finished && view.isLoaded() && view.webView()->itemsReady(); }) || failed;
        QObject::disconnect(connection);
    }
    // Asks the page itself how many markers it holds after the last iteration; the count is
    // reported beside the time and is not part of it.
    const QVariant markers =
        view.webView()->page()->mainFrame()->evaluateJavaScript("JSON.parse(gisStateText()).markers.length");
    state.counters["markers"] = markers.toDouble();
    if (failed)
        state.SkipWithError("the page did not load");
}

void BM_BareWebViewLoad(benchmark::State& state)
{
    QWebView view;
    view.resize(kScreen);
    view.show();
    // The same page file as the GIS view's, but here loadFinished alone ends the wait, with no
    // markers to fill in.
    const QUrl page = QUrl::fromLocalFile(emap_page::GisMapView::pagePath());
    bool failed = false;
    for (auto _ : state) {
        bool finished = false;
        auto connection = QObject::connect(&view, &QWebView::loadFinished, [&](bool) { finished = true; });
        view.load(page);
        failed = !spinUntil([&] { return finished; }) || failed;
        QObject::disconnect(connection);
    }
    if (failed)
        state.SkipWithError("the page did not load");
}

// Wall-clock time is used because a load also spends time waiting, which the CPU time of this
// thread would leave out.
BENCHMARK(BM_GisPageLoadAndFill500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_BareWebViewLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace
