/*
 * Builds the left column and turns the user's choices in it into model calls and notifications.
 * The constructor creates the lists first and the menus after, since the menus connect to the
 * views list. A chosen layout is looked up in _layoutMap by its action, becomes a new view in the
 * view-group model and is announced as if clicked; deletion is announced before the model drops
 * the row. On the camera side the search text switches between tree and filtered list, and the
 * context menu gathers nodes into _pickedCameras, which the auto-fill notification then points to.
 */
#include "ViewSetupLeftBar.h"

#include <ListItemDelegate.h>
#include <SummaryListModel.h>
#include <ToolBox.h>
#include <ToolBoxItem.h>
#include <TreeItemDelegate.h>
#include <VideoListModel.h>
#include <VideoModel.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// More views than this do not fit the user's view group.
constexpr int kMaxViews = 26;

// Pairs a menu text, shown untranslated, with the layout it stands for.
struct LayoutEntry {
    const char* text;
    __enumQdViewLayoutType layout;
};

// The order in which every aspect submenu offers the layouts.
const LayoutEntry kLayoutEntries[] = {
    {"1x1", QD_LAYOUT_1X1},   {"2x2", QD_LAYOUT_2X2},     {"1+5", QD_LAYOUT_1P5},   {"2x3", QD_LAYOUT_2X3},
    {"3x2", QD_LAYOUT_3X2},   {"1+7", QD_LAYOUT_1P7},     {"3x3", QD_LAYOUT_3X3},   {"3x4", QD_LAYOUT_3X4},
    {"4x3", QD_LAYOUT_4X3},   {"1+12", QD_LAYOUT_1P12},   {"4x4", QD_LAYOUT_4X4},   {"2+18", QD_LAYOUT_2P18},
    {"5x5", QD_LAYOUT_5X5},   {"6x6", QD_LAYOUT_6X6},     {"7x7", QD_LAYOUT_7X7},   {"8x8", QD_LAYOUT_8X8},
    {"9x9", QD_LAYOUT_9X9},   {"10x10", QD_LAYOUT_10X10}, {"6x8", QD_LAYOUT_6X8},   {"8x6", QD_LAYOUT_8X6},
    {"9x12", QD_LAYOUT_9X12}, {"12x9", QD_LAYOUT_12X9},
};

// Used for the views list and both camera views, whose models must keep the tree node in the
// index's internal pointer; an index from a model that stores something else there must not come
// here. An invalid index gives null.
CTreeNodeInfo* nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
}

bool isChannel(CTreeNodeInfo* node)
{
    return node != nullptr && node->GetTreeNodeType() == TreeNodeType_Channel;
}

QFrame* titleFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("itemTitleFrame"));
    frame->setFixedHeight(31);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

} // namespace

ViewSetupLeftBar::ViewSetupLeftBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("leftBar"));
    setFixedWidth(220);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    createWidgets();
    createMenus();
}

ViewSetupLeftBar::~ViewSetupLeftBar() = default;

// Does nothing; when the page discards its changes it resets the bar through
// forgetLastClickedView.
void ViewSetupLeftBar::unInit(void*) {}

void ViewSetupLeftBar::forgetLastClickedView()
{
    // An invalid index equals no valid one, so the repeat test in listView_ItemViewsClicked passes
    // for whichever view is clicked next.
    _lastClickedView = QModelIndex();
}

// The panels enter the splitter by being created as its children, so the order of the two calls
// puts the views above the items. The connections follow because they need the widgets both calls
// create.
void ViewSetupLeftBar::createWidgets()
{
    _splitter = new QSplitter(Qt::Vertical, this);
    _splitter->setObjectName(QStringLiteral("leftBarSplitter"));
    _splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    createViewsPanel();
    createItemsPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_splitter);

    connect(_addViewBtn, &QPushButton::clicked, this, &ViewSetupLeftBar::btnAddView_Clicked);
    connect(_viewsList, &QListView::customContextMenuRequested, this,
            &ViewSetupLeftBar::listView_ItemViewsRightClicked);
    connect(_cameraSearchList, &QListView::doubleClicked, this, &ViewSetupLeftBar::onVideoListViewDoubleClicked);
    connect(_cameraSearchList, &QListView::customContextMenuRequested, this,
            &ViewSetupLeftBar::onVideoListViewCustomContextMenuRequested);
}

