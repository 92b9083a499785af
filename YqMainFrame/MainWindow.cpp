#include "MainWindow.h"

#include "AboutDlg.h"
#include "LoginDlg.h"
#include "NotifyWidget.h"
#include "PagePannel.h"

#include <AlarmModel.h>
#include <ClientParams.h>
#include <DialogService.h>
#include <IClientUiElement.h>
#include <QdRightHelper.h>
#include <RestartCode.h>
#include <ServiceControl.h>
#include <SkinMgr.h>
#include <TabWidget.h>
#include <YqLeftBar.h>
#include <YqLogic.h>
#include <YqToolBar.h>
#include <qd/QdBase.h>
#include <sharedata/CClient.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStringList>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <Logsmith/Logsmith.h>

#include <atomic>
#include <cstring>
#include <memory>

MainWindow* g_mainwindow = nullptr;

namespace {

const int kInitFinishedDelayMs = 200;
const char* const kServiceName = "Orvane_Server";
// Returned by the service check when the server process is not running.
const int kServiceStopped = 4;

LoginDlg::LoginType loginTypeFor(const QString& arg)
{
    if (arg == QLatin1String("crash_restart"))
        return LoginDlg::CrashRestart;
    if (arg == QLatin1String("user_restart"))
        return LoginDlg::UserRestart;
    return LoginDlg::NormalStart;
}

void sendToolBarCommand(IClientUiElement* sender, YQ::ToolBarCommand command, int layout)
{
    YQ::_TOOLBAR_COMMAND record;
    std::memset(&record, 0, sizeof(record));
    record.command = command;
    record.layoutType = layout;
    sender->notify(YQ::NotifyToolBarCommand, &record);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindowBase(parent)
{
    g_mainwindow = this;
    create();
    setWindowState(Qt::WindowMaximized);
    if (yqSkinMgr()->getQss(g_strStyleSheet))
        setStyleSheet(g_strStyleSheet);
    connect(&_eventHelper, &QdEventHelper::eventReceived, this, &MainWindow::onEventReceived);
}

MainWindow::~MainWindow()
{
    // The service's start ends by itself within its wait; the window's
    // handler of its end goes with the window.
    if (_serviceStart != nullptr) {
        disconnect(_serviceStart, nullptr, this, nullptr);
        _serviceStart->wait();
        delete _serviceStart;
        _serviceStart = nullptr;
    }
    // No delivery reaches a window that is going, and the copies still
    // queued for it are released rather than dropped with it.
    if (CClient* client = CClient::GetInstence(); client != nullptr && _isLogined)
        client->SetEventCallback(nullptr, nullptr);
    if (IClientUiElement::s_userdata == this)
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Detached workspaces are windows of their own, not children.
    const QList<PagePannel*> detached = _independentPannels;
    _independentPannels.clear();
    for (PagePannel* pannel : detached)
        delete pannel;
    if (g_mainwindow == this)
        g_mainwindow = nullptr;
}

void MainWindow::create()
{
    createToolBar();
    createWorkArea();
    createMainMenu();
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addLayout(_toolBarLayout);
    mainLayout->addWidget(_mainSplitter);
    setObjectName("mainWindow");
    setWindowTitle("Wardex");
    setGeometry(50, 50, 1366, 768);
}

void MainWindow::createToolBar()
{
    _toolBar = new YqToolBar(this);
    _toolBar->setObjectName("toolBar");
    _unloginBtn = new QPushButton(this);
    _unloginBtn->setToolTip(tr("Unlogin"));
    _unloginBtn->setIcon(yqSkinMgr()->getIcon("MainFrame", "unlogin.png", QSize(15, 15), 0, 0));
    _unloginBtn->setIconSize(QSize(15, 15));
    _unloginBtn->setProperty("buttonType", "typeIconBtn");
    _unloginBtn->setObjectName("unloginBtn");
    _unloginBtn->setFixedSize(15, 15);
    connect(_unloginBtn, &QPushButton::clicked, this, &MainWindow::unLogin);
    _toolBarLayout = new QGridLayout();
    _toolBarLayout->setSpacing(0);
    _toolBarLayout->setContentsMargins(0, 0, 0, 0);
    _toolBarLayout->addWidget(_toolBar, 0, 0);
    _toolBarLayout->addWidget(_unloginBtn, 0, 0, Qt::AlignRight | Qt::AlignTop);
}

void MainWindow::createWorkArea()
{
    _leftBar = new YqLeftBar();
    _leftBar->setMaximumWidth(280);
    _leftBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    _tabWidget = new TabWidget();
    _tabWidget->setObjectName("tabWidget");
    _tabWidget->installEventFilter(this);
    connect(_tabWidget, &TabWidget::tabCloseRequested, this, &MainWindow::onTabCloseRequested);
    connect(_tabWidget, &TabWidget::tabIndependentRequested, this, &MainWindow::onTabIndependentRequested);
    connect(_tabWidget, &TabWidget::tabAddRequested, this, &MainWindow::onTabAddRequested);
    _tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _tabWidget->setUsesScrollButtons(true);
    addWorkspace();

    _notifyWidget = new NotifyWidget(this);
    _notifyWidget->hide();

    _hideToolBarBtn = new QPushButton();
    _hideToolBarBtn->setToolTip(tr("Hide ToolBar"));
    _hideToolBarBtn->setObjectName("hideToolBarBtn");
    connect(_hideToolBarBtn, &QPushButton::clicked, this, &MainWindow::onHideToolBarBtnClicked);
    _showToolBarBtn = new QPushButton();
    _showToolBarBtn->setToolTip(tr("Show ToolBar"));
    _showToolBarBtn->setObjectName("showToolBarBtn");
    connect(_showToolBarBtn, &QPushButton::clicked, this, &MainWindow::onShowToolBarBtnClicked);
    _hideToolBarBtn->setIcon(yqSkinMgr()->getIcon("MainFrame", "hide-toolbar.png", QSize(30, 30), 0, 0));
    _showToolBarBtn->setIcon(yqSkinMgr()->getIcon("MainFrame", "show-toolbar.png", QSize(30, 30), 0, 0));
    for (QPushButton* toggle : {_hideToolBarBtn, _showToolBarBtn}) {
        toggle->setProperty("buttonType", "typeIconBtn");
        toggle->setIconSize(QSize(15, 15));
        toggle->setFixedSize(15, 15);
    }
    _showToolBarBtn->hide();
    _visibleToggle = _hideToolBarBtn;
    // The toggles lie over the tab row's right end: the add button stays
    // left of them once many tabs fill the row.
    _tabWidget->setRightRoom(15);

    auto* area = new QWidget();
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(area);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(1, 5), 0, 0);
    grid->addWidget(_notifyWidget, 1, 0);
    grid->addItem(new QSpacerItem(1, 5), 2, 0);
    grid->addWidget(_tabWidget, 3, 0);
    grid->addWidget(_hideToolBarBtn, 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(_showToolBarBtn, 3, 0, Qt::AlignRight | Qt::AlignTop);

    _mainSplitter = new QSplitter(Qt::Horizontal);
    _mainSplitter->setObjectName("mainSplitter");
    _mainSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _mainSplitter->addWidget(_leftBar);
    _mainSplitter->addWidget(area);
}

void MainWindow::createMainMenu()
{
    delete _mainMenu;
    _mainMenu = new QMenu(this);
    _quitFullScreenAction = _mainMenu->addAction(tr("Quit FullScreen"));
    connect(_mainMenu, &QMenu::triggered, this, &MainWindow::onPageTabMenuTriggered);
}

int MainWindow::addWorkspace()
{
    auto* pannel = new PagePannel(this);
    return _tabWidget->addTab(pannel, tr("New Workspace"));
}

PagePannel* MainWindow::pannelAt(int index) const
{
    return qobject_cast<PagePannel*>(_tabWidget->widget(index));
}

PagePannel* MainWindow::currentPannel() const
{
    return pannelAt(_tabWidget->currentIndex());
}

// ---- login, bring-up and tear-down ----

int MainWindow::login(const QString& arg, const LoginPlaces& places)
{
    // One client object per login; the program logs in once per process.
    if (CClient::GetInstence() == nullptr)
        CClient::CreateInstence();
    // A params.ini given to the login is the client's for the whole run:
    // the bars and pages read it after the dialog is gone.
    if (!places.paramsFolder.isEmpty())
        ClientParams::setDefaultFolder(places.paramsFolder);
    LoginDlg dialog(loginTypeFor(arg), places);
    dialog.setStyleSheet(g_strStyleSheet);
    const int result = DialogService::current().run(dialog);
    // The client's events keep arriving on its own thread: they move to
    // this window, or end with the client, while the dialog still exists.
    if (result == 1)
        init();
    else
        releaseClient();
    return result;
}

void MainWindow::init()
{
    IClientUiElement::setNotifyCallBack(&MainWindow::notifyCallBack, this);
    if (CClient* client = CClient::GetInstence(); client != nullptr)
        client->SetEventCallback(&MainWindow::clientEventCallBack, this);
    _tab = YQ::RealPlayTab;
    _state = YQ::NormalState;
    _mode = YQ::NormalMode;
    _toolBar->init(_tab, _state, nullptr);
    _leftBar->init(_tab, _state, nullptr);
    onTabCloseRequested(0);
    connect(_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onTabCurrentChanged,
            Qt::UniqueConnection);
    QTimer::singleShot(kInitFinishedDelayMs, this, &MainWindow::onInitFinished);
    _isLogined = true;
}

void MainWindow::onInitFinished()
{
    if (!_isLogined)
        return;
    const ClientParams params;
    if (params.lastViewNodeGuid().isEmpty())
        sendToolBarCommand(_toolBar, YQ::LayoutCommand, 1);
    if (params.showGuide()) {
        startServerService();
        _toolBar->selectIndex(3);
        sendToolBarCommand(_toolBar, YQ::DeviceManagementCommand, 0);
        params.setShowGuide(false);
    }
    _leftBar->selectLastViewNode();
    if (params.viewCarouseling()) {
        setMode(YQ::CarouselMode);
        params.setViewCarouseling(false);
    }
}

void MainWindow::unInit()
{
    _isLogined = false;
    if (_mode == YQ::CarouselMode)
        setMode(YQ::NormalMode);
    for (int i = 0; i < _tabWidget->count(); ++i) {
        if (PagePannel* pannel = pannelAt(i))
            pannel->unInit(nullptr);
    }
    // A page's tear-down may run the event loop, and a window destroyed
    // meanwhile leaves the list: walk a copy.
    const QList<PagePannel*> detached = _independentPannels;
    _independentPannels.clear();
    for (PagePannel* pannel : detached) {
        pannel->unInit(nullptr);
        pannel->close();
    }
    _toolBar->unInit(nullptr);
    _leftBar->unInit(nullptr);
    _notifyWidget->unInit(nullptr);
    YqLogic::instance()->unInit();
    releaseClient();
}

void MainWindow::releaseClient()
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    client->LogoutServer();
    client->CleanupClientInfo();
    CClient::ReleaseInstence();
}

void MainWindow::unLogin()
{
    if (!confirm(tr("Are you sure you want to unlogin current user?")))
        return;
    unInit();
    QCoreApplication::exit(kRestartExitCode);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!confirm(tr("Are you sure you want to quit?"))) {
        event->ignore();
        return;
    }
    unInit();
    event->accept();
}

