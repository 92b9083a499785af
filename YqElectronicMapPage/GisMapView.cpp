/*
 * Shows a GIS map as a local web page. showMap starts the load, and onWebViewLoadFinished then
 * creates the map's items on the page. Commands go out as script calls, held back until m_loaded
 * is set, while the page's callbacks come in with a guid that shownNode turns into a node of the
 * shown map. Callbacks that change the e-map tree act only in the setting state.
 */
#include "GisMapView.h"

#include "GisMapBridge.h"
#include "MyWebView.h"

#include <EMapTree.h>
#include <YqLogic.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QUrl>

#include <cmath>

namespace emap_page {

// The bridge is made in the initialiser list, so it exists before the web view is created in the
// body.
GisMapView::GisMapView(QWidget* parent) : EMapView(parent), m_bridge(std::make_unique<GisMapBridge>(this))
{
    setObjectName(QStringLiteral("gisMapView"));
    m_webView = new MyWebView(this);
    connect(m_webView, &QWebView::loadFinished, this, &GisMapView::onWebViewLoadFinished);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_webView, 0, 0);
}

// Members are destroyed before child widgets, so a view left to QObject's clean-up would outlive
// m_bridge. Deleting it by hand also takes it off the child list, so it is not deleted twice.
GisMapView::~GisMapView()
{
    // The page goes first: nothing of it may reach the bridge any more.
    delete m_webView;
    m_webView = nullptr;
}

QString GisMapView::pagePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/emap/GisMap_Index.html");
}

void GisMapView::showMap(EMapTreeNode* node)
{
    if (node != nullptr) {
        m_webView->load(QUrl::fromLocalFile(pagePath()));
    } else {
        // Cleared at once, not when the blank page finishes, so setState and setNotify stop
        // calling into the page.
        m_loaded = false;
        m_webView->load(QUrl());
    }
    EMapView::showMap(node);
}

void GisMapView::onWebViewLoadFinished(bool ok)
{
    // A blank page after the map was taken away, finishing late, is no map
    // page.
    m_loaded = ok && mapNode() != nullptr && m_webView->url().isLocalFile();
    if (m_loaded)
        m_webView->createMapItems(mapNode());
}

void GisMapView::setState(YQ::StateType state)
{
    IClientUiElement::setState(state);
    if (m_loaded)
        m_webView->call(QStringLiteral("enableMarkersDragging"),
                        {state == YQ::SettingState ? QStringLiteral("1") : QStringLiteral("0")});
}

void GisMapView::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr || notification->type != YQ::NotifyToolBarCommand || notification->data == nullptr)
        return;
    // The cast holds only after the type test above: data is untyped, and other notifications
    // carry other things in it.
    const int command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data)->command;
    if (command == YQ::DeleteMapItemsCommand && state() == YQ::SettingState && m_loaded)
        m_webView->call(QStringLiteral("deleteCurrentMarker"));
}

// Gives null when no map is shown, and when the guid names the map itself but mapToo is false.
EMapTreeNode* GisMapView::shownNode(const QString& guid, bool mapToo) const
{
    EMapTreeNode* map = mapNode();
    if (map == nullptr)
        return nullptr;
    EMapTreeNode* node = yqEMapTree()->findNode(guid, EMapDataGuid, map);
    if (node == map && !mapToo)
        return nullptr;
    return node;
}

void GisMapView::itemDeleteEvent(const QString& guid)
{
    if (state() != YQ::SettingState)
        return;
    if (EMapTreeNode* node = shownNode(guid, false))
        yqEMapTree()->deleteNode(node, false);
}

void GisMapView::itemClickEvent(const QString& guid)
{
    if (EMapTreeNode* node = shownNode(guid, true))
        notifyItemClicked(node);
}

// Picture maps and hot regions answer in every state, a camera's popup opens only outside the
// setting state, and other types are ignored. x and y serve only the popup.
void GisMapView::itemDblClickEvent(const QString& guid, int x, int y)
{
    EMapTreeNode* node = shownNode(guid, false);
    if (node == nullptr)
        return;
    const int type = node->nodeData(EMapDataNodeType).toInt();
    if (type == EMapNodePictureMap || type == EMapNodeHotRegion)
        notifyRegionItemDblClicked(node);
    else if (type == EMapNodeCamera && state() != YQ::SettingState)
        showPopup(node, QPoint(x, y));
}

// NaN and infinite coordinates are dropped before they can reach the tree. The longitude is stored
// as x: lng 120.5 and lat 30.2 become QPointF(120.5, 30.2).
void GisMapView::itemDragEvent(const QString& guid, double lng, double lat)
{
    if (state() != YQ::SettingState || !std::isfinite(lng) || !std::isfinite(lat))
        return;
    if (EMapTreeNode* node = shownNode(guid, false))
        node->setNodeData(EMapDataPos, QPointF(lng, lat));
}

void GisMapView::itemCenterAndZoomEvent(const QString& guid, double lng, double lat, int zoom)
{
    if (!m_webView->itemsReady() || state() != YQ::SettingState || !std::isfinite(lng) || !std::isfinite(lat))
        return;
    EMapTreeNode* map = mapNode();
    // Comparing with the map rejects a guid of an item below it, so position and zoom are written
    // to the map node alone.
    if (map == nullptr || shownNode(guid, true) != map)
        return;
    map->setNodeData(EMapDataPos, QPointF(lng, lat));
    map->setNodeData(EMapDataZoom, zoom);
}

} // namespace emap_page
