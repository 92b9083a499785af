/*
 * Connects a graphics scene and view with the compass and adds picture map behaviour to the base
 * view. Showing a node fills the scene first and then lets the base announce it. Zoom travels both
 * ways: the compass sets the view's level, and the view reports its level back to the compass,
 * which takes it silently, so the exchange ends there. Notifications from outside either select a
 * camera's item or delete the selected ones.
 */
#include "CustomizeMapView.h"

#include "CompassBar.h"
#include "MyGraphicsItem.h"
#include "MyGraphicsScene.h"
#include "MyGraphicsView.h"

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QGridLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace emap_page {

namespace {

// Scroll bar units moved by one press on an arrow.
constexpr int kArrowStep = 15;

} // namespace

CustomizeMapView::CustomizeMapView(QWidget* parent) : EMapView(parent)
{
    setObjectName(QStringLiteral("customizeMapView"));
    m_scene = new MyGraphicsScene(this);
    m_view = new MyGraphicsView(this);
    connect(m_view, &MyGraphicsView::zoomChanged, this, &CustomizeMapView::onMyGraphicsViewZoomChanged);
    m_view->setScene(m_scene);
    // Made without a parent; it becomes a child of this widget when its box joins the grid. That
    // happens after m_view was created, so the compass is stacked above the view.
    m_compassBar = new CompassBar(nullptr);
    connect(m_compassBar, &CompassBar::zoomChanged, this, &CustomizeMapView::onCompassBarZoomChanged);
    connect(m_compassBar, &CompassBar::directionChanged, this, &CustomizeMapView::onCompassBarDirectionChanged);
    auto* compassBox = new QVBoxLayout();
    compassBox->setContentsMargins(20, 20, 20, 20);
    compassBox->addWidget(m_compassBar);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_view, 0, 0);
    // Same cell as the view: the two overlap, and the alignment keeps the box at its own size in
    // the corner instead of stretching it over the map.
    grid->addLayout(compassBox, 0, 0, Qt::AlignLeft | Qt::AlignTop);
}

CustomizeMapView::~CustomizeMapView() = default;

void CustomizeMapView::showMap(EMapTreeNode* node)
{
    if (node == nullptr)
        m_scene->clearMap();
    else
        m_scene->createMapItems(node);
    // Called after the scene is updated, so whoever reacts to the announcement finds the new map's
    // items in place.
    EMapView::showMap(node);
}

void CustomizeMapView::setState(YQ::StateType state)
{
    IClientUiElement::setState(state);
    m_scene->updateItemsFlag();
}

// The type decides what data points to: a device tree node for a camera click, a _TOOLBAR_COMMAND
// for a toolbar command. It must therefore be checked before either cast.
void CustomizeMapView::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifyEMapCameraClicked) {
        selectCamera(notification->data);
        return;
    }
    if (notification->type != YQ::NotifyToolBarCommand || notification->data == nullptr)
        return;
    const int command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data)->command;
    if (command == YQ::DeleteMapItemsCommand && state() == YQ::SettingState)
        m_scene->deleteSelectedItems();
}

// Matches by the channel's guid, since the device tree node and the map item's node are different
// objects. A null or non-channel node, or a camera without an item on the shown map, changes
// nothing.
void CustomizeMapView::selectCamera(const void* data)
{
    auto* node = static_cast<CTreeNodeInfo*>(const_cast<void*>(data));
    if (node == nullptr || node->GetTreeNodeType() != TreeNodeType_Channel || node->GetChannelParam() == nullptr)
        return;
    const QString guid = QString::fromStdString(qd::readText(node->GetChannelParam()->guid));
    MyGraphicsItem* item = m_scene->findItem(guid);
    if (item == nullptr)
        return;
    m_scene->selectItem(item);
    // Sent here so that listeners are told of the item's own map node, just as for a click on the
    // item.
    notifyItemClicked(item->node());
}

void CustomizeMapView::onMyGraphicsViewZoomChanged(int level)
{
    m_compassBar->setZoom(level);
}

void CustomizeMapView::onCompassBarZoomChanged(int level)
{
    m_view->setZoom(level);
}

// Does nothing at scale 1.0 or below. Lowering a scroll value shifts the picture right or down, so
// the picture moves the way the arrow points: direction 0 takes a horizontal value of 100 to 85.
// The scroll bars clamp at their ends.
void CustomizeMapView::onCompassBarDirectionChanged(int direction)
{
    if (m_view->scaleFactor() <= 1.0)
        return;
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    QScrollBar* vertical = m_view->verticalScrollBar();
    switch (direction) {
    case 0:
        horizontal->setValue(horizontal->value() - kArrowStep);
        break;
    case 1:
        vertical->setValue(vertical->value() - kArrowStep);
        break;
    case 2:
        horizontal->setValue(horizontal->value() + kArrowStep);
        break;
    case 3:
        vertical->setValue(vertical->value() + kArrowStep);
        break;
    default:
        break;
    }
}

} // namespace emap_page
