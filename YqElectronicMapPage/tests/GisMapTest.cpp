// The GIS view in the real web view with the program's own map page, on a
// private X server: the calls the page receives when it is filled and
// their texts, what the page's callbacks may change in each state, real
// clicks, double clicks, marker drags, pans and wheel turns (xdotool), the
// delete command, a camera dragged from the left bar onto the map, and a
// misbehaving page that names other maps, sends NaN, calls beyond its five
// callbacks and reaches for the network.
#include "MapWorld.h"

#include <CustomizeMapView.h>
#include <GisMapBridge.h>
#include <GisMapPage.h>
#include <GisMapView.h>
#include <GisTileSource.h>
#include <JsLiteral.h>
#include <LeftBar.h>
#include <LocalPageAccess.h>
#include <MapRecords.h>
#include <MyWebView.h>
#include <YqElectronicMapPage.h>

#include <Artefacts.h>
#include <ClientParams.h>
#include <PreviewVideoWnd.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWebFrame>
#include <QWebPage>

#include <memory>

using namespace emap_page;
using map_test::MapWorld;

namespace {

// What a producer's channel name may hold: quotes, a backslash, line
// breaks, the line separators and control characters.
const QString kTrickyName = QString::fromUtf8("Cam \"3\" \\ a\nb\rc") + QChar(0x2028) + QStringLiteral("d") +
                            QChar(0x2029) + QChar(0x0001) + QChar(0x001f) + QStringLiteral("\t</script>");

// The records the tests run on: gm-1 holds the region rg-g and the cameras it-3 and it-6, while
// it-1 sits on another map and it-5 inside the region. The last two serve as nodes that callbacks
// and drops on gm-1 must leave alone.
CClientContent gisContent()
{
    CClientContent c = map_test::mapContent();
    // Only ch-3 gets the tricky name, and it-3 shows that channel, so the name travels to the page
    // as the text of one marker.
    for (__tagQdChannelParam& channel : c.channels) {
        if (qd::readText(channel.guid) == "ch-3")
            qd::writeText(channel.name, kTrickyName.toUtf8().toStdString());
    }
    QD_EMAP_INFO region = map_test::mapRecord("rg-g", "Station", "gm-1");
    qd::writeText(region.posX, "113.27");
    qd::writeText(region.posY, "23.115");
    c.maps.push_back(region);
    c.mapItems.clear();
    // The longitude 113.2754321 is expected in the page's calls as 113.275, six significant
    // digits, while 23.1171 has just six and passes whole.
    c.mapItems = {map_test::cameraRecord("it-1", map_test::plant(), "ch-1", "10", "20"),
                  map_test::cameraRecord("it-3", "gm-1", "ch-3", "113.2754321", "23.1171"),
                  map_test::cameraRecord("it-6", "gm-1", "ch-1", "113.28", "23.12"),
                  map_test::cameraRecord("it-5", "rg-g", "ch-4", "0", "0")};
    return c;
}

// Fixture with a fresh world and a visible map page for each test. show brings up a map in a state
// and waits for its page, js and the journal and state readers look inside that page, and xdo and
// drag act on it with a real pointer.
class GisMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world with its records stands before the page, whose constructor creates the tree.
        world = std::make_unique<MapWorld>(gisContent());
        page = std::make_unique<YqElectronicMapPage>();
        world->setReceiver(page.get());
        // Fixed size and place, and an exposed window below, because the pointer tests work in
        // real screen coordinates.
        page->resize(1200, 800);
        page->move(0, 0);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    }
    void TearDown() override
    {
        // The world forgets the page before the page is destroyed, so no notification can go to a
        // dead receiver.
        world->setReceiver(nullptr);
        page.reset();
        world.reset();
    }

    // The page knows the view only by its base class; the cast holds because the GIS module makes
    // this type, and needs the module to have loaded.
    GisMapView* view() const { return static_cast<GisMapView*>(page->gisMapView()); }
    MyWebView* web() const { return view()->webView(); }

    // The map shown in state, its page loaded and filled.
    void show(const std::string& guid, YQ::StateType state)
    {
        // The state is set before the map, so the page is filled under that state. With changes
        // pending, a switch to the view state first raises the save question.
        page->setState(state);
        // Listening starts before the notification, so that the load cannot finish unseen.
        QSignalSpy loads(web(), &QWebView::loadFinished);
        YQ::_NOTIFY_PARAM n;
        n.type = YQ::NotifyEMapShow;
        n.data = world->node(guid);
        page->setNotify(&n);
        // A finished load is required as well, because isLoaded and itemsReady may still hold from
        // the map shown before.
        ASSERT_TRUE(yq_test::waitFor(
            [&] { return !loads.isEmpty() && view()->isLoaded() && web()->itemsReady(); }, 20000));
    }
    QVariant js(const QString& script) { return web()->page()->mainFrame()->evaluateJavaScript(script); }
    // The page's journal, each call as "name(a|b|c)".
    QStringList journal()
    {
        QStringList out;
        const QJsonArray calls = QJsonDocument::fromJson(js("gisJournalText()").toString().toUtf8()).array();
        for (const QJsonValue& call : calls) {
            QStringList args;
            // Read through a variant, so that an argument prints the same whether the page
            // recorded a number or a text.
            for (const QJsonValue& arg : call.toObject().value("args").toArray())
                args << arg.toVariant().toString();
            out << call.toObject().value("fn").toString() + "(" + args.join("|") + ")";
        }
        return out;
    }
    QJsonObject pageState() { return QJsonDocument::fromJson(js("gisStateText()").toString().toUtf8()).object(); }
    // Where a marker's icon is, on the screen.
    QPoint marker(const std::string& guid)
    {
        // The page gives the rectangle in view coordinates; its centre is taken and mapped to the
        // screen. An icon at x 100 with width 20 gives 110. The guid goes through JsLiteral, which
        // makes it a quoted script text.
        const QJsonObject r = QJsonDocument::fromJson(
                                  js("gisMarkerRectText(" + emap_page::JsLiteral::string(QString::fromStdString(guid)) + ")").toString().toUtf8())
                                  .object();
        const QPoint inView(qRound(r.value("x").toDouble() + r.value("width").toDouble() / 2),
                            qRound(r.value("y").toDouble() + r.value("height").toDouble() / 2));
        return web()->mapToGlobal(inView);
    }
    QPointF position(const std::string& guid) { return world->node(guid)->nodeData(EMapDataPos).toPointF(); }

    // xdotool on this display, while the event loop runs.
    void xdo(const QStringList& args)
    {
        QProcess run;
        run.start("xdotool", args);
        ASSERT_TRUE(run.waitForStarted(5000));
        // Polled instead of blocking on the process, because the web view must handle the pointer
        // events while xdotool is still producing them.
        ASSERT_TRUE(yq_test::waitFor([&] { return run.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(0, run.exitCode()) << run.readAllStandardError().toStdString();
        // A short extra run of the event loop for events that arrive after the tool has ended.
        yq_test::spin(100);
    }
    static QStringList to(const QPoint& p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }
    // A press at from, the pointer carried in steps to to, the release.
    void drag(const QPoint& from, const QPoint& to)
    {
        // Qualified, because the parameter named to hides the static function of that name.
        QStringList args = GisMap::to(from) + QStringList{"mousedown", "1"};
        // Carried in ten steps because a drag starts only after the pointer has moved some way
        // with the button down. For an offset of (90, 50) the first step lies at (9, 5) and the
        // tenth exactly on the target.
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            args << "sleep" << "0.05" << GisMap::to(at);
        }
        // The pause lets the last move be handled before the button comes up.
        args << "sleep" << "0.2" << "mouseup" << "1";
        xdo(args);
    }
    QList<PreviewVideoWnd*> previews() { return view()->findChildren<PreviewVideoWnd*>(); }
    // The page as shown, once its icons have come in.
    void shot(const std::string& name)
    {
        // The result is not checked: after five seconds the picture is taken with whatever icons
        // are there.
        yq_test::waitFor(
            [this] {
                return js("Array.prototype.every.call(document.images, function (i) { return i.complete; })")
                    .toBool();
            },
            5000);
        yq_test::spin(100);
        const std::string path = wardex_testing::Artefacts::path(name + ".png");
        // An empty path means that no picture is kept.
        if (!path.empty())
            page->grab().save(QString::fromStdString(path));
    }

    // Declared before the page, so that it is also destroyed after it when the fixture goes.
    std::unique_ptr<MapWorld> world;
    std::unique_ptr<YqElectronicMapPage> page;
};

// Compares the whole journal of a fill, call by call, for both states. Each show loads the page
// anew, so the second row finds no calls left from the first.
TEST_F(GisMap, ThePageIsFilledInOrderWithTextsItReceivesUnchanged)
{
    const QString icon = MyWebView::iconPath(EMapNodeCamera);
    const QString regionIcon = MyWebView::iconPath(EMapNodeHotRegion);
    // The tree holds a map's regions before its cameras.
    const QString markers = "addItem_lnglat(rg-g|" + regionIcon + "|Station|113.27|23.115)," +
                            "addItem_lnglat(it-3|" + icon + "|" + kTrickyName + "|113.275|23.1171)," +
                            "addItem_lnglat(it-6|" + icon + "|Cam 1|113.28|23.12)";
    struct Row {
        YQ::StateType state;
        QString calls;
    };
    // Editing adds just one call, enableMarkersDragging(1), and it comes after the markers it
    // applies to; the centre and zoom close the fill in both states.
    const Row rows[] = {
        {YQ::SettingState, "clearItems()," + markers +
                               ",enableMarkersDragging(1),setMapGuid(gm-1),centerAndZoom(113.275|23.117|15)"},
        {YQ::NormalState, "clearItems()," + markers + ",setMapGuid(gm-1),centerAndZoom(113.275|23.117|15)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        show("gm-1", row.state);
        EXPECT_EQ(row.calls.toStdString(), journal().join(",").toStdString());
        EXPECT_TRUE(QFile::exists(icon)) << "the skin's icon lies below the program folder";
    }
    const QJsonArray shown = pageState().value("markers").toArray();
    ASSERT_EQ(3, shown.size());
    // Index 1 because the region's marker comes first. This reads the name back from the page's
    // own marker, so it also covers the way through the script text.
    EXPECT_EQ(kTrickyName.toStdString(), shown[1].toObject().value("name").toString().toStdString())
        << "the name arrived unchanged";
    EXPECT_EQ(15, pageState().value("zoom").toInt());
    shot("gis-view-state");

    // The state change reaches the loaded page; a rename while editing too.
    js("gisClearJournal()");
    // No map is shown again here: the state change alone must reach the loaded page, as one call
    // and without a refill.
    page->setState(YQ::SettingState);
    // The quotes in the new name would end a script text early if they were not escaped.
    world->node("rg-g")->setNodeData(EMapDataDisplayName, QStringLiteral("Depot \"2\""));
    EXPECT_EQ("enableMarkersDragging(1),updateItemName(rg-g|Depot \"2\")", journal().join(","));
    shot("gis-edit-state");
}

// The web view and its page belong to the map page: closing the page frees
// them, and with them what the web engine keeps for a page.
TEST_F(GisMap, ClosingThePageFreesItsWebViewAndWebPage)
{
    show("gm-1", YQ::NormalState);
    // Guarded pointers turn null when their objects are destroyed, which is what the test can
    // still observe after the page is gone.
    QPointer<QWebView> webView = web();
    QPointer<QWebPage> webPage = web()->page();
    page.reset();
    // Objects handed to deleteLater go only when their deferred delete event is handled; it is
    // delivered here by hand, since no event loop runs at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(webView.isNull());
    EXPECT_TRUE(webPage.isNull());
}

TEST_F(GisMap, InTheViewStateOnlyClicksAndDoubleClicksAct)
{
    show("gm-1", YQ::NormalState);
    const QPointF before = position("it-3");
    const QPointF centre = position("gm-1");
    world->sent.clear();
    // The callbacks are called straight from script, past the page's own handling of the pointer,
    // so it is the program's side that has to turn them down in the view state.
    js("gisMapView.itemDragEvent('it-3', 1, 2);"
       "gisMapView.itemDeleteEvent('it-3');"
       "gisMapView.itemCenterAndZoomEvent('gm-1', 3, 4, 9);");
    EXPECT_EQ(before, position("it-3"));
    EXPECT_EQ(centre, position("gm-1"));
    EXPECT_EQ(15, world->node("gm-1")->nodeData(EMapDataZoom).toInt());
    EXPECT_FALSE(yqEMapTree()->isDataChanged());

    // A click is reported for a marker and for the shown map itself, in the order of the calls.
    js("gisMapView.itemClickEvent('it-3'); gisMapView.itemClickEvent('gm-1');");
    EXPECT_EQ((std::vector<const void*>{world->node("it-3"), world->node("gm-1")}),
              world->sentData(YQ::NotifyEMapNodeSelected));
    // The second and third arguments are the pointer's place, and the preview opens there.
    js("gisMapView.itemDblClickEvent('it-3', 300, 200);");
    ASSERT_EQ(1, previews().size());
    EXPECT_EQ(QPoint(300, 200), previews().front()->pos());
    EXPECT_EQ(kTrickyName, previews().front()->titleLabel()->text());
    js("gisMapView.itemDblClickEvent('rg-g', 0, 0);");
    EXPECT_EQ((std::vector<const void*>{world->node("rg-g")}), world->sentData(YQ::NotifyEMapRegionOpen));
    // The double click sends the region notification, the world hands it to the page, and
    // switchMapView shows regions in the customize view.
    EXPECT_EQ(world->node("rg-g"), page->customizeMapView()->mapNode()) << "the page opened the region";

    // While editing a double click on a camera opens nothing.
    show("gm-1", YQ::SettingState);
    js("gisMapView.itemDblClickEvent('it-3', 300, 200);");
    // The preview opened earlier is still a child of the view, so a count of 1 means that none was
    // added.
    EXPECT_EQ(1, previews().size());
}

TEST_F(GisMap, RealClicksDragsPansAndWheelTurnsReachTheTree)
{
    show("gm-1", YQ::SettingState);
    // Forgets the notifications of showing the map, so that the click's own stands alone.
    world->sent.clear();
    xdo(to(marker("it-6")) + QStringList{"click", "1"});
    ASSERT_TRUE(yq_test::waitFor([&] { return !world->sentData(YQ::NotifyEMapNodeSelected).empty(); }));
    EXPECT_EQ((std::vector<const void*>{world->node("it-6")}), world->sentData(YQ::NotifyEMapNodeSelected));
    EXPECT_EQ("it-6", pageState().value("selected").toString());

    const QPoint from = marker("it-6");
    drag(from, from + QPoint(90, 50));
    // The drag ends in the page first and reaches the tree through a callback, so the stored
    // position is waited for.
    ASSERT_TRUE(yq_test::waitFor([&] { return position("it-6") != QPointF(113.28, 23.12); }));
    // Index 2 because it-6 was filled in third, after the region and it-3; the next check makes
    // sure of it.
    const QJsonObject moved = pageState().value("markers").toArray()[2].toObject();
    ASSERT_EQ("it-6", moved.value("guid").toString());
    const QPointF stored = position("it-6");
    // Compared as coordinate texts, so digits beyond what that text keeps do not count.
    EXPECT_EQ(MapRecords::coordinateText(moved.value("lng").toDouble()), MapRecords::coordinateText(stored.x()));
    EXPECT_EQ(MapRecords::coordinateText(moved.value("lat").toDouble()), MapRecords::coordinateText(stored.y()));
    // The drag went 90 pixels right and 50 down: longitude grows to the right, latitude falls
    // downwards.
    EXPECT_GT(stored.x(), 113.28) << "moved east";
    EXPECT_LT(stored.y(), 23.12) << "and south";

    // A wheel turn up over the map zooms in; a drag on empty ground pans.
    const QPoint ground = web()->mapToGlobal(QPoint(web()->width() - 120, 120));
    js("gisClearJournal()");
    // X reports a wheel turn up as button 4; one turn takes the zoom from 15 to 16.
    xdo(to(ground) + QStringList{"click", "4"});
    ASSERT_TRUE(yq_test::waitFor([&] { return world->node("gm-1")->nodeData(EMapDataZoom).toInt() == 16; }));
    // The page hears its report back twice (the centre with the zoom
    // stored before, then the new zoom) and reports nothing more.
    EXPECT_EQ("centerAndZoom(113.275|23.117|15),centerAndZoom(113.275|23.117|16)", journal().join(","));
    EXPECT_EQ(16, pageState().value("zoom").toInt());
    drag(ground, ground + QPoint(-200, 0));
    EXPECT_TRUE(yq_test::waitFor([&] { return position("gm-1").x() > 113.275; }))
        << "dragged west, the centre moves east";
    // The drag was purely horizontal, so the latitude must come back exactly as it was.
    EXPECT_DOUBLE_EQ(23.117, position("gm-1").y());
    shot("gis-edit-after-drags");

    // In the view state markers stay, and a double click opens the preview.
    world->answers = {1};
    show("gm-1", YQ::NormalState);
    // Read after show, because giving up the changes has put the tree back.
    const QPointF fixed = position("it-3");
    const QPoint cam = marker("it-3");
    drag(cam, cam + QPoint(60, 60));
    EXPECT_EQ(fixed, position("it-3"));
    EXPECT_EQ(cam, marker("it-3")) << "the page keeps its markers fixed";
    // Two clicks 80 ms apart are close enough to count as a double click.
    xdo(to(marker("it-3")) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(yq_test::waitFor([this] { return previews().size() == 1; }, 5000));
    const QPoint popup = previews().front()->pos();
    // The distance is the horizontal and the vertical offset added up.
    EXPECT_LT((popup - marker("it-3")).manhattanLength(), 30) << "at the pointer";
}

TEST_F(GisMap, TheDeleteCommandDeletesTheSelectedMarkerOnlyWhileEditing)
{
    show("gm-1", YQ::NormalState);
    xdo(to(marker("it-3")) + QStringList{"click", "1"});
    ASSERT_TRUE(yq_test::waitFor([&] { return pageState().value("selected").toString() == "it-3"; }));
    // Not one of the commands the page handles itself, so it is forwarded to the shown view, which
    // has to ignore it in this state.
    map_test::sendCommand(*page, 25);
    EXPECT_NE(nullptr, world->node("it-3"));
    EXPECT_EQ(3, pageState().value("markers").toArray().size());

    show("gm-1", YQ::SettingState);
    xdo(to(marker("it-3")) + QStringList{"click", "1"});
    ASSERT_TRUE(yq_test::waitFor([&] { return pageState().value("selected").toString() == "it-3"; }));
    world->sent.clear();
    // The same command and the same selection as before; only the state differs.
    map_test::sendCommand(*page, 25);
    EXPECT_EQ(nullptr, world->node("it-3")) << "marked deleted";
    EXPECT_EQ(2, pageState().value("markers").toArray().size());
    // The deletion changes the tree in the edit state, and that change is what brings up the save
    // button.
    EXPECT_TRUE(page->saveButton()->isVisible());
}

TEST_F(GisMap, ACameraDraggedFromTheLeftBarLandsWhereThePageSays)
{
    show("gm-1", YQ::SettingState);
    QTreeView* cameras = page->leftBar()->cameraTreeView();
    auto row = [&](const QString& name) {
        // Walks the visible rows from the first one downwards; indexBelow yields an invalid index
        // after the last, which ends the loop.
        for (QModelIndex at = cameras->model()->index(0, 0); at.isValid(); at = cameras->indexBelow(at)) {
            if (at.data().toString() == name)
                return cameras->viewport()->mapToGlobal(cameras->visualRect(at).center());
        }
        // A lambda that returns a value cannot use ASSERT, so it records the failure and returns
        // the point 0,0.
        ADD_FAILURE() << "no camera row " << name.toStdString();
        return QPoint();
    };
    const QPoint target(400, 300);
    // The expected place is asked from the page before the journal is cleared, so these two calls
    // do not mix with those of the drop.
    const double lng = js("calcLng('400')").toDouble();
    const double lat = js("calcLat('300')").toDouble();
    js("gisClearJournal()");
    drag(row("Cam 2"), web()->mapToGlobal(target));
    // A timeout is not judged here; the ASSERT below catches it and prints the journal, which
    // tells how far the drop came.
    yq_test::waitFor([&] { return yqEMapTree()->findNode("ch-2", EMapDataRefGuid, world->node("gm-1")) != nullptr; });
    // The new item has a guid of its own, so it is found by the channel it refers to, among the
    // nodes of gm-1.
    EMapTreeNode* added = yqEMapTree()->findNode("ch-2", EMapDataRefGuid, world->node("gm-1"));
    ASSERT_NE(nullptr, added) << journal().join(",").toStdString();
    EXPECT_EQ(world->node("gm-1"), added->parent());
    EXPECT_EQ(MapRecords::coordinateText(lng), MapRecords::coordinateText(position(
        added->nodeData(EMapDataGuid).toString().toStdString()).x()));
    EXPECT_EQ(MapRecords::coordinateText(lat),
              MapRecords::coordinateText(added->nodeData(EMapDataPos).toPointF().y()));
    const QStringList calls = journal();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ("calcLng(400)", calls[0]);
    EXPECT_EQ("calcLat(300)", calls[1]);
    // Only the start of the call is compared: the right function with the new item's guid.
    EXPECT_TRUE(calls[2].startsWith("addItem_lnglat(" + added->nodeData(EMapDataGuid).toString())) << calls[2].toStdString();

    // A camera on a region below stays where it is.
    const QPointF before = position("it-5");
    js("gisClearJournal()");
    // Cam 4 is the camera of it-5, which lies in rg-g below gm-1. The page is still asked for the
    // place of the drop, but nothing may come of it.
    drag(row("Cam 4"), web()->mapToGlobal(QPoint(500, 400)));
    EXPECT_EQ(before, position("it-5"));
    EXPECT_EQ("calcLng(500),calcLat(400)", journal().join(",")) << "no refill, no marker";
}

// A page that misbehaves, placed below the program folder so that the view
// may load it: its functions report back at once, and the test calls the
// bridge from it at will.
const char* const kHostilePage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
var mapGuid = "";
function clearItems() {}
function addItem_lnglat() {}
function enableMarkersDragging() {}
function setMapGuid(g) { mapGuid = g; }
function centerAndZoom() { gisMapView.itemCenterAndZoomEvent(mapGuid, 1.5, 2.5, 7); }
function calcLng() { return NaN; }
function calcLat() { return "23.5"; }
function reach(url) {
  try { var x = new XMLHttpRequest(); x.open("GET", url, false); x.send(); } catch (e) {}
  try { var p = new XMLHttpRequest(); p.open("POST", url + "post", true); p.send("a=1"); } catch (e) {}
  var img = document.createElement("img"); img.src = url + "img.png"; document.body.appendChild(img);
  var s = document.createElement("script"); s.src = url + "s.js"; document.head.appendChild(s);
  var l = document.createElement("link"); l.rel = "stylesheet"; l.href = url + "c.css"; document.head.appendChild(l);
  var f = document.createElement("iframe"); f.src = url + "frame"; document.body.appendChild(f);
  try { new WebSocket(url.replace("http", "ws") + "ws"); } catch (e) {}
  try { new f.contentWindow.WebSocket(url.replace("http", "ws") + "ws2"); } catch (e) {}
  try { var blank = document.createElement("iframe"); document.body.appendChild(blank);
        new blank.contentWindow.WebSocket(url.replace("http", "ws") + "ws3"); } catch (e) {}
  var form = document.createElement("form"); form.action = url + "form"; form.method = "post";
  document.body.appendChild(form); form.submit();
  try { var o = new XMLHttpRequest(); o.open("GET", "file:///etc/hostname", false); o.send(); } catch (e) {}
  window.location.href = url + "away";
}
</script></head><body></body></html>)";

TEST_F(GisMap, AHostilePageChangesNothingAndReachesNothing)
{
    QTcpServer listener;
    // Port 0 lets the system pick a free one; the page is given the actual number further down.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    // Counts connections, not requests, so even a connection that sends nothing would show.
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    // The process id keeps test programs running side by side out of each other's folder.
    const QString folder = QCoreApplication::applicationDirPath() + "/gis-hostile-" + QString::number(getpid());
    QDir().mkpath(folder);
    QFile file(folder + "/index.html");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kHostilePage);
    file.close();

    page->setState(YQ::SettingState);
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyEMapShow;
    n.data = world->node("gm-1");
    page->setNotify(&n);
    ASSERT_TRUE(yq_test::waitFor([this] { return view()->isLoaded(); }, 20000));
    web()->load(QUrl::fromLocalFile(file.fileName()));
    // The test for the function reach proves that the new page is the loaded one, and itemsReady
    // that its fill is over.
    ASSERT_TRUE(yq_test::waitFor(
        [this] { return view()->isLoaded() && js("typeof reach").toString() == "function" && web()->itemsReady(); },
        20000));
    // The page's centerAndZoom reports the centre 1.5, 2.5 and zoom 7 from inside the fill, so any
    // report taken would show in the position and zoom here.
    EXPECT_EQ(QPointF(113.275, 23.117), position("gm-1")) << "a report while being filled is not taken";
    EXPECT_EQ(15, world->node("gm-1")->nodeData(EMapDataZoom).toInt());
    EXPECT_FALSE(yqEMapTree()->isDataChanged());

    world->sent.clear();
    const QPointF it3 = position("it-3");
    const QPointF it1 = position("it-1");
    const std::string plant = map_test::plant();
    // Calls with nodes outside the shown map or of the wrong kind, numbers that are not finite or
    // out of range, and attempts to reach members of the bridge object beyond the callbacks.
    const std::string hostile[] = {
        "gisMapView.itemDeleteEvent('it-1')",                     // another map's camera
        "gisMapView.itemDeleteEvent('gm-1')",                     // the shown map itself
        "gisMapView.itemDeleteEvent('" + plant + "')",
        "gisMapView.itemDragEvent('it-1', 1, 2)",
        "gisMapView.itemDragEvent('gm-1', 1, 2)",
        "gisMapView.itemDragEvent('it-3', NaN, 2)",
        "gisMapView.itemDragEvent('it-3', 1, Infinity)",
        "gisMapView.itemCenterAndZoomEvent('" + plant + "', 1, 2, 3)",
        "gisMapView.itemCenterAndZoomEvent('it-3', 1, 2, 3)",
        "gisMapView.itemCenterAndZoomEvent('gm-1', NaN, 2, 3)",
        "gisMapView.itemCenterAndZoomEvent('gm-1', 1, -Infinity, 3)",
        "gisMapView.itemCenterAndZoomEvent('gm-1', 1, 2, NaN)",
        "gisMapView.itemCenterAndZoomEvent('gm-1', 1, 2, 1e300)",
        "gisMapView.itemClickEvent('" + plant + "')",
        "gisMapView.itemClickEvent('')",
        "gisMapView.itemDblClickEvent('" + map_test::hall() + "', 1, 1)",
        "gisMapView.itemDblClickEvent('it-1', 1, 1)",
        "gisMapView.deleteLater()",
        "gisMapView.destroyed()",
        "gisMapView.objectName = 'taken'",
        "gisMapView.close()",
        "gisMapView.hide()",
        "gisMapView.parent.close()",
    };
    // Some of these calls throw because the name does not exist for the page; the catch keeps that
    // inside the script.
    for (const std::string& call : hostile)
        js(QString::fromLatin1("try { %1; } catch (e) {}").arg(QString::fromStdString(call)));
    // Gives deferred effects, such as a deletion, time to happen before the checks.
    yq_test::spin(200);
    EXPECT_FALSE(yqEMapTree()->isDataChanged());
    EXPECT_EQ(it3, position("it-3"));
    EXPECT_EQ(it1, position("it-1"));
    EXPECT_EQ(QPointF(113.275, 23.117), position("gm-1"));
    for (const std::string& kept : {std::string("it-1"), std::string("gm-1"), plant})
        EXPECT_NE(nullptr, world->node(kept)) << kept;
    // Not even a click or double click notification may have gone out for these nodes.
    EXPECT_TRUE(world->sent.empty());
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(view()->isVisible());
    ASSERT_NE(nullptr, view()->bridge()) << "the bridge outlived the page's deleteLater";
    // The counterpart to the refusals: a proper call still gets through the same bridge
    // afterwards.
    js("gisMapView.itemClickEvent('gm-1')");
    EXPECT_EQ((std::vector<const void*>{world->node("gm-1")}), world->sentData(YQ::NotifyEMapNodeSelected));

    // A drop of the region item: the longitude that is no number counts as 0,
    // the latitude given as a text too.
    world->dialogHandler = [](QDialog& dialog) { dialog.accept(); };
    QMimeData region;
    region.setData("int/itemType", "4");
    // The application hands a drop only to the widget that took the drag's
    // entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &region, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(web(), &enter);
    QDragMoveEvent move(QPoint(10, 10), Qt::CopyAction, &region, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(web(), &move);
    EXPECT_TRUE(move.isAccepted()) << "a loaded page takes any drag";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &region, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(web(), &drop);
    ASSERT_EQ(1, world->dialogs);
    // The newly dropped region is expected as the last child of the map.
    EMapTreeNode* added = world->node("gm-1")->childs(false).back();
    EXPECT_EQ(EMapNodeHotRegion, added->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(QPointF(0, 0), added->nodeData(EMapDataPos).toPointF());

    // Nothing the page reaches for leaves the program folder.
    EXPECT_EQ("undefined", js("typeof WebSocket").toString());
    // Taken before the attempts, so that earlier refusals are not counted.
    const int refusedBefore = web()->mapPage()->access()->refusedCount();
    js(QStringLiteral("reach('http://127.0.0.1:%1/')").arg(listener.serverPort()));
    // Many of the requests run in the background, so their absence can be judged only after a
    // wait.
    yq_test::spin(2000);
    EXPECT_EQ(0, connections) << "a request reached the listener";
    // A lower bound, because not every attempt needs to show up as a refused request of its own.
    EXPECT_GE(web()->mapPage()->access()->refusedCount() - refusedBefore, 5);
    EXPECT_EQ(QUrl::fromLocalFile(file.fileName()), web()->url()) << "the page did not navigate away";
    QDir(folder).removeRecursively();
}

} // namespace

namespace {

// The tiles of a configured source: the tile server of testing/scripts on
// loopback, or a folder of PNG tiles. params.ini lies in a folder of the
// test's own, read when the page is made.
class GisTiles : public GisMap {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_params.isValid());
        // Set before GisMap::SetUp makes the page, which reads the parameters at that moment.
        ClientParams::setDefaultFolder(m_params.path());
        prepare();
        // An ASSERT that fails in prepare returns only from prepare, so the failure has to be
        // looked for here before the page is built.
        if (HasFatalFailure())
            return;
        GisMap::SetUp();
    }
    void TearDown() override
    {
        // The page goes first, while the server it takes tiles from is still running.
        GisMap::TearDown();
        ClientParams::setDefaultFolder(QString());
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // Called after the parameter folder is set and before the page exists; a subclass starts its
    // tile source here and writes the parameter naming it.
    virtual void prepare() = 0;

    void setParam(const QString& key, const QString& value)
    {
        // The settings object writes its file when it is destroyed at the end of this function, so
        // the value is on disk before the page is made.
        QSettings settings(m_params.path() + "/params.ini", QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // The tile server on a free loopback port; its port.
    int startServer()
    {
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        // Error output joins the normal output, so that m_served also explains a server that did
        // not start.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(python, {QString::fromStdString(testing_support::sourceDir()) + "/testing/scripts/tile-server.py"});
        if (!m_server.waitForStarted(10000))
            return 0;
        int port = 0;
        yq_test::waitFor(
            [&] {
                // Output can arrive in pieces and is therefore collected over the polls.
                m_served += m_server.readAll();
                const int at = m_served.indexOf("listening ");
                // The line must be complete before it is read, or a port cut off in the middle
                // would be taken. The 10 skips the word listening and its blank: "listening 8080"
                // gives 8080.
                if (at >= 0 && m_served.indexOf('\n', at) > at)
                    port = m_served.mid(at + 10, m_served.indexOf('\n', at) - at - 10).trimmed().toInt();
                return port > 0;
            },
            30000);
        // Still 0 if no complete line came in time; the caller checks for that.
        return port;
    }
    // Reads the collected output from its beginning, so each call returns the tiles since the
    // server's start. "tile 15/26694/14220" becomes "15/26694/14220".
    QStringList servedTiles()
    {
        m_served += m_server.readAll();
        QStringList tiles;
        for (const QByteArray& line : m_served.split('\n')) {
            if (line.startsWith("tile "))
                tiles << QString::fromLatin1(line.mid(5));
        }
        return tiles;
    }
    QJsonObject tileState() { return QJsonDocument::fromJson(js("gisTileText()").toString().toUtf8()).object(); }
    // How many pixels of the view's picture have the colour (the two tile
    // colours, or the page's own background).
    int pixelsOf(const QColor& colour)
    {
        // Samples every eighth pixel in both directions, one in 64, and counts exact matches. A
        // picture of 800 by 600 gives 7500 samples, and the limits in the tests are meant in
        // samples.
        const QImage picture = web()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); y += 8) {
            for (int x = 0; x < picture.width(); x += 8)
                count += picture.pixelColor(x, y) == colour ? 1 : 0;
        }
        return count;
    }

    QTemporaryDir m_params;
    QProcess m_server;
    QByteArray m_served;
};

const QColor kEvenTile(40, 160, 60);
const QColor kOddTile(230, 140, 30);

class GisServerTiles : public GisTiles {
protected:
    void prepare() override
    {
        m_port = startServer();
        // Port 0 stands for a server that did not come up; the message then shows its output.
        ASSERT_GT(m_port, 0) << m_served.toStdString();
        // Only %1 is replaced; the braces stay for the page to fill in tile by tile.
        setParam("gis/tileUrl", QString("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_port));
    }
    int m_port = 0;
};

class GisFolderTiles : public GisTiles {
protected:
    void prepare() override
    {
        ASSERT_TRUE(m_tiles.isValid());
        setParam("gis/tileFolder", m_tiles.path());
    }
    QTemporaryDir m_tiles;
};

} // namespace

TEST_F(GisServerTiles, TheMapShowsTheServersTilesOfTheShownPlaceAndZoom)
{
    show("gm-1", YQ::NormalState);
    const QString source = QString("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_port);
    EXPECT_EQ(source, tileState().value("template").toString());
    // The tile source is the last call of the fill, after centre and zoom, so tiles are asked for
    // the right place from the start.
    EXPECT_EQ("setTileSource(" + source + ")", journal().value(journal().size() - 1)) << "told once placed";
    ASSERT_TRUE(yq_test::waitFor([&] { return tileState().value("loaded").toInt() >= 4; }, 20000))
        << m_served.toStdString();
    yq_test::spin(200);
    // Zoom 15 around 113.275 E, 23.117 N: the tile x 26694, y 14220 of the
    // centre.
    EXPECT_TRUE(servedTiles().contains("15/26694/14220")) << servedTiles().join(",").toStdString();
    // No tile of another zoom may have been fetched on the way to the place.
    for (const QString& tile : servedTiles())
        EXPECT_TRUE(tile.startsWith("15/")) << tile.toStdString();
    EXPECT_GT(pixelsOf(kEvenTile), 100);
    EXPECT_GT(pixelsOf(kOddTile), 100);
    shot("gis-server-tiles");

    // A wheel turn asks for the next zoom's tiles.
    js("centerAndZoom('113.275', '23.117', '16')");
    // Requests reach the server some time after the call, so its output is read again until a tile
    // of zoom 16 appears.
    ASSERT_TRUE(yq_test::waitFor([&] {
        for (const QString& tile : servedTiles()) {
            if (tile.startsWith("16/"))
                return true;
        }
        return false;
    }, 20000));
}

TEST_F(GisFolderTiles, TheMapShowsTilesOfTheFolderAndTheGraticuleWhereNoneLies)
{
    show("gm-1", YQ::NormalState);
    ASSERT_TRUE(yq_test::waitFor([&] { return !tileState().value("asked").toArray().isEmpty(); }, 20000));
    // No file yet: the page's background, no tile colour.
    yq_test::spin(300);
    EXPECT_EQ(0, pixelsOf(kEvenTile));
    // With the folder empty, each tile asked for must have failed, so the two counts agree.
    EXPECT_EQ(tileState().value("asked").toArray().size(), tileState().value("failed").toInt());
    // The tiles the page asked for, written as the folder's z/x/y.png.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(kEvenTile);
    for (const QJsonValue& asked : tileState().value("asked").toArray()) {
        // An asked tile reads like 15/26694/14220 and becomes that path below the folder with .png
        // added; the directories for zoom and column are made first.
        const QString path = m_tiles.path() + "/" + asked.toString() + ".png";
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(tile.save(path));
    }
    // Showing the map again loads the page anew, so it asks once more for the tiles that failed
    // before.
    show("gm-1", YQ::NormalState);
    ASSERT_TRUE(yq_test::waitFor([&] { return tileState().value("loaded").toInt() >= 4; }, 20000));
    yq_test::spin(200);
    // Higher than the limit for the server's tiles, because here a single colour covers all of
    // them.
    EXPECT_GT(pixelsOf(kEvenTile), 1000);
    shot("gis-folder-tiles");
}

TEST(GisTileSource, OnlyWhatTheSourceNamesIsAllowed)
{
    const GisTileSource none = GisTileSource::fromUrlTemplate("");
    EXPECT_FALSE(none.isSet());
    struct Template {
        const char* text;
        bool usable;
    };
    // A usable template has a host, the scheme http or https, no user name, and all three
    // placeholders, which may stand in the path or in the query.
    const Template templates[] = {
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true},
        {"https://tiles.example/{z}/{x}/{y}", true},
        {"http://127.0.0.1/tile?z={z}&x={x}&y={y}", true},
        {"http://127.0.0.1/tiles/{z}/{x}.png", false},   // no {y}
        {"ftp://127.0.0.1/{z}/{x}/{y}.png", false},      // another scheme
        {"file:///tmp/{z}/{x}/{y}.png", false},          // a folder goes as tileFolder
        {"http://user:pw@127.0.0.1/{z}/{x}/{y}.png", false},
        {"http:///{z}/{x}/{y}.png", false},              // no host
        {"{z}/{x}/{y}", false},
    };
    for (const Template& t : templates)
        EXPECT_EQ(t.usable, GisTileSource::fromUrlTemplate(t.text).isSet()) << t.text;

    const GisTileSource server = GisTileSource::fromUrlTemplate("http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png");
    EXPECT_TRUE(server.isRemote());
    struct Request {
        const char* url;
        bool allowed;
    };
    // Most rows change one part of the allowed request: path, port, host, scheme or user. The path
    // must lie below /tiles/ as a whole folder name, so /tilesx/ does not pass, nor does a way out
    // through two dots.
    const Request requests[] = {
        {"http://127.0.0.1:8080/tiles/3/1/2.png", true},
        {"http://127.0.0.1:8080/tiles/../admin", false},
        {"http://127.0.0.1:8080/tilesx/3/1/2.png", false},
        {"http://127.0.0.1:8081/tiles/3/1/2.png", false},
        {"http://127.0.0.2:8080/tiles/3/1/2.png", false},
        {"https://127.0.0.1:8080/tiles/3/1/2.png", false},
        {"http://u@127.0.0.1:8080/tiles/3/1/2.png", false},
        {"file:///tiles/3/1/2.png", false},
    };
    for (const Request& r : requests)
        EXPECT_EQ(r.allowed, server.allows(QUrl(r.url))) << r.url;

    QTemporaryDir folder;
    const GisTileSource local = GisTileSource::fromFolder(folder.path());
    ASSERT_TRUE(local.isSet());
    EXPECT_FALSE(local.isRemote());
    EXPECT_TRUE(local.allows(QUrl::fromLocalFile(folder.path() + "/3/1/2.png")));
    // The text begins with the folder's path, yet the two dots lead out of it, so comparing the
    // beginnings alone would not be enough.
    EXPECT_FALSE(local.allows(QUrl::fromLocalFile(folder.path() + "/../x.png")));
    EXPECT_FALSE(local.allows(QUrl("http://127.0.0.1/3/1/2.png")));
    EXPECT_FALSE(GisTileSource::fromFolder(folder.path() + "/missing").isSet());
}
