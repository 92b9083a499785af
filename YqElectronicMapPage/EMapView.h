// The base of the two map views. It remembers the shown map node, tells the
// page about a newly shown map (mapShowed and notification 36), raises the
// item notifications (36 clicked, 37 deleted, 38 region to open), turns a
// drop into a new node of the e-map tree, and pops up a camera's live
// preview. The tree owns every node; the view only points at them.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <IClientUiElement.h>

#include <QFrame>
#include <QPointer>

#include <utility>

class QMimeData;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT EMapView : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    // What doDrop did: 0 nothing, 1 handled (with the new node, or none when
    // the dropped kind makes nothing), 2 the camera is on the shown map or
    // below it already (with that item).
    using DropResult = std::pair<int, EMapTreeNode*>;

    explicit EMapView(QWidget* parent = nullptr);
    ~EMapView() override;

    // Null clears the view; announced either way.
    virtual void showMap(EMapTreeNode* node);
    EMapTreeNode* mapNode() const { return m_mapNode; }

    void notifyItemClicked(EMapTreeNode* node);
    void notifyItemDeleted(EMapTreeNode* node);
    void notifyRegionItemDblClicked(EMapTreeNode* node);
    // A frameless preview window that stays on top, at pos on the screen,
    // playing a camera item's sub stream; anything but a camera opens
    // nothing. Each call opens another window, which closes itself.
    void showPopup(EMapTreeNode* node, const QPoint& pos);
    // A drop at (x, y) of the shown map (scene coordinates on a picture map,
    // longitude and latitude on a GIS map). dragSource is the drop event's
    // source: null for a drag from another program.
    DropResult doDrop(const QMimeData* mime, const QObject* dragSource, double x, double y);

signals:
    void mapShowed(EMapTreeNode* mapNode);

private:
    DropResult dropRegion(double x, double y);

    QPointer<EMapTreeNode> m_mapNode;
};

} // namespace emap_page
