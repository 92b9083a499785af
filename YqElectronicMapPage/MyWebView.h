// The web view of the GIS map: it publishes the view's bridge to every
// page it loads, fills the page with the shown map's markers through the
// page's functions, and turns drops into map items at the longitude and
// latitude the page computes for the drop point.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QPointF>
#include <QStringList>
#include <QVariant>
#include <QWebView>

class EMapTreeNode;

namespace emap_page {

class GisMapPage;
class GisMapView;

class YQELECTRONICMAPPAGE_EXPORT MyWebView : public QWebView
{
    Q_OBJECT

public:
    explicit MyWebView(GisMapView* view);
    ~MyWebView() override;

    // Clears the page and fills it for map; centre reports arriving
    // meanwhile are not taken.
    void createMapItems(EMapTreeNode* map);
    // Stores the position and fills the page again.
    void moveItem(EMapTreeNode* node, double lng, double lat);
    void searchPosition(const QString& text);
    // One JavaScript call of the page, every argument a string literal.
    QVariant call(const QString& function, const QStringList& arguments = QStringList());

    bool itemsReady() const { return m_itemsReady; }
    GisMapPage* mapPage() const { return m_page; }
    // The marker icon of a node type.
    static QString iconPath(int nodeType);

protected slots:
    void onJavaScriptWindowObjectCleared();
    void onEMapTreeNodeDisplayNameChanged(EMapTreeNode* node, const QString& name);
    void onEMapTreeNodeCenterAndZoomChanged(EMapTreeNode* node, const QPointF& centre, int zoom);

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString addItemCall(EMapTreeNode* node);
    // A number the page gave back; 0 for anything else.
    double numberFrom(const QVariant& value) const;

    GisMapView* m_view;
    GisMapPage* m_page = nullptr;
    bool m_itemsReady = false;
};

} // namespace emap_page
