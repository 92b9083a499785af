// What the picture map view shows: the map's picture stretched over the
// scene rectangle (fixed once, by the first map shown, at 80 % of the
// view), an item per camera or region of the map, and the clicks, double
// clicks and drops on them.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <QGraphicsScene>
#include <QPixmap>
#include <QPointer>


namespace emap_page {

class CustomizeMapView;
class MyGraphicsItem;

class YQELECTRONICMAPPAGE_EXPORT MyGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MyGraphicsScene(CustomizeMapView* view);
    ~MyGraphicsScene() override;

    void createMapItems(EMapTreeNode* node);
    // No map: no items, nothing drawn.
    void clearMap();
    void updateItemsFlag();
    // Regions are deleted only when the question is answered "Ok"; cameras
    // without asking.
    void deleteSelectedItems();
    // The topmost item showing the camera with this GUID.
    MyGraphicsItem* findItem(const QString& guid);
    void moveItem(EMapTreeNode* node, double x, double y);
    void selectItem(MyGraphicsItem* item);

    EMapTreeNode* mapNode() const { return m_mapNode; }
    bool isSceneRectSet() const { return m_sceneRectSet; }
    CustomizeMapView* mapView() const { return m_view; }

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private slots:
    void onImagePathChanged();

private:
    MyGraphicsItem* addNodeItem(EMapTreeNode* node);
    MyGraphicsItem* mapItemAt(const QPointF& pos) const;
    // The map's picture, read on the first paint of a map and again after
    // its picture changes: a map without one would ask the server on every
    // paint.
    const QPixmap& background();

    CustomizeMapView* m_view;
    QPointer<EMapTreeNode> m_mapNode;
    bool m_sceneRectSet = false;
    bool m_backgroundRead = false;
    QPixmap m_background;
};

} // namespace emap_page
