/*
 * Builds the left column and ties its views to the e-map tree and the device models. Opening a
 * map, by a click or by creating one, emits the node's clicked signal and then sends
 * NotifyEMapShow; a NotifyEMapNodeSelected coming in only moves the selection. The maps model
 * hands out raw node pointers through its indexes, so it has to be emptied with beginUpdateModel
 * before the tree's nodes are freed and refilled with endUpdateModel afterwards.
 */
#include "LeftBar.h"

#include "AddCustomizedMapDlg.h"
#include "AddGisMapDlg.h"
#include "MapRecords.h"

#include <DialogService.h>
#include <EMapModel.h>
#include <EMapOtherItemListModel.h>
#include <EMapTree.h>
#include <SkinMgr.h>
#include <ToolBox.h>
#include <ToolBoxItem.h>
#include <TreeItemDelegate.h>
#include <VideoListModel.h>
#include <VideoModel.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>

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

namespace emap_page {

namespace {

// For indexes of m_eMapModel only: the internal pointer is untyped, and the camera views' indexes
// belong to other models. An invalid index gives null.
EMapTreeNode* nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<EMapTreeNode*>(index.internalPointer()) : nullptr;
}

} // namespace

LeftBar::LeftBar(QWidget* parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Both panels must be made before the splitter takes them, as the members are null until then.
    // addWidget then makes the splitter their parent.
    createMapsPanel();
    createAddItemsPanel();
    splitter->addWidget(m_mapsPanel);
    splitter->addWidget(m_addItemsPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
    createMenu();
}

// Defined here because the unique_ptr member needs the complete VideoListModel to delete it, and
// the header only declares that class.
LeftBar::~LeftBar() = default;

void LeftBar::createMapsPanel()
{
    m_mapsPanel = new QWidget(this);
    auto* title = new QFrame(m_mapsPanel);
    title->setObjectName(QStringLiteral("itemTitleFrame"));
    title->setFixedHeight(31);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Plain);
    auto* text = new QLabel(tr("Maps"), title);
    text->setObjectName(QStringLiteral("itemTitleText"));
    m_addNewMapBtn = new QPushButton(title);
    m_addNewMapBtn->setObjectName(QStringLiteral("addNewMapBtn"));
    m_addNewMapBtn->setFixedSize(24, 24);
    m_addNewMapBtn->setProperty("buttonType", QStringLiteral("typeIconBtn"));
    m_addNewMapBtn->setIcon(yqSkinMgr()->getIcon(QStringLiteral("EMap"), QStringLiteral("add-map.png"), QSize(), -1, -1));
    m_addNewMapBtn->setIconSize(QSize(20, 20));
    connect(m_addNewMapBtn, &QPushButton::clicked, this, &LeftBar::onAddNewMapBtnClicked);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->addWidget(text);
    titleLayout->addStretch();
    titleLayout->addWidget(m_addNewMapBtn, 2);

    m_eMapTreeView = new QTreeView(m_mapsPanel);
    m_eMapTreeView->setObjectName(QStringLiteral("eMapTreeView"));
    m_eMapTreeView->setHeaderHidden(true);
    m_eMapTreeView->setFocusPolicy(Qt::NoFocus);
    m_eMapTreeView->setFrameShape(QFrame::NoFrame);
    m_eMapTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_eMapTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_eMapModel = new EMapModel(this);
    // This is the first filling; later additions and deletions arrive through dataChanged and
    // rebuild the model.
    m_eMapModel->updateModel(yqEMapTree()->rootNode());
    m_eMapTreeView->setModel(m_eMapModel);
    m_eMapTreeView->setItemDelegate(new TreeItemDelegate(this));
    connect(yqEMapTree(), &EMapTree::dataChanged, this, &LeftBar::onEMapTreeDataChanged);
    // QTreeView emits clicked for mouse clicks but not for setCurrentIndex, so selecting a node
    // from code does not open its map again.
    connect(m_eMapTreeView, &QTreeView::clicked, this, &LeftBar::onEMapTreeViewClicked);

    auto* layout = new QVBoxLayout(m_mapsPanel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(m_eMapTreeView);
}

void LeftBar::createAddItemsPanel()
{
    m_addItemsPanel = new QWidget(this);
    auto* label = new QLabel(tr("Add itmes"), m_addItemsPanel);
    label->setObjectName(QStringLiteral("addItemLabelText"));

    // Made without a parent, since the unique_ptr owns it; a QObject parent would be a second
    // owner.
    m_videoListModel = std::make_unique<VideoListModel>(nullptr);
    CClient* client = CClient::GetInstence();
    // Without a client the list model is given a null device tree.
    m_videoListModel->reSetDeviceTreeNode(client != nullptr ? client->GetDeviceTree() : nullptr);

    auto* cameras = new QWidget(m_addItemsPanel);
    m_cameraListView = new QListView(cameras);
    m_cameraListView->setObjectName(QStringLiteral("cameraSearchList"));
    m_cameraListView->setFocusPolicy(Qt::NoFocus);
    m_cameraListView->setDragEnabled(true);
    m_cameraListView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_cameraListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cameraListView->setModel(m_videoListModel.get());
    // The list starts hidden because no search text has been typed yet;
    // onCameraListSearchTextChanged swaps the two views.
    m_cameraListView->hide();
    connect(m_cameraListView, &QListView::clicked, this, &LeftBar::onVideoViewClicked);

    m_cameraTreeView = new QTreeView(cameras);
    m_cameraTreeView->setObjectName(QStringLiteral("cameraTree"));
    m_cameraTreeView->setHeaderHidden(true);
    m_cameraTreeView->setDragEnabled(true);
    m_cameraTreeView->setFocusPolicy(Qt::NoFocus);
    m_cameraTreeView->setFrameShape(QFrame::NoFrame);
    m_cameraTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cameraTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    VideoModel* devices = yqVideoModel();
    // setModel does not take ownership of the model. It must also come before the modelReset
    // connection below: slots run in the order they were connected, so the view first resets
    // itself, which collapses the tree, and only then expands it.
    m_cameraTreeView->setModel(devices);
    m_cameraTreeView->expandAll();
    // A rebuilt device tree comes back collapsed; the bar shows it open.
    connect(devices, &QAbstractItemModel::modelReset, m_cameraTreeView, &QTreeView::expandAll);
    m_cameraTreeView->setItemDelegate(new TreeItemDelegate(this));
    connect(m_cameraTreeView, &QTreeView::clicked, this, &LeftBar::onVideoViewClicked);

    auto* camerasLayout = new QGridLayout(cameras);
    camerasLayout->setSpacing(0);
    camerasLayout->setContentsMargins(0, 0, 0, 0);
    // Both camera views share cell 0, 0, so the one shown fills the whole area while the other is
    // hidden.
    camerasLayout->addWidget(m_cameraListView, 0, 0);
    camerasLayout->addWidget(m_cameraTreeView, 0, 0);

    auto* toolBox = new ToolBox(this);
    // The search text typed in this item reaches the bar through searchTextChanged and decides
    // which camera view is visible.
    ToolBoxItem* camerasItem = toolBox->addItem(tr("Cameras"), cameras, SearchButton);
    connect(camerasItem, &ToolBoxItem::searchTextChanged, this, &LeftBar::onCameraListSearchTextChanged);
    m_otherItemListModel = new EMapOtherItemListModel(this);
    m_otherItemListView = new QListView(this);
    m_otherItemListView->setObjectName(QStringLiteral("otherItemListView"));
    m_otherItemListView->setFocusPolicy(Qt::NoFocus);
    m_otherItemListView->setDragEnabled(true);
    m_otherItemListView->setModel(m_otherItemListModel);
    toolBox->addItem(tr("Additional Items"), m_otherItemListView, NoButton);
    toolBox->selectItem(camerasItem);

    auto* layout = new QVBoxLayout(m_addItemsPanel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(toolBox);
}

// The two actions are kept as members because onMenuActionTriggered tells them apart by pointer.
void LeftBar::createMenu()
{
    m_newMapMenu = new QMenu(this);
    m_newMapMenu->setObjectName(QStringLiteral("newMapMenu"));
    m_customizedMapAction = m_newMapMenu->addAction(tr("Customized map"));
    m_gisMapAction = m_newMapMenu->addAction(tr("Gis map"));
    connect(m_newMapMenu, &QMenu::triggered, this, &LeftBar::onMenuActionTriggered);
}

// Leaving the setting state hides both the button for new maps and the panel with the items to
// drag; the maps tree itself stays visible.
void LeftBar::setState(YQ::StateType state)
{
    IClientUiElement::setState(state);
    const bool editing = state == YQ::SettingState;
    m_addNewMapBtn->setVisible(editing);
    m_addItemsPanel->setVisible(editing);
}

void LeftBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr || notification->type != YQ::NotifyEMapNodeSelected)
        return;
    // The notification carries a const pointer, while the model's lookup is called with a plain
    // one; the node is only searched for here. One the model does not hold gives an invalid index,
    // and the selection stays as it was.
    auto* node = static_cast<EMapTreeNode*>(const_cast<void*>(notification->data));
    const QModelIndex index = m_eMapModel->findIndexOfNode(node, QModelIndex());
    if (index.isValid())
        m_eMapTreeView->setCurrentIndex(index);
}

