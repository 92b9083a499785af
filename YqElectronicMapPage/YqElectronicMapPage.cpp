/*
 * Builds the page's header, bars and map views and routes control between them. A notification
 * enters at setNotify, which handles state and delete commands itself, lets switchMapView pick the
 * view for a map node, and then passes the notification on. The chosen view reports the map it
 * shows through mapShowed, which refreshes the breadcrumb; a breadcrumb click goes back into
 * switchMapView. Changes in the tree bring up the save buttons while editing, and leaving the edit
 * state or the page with changes pending raises the save question.
 */
#include "YqElectronicMapPage.h"

#include "CustomizeMapView.h"
#include "GisMapModule.h"
#include "LeftBar.h"
#include "MapBoxes.h"
#include "NodeNavigationBar.h"
#include "PropertyBar.h"

#include <EMapTree.h>
#include <OnDemandModule.h>
#include <YqLogic.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace emap_page;

YqElectronicMapPage::YqElectronicMapPage(QWidget* parent) : PageWidget(parent)
{
    setObjectName(QStringLiteral("electronicMapPage"));
    // The tree is created before _create connects to its dataChanged signal, so nothing it reports
    // while loading reaches this page.
    yqEMapTree()->create();
    _create();
}

YqElectronicMapPage::~YqElectronicMapPage() = default;

void YqElectronicMapPage::createHeader()
{
    m_headerFrame = new QFrame(this);
    m_headerFrame->setObjectName(QStringLiteral("pageHeaderFrame"));
    m_headerFrame->setFixedHeight(37);
    m_headerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_headerFrame->setFrameShape(QFrame::Box);
    m_headerFrame->setFrameShadow(QFrame::Plain);
    m_headerText = new QLabel(tr("Electronic Map"), m_headerFrame);
    m_headerText->setObjectName(QStringLiteral("pageHeaderText"));
    m_headerText->setFixedWidth(220);
    m_saveBtn = new QPushButton(tr("Save"), m_headerFrame);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_saveBtn->setFixedSize(80, 22);
    m_donotSaveBtn = new QPushButton(tr("Don't save"), m_headerFrame);
    m_donotSaveBtn->setObjectName(QStringLiteral("donotSaveBtn"));
    m_donotSaveBtn->setFixedSize(80, 22);
    m_navigationBar = new NodeNavigationBar(m_headerFrame);
    m_navigationBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_navigationBar->setFixedHeight(30);
    auto* layout = new QHBoxLayout(m_headerFrame);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(0);
    layout->addWidget(m_headerText);
    layout->addWidget(m_navigationBar);
    layout->addStretch();
    layout->addWidget(m_donotSaveBtn);
    layout->addSpacing(5);
    layout->addWidget(m_saveBtn);
    m_saveBtn->hide();
    m_donotSaveBtn->hide();
    connect(m_navigationBar, &NodeNavigationBar::mapNodeClicked, this,
            &YqElectronicMapPage::onNodeNavigationBarMapNodeClicked);
}

// The GIS view comes from a module of its own, loaded with the first page:
// the web engine it links is not mapped at the program's start.
void YqElectronicMapPage::createGisMapView()
{
    // Static, so the module object is made for the first page and stays for later ones, whose view
    // code lies in it.
    static OnDemandModule module("libYqElectronicMapPageGis.so");
    auto create = reinterpret_cast<PFN_YqCreateGisMapView>(module.entry("YqCreateGisMapView"));
    // Without the entry point m_gisMapView stays null; that is why its uses in this class test it
    // first.
    if (create == nullptr)
        return;
    m_gisMapView = create(this);
    connect(m_gisMapView, &EMapView::mapShowed, this, &YqElectronicMapPage::onEMapViewMapShowed);
}

