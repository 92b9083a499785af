// The left column of the view setup page: the user's views with the menus
// that create and delete them, and below them what can go into a cell, the
// cameras of the device tree (with a search list) and the additional items.
// It changes views only through the view-group list model and tells the
// page what happened by notifications. GUI thread only.
#pragma once

#include "MyViewInfo.h"
#include "YqViewSetupPageGlobal.h"

#include <IClientUiElement.h>

#include <QFrame>
#include <QModelIndex>

#include <map>
#include <vector>

class CTreeNodeInfo;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeView;
class ToolBox;
class VideoListModel;

class YQVIEWSETUPPAGE_EXPORT ViewSetupLeftBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit ViewSetupLeftBar(QWidget* parent = nullptr);
    ~ViewSetupLeftBar() override;

    void unInit(void* context) override;

    // The working copy was thrown away and reloaded: the last announced
    // view is gone with it, so the next click announces again.
    void forgetLastClickedView();

private slots:
    void btnAddView_Clicked();
    void onMenuActionTriggered(QAction* ac);
    void listView_ItemViewsClicked(const QModelIndex& index);
    void listView_ItemViewsRightClicked(const QPoint& p);
    void onVideoListViewDoubleClicked(const QModelIndex& index);
    void onVideoListViewCustomContextMenuRequested(const QPoint& pos);
    void onVideoListViewMenuTriggered(QAction* ac);
    void onCameraListSearchTextChanged(const QString& text);

private:
    void createWidgets();
    void createViewsPanel();
    void createItemsPanel();
    void createMenus();
    QMenu* createLayoutMenu(const QString& title, __enumQdViewLayoutTypeProperty aspect);

    QWidget* _viewsPanel = nullptr;
    QLabel* _viewsTitle = nullptr;
    QPushButton* _addViewBtn = nullptr;
    QListView* _viewsList = nullptr;
    QModelIndex _lastClickedView;
    QWidget* _itemsPanel = nullptr;
    QLabel* _itemsTitle = nullptr;
    ToolBox* _toolBox = nullptr;
    QListView* _cameraSearchList = nullptr;
    QTreeView* _cameraTree = nullptr;
    QListView* _additionalItemsList = nullptr;
    VideoListModel* _filteredCameras = nullptr;
    QSplitter* _splitter = nullptr;
    QMenu* _viewsMenu = nullptr;
    QAction* _deleteAction = nullptr;
    QMenu* _newViewsMenu = nullptr;
    std::map<QAction*, _MY_VIEW_INFO> _layoutMap;
    QMenu* _cameraMenu = nullptr;
    QAction* _autoFillAction = nullptr;
    std::vector<CTreeNodeInfo*> _pickedCameras;
};