void LeftBar::beginUpdateModel()
{
    m_eMapModel->updateModel(nullptr);
}

// Call it only after the reload is complete, since the root is fetched from the tree at this
// moment.
void LeftBar::endUpdateModel()
{
    m_eMapModel->updateModel(yqEMapTree()->rootNode());
}

void LeftBar::onAddNewMapBtnClicked()
{
    // popup returns at once; the choice arrives later through the menu's triggered signal.
    m_newMapMenu->popup(m_addNewMapBtn->mapToGlobal(m_addNewMapBtn->rect().center()));
}

// Returns null when the dialog is not accepted. The new node is not yet in the e-map tree:
// onMenuActionTriggered adds it. An empty name is replaced by a translated default.
EMapTreeNode* LeftBar::newPictureMap()
{
    AddCustomizedMapDlg dialog(this);
    if (DialogService::current().run(dialog) != QDialog::Accepted)
        return nullptr;
    const QString name = dialog.name().isEmpty() ? tr("New map") : dialog.name();
    return yqEMapTree()->createNode(MapRecords::pictureMap(name, dialog.imagePath()));
}

EMapTreeNode* LeftBar::newGisMap()
{
    AddGisMapDlg dialog(this);
    if (DialogService::current().run(dialog) != QDialog::Accepted)
        return nullptr;
    const QString name = dialog.name().isEmpty() ? tr("New gis map") : dialog.name();
    // Text that is no decimal number gives 0, as toInt does on failure: "12" becomes 12 and an
    // empty text becomes 0.
    const int zoom = dialog.zoom().toInt(nullptr, 10);
    return yqEMapTree()->createNode(
        MapRecords::gisMap(name, dialog.cityName(), dialog.lng(), dialog.lat(), zoom));
}