bool MainWindow::confirm(const QString& text)
{
    int answer = DialogService::current().ask(
        this, DialogMessage::withTexts(QMessageBox::Question, tr("Question"), text, {tr("Ok"), tr("Cancel")}));
    return answer == 0;
}

// ---- workspace tabs ----

void MainWindow::onTabAddRequested()
{
    _tabWidget->setCurrentIndex(addWorkspace());
}

void MainWindow::onTabCloseRequested(int index)
{
    PagePannel* pannel = pannelAt(index);
    if (pannel == nullptr)
        return;
    pannel->unInit(nullptr);
    _tabWidget->removeTab(index);
    pannel->deleteLater();
    if (_tabWidget->count() == 0)
        onTabAddRequested();
}

void MainWindow::onTabCurrentChanged(int index)
{
    PagePannel* pannel = pannelAt(index);
    if (index < 0 || pannel == nullptr)
        return;
    updateUiByTabChanged(pannel);
    tellToolBar(pannel, true);
}

void MainWindow::tellToolBar(PagePannel* pannel, bool always)
{
    const YQ::_PageData data = pannel->pageData();
    if (!always && data.pageType == _toldPageType && data.tabKind == _toldTabKind)
        return;
    _toldPageType = data.pageType;
    _toldTabKind = data.tabKind;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyPageData;
    notification.data = &data;
    transmitNotify(&notification);
}

