/*
 * Shows a map of the tree on a web page and carries changes between the two. Calls to the page are
 * JavaScript texts built by JsLiteral, and the page reaches back through the bridge object named
 * gisMapView. createMapItems rebuilds the page's content from the map node; renames and centre
 * changes afterwards send single calls. m_itemsReady is cleared when a load or a rebuild starts
 * and set when the rebuild is done. Positions travel as the six-digit texts of MapRecords.
 */
#include "MyWebView.h"

#include "GisMapBridge.h"
#include "GisMapPage.h"
#include "GisMapView.h"
#include "JsLiteral.h"
#include "LocalPageAccess.h"
#include "MapRecords.h"

#include <EMapTreeNode.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QDropEvent>
#include <QWebFrame>

#include <cmath>

namespace emap_page {

namespace {

// The node must not be null; callers check it or take it from the tree.
QString guidOf(EMapTreeNode* node)
{
    return node->nodeData(EMapDataGuid).toString();
}

// Each call on its own: a function the page lacks fails alone.
QString guarded(const QString& call)
{
    // With f() as the call this gives try{f()}catch(e){} and a line break, so the pieces can
    // simply be joined into one script.
    return QStringLiteral("try{") + call + QStringLiteral("}catch(e){}\n");
}

} // namespace

MyWebView::MyWebView(GisMapView* view) : QWebView(nullptr), m_view(view)
{
    setObjectName(QStringLiteral("gisWebView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
    // The page has to be in place before the connection below, which listens to that page's main
    // frame.
    m_page = new GisMapPage(this);
    setPage(m_page);
    connect(m_page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &MyWebView::onJavaScriptWindowObjectCleared);
    // A page being loaded has not been filled.
    connect(this, &QWebView::loadStarted, this, [this] { m_itemsReady = false; });
}

MyWebView::~MyWebView() = default;

QString MyWebView::iconPath(int nodeType)
{
    // Node types other than a hot region get the channel picture. The folder path is joined
    // without a separator and so has to end in one.
    const QString file = nodeType == EMapNodeHotRegion ? QStringLiteral("EMap/hot-region.png")
                                                       : QStringLiteral("EMap/channel.png");
    return yqSkinMgr()->skinFolderPath() + file;
}

void MyWebView::onJavaScriptWindowObjectCleared()
{
    // A load gives the page a new window object, so the bridge is registered again each time.
    // QtOwnership keeps the script engine's garbage collector from deleting it.
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("gisMapView"), m_view->bridge(),
                                                     QWebFrame::QtOwnership);
}

QVariant MyWebView::call(const QString& function, const QStringList& arguments)
{
    return m_page->mainFrame()->evaluateJavaScript(JsLiteral::call(function, arguments));
}

QString MyWebView::addItemCall(EMapTreeNode* node)
{
    // Building the call also subscribes to renames. The same node comes through here on each
    // rebuild, and without UniqueConnection one rename would then be sent several times.
    connect(node, &EMapTreeNode::displayNameChanged, this, &MyWebView::onEMapTreeNodeDisplayNameChanged,
            Qt::UniqueConnection);
    const QPointF pos = node->nodeData(EMapDataPos).toPointF();
    return JsLiteral::call(QStringLiteral("addItem_lnglat"),
                           {guidOf(node), iconPath(node->nodeData(EMapDataNodeType).toInt()),
                            node->nodeData(EMapDataDisplayName).toString(), MapRecords::coordinateText(pos.x()),
                            MapRecords::coordinateText(pos.y())});
}

// Collects the calls into one script and runs it in a single evaluation. Clearing comes first, so
// markers of an earlier fill do not mix with the new ones, and dragging is enabled after the
// markers have been added. A null map leaves the page as it is.
void MyWebView::createMapItems(EMapTreeNode* map)
{
    if (map == nullptr)
        return;
    m_itemsReady = false;
    connect(map, &EMapTreeNode::centerAndZoomChanged, this, &MyWebView::onEMapTreeNodeCenterAndZoomChanged,
            Qt::UniqueConnection);
    QString script = guarded(JsLiteral::call(QStringLiteral("clearItems"), {}));
    for (EMapTreeNode* child : map->childs(false))
        script += guarded(addItemCall(child));
    if (m_view->state() == YQ::SettingState)
        script += guarded(JsLiteral::call(QStringLiteral("enableMarkersDragging"), {QStringLiteral("1")}));
    script += guarded(JsLiteral::call(QStringLiteral("setMapGuid"), {guidOf(map)}));
    const QPointF centre = map->nodeData(EMapDataPos).toPointF();
    script += guarded(JsLiteral::call(QStringLiteral("centerAndZoom"),
                                      {MapRecords::coordinateText(centre.x()), MapRecords::coordinateText(centre.y()),
                                       QString::number(map->nodeData(EMapDataZoom).toInt())}));
    // Tiles of the configured source under the markers, asked for once the
    // page shows the map's place; none keeps the page's graticule.
    const GisTileSource& tiles = m_page->access()->tileSource();
    if (tiles.isSet())
        script += guarded(JsLiteral::call(QStringLiteral("setTileSource"), {tiles.pageTemplate()}));
    m_page->mainFrame()->evaluateJavaScript(script);
    // The evaluation returns after the script has run, so the flag is not set too early.
    m_itemsReady = true;
}

void MyWebView::moveItem(EMapTreeNode* node, double lng, double lat)
{
    if (node == nullptr)
        return;
    // The node is written first because the rebuild reads positions from the nodes. The rebuild
    // also sends the map's stored centre and zoom again. With no map shown, the node still keeps
    // its new position.
    node->setNodeData(EMapDataPos, QPointF(lng, lat));
    createMapItems(m_view->mapNode());
}

void MyWebView::searchPosition(const QString& text)
{
    call(QStringLiteral("searchPosition"), {text});
}

void MyWebView::onEMapTreeNodeDisplayNameChanged(EMapTreeNode* node, const QString& name)
{
    // Outside the edit state the page gets the new name with the next createMapItems.
    if (node == nullptr || m_view->state() != YQ::SettingState)
        return;
    call(QStringLiteral("updateItemName"), {guidOf(node), name});
}

void MyWebView::onEMapTreeNodeCenterAndZoomChanged(EMapTreeNode* node, const QPointF& centre, int zoom)
{
    // Maps filled before stay connected; only the shown one is on the page.
    if (node == nullptr || node != m_view->mapNode() || m_view->state() != YQ::SettingState)
        return;
    call(QStringLiteral("centerAndZoom"),
         {MapRecords::coordinateText(centre.x()), MapRecords::coordinateText(centre.y()), QString::number(zoom)});
}

// Turns a script result into a usable coordinate. Numeric types pass, so 113.5 stays 113.5; a
// string, a missing result, NaN or infinity becomes 0.0. The cast is needed because type() returns
// QVariant's own enum while the cases use QMetaType's.
double MyWebView::numberFrom(const QVariant& value) const
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        break;
    default:
        return 0.0;
    }
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

void MyWebView::dragMoveEvent(QDragMoveEvent* event)
{
    // A drop needs the page's own functions to turn pixels into degrees, so drags are refused
    // until it is loaded.
    if (m_view->isLoaded())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MyWebView::dropEvent(QDropEvent* event)
{
    const QPoint at = event->posF().toPoint();
    // Longitude is worked out from the x pixel alone and latitude from y alone; a failed call
    // gives 0.
    const double lng = numberFrom(call(QStringLiteral("calcLng"), {QString::number(at.x())}));
    const double lat = numberFrom(call(QStringLiteral("calcLat"), {QString::number(at.y())}));
    const EMapView::DropResult result = m_view->doDrop(event->mimeData(), event->source(), lng, lat);
    EMapTreeNode* node = result.second;
    if (result.first == 2 && node != nullptr && node->parent() == m_view->mapNode()) {
        // A camera on a region below keeps its place there, as on a
        // picture map.
        moveItem(node, lng, lat);
    } else if (result.first == 1 && node != nullptr) {
        // Adds one marker without a rebuild. No guard is needed, as the script holds a single call
        // and an error has nothing after it to stop.
        m_page->mainFrame()->evaluateJavaScript(addItemCall(node));
    }
    QWebView::dropEvent(event);
}

} // namespace emap_page
