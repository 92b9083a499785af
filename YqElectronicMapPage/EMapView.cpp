/*
 * Keeps the shown map node, reports what happens to it and its items, and turns drops into tree
 * nodes. A drop is decoded first, then either asks for a region's details or looks for the camera
 * under the shown map before adding it. The shown node is held by a guarded pointer that becomes
 * null when the tree deletes it, so code that runs an event loop tests it again afterwards.
 */
#include "EMapView.h"

#include "AddCustomizedMapDlg.h"
#include "EMapDrop.h"
#include "MapRecords.h"

#include <DialogService.h>
#include <EMapTree.h>
#include <PreviewVideoWnd.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QCoreApplication>

namespace emap_page {

namespace {

constexpr int kRegionKind = EMapNodeHotRegion;
constexpr int kCameraKind = EMapNodeCamera;

} // namespace

EMapView::EMapView(QWidget* parent) : QFrame(parent) {}

EMapView::~EMapView() = default;

void EMapView::showMap(EMapTreeNode* node)
{
    // Stored before the signal and the notification, so mapNode() already returns the new node to
    // anyone they reach.
    m_mapNode = node;
    emit mapShowed(node);
    notify(YQ::NotifyEMapNodeSelected, node);
}

void EMapView::notifyItemClicked(EMapTreeNode* node)
{
    notify(YQ::NotifyEMapNodeSelected, node);
}

// A null node is dropped here, whereas the click and double-click notifications pass it on.
void EMapView::notifyItemDeleted(EMapTreeNode* node)
{
    if (node != nullptr)
        notify(YQ::NotifyEMapItemDeleted, node);
}

void EMapView::notifyRegionItemDblClicked(EMapTreeNode* node)
{
    notify(YQ::NotifyEMapRegionOpen, node);
}

void EMapView::showPopup(EMapTreeNode* node, const QPoint& pos)
{
    if (node == nullptr || node->nodeData(EMapDataNodeType).toInt() != EMapNodeCamera)
        return;
    // The event processing below can delete the node, and this pointer then turns null. The
    // preview stays open in that case, without title or stream.
    QPointer<EMapTreeNode> camera(node);
    auto* preview = new PreviewVideoWnd(this);
    preview->setObjectName(QStringLiteral("eMapPreview"));
    preview->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    preview->enableTitle(true);
    preview->raise();
    preview->move(pos);
    preview->show();
    // The window is drawn before its title and stream are set.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (camera == nullptr)
        return;
    preview->setTitleText(camera->nodeData(EMapDataDisplayName).toString());
    // Kept in a local so the bytes behind guid.data() live through the call.
    QByteArray guid = camera->nodeData(EMapDataRefGuid).toString().toUtf8();
    preview->startPreview(guid.data(), QD_STREAM_SUB);
}

EMapView::DropResult EMapView::doDrop(const QMimeData* mime, const QObject* dragSource, double x, double y)
{
    if (m_mapNode == nullptr)
        return {0, nullptr};
    const EMapDrop::Dropped dropped = EMapDrop::decode(mime, dragSource, EMapDrop::deviceRoots());
    if (dropped.kind == 0)
        return {0, nullptr};
    if (dropped.kind == kRegionKind)
        return dropRegion(x, y);
    if (dropped.kind != kCameraKind || dropped.channel == nullptr)
        return {1, nullptr};
    // Not null here: decode sets channel only for a node that has channel parameters.
    __tagQdChannelParam* channel = dropped.channel->GetChannelParam();
    const QString guid = QString::fromStdString(qd::readText(channel->guid));
    EMapTree* tree = yqEMapTree();
    // One item per camera below a map: a second drop of the same camera returns 2 with the
    // existing item, and nothing is created.
    if (EMapTreeNode* found = tree->findNode(guid, EMapDataRefGuid, m_mapNode))
        return {2, found};
    const QString name = QString::fromStdString(qd::readText(channel->name));
    EMapTreeNode* node = tree->createNode(MapRecords::camera(guid, name, x, y));
    tree->addNewNodeTo(m_mapNode, node);
    return {1, node};
}

EMapView::DropResult EMapView::dropRegion(double x, double y)
{
    AddCustomizedMapDlg dialog(this);
    // The dialog runs its own event loop, during which the shown map may be deleted, hence the
    // second test of m_mapNode. Cancelling gives 0 and adds nothing.
    if (DialogService::current().run(dialog) != QDialog::Accepted || m_mapNode == nullptr)
        return {0, nullptr};
    const QString name = dialog.name().isEmpty() ? tr("New region") : dialog.name();
    EMapTree* tree = yqEMapTree();
    EMapTreeNode* node = tree->createNode(MapRecords::region(name, dialog.imagePath(), x, y));
    tree->addNewNodeTo(m_mapNode, node);
    return {1, node};
}

} // namespace emap_page