void MainWindow::updateUiByTabChanged(PagePannel* pannel)
{
    const YQ::_PageData data = pannel->pageData();
    _leftBar->setVisible(data.pageType == YQ::EmptyPage || data.pageType == YQ::LivePlayPage);
    followLiveViewTab(data);
}

// Each live view workspace keeps its own live or playback tab: the window's
// tab and the left bar follow the one that comes to the front, so that the
// tool bar's buttons switch it and the record list shows only in playback.
void MainWindow::followLiveViewTab(const YQ::_PageData& data)
{
    if (data.pageType != YQ::LivePlayPage)
        return;
    const YQ::TabType tab = data.tabKind == 1 ? YQ::PlayBackTab : YQ::RealPlayTab;
    if (tab == _tab)
        return;
    _tab = tab;
    _leftBar->setTab(_tab);
}

void MainWindow::onTabIndependentRequested(int index)
{
    PagePannel* pannel = pannelAt(index);
    if (pannel == nullptr)
        return;
    pannel->setParent(nullptr);
    pannel->setAttribute(Qt::WA_DeleteOnClose);
    pannel->setStyleSheet(g_strStyleSheet);
    pannel->setWindowTitle(pannel->pageData().name);
    pannel->show();
    connect(pannel, &QObject::destroyed, this, &MainWindow::onIndependentWndDestroyed);
    _independentPannels.append(pannel);
    qDebug() << "tab count:" << _tabWidget->count();
    if (_tabWidget->count() == 0)
        onTabAddRequested();
}

