// What the GIS page may call: the object published to its script as
// "gisMapView". Its only slots are the page's five callbacks, handed to the
// GIS view; a plain object offers nothing else of a widget, and it ignores
// a deferred delete, so the page cannot take it away.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QObject>
#include <QString>

namespace emap_page {

class GisMapView;

class YQELECTRONICMAPPAGE_EXPORT GisMapBridge : public QObject
{
    Q_OBJECT

public:
    explicit GisMapBridge(GisMapView* view);
    ~GisMapBridge() override;

    bool event(QEvent* event) override;

public slots:
    void itemDeleteEvent(QString guid);
    void itemClickEvent(QString guid);
    void itemDblClickEvent(QString guid, int x, int y);
    void itemDragEvent(QString guid, double lng, double lat);
    // The zoom comes as a number so that a non-finite one can be refused;
    // a fraction is cut as an int would be.
    void itemCenterAndZoomEvent(QString guid, double lng, double lat, double zoom);

private:
    GisMapView* m_view;
};

} // namespace emap_page
