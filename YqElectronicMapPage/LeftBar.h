// The left column of the map page. Above, the "Maps" tree: every map,
// region and item of the e-map tree not marked deleted, with the button
// whose menu makes a new picture or GIS map. Below, shown only in the edit
// state, what can be dragged onto a map: the cameras of the device tree (a
// tree, or a filtered list while a search text is typed) and the additional
// items. A click on a map asks the page to open it (34); a click on a
// camera tells the shown view (39). GUI thread only.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <IClientUiElement.h>

#include <QFrame>

#include <memory>

class EMapModel;
class EMapOtherItemListModel;
class EMapTreeNode;
class QAction;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;
class VideoListModel;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT LeftBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit LeftBar(QWidget* parent = nullptr);
    ~LeftBar() override;

    // 36 selects its node in the maps tree.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setState(YQ::StateType state) override;

    // The maps tree shows nothing from begin to end, while the e-map tree
    // is reloaded (which frees every node).
    void beginUpdateModel();
    void endUpdateModel();

    QPushButton* addNewMapBtn() const { return m_addNewMapBtn; }
    QTreeView* eMapTreeView() const { return m_eMapTreeView; }
    EMapModel* eMapModel() const { return m_eMapModel; }
    QMenu* newMapMenu() const { return m_newMapMenu; }
    QAction* customizedMapAction() const { return m_customizedMapAction; }
    QAction* gisMapAction() const { return m_gisMapAction; }
    QWidget* addItemsPanel() const { return m_addItemsPanel; }
    QListView* cameraListView() const { return m_cameraListView; }
    QTreeView* cameraTreeView() const { return m_cameraTreeView; }
    VideoListModel* videoListModel() const { return m_videoListModel.get(); }
    QListView* otherItemListView() const { return m_otherItemListView; }

public slots:
    void onAddNewMapBtnClicked();
    void onCameraListSearchTextChanged(const QString& text);
    void onEMapTreeDataChanged(EMapTreeNode* node, int dataStatusType);
    void onEMapTreeViewClicked(const QModelIndex& index);
    void onMenuActionTriggered(QAction* ac);
    void onVideoViewClicked(const QModelIndex& index);

private:
    void createMapsPanel();
    void createAddItemsPanel();
    void createMenu();
    EMapTreeNode* newPictureMap();
    EMapTreeNode* newGisMap();

    QWidget* m_mapsPanel = nullptr;
    QPushButton* m_addNewMapBtn = nullptr;
    QTreeView* m_eMapTreeView = nullptr;
    EMapModel* m_eMapModel = nullptr;
    QMenu* m_newMapMenu = nullptr;
    QAction* m_customizedMapAction = nullptr;
    QAction* m_gisMapAction = nullptr;
    QWidget* m_addItemsPanel = nullptr;
    QListView* m_cameraListView = nullptr;
    QTreeView* m_cameraTreeView = nullptr;
    std::unique_ptr<VideoListModel> m_videoListModel;
    QListView* m_otherItemListView = nullptr;
    EMapOtherItemListModel* m_otherItemListModel = nullptr;
};

} // namespace emap_page