void MainWindow::onIndependentWndDestroyed(QObject* obj)
{
    for (int i = 0; i < _independentPannels.size(); ++i) {
        if (_independentPannels.at(i) == obj) {
            _independentPannels.removeAt(i);
            return;
        }
    }
}

PagePannel* MainWindow::findPannel(int pageType, int playbackFlag) const
{
    for (int i = 0; i < _tabWidget->count(); ++i) {
        PagePannel* pannel = pannelAt(i);
        if (pannel == nullptr)
            continue;
        const YQ::_PageData data = pannel->pageData();
        if (data.pageType == pageType && (playbackFlag < 0 || data.tabKind == playbackFlag))
            return pannel;
    }
    return nullptr;
}

PagePannel* MainWindow::findThePagePannel(YQ::PageType type)
{
    PagePannel* current = currentPannel();
    const int currentType = current != nullptr ? current->pageData().pageType : -1;
    if (type == YQ::LivePlayPage) {
        if (currentType == YQ::EmptyPage || currentType == YQ::LivePlayPage)
            return current;
        const int playbackFlag = _tab == YQ::RealPlayTab ? 0 : 1;
        if (PagePannel* live = findPannel(YQ::LivePlayPage, playbackFlag))
            return live;
        if (PagePannel* empty = findPannel(YQ::EmptyPage, -1))
            return empty;
        return pannelAt(addWorkspace());
    }
    if (currentType == type)
        return current;
    if (PagePannel* same = findPannel(type, -1))
        return same;
    return pannelAt(addWorkspace());
}

// ---- window modes, tool-bar toggle and the right-click menu ----

