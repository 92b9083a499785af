// The GIS map view: a GIS map node on the program's own map page
// (emap/GisMap_Index.html beside the program) in a web view, driven by the
// page's functions and answering the page's five callbacks through its
// bridge. A callback acts only on the shown map and the items not deleted
// below it; a click and a centre report may name the map itself.
#pragma once

#include "EMapView.h"
#include "YqElectronicMapPageGlobal.h"

#include <QString>

#include <memory>

namespace emap_page {

class GisMapBridge;
class MyWebView;

class YQELECTRONICMAPPAGE_EXPORT GisMapView : public EMapView
{
    Q_OBJECT

public:
    explicit GisMapView(QWidget* parent = nullptr);
    ~GisMapView() override;

    static QString pagePath();

    // Every call for a map loads the page anew; null blanks it.
    void showMap(EMapTreeNode* node) override;
    void setState(YQ::StateType state) override;
    // Command 25 in the edit state deletes the page's selected marker.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    // The page's callbacks.
    void itemDeleteEvent(const QString& guid);
    void itemClickEvent(const QString& guid);
    void itemDblClickEvent(const QString& guid, int x, int y);
    void itemDragEvent(const QString& guid, double lng, double lat);
    void itemCenterAndZoomEvent(const QString& guid, double lng, double lat, int zoom);

    bool isLoaded() const { return m_loaded; }
    MyWebView* webView() const { return m_webView; }
    GisMapBridge* bridge() const { return m_bridge.get(); }

protected slots:
    void onWebViewLoadFinished(bool ok);

private:
    // The shown map itself (when mapToo) or a node not deleted below it.
    EMapTreeNode* shownNode(const QString& guid, bool mapToo) const;

    std::unique_ptr<GisMapBridge> m_bridge;
    MyWebView* m_webView = nullptr;
    bool m_loaded = false;
};

} // namespace emap_page