void YqElectronicMapPage::_create()
{
    createHeader();
    m_customizeMapView = new CustomizeMapView(this);
    connect(m_customizeMapView, &EMapView::mapShowed, this, &YqElectronicMapPage::onEMapViewMapShowed);
    createGisMapView();
    auto* central = new QFrame(this);
    central->setObjectName(QStringLiteral("eMapCentralFrame"));
    central->setStyleSheet(QStringLiteral("QFrame{background:rgb(40,40,40);border:none;}"));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(central);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Both views share the grid cell 0,0 and start hidden; switchMapView shows one and hides the
    // other, so the shown one fills the centre.
    grid->addWidget(m_customizeMapView, 0, 0);
    m_customizeMapView->hide();
    if (m_gisMapView != nullptr) {
        grid->addWidget(m_gisMapView, 0, 0);
        m_gisMapView->hide();
    }

    m_leftBar = new LeftBar(this);
    m_leftBar->setObjectName(QStringLiteral("leftBar"));
    m_leftBar->setFixedWidth(220);
    m_propertyBar = new PropertyBar(this);
    m_propertyBar->setObjectName(QStringLiteral("propertyBar"));
    m_propertyBar->hide();

    auto* body = new QHBoxLayout();
    body->addWidget(m_leftBar);
    body->addWidget(central);
    body->addWidget(m_propertyBar);
    auto* page = new QVBoxLayout(this);
    page->addWidget(m_headerFrame);
    page->addLayout(body);

    connect(yqEMapTree(), &EMapTree::dataChanged, this, &YqElectronicMapPage::onEMapTreeDataChanged);
    connect(m_saveBtn, &QPushButton::clicked, this, &YqElectronicMapPage::onBtnSaveConfClicked);
    connect(m_donotSaveBtn, &QPushButton::clicked, this, &YqElectronicMapPage::onBtnDonotSaveConfClicked);
}

YQ::_PageData YqElectronicMapPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::EMapPage;
    data.name = tr("Electronic Map");
    data.independentWindow = false;
    return data;
}

void YqElectronicMapPage::init(YQ::TabType, YQ::StateType state, void*)
{
    setState(state);
}

void YqElectronicMapPage::unInit(void*)
{
    if (yqEMapTree()->isDataChanged())
        askToSaveOrGiveUp();
}

void YqElectronicMapPage::setState(YQ::StateType state)
{
    // Stored first, so state() already gives the new state while the question below is answered; a
    // dataChanged raised by giving up then no longer brings the save buttons back.
    IClientUiElement::setState(state);
    // The question is settled before the bars and views hear of the new state.
    if (state != YQ::SettingState && yqEMapTree()->isDataChanged())
        askToSaveOrGiveUp();
    m_leftBar->setState(state);
    m_propertyBar->setState(state);
    if (m_gisMapView != nullptr)
        m_gisMapView->setState(state);
    m_customizeMapView->setState(state);
}

void YqElectronicMapPage::askToSaveOrGiveUp()
{
    // Answer 0 means save; any other answer gives the changes up.
    if (MapBoxes::ask(this, tr("Map have been changed,do you want to save?")) == 0)
        onBtnSaveConfClicked();
    else
        _giveupSaving();
}

void YqElectronicMapPage::setNotify(const YQ::_NOTIFY_PARAM* p)
{
    if (p == nullptr)
        return;
    if (p->type == YQ::NotifyToolBarCommand && p->data != nullptr) {
        const int command = static_cast<const YQ::_TOOLBAR_COMMAND*>(p->data)->command;
        if (command == YQ::MapViewCommand) {
            setState(YQ::NormalState);
            return;
        }
        // The view, edit and delete commands end in this function, the delete command even when it
        // is ignored outside the edit state. Other tool bar commands fall through to the bars and
        // the shown view.
        if (command == YQ::MapEditCommand) {
            setState(YQ::SettingState);
            return;
        }
        if (command == YQ::DeleteMapCommand) {
            if (state() == YQ::SettingState)
                deleteShownMap();
            return;
        }
    }
    // The switch comes before the forwarding, so m_curMapView is already the view of the new map
    // when it receives the same notification.
    if (p->type == YQ::NotifyEMapShow || p->type == YQ::NotifyEMapRegionOpen)
        switchMapView(static_cast<EMapTreeNode*>(const_cast<void*>(p->data)));
    m_leftBar->setNotify(p);
    m_propertyBar->setNotify(p);
    if (m_curMapView != nullptr)
        m_curMapView->setNotify(p);
}