// Creates the node for the chosen action, adds it to the tree, selects it in the view and opens it
// as a click would. A cancelled dialog leaves node null and changes nothing.
void LeftBar::onMenuActionTriggered(QAction* ac)
{
    EMapTreeNode* node = nullptr;
    if (ac == m_customizedMapAction)
        node = newPictureMap();
    else if (ac == m_gisMapAction)
        node = newGisMap();
    if (node == nullptr)
        return;
    yqEMapTree()->addNewNodeTo(nullptr, node);
    // The node has to be in the tree before its index is asked for. The index then serves both to
    // select the row and to read the node back.
    const QModelIndex index = m_eMapModel->createNewMapIndex(node);
    m_eMapTreeView->setCurrentIndex(index);
    // An invalid index ends the slot here: the map has been added, but nothing is told to open it.
    EMapTreeNode* shown = nodeOf(index);
    if (shown == nullptr)
        return;
    emit shown->clicked();
    notify(YQ::NotifyEMapShow, shown);
}

// Sends the same pair as a newly made map does, the node's own signal first and the notification
// second. A click that hits no node is ignored.
void LeftBar::onEMapTreeViewClicked(const QModelIndex& index)
{
    EMapTreeNode* node = nodeOf(index);
    if (node == nullptr)
        return;
    emit node->clicked();
    notify(YQ::NotifyEMapShow, node);
}

// Serves both the camera tree and the filtered list, passing on the pointer that the clicked model
// keeps in its index. An invalid index is still reported, with null data.
void LeftBar::onVideoViewClicked(const QModelIndex& index)
{
    notify(YQ::NotifyEMapCameraClicked, index.isValid() ? index.internalPointer() : nullptr);
}

void LeftBar::onCameraListSearchTextChanged(const QString& text)
{
    // An empty text brings back the full tree. The list keeps its last filter, which does no harm
    // while it is hidden, because the next text sets a new one.
    if (text.isEmpty()) {
        m_cameraTreeView->show();
        m_cameraListView->hide();
        return;
    }
    m_cameraTreeView->hide();
    m_cameraListView->show();
    m_videoListModel->setFilter(text);
}

// Only a new or deleted node causes a rebuild; other changes leave the model, and with it the
// view's state, alone. The node argument is not needed, since the model is refilled from the root.
void LeftBar::onEMapTreeDataChanged(EMapTreeNode*, int dataStatusType)
{
    if (dataStatusType != EMapStatusNew && dataStatusType != EMapStatusDeleted)
        return;
    m_eMapModel->updateModel(yqEMapTree()->rootNode());
    qDebug("_eMapModel rebuild\n");
}

} // namespace emap_page