void ViewSetupLeftBar::createViewsPanel()
{
    _viewsPanel = new QWidget(_splitter);
    QFrame* title = titleFrame(_viewsPanel);
    _viewsTitle = new QLabel(tr("Views"), title);
    _viewsTitle->setObjectName(QStringLiteral("itemTitleText"));
    _addViewBtn = new QPushButton(title);
    _addViewBtn->setObjectName(QStringLiteral("addViewBtn"));
    _addViewBtn->setFixedSize(24, 24);
    _addViewBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _addViewBtn->setProperty("buttonType", QStringLiteral("typeIconBtn"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(_viewsTitle);
    titleLayout->addStretch();
    titleLayout->addWidget(_addViewBtn, 2);

    _viewsList = new QListView(_viewsPanel);
    _viewsList->setObjectName(QStringLiteral("viewsList"));
    // A view does not take ownership of its delegate or model: the bar owns the delegate as its
    // parent, while the model is the shared one that the page saves from.
    _viewsList->setItemDelegate(new ListItemDelegate(this));
    _viewsList->setModel(yqViewGroupListModel());
    _viewsList->setContextMenuPolicy(Qt::CustomContextMenu);
    _viewsList->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(_viewsPanel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(_viewsList);
}

void ViewSetupLeftBar::createItemsPanel()
{
    _itemsPanel = new QWidget(_splitter);
    _itemsPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(_itemsPanel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    _itemsTitle = new QLabel(tr("Add itmes"), _itemsPanel);
    _itemsTitle->setObjectName(QStringLiteral("addItemLabelText"));
    _toolBox = new ToolBox(_itemsPanel);
    _toolBox->setObjectName(QStringLiteral("itemsToolBox"));
    layout->addWidget(_itemsTitle);
    layout->addWidget(_toolBox);

    auto* cameras = new QWidget(_itemsPanel);
    _cameraSearchList = new QListView(cameras);
    _cameraSearchList->setObjectName(QStringLiteral("cameraSearchList"));
    _cameraSearchList->setFocusPolicy(Qt::NoFocus);
    _cameraSearchList->setDragEnabled(true);
    _cameraSearchList->setContextMenuPolicy(Qt::CustomContextMenu);
    _filteredCameras = new VideoListModel(this);
    CClient* client = CClient::GetInstence();
    _filteredCameras->reSetDeviceTreeNode(client != nullptr ? client->GetDeviceTree() : nullptr);
    _cameraSearchList->setModel(_filteredCameras);
    _cameraSearchList->hide();

    _cameraTree = new QTreeView(cameras);
    _cameraTree->setObjectName(QStringLiteral("cameraTree"));
    _cameraTree->setHeaderHidden(true);
    _cameraTree->setDragEnabled(true);
    _cameraTree->setDragDropMode(QAbstractItemView::DragOnly);
    _cameraTree->setFocusPolicy(Qt::NoFocus);
    _cameraTree->setFrameShape(QFrame::NoFrame);
    _cameraTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _cameraTree->setContextMenuPolicy(Qt::CustomContextMenu);
    VideoModel* devices = yqVideoModel();
    _cameraTree->setModel(devices);
    _cameraTree->expandAll();
    // A rebuilt device tree comes back collapsed; the bar shows it open.
    connect(devices, &QAbstractItemModel::modelReset, _cameraTree, &QTreeView::expandAll);
    _cameraTree->setItemDelegate(new TreeItemDelegate(this));
    connect(_cameraTree, &QTreeView::customContextMenuRequested, this,
            &ViewSetupLeftBar::onVideoListViewCustomContextMenuRequested);
    connect(_cameraTree, &QTreeView::doubleClicked, this, &ViewSetupLeftBar::onVideoListViewDoubleClicked);

    auto* camerasLayout = new QGridLayout(cameras);
    camerasLayout->setSpacing(0);
    camerasLayout->setContentsMargins(0, 0, 0, 0);
    // Both go into the same grid cell, so the search list takes the tree's place; the list starts
    // hidden and onCameraListSearchTextChanged keeps exactly one of them unhidden.
    camerasLayout->addWidget(_cameraSearchList, 0, 0);
    camerasLayout->addWidget(_cameraTree, 0, 0);
    ToolBoxItem* camerasItem = _toolBox->addItem(tr("Cameras"), cameras, SearchButton);
    connect(camerasItem, &ToolBoxItem::searchTextChanged, this, &ViewSetupLeftBar::onCameraListSearchTextChanged);

    _cameraMenu = new QMenu(this);
    _cameraMenu->setObjectName(QStringLiteral("cameraMenu"));
    _autoFillAction = _cameraMenu->addAction(tr("Auto Fill to View"));
    _autoFillAction->setObjectName(QStringLiteral("autoFillAction"));
    connect(_cameraMenu, &QMenu::triggered, this, &ViewSetupLeftBar::onVideoListViewMenuTriggered);

    _additionalItemsList = new QListView(_itemsPanel);
    _additionalItemsList->setObjectName(QStringLiteral("additionalItemsList"));
    _additionalItemsList->setFocusPolicy(Qt::NoFocus);
    _additionalItemsList->setDragEnabled(true);
    _additionalItemsList->setModel(yqSummaryListModel());
    _toolBox->addItem(tr("Additional Items"), _additionalItemsList, NoButton);

    _toolBox->selectItem(camerasItem);
}

// Makes one aspect's submenu with all 22 layouts and records what each entry stands for.
// _newViewsMenu must exist already, as it becomes the submenu's parent.
QMenu* ViewSetupLeftBar::createLayoutMenu(const QString& title, __enumQdViewLayoutTypeProperty aspect)
{
    auto* menu = new QMenu(title, _newViewsMenu);
    for (const LayoutEntry& entry : kLayoutEntries) {
        auto* action = new QAction(QString::fromLatin1(entry.text), this);
        // The action's address is the key: the 3x3 entry of the 16:9 submenu leads to
        // QD_LAYOUT_3X3 with QD_ASPECT_16_9, while the same text under 4:3 is a different action.
        // The actions are children of the bar, so the keys stay valid while the map is in use.
        _layoutMap.emplace(action, _MY_VIEW_INFO(entry.layout, aspect));
        menu->addAction(action);
    }
    // A submenu's own signal fires once for each of its entries, however
    // the entry was triggered; the parent's fires only for entries reached
    // through it.
    connect(menu, &QMenu::triggered, this, &ViewSetupLeftBar::onMenuActionTriggered);
    return menu;
}

void ViewSetupLeftBar::createMenus()
{
    setContextMenuPolicy(Qt::CustomContextMenu);

    _deleteAction = new QAction(tr("Delete"), this);
    _deleteAction->setObjectName(QStringLiteral("deleteAction"));
    _viewsMenu = new QMenu(this);
    _viewsMenu->setObjectName(QStringLiteral("viewsMenu"));
    _viewsMenu->addAction(_deleteAction);

    _newViewsMenu = new QMenu(tr("New views"), this);
    _newViewsMenu->setObjectName(QStringLiteral("newViewsMenu"));
    const QString portrait = tr("Portrait");
    QMenu* submenus[] = {
        createLayoutMenu(QStringLiteral("1:1"), QD_ASPECT_1_1),
        createLayoutMenu(QStringLiteral("4:3"), QD_ASPECT_4_3),
        createLayoutMenu(QStringLiteral("4:3") + portrait, QD_ASPECT_4_3_PORTRAIT),
        createLayoutMenu(QStringLiteral("16:9"), QD_ASPECT_16_9),
        createLayoutMenu(QStringLiteral("16:9") + portrait, QD_ASPECT_16_9_PORTRAIT),
    };
    for (QMenu* submenu : submenus)
        _newViewsMenu->addAction(submenu->menuAction());

    // Shares the slot with the layout submenus. _newViewsMenu stays unconnected: its signal fires
    // for entries of its submenus too, so one choice would create two views.
    connect(_viewsMenu, &QMenu::triggered, this, &ViewSetupLeftBar::onMenuActionTriggered);
    connect(_viewsList, &QListView::clicked, this, &ViewSetupLeftBar::listView_ItemViewsClicked);
}

void ViewSetupLeftBar::btnAddView_Clicked()
{
    // Tested at each press, as the count changes: with 25 views the menu still offers one more,
    // with 26 it opens greyed out.
    _newViewsMenu->setEnabled(yqViewGroupListModel()->getViewCount() < kMaxViews);
    const QPoint centre(_addViewBtn->width() / 2, _addViewBtn->height() / 2);
    _newViewsMenu->popup(_addViewBtn->mapToGlobal(centre));
}

// Serves the delete entry and each layout entry, told apart by the action. Deleting works on the
// list's current row; a layout entry creates, selects and announces a view, then opens its row for
// editing.
void ViewSetupLeftBar::onMenuActionTriggered(QAction* ac)
{
    ViewGroupListModel* views = yqViewGroupListModel();
    if (ac == _deleteAction) {
        const QModelIndex current = _viewsList->currentIndex();
        if (!current.isValid())
            return;
        // The pages close the view while its node is still whole.
        notify(YQ::NotifyViewDeleting, nodeOf(current));
        views->del(current);
        return;
    }
    auto found = _layoutMap.find(ac);
    if (found == _layoutMap.end())
        return;
    const QModelIndex created = views->newView(found->second.layout, found->second.aspect, QModelIndex());
    if (!created.isValid())
        return;
    _viewsList->setCurrentIndex(created);
    // Setting the current index sends no clicked signal, so the slot is called by hand to announce
    // the new view before its row goes into editing.
    listView_ItemViewsClicked(created);
    _viewsList->edit(created);
}

// Announces a view once: clicking the same row again is ignored. Indexes compare equal when row,
// column, internal pointer and model all match.
void ViewSetupLeftBar::listView_ItemViewsClicked(const QModelIndex& index)
{
    if (!index.isValid() || index == _lastClickedView)
        return;
    notify(YQ::NotifyViewClicked, nodeOf(index));
    _lastClickedView = index;
}

void ViewSetupLeftBar::listView_ItemViewsRightClicked(const QPoint& p)
{
    const QModelIndex index = _viewsList->indexAt(p);
    if (!index.isValid())
        return;
    qDebug() << "Pop up Menu";
    _viewsMenu->popup(_viewsList->mapToGlobal(p));
}

// Serves the tree and the search list. The node type is not tested, so rows that are no channel
// are announced as well and the receiver has to tell them apart.
void ViewSetupLeftBar::onVideoListViewDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    notify(YQ::NotifyPlayCamera, nodeOf(index));
}

// Collects the nodes for auto fill, starting from the current row of whichever camera view is in
// use. The old pick is dropped first, so a row that is no channel leaves the list empty and the
// action greyed out, though the menu still opens.
void ViewSetupLeftBar::onVideoListViewCustomContextMenuRequested(const QPoint& pos)
{
    _pickedCameras.clear();
    // isHidden reports the explicit hide done by the search, whereas isVisible would also be false
    // when a parent is not shown.
    if (!_cameraTree->isHidden()) {
        const QModelIndex current = _cameraTree->currentIndex();
        if (isChannel(nodeOf(current)))
            _pickedCameras = yqVideoModel()->nodeList(current);
    } else {
        const QModelIndex current = _cameraSearchList->currentIndex();
        if (isChannel(nodeOf(current)))
            _pickedCameras = _filteredCameras->nodeList(current);
    }
    _autoFillAction->setEnabled(!_pickedCameras.empty());
    _cameraMenu->popup(_cameraTree->mapToGlobal(pos));
}

void ViewSetupLeftBar::onVideoListViewMenuTriggered(QAction* ac)
{
    if (ac != _autoFillAction)
        return;
    // Sends the address of the member, not a copy: receivers must take what they need before the
    // next context menu request clears it.
    notify(YQ::NotifyAutoFill, &_pickedCameras);
}

void ViewSetupLeftBar::onCameraListSearchTextChanged(const QString& text)
{
    // Clearing the text brings back the tree and leaves the old filter in the hidden list until
    // the next text replaces it.
    if (text.isEmpty()) {
        _cameraTree->show();
        _cameraSearchList->hide();
        return;
    }
    _cameraTree->hide();
    _cameraSearchList->show();
    _filteredCameras->setFilter(text);
}