// Chooses the view by the node's type and has it show the node. A null node, another type, or a
// GIS map without the GIS module returns early and leaves the present view as it is.
void YqElectronicMapPage::switchMapView(EMapTreeNode* node)
{
    if (node == nullptr)
        return;
    switch (node->nodeData(EMapDataNodeType).toInt()) {
    case EMapNodePictureMap:
    // Regions are shown in the same view as picture maps.
    case EMapNodeHotRegion:
        if (m_gisMapView != nullptr)
            m_gisMapView->hide();
        m_customizeMapView->show();
        m_curMapView = m_customizeMapView;
        break;
    case EMapNodeGisMap:
        if (m_gisMapView == nullptr)
            return;
        m_gisMapView->show();
        m_customizeMapView->hide();
        m_curMapView = m_gisMapView;
        break;
    default:
        return;
    }
    m_curMapView->showMap(node);
}

void YqElectronicMapPage::deleteShownMap()
{
    if (MapBoxes::ask(this, tr("Are you sure about deleting this whole map?")) != 0 || m_curMapView == nullptr)
        return;
    // The node is read from the view before clearShownMap makes the view forget it.
    yqEMapTree()->deleteMapNode(m_curMapView->mapNode(), false);
    clearShownMap();
}

void YqElectronicMapPage::clearShownMap()
{
    if (m_curMapView == nullptr)
        return;
    // The view is told to drop its map while m_curMapView still points to it; afterwards both
    // views are hidden and no view receives notifications.
    m_curMapView->showMap(nullptr);
    m_curMapView = nullptr;
    m_customizeMapView->hide();
    if (m_gisMapView != nullptr)
        m_gisMapView->hide();
}

void YqElectronicMapPage::showSaveButtons(bool shown)
{
    m_saveBtn->setVisible(shown);
    m_donotSaveBtn->setVisible(shown);
}

void YqElectronicMapPage::onBtnSaveConfClicked()
{
    if (!yqEMapTree()->saveToDatabase()) {
        // On failure the save buttons stay as they are, so the save can be tried again.
        MapBoxes::inform(this, tr("Save to database failed!"));
        return;
    }
    MapBoxes::inform(this, tr("Save to database successfully."));
    showSaveButtons(false);
}

void YqElectronicMapPage::_giveupSaving()
{
    // The view lets go of its node before the tree takes its changes back, and the left bar's
    // model is told before and after, so that neither keeps working on the tree in the middle of
    // the change.
    clearShownMap();
    m_leftBar->beginUpdateModel();
    yqEMapTree()->giveupSaving();
    m_leftBar->endUpdateModel();
    showSaveButtons(false);
}

void YqElectronicMapPage::onBtnDonotSaveConfClicked()
{
    if (MapBoxes::ask(this, tr("Are you sure you want to give up saving?")) == 0)
        _giveupSaving();
}

void YqElectronicMapPage::onEMapTreeDataChanged(EMapTreeNode*, int)
{
    // Outside the edit state a change in the tree offers no saving, for example one that comes
    // from giving the changes up.
    if (state() == YQ::SettingState)
        showSaveButtons(true);
}

void YqElectronicMapPage::onEMapViewMapShowed(EMapTreeNode* mapNode)
{
    m_navigationBar->setCurShowMapNode(mapNode);
}

void YqElectronicMapPage::onNodeNavigationBarMapNodeClicked(EMapTreeNode* mapNode)
{
    // Takes the direct way, without a notification, so the left bar and the property bar hear
    // nothing of this switch from here.
    switchMapView(mapNode);
}