void MainWindow::setMode(YQ::ModeType mode)
{
    _mode = mode;
    if (mode == YQ::FullScreenMode) {
        const QList<QWidget*> bars{_toolBar, _unloginBtn, _leftBar, _hideToolBarBtn, _showToolBarBtn};
        for (QWidget* widget : bars)
            widget->hide();
        _tabWidget->setTabBarVisible(false);
        return;
    }
    if (mode == YQ::CarouselMode) {
        _leftBar->setMode(YQ::CarouselMode);
        return;
    }
    _toolBar->show();
    _unloginBtn->show();
    if (PagePannel* pannel = currentPannel())
        updateUiByTabChanged(pannel);
    _tabWidget->setTabBarVisible(true);
    _hideToolBarBtn->setVisible(_visibleToggle == _hideToolBarBtn);
    _showToolBarBtn->setVisible(_visibleToggle == _showToolBarBtn);
    _leftBar->setMode(YQ::NormalMode);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && _mode == YQ::FullScreenMode) {
        setMode(YQ::NormalMode);
        return;
    }
    MainWindowBase::keyPressEvent(event);
}

void MainWindow::onHideToolBarBtnClicked()
{
    _toolBar->hide();
    _hideToolBarBtn->hide();
    _unloginBtn->hide();
    _showToolBarBtn->show();
    _visibleToggle = _showToolBarBtn;
}

void MainWindow::onShowToolBarBtnClicked()
{
    _toolBar->show();
    _hideToolBarBtn->show();
    _unloginBtn->show();
    _showToolBarBtn->hide();
    _visibleToggle = _hideToolBarBtn;
    // The toggles lie over the tab row's right end: the add button stays
    // left of them once many tabs fill the row.
    _tabWidget->setRightRoom(15);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _tabWidget && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        showPageMenu();
    return MainWindowBase::eventFilter(watched, event);
}

void MainWindow::showPageMenu()
{
    createMainMenu();
    PagePannel* pannel = currentPannel();
    QMenu* pageMenu = pannel != nullptr ? pannel->menu() : nullptr;
    if (pageMenu != nullptr) {
        _mainMenu->addSeparator();
        _mainMenu->addAction(pageMenu->menuAction());
    }
    _quitFullScreenAction->setEnabled(_mode == YQ::FullScreenMode);
    if (_mode == YQ::FullScreenMode) {
        _mainMenu->popup(QCursor::pos());
        return;
    }
    if (pageMenu != nullptr)
        pageMenu->popup(QCursor::pos());
}

void MainWindow::onPageTabMenuTriggered(QAction* ac)
{
    if (ac != _quitFullScreenAction)
        return;
    const int normal = YQ::NormalMode;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyMode;
    notification.data = &normal;
    transmitNotify(&notification);
}

// ---- notification routing ----

int MainWindow::notifyCallBack(const YQ::_NOTIFY_PARAM* notification, void* user)
{
    if (user != nullptr)
        static_cast<MainWindow*>(user)->transmitNotify(notification);
    return 0;
}

void MainWindow::transmitNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    qDebug("notify type:%d", notification->type);
    switch (notification->type) {
    case YQ::NotifyPageData:
    case YQ::NotifyTileScale:
    case YQ::NotifyTileScaleStale:
        _toolBar->setNotify(notification);
        return;
    case YQ::NotifyShowMessage:
    case YQ::NotifyHideMessage:
        _notifyWidget->setNotify(notification);
        return;
    case YQ::NotifyViewDeleting: {
        for (int i = 0; i < _tabWidget->count(); ++i) {
            if (PagePannel* pannel = pannelAt(i))
                pannel->setNotify(notification);
        }
        const QList<PagePannel*> detached = _independentPannels;
        for (PagePannel* pannel : detached)
            pannel->setNotify(notification);
        return;
    }
    case YQ::NotifyMode: {
        const auto* mode = static_cast<const int*>(notification->data);
        if (mode != nullptr)
            setMode(static_cast<YQ::ModeType>(*mode));
        return;
    }
    case YQ::NotifyCellChannels:
        // The left bar's record list searches the channels of the view.
        _leftBar->setNotify(notification);
        break;
    default:
        break;
    }
    QWidget* active = QApplication::activeWindow();
    if (active != this) {
        for (PagePannel* pannel : _independentPannels) {
            if (pannel == active) {
                pannel->setNotify(notification);
                return;
            }
        }
    }
    setNotify(notification);
}

