/*
 * Passes each script callback straight to the GIS view, checking only the zoom on the way. The
 * view is held as a plain pointer, so it must outlive the bridge's last call.
 */
#include "GisMapBridge.h"

#include "GisMapView.h"

#include <QEvent>

#include <climits>
#include <cmath>

namespace emap_page {

GisMapBridge::GisMapBridge(GisMapView* view) : QObject(nullptr), m_view(view)
{
    setObjectName(QStringLiteral("gisMapView"));
}

GisMapBridge::~GisMapBridge() = default;

bool GisMapBridge::event(QEvent* event)
{
    // deleteLater works through this event; reporting it handled without calling the base skips
    // the deletion. A direct delete still works.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

void GisMapBridge::itemDeleteEvent(QString guid)
{
    m_view->itemDeleteEvent(guid);
}

void GisMapBridge::itemClickEvent(QString guid)
{
    m_view->itemClickEvent(guid);
}

void GisMapBridge::itemDblClickEvent(QString guid, int x, int y)
{
    m_view->itemDblClickEvent(guid, x, y);
}

void GisMapBridge::itemDragEvent(QString guid, double lng, double lat)
{
    m_view->itemDragEvent(guid, lng, lat);
}

void GisMapBridge::itemCenterAndZoomEvent(QString guid, double lng, double lat, double zoom)
{
    // Converting a double outside int's range is undefined, so such values are dropped first. The
    // limits allow for the cut: 2147483647.9 still becomes 2147483647, and 15.7 becomes 15.
    if (!std::isfinite(zoom) || zoom <= INT_MIN - 1.0 || zoom >= INT_MAX + 1.0)
        return;
    m_view->itemCenterAndZoomEvent(guid, lng, lat, static_cast<int>(zoom));
}

} // namespace emap_page
