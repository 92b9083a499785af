/*
 * Fills a graphics scene from the children of one map node and turns clicks and drops into calls
 * on the owning view. createMapItems sets the map node and clearMap takes it away; without one,
 * drags are refused and no background is drawn. The picture is fetched lazily: a change resets
 * m_backgroundRead and invalidates the background layer, and the next paint reads it again. Item
 * flags are derived from the view's state, so updateItemsFlag must follow a change of that state.
 */
#include "MyGraphicsScene.h"

#include "CustomizeMapView.h"
#include "EMapDrop.h"
#include "MapBoxes.h"
#include "MyGraphicsItem.h"
#include "MyGraphicsView.h"

#include <EMapTree.h>
#include <TreeNodeDrag.h>
#include <YqLogic.h>

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>

namespace emap_page {

namespace {

// Fractions are cut toward zero, so -320.7 becomes -320.
QRect wholeRect(const QRectF& r)
{
    return QRect(static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                 static_cast<int>(r.height()));
}

// A null node yields EMapNodeNone, so callers can compare types without a check of their own.
int nodeType(EMapTreeNode* node)
{
    return node != nullptr ? node->nodeData(EMapDataNodeType).toInt() : EMapNodeNone;
}

} // namespace

MyGraphicsScene::MyGraphicsScene(CustomizeMapView* view) : QGraphicsScene(view), m_view(view) {}

MyGraphicsScene::~MyGraphicsScene() = default;

void MyGraphicsScene::createMapItems(EMapTreeNode* node)
{
    // Otherwise a picture change on the map shown before would still reset the background of the
    // new one.
    if (m_mapNode != nullptr)
        disconnect(m_mapNode, nullptr, this, nullptr);
    if (node == nullptr)
        return;
    connect(node, &EMapTreeNode::imagePathChanged, this, &MyGraphicsScene::onImagePathChanged);
    // Deletes the items of the previous map; the scene rectangle survives it.
    clear();
    for (EMapTreeNode* child : node->childs(false))
        addNodeItem(child);
    // A view of 1000 x 700 gives 800 x 560 with its corner at (-400, -280), so (0,0) is the
    // centre. Later maps and resizes keep this rectangle, and with it the meaning of stored
    // positions.
    if (!m_sceneRectSet) {
        const int w = static_cast<int>(0.8 * m_view->width());
        const int h = static_cast<int>(0.8 * m_view->height());
        setSceneRect(-(w / 2), -(h / 2), w, h);
        m_sceneRectSet = true;
    }
    m_mapNode = node;
    m_backgroundRead = false;
    // The view caches its background, so the old picture would stay on screen without this.
    invalidate(sceneRect(), BackgroundLayer);
}

void MyGraphicsScene::clearMap()
{
    if (m_mapNode != nullptr)
        disconnect(m_mapNode, nullptr, this, nullptr);
    clear();
    m_mapNode = nullptr;
    m_backgroundRead = false;
    // Lets go of the old picture now instead of holding it until another map is read.
    m_background = QPixmap();
    invalidate(sceneRect(), BackgroundLayer);
}

MyGraphicsItem* MyGraphicsScene::addNodeItem(EMapTreeNode* node)
{
    if (node == nullptr)
        return nullptr;
    auto* item = new MyGraphicsItem(node, m_view->font());
    // Flags and position are set before addItem on purpose: with no scene yet, itemChange neither
    // bounds the stored position nor writes it back to the node.
    item->setFlags(MyGraphicsItem::flagsFor(m_view->state()));
    item->setPos(node->nodeData(EMapDataPos).toPointF());
    addItem(item);
    return item;
}

void MyGraphicsScene::updateItemsFlag()
{
    const QGraphicsItem::GraphicsItemFlags flags = MyGraphicsItem::flagsFor(m_view->state());
    for (QGraphicsItem* item : items()) {
        if (auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(item))
            mapItem->setFlags(flags);
    }
    update();
}

void MyGraphicsScene::deleteSelectedItems()
{
    // Guarded pointers, because an item can disappear while a question is open; that is why item
    // is tested again after the question.
    std::vector<QPointer<MyGraphicsItem>> selected;
    for (QGraphicsItem* item : selectedItems()) {
        if (auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(item))
            selected.emplace_back(mapItem);
    }
    for (const QPointer<MyGraphicsItem>& item : selected) {
        if (item == nullptr)
            continue;
        EMapTreeNode* node = item->node();
        if (nodeType(node) == EMapNodeHotRegion &&
            MapBoxes::ask(m_view, tr("Are you sure about deleting this hot region?")) != 0)
            continue;
        if (item == nullptr)
            continue;
        // The item leaves the scene and is deleted before its node is, so nothing is left to paint
        // or signal for a node being removed.
        removeItem(item);
        delete item.data();
        if (node == nullptr)
            continue;
        yqEMapTree()->deleteNode(node, false);
        m_view->notifyItemDeleted(node);
    }
    update();
}

MyGraphicsItem* MyGraphicsScene::findItem(const QString& guid)
{
    // An empty GUID would match the first item whose node has no reference.
    if (guid.isEmpty())
        return nullptr;
    for (QGraphicsItem* item : items()) {
        auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(item);
        if (mapItem != nullptr && mapItem->node() != nullptr &&
            mapItem->node()->nodeData(EMapDataRefGuid).toString() == guid)
            return mapItem;
    }
    return nullptr;
}

void MyGraphicsScene::moveItem(EMapTreeNode* node, double x, double y)
{
    if (node == nullptr)
        return;
    for (QGraphicsItem* item : items()) {
        auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(item);
        // In the edit state setPos passes through itemChange, so the point may be pulled back into
        // the scene and is stored in the node. In other states just the item moves.
        if (mapItem != nullptr && mapItem->node() == node)
            mapItem->setPos(x, y);
    }
    update();
}

void MyGraphicsScene::selectItem(MyGraphicsItem* item)
{
    clearSelection();
    if (item != nullptr)
        item->setSelected(true);
}

// Left undecided here, since acceptance depends on the position and is settled in dragMoveEvent.
void MyGraphicsScene::dragEnterEvent(QGraphicsSceneDragDropEvent*) {}

void MyGraphicsScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool known = data != nullptr &&
                       (data->hasFormat(TreeNodeDrag::mimeType()) || data->hasFormat(EMapDrop::itemTypeMimeType()));
    // Judged anew on each move, so the cursor shows a refusal as soon as it leaves the scene
    // rectangle.
    if (m_mapNode != nullptr && known && sceneRect().contains(event->scenePos()))
        event->accept();
    else
        event->ignore();
}

void MyGraphicsScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QPointF at = event->scenePos();
    const EMapView::DropResult result = m_view->doDrop(event->mimeData(), event->source(), at.x(), at.y());
    // Code 2 moves the item of a node already shown, code 1 adds an item for the returned node,
    // and other codes leave the scene as it is.
    if (result.first == 2) {
        moveItem(result.second, at.x(), at.y());
    } else if (result.first == 1 && result.second != nullptr) {
        addNodeItem(result.second);
        update();
    }
    event->acceptProposedAction();
}

MyGraphicsItem* MyGraphicsScene::mapItemAt(const QPointF& pos) const
{
    return qgraphicsitem_cast<MyGraphicsItem*>(itemAt(pos, QTransform()));
}

void MyGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Qt handles the press first, so selection and the start of a drag are in place when the view
    // is told.
    QGraphicsScene::mousePressEvent(event);
    if (MyGraphicsItem* item = mapItemAt(event->scenePos())) {
        m_view->notifyItemClicked(item->node());
        return;
    }
    // Empty ground counts as a click on the map itself; a press outside the scene rectangle is not
    // reported.
    if (sceneRect().contains(event->scenePos()))
        m_view->notifyItemClicked(m_mapNode);
}

void MyGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    MyGraphicsItem* item = mapItemAt(event->scenePos());
    if (item == nullptr || item->node() == nullptr)
        return;
    EMapTreeNode* node = item->node();
    const int type = nodeType(node);
    // Maps and regions are reported in any state, while a camera's popup is held back in the edit
    // state.
    if (type == EMapNodePictureMap || type == EMapNodeHotRegion) {
        m_view->notifyRegionItemDblClicked(node);
        return;
    }
    if (type != EMapNodeCamera || m_view->state() == YQ::SettingState)
        return;
    MyGraphicsView* view = m_view->graphicsView();
    // mapFromScene yields viewport coordinates, so the viewport, not the view, has to convert them
    // to the screen.
    const QPoint onScreen = view->viewport()->mapToGlobal(view->mapFromScene(event->scenePos()));
    m_view->showPopup(node, onScreen);
}

void MyGraphicsScene::onImagePathChanged()
{
    m_backgroundRead = false;
    invalidate(sceneRect(), BackgroundLayer);
}

const QPixmap& MyGraphicsScene::background()
{
    if (m_backgroundRead || m_mapNode == nullptr)
        return m_background;
    // Set before the fetch, so an empty result counts as read too.
    m_backgroundRead = true;
    m_background = m_mapNode->nodeData(EMapDataImage).value<QPixmap>();
    return m_background;
}

void MyGraphicsScene::drawBackground(QPainter* painter, const QRectF&)
{
    if (m_mapNode == nullptr)
        return;
    const QRect target = wholeRect(sceneRect());
    painter->setPen(QPen(QColor(51, 51, 51), 1, Qt::SolidLine));
    painter->drawRect(sceneRect());
    const QPixmap& picture = background();
    // A map without a picture shows a white area, which still marks where items can be dropped.
    if (picture.isNull())
        painter->fillRect(target, Qt::white);
    else
        painter->drawPixmap(target, picture);
}

} // namespace emap_page