PagePannel* MainWindow::candidateForCommand(const YQ::_TOOLBAR_COMMAND* command)
{
    if (command == nullptr)
        return currentPannel();
    switch (command->command) {
    case YQ::LogOutCommand:
        unLogin();
        return nullptr;
    case YQ::LayoutCommand:
        return findThePagePannel(YQ::LivePlayPage);
    case YQ::RecorderPlaybackCommand:
        return findThePagePannel(YQ::RecorderPlaybackPage);
    case YQ::ExportListCommand:
        return findThePagePannel(YQ::ExportListPage);
    case YQ::AlarmListCommand:
        return findThePagePannel(YQ::AlarmListPage);
    case YQ::ViewSetupCommand:
        if (QdRightHelper::haveRight(YQ::SharedViews) && QdRightHelper::haveRight(YQ::PrivateViews))
            return findThePagePannel(YQ::ViewSetupPage);
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information, tr("Infomation"),
                                                                    tr("Can not Enter View Setup Page,No Right"),
                                                                    {tr("Ok")}));
        return nullptr;
    case YQ::OptionsCommand:
        return findThePagePannel(YQ::OptionsPage);
    case YQ::DeviceManagementCommand:
        return findThePagePannel(YQ::DeviceManagementPage);
    case YQ::StoreScheduleCommand:
        return findThePagePannel(YQ::StoreSchedulePage);
    case YQ::UserManagementCommand:
        return findThePagePannel(YQ::UserManagementPage);
    case YQ::AboutCommand:
        showAbout();
        return nullptr;
    case YQ::MapViewCommand:
    case YQ::MapEditCommand:
        return findThePagePannel(YQ::EMapPage);
    default:
        return currentPannel();
    }
}

PagePannel* MainWindow::candidateForTab(const int* tab)
{
    if (tab == nullptr || *tab == _tab)
        return nullptr;
    _tab = static_cast<YQ::TabType>(*tab);
    _leftBar->setTab(_tab);
    if (*tab == YQ::RealPlayTab)
        return findThePagePannel(YQ::LivePlayPage);
    if (*tab == YQ::PlayBackTab) {
        PagePannel* current = currentPannel();
        const int type = current != nullptr ? current->pageData().pageType : -1;
        if (type == YQ::LivePlayPage || type == YQ::RecorderPlaybackPage)
            return current;
        return findThePagePannel(YQ::LivePlayPage);
    }
    if (*tab == YQ::EMapTab)
        return findThePagePannel(YQ::EMapPage);
    return currentPannel();
}

void MainWindow::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    PagePannel* candidate = nullptr;
    switch (notification->type) {
    case YQ::NotifyOpenView:
        candidate = findThePagePannel(YQ::LivePlayPage);
        break;
    case YQ::NotifyToolBarCommand:
        candidate = candidateForCommand(static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data));
        break;
    case YQ::NotifyTabType:
        candidate = candidateForTab(static_cast<const int*>(notification->data));
        break;
    default:
        candidate = currentPannel();
        break;
    }
    // The workspace may have gone while a box was open (log-out, close).
    if (candidate == nullptr || _tabWidget->indexOf(candidate) < 0)
        return;
    if (_tabWidget->currentWidget() != candidate)
        _tabWidget->setCurrentWidget(candidate);
    candidate->setNotify(notification);
    refreshTab(candidate);
}

void MainWindow::refreshTab(PagePannel* pannel)
{
    const int index = _tabWidget->indexOf(pannel);
    if (index < 0)
        return;
    const YQ::_PageData data = pannel->pageData();
    _tabWidget->setTabText(index, data.name);
    if (data.carousel) {
        _tabWidget->setIconSize(QSize(18, 18));
        _tabWidget->setTabIcon(index, QIcon(yqSkinMgr()->getPixmap("ToolBar", "viewCarousel_pressed.png", QSize(), -1, -1)));
        _tabWidget->setTabToolTip(index, tr("View Carouseling"));
    } else {
        _tabWidget->setTabIcon(index, QIcon());
        _tabWidget->setTabToolTip(index, QString());
    }
    if (!data.independentWindow)
        _tabWidget->showIndependentBtn(index, false);
    if (_mode != YQ::FullScreenMode)
        updateUiByTabChanged(pannel);
    // A workspace that became current before its page was made told the
    // tool bar of an empty one: the page it holds now is marked.
    if (pannel == currentPannel())
        tellToolBar(pannel, false);
}

void MainWindow::showAbout()
{
    AboutDlg about(this);
    DialogService::current().run(about);
}

// ---- server events ----

int MainWindow::clientEventCallBack(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user)
{
    auto* window = static_cast<MainWindow*>(user);
    if (window == nullptr || event == nullptr)
        return 0;
    window->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}

void MainWindow::onEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    if (eventInfo != nullptr && _isLogined)
        handleEvent(eventInfo, eventNum, channelIndex);
    QdEventHelper::releaseEventInfo(eventInfo);
}

void MainWindow::handleEvent(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    switch (eventInfo->type) {
    case 207:
    case 213:
        Jw_Write_Log(600, "MainWindow::onEventReceived", "invalid message type %d", eventInfo->type);
        return;
    case 300: {
        const auto* alarm = static_cast<const __tagQdAlarmData*>(eventInfo->data);
        if (alarm == nullptr)
            return;
        char channel[sizeof(alarm->channelGuid)] = {};
        qd::writeText(channel, qd::readText(alarm->channelGuid));
        if (!QdRightHelper::haveRight(channel, YQ::SubscriptionAlarm)) {
            qDebug("Received Alarm,But No SubscriptionAlarm");
            return;
        }
        yqAlarmModel()->addAlarm(alarm);
        eventToWorkspaces(eventInfo, eventNum, channelIndex);
        return;
    }
    case 301: {
        const auto* status = static_cast<const __tagQdRecordingStatus*>(eventInfo->data);
        if (status == nullptr)
            return;
        if (status->diskState == 3) {
            showNotice(tr("Warning!"), tr("Server Disk is Full!"));
            return;
        }
        hideNotice();
        eventToWorkspaces(eventInfo, eventNum, channelIndex);
        return;
    }
    case 302:
        _leftBar->setEvent(eventInfo, eventNum, channelIndex);
        return;
    case 152:
        showNotice(tr("Error!"),
                   tr("Wardex service is stoped,video storage and device status are not working properly!"));
        return;
    case 151:
        hideNotice();
        return;
    default:
        return;
    }
}

void MainWindow::eventToWorkspaces(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    for (int i = 0; i < _tabWidget->count(); ++i) {
        if (PagePannel* pannel = pannelAt(i))
            pannel->setEvent(eventInfo, eventNum, channelIndex);
    }
    const QList<PagePannel*> detached = _independentPannels;
    for (PagePannel* pannel : detached)
        pannel->setEvent(eventInfo, eventNum, channelIndex);
}

void MainWindow::startServerService()
{
    if (_serviceStart != nullptr)
        return;
    showNotice(tr("Server service"), tr("Starting the server service..."));
    // -1: not stopped, so not started; 0: the start failed; 1: started.
    auto result = std::make_shared<std::atomic<int>>(-1);
    _serviceStart = QThread::create([result] {
        // Only a stopped server is started: an unreadable process list
        // must not start a second one.
        if (CheckServiceStatus(kServiceName) == kServiceStopped)
            *result = StartSevice(kServiceName) != 0 ? 1 : 0;
    });
    connect(_serviceStart, &QThread::finished, this, [this, result] {
        _serviceStart->deleteLater();
        _serviceStart = nullptr;
        onServerServiceStarted(result->load());
    });
    _serviceStart->start();
}

void MainWindow::onServerServiceStarted(int result)
{
    if (_notifyWidget->title() != tr("Server service"))
        return;
    if (result == 0)
        showNotice(tr("Server service"), tr("The server service did not start"));
    else
        _notifyWidget->hide();
}

void MainWindow::showNotice(const QString& title, const QString& text)
{
    const QStringList notice{title, text};
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyShowMessage;
    notification.data = &notice;
    transmitNotify(&notification);
}

void MainWindow::hideNotice()
{
    const QStringList none;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyHideMessage;
    notification.data = &none;
    transmitNotify(&notification);
}
