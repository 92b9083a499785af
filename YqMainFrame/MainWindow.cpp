/*
 * Builds the window's widgets, takes the client from the login dialog through bring-up to
 * tear-down, and moves notifications and server events to the part that handles them. UI elements
 * reach transmitNotify through a static callback registered in init; it serves the bars and the
 * notice strip directly and hands the rest to a detached workspace or to setNotify, which picks a
 * tab. Server events enter through a second callback and pass through _eventHelper before
 * onEventReceived sees them. _isLogined gates the event handling and the delayed end of bring-up,
 * while _tab and _mode steer which workspace and which bars show.
 */
#include "MainWindow.h"

#include "AboutDlg.h"
#include "LoginDlg.h"
#include "MainWindowControls.h"
#include "NotifyWidget.h"
#include "PagePannel.h"
#include "ServerEventHandler.h"
#include "ServerServiceStart.h"
#include "WorkspaceSet.h"

#include <ClientParams.h>
#include <DialogService.h>
#include <IClientUiElement.h>
#include <QdRightHelper.h>
#include <RestartCode.h>
#include <SkinMgr.h>
#include <TabWidget.h>
#include <YqLeftBar.h>
#include <YqLogic.h>
#include <YqToolBar.h>
#include <sharedata/CClient.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

MainWindow* g_mainwindow = nullptr;

namespace {

const int kInitFinishedDelayMs = 200;

// The match is exact and case-sensitive; an empty or unknown argument counts as a normal start.
LoginDlg::LoginType loginTypeFor(const QString& arg)
{
    if (arg == QLatin1String("crash_restart"))
        return LoginDlg::CrashRestart;
    if (arg == QLatin1String("user_restart"))
        return LoginDlg::UserRestart;
    return LoginDlg::NormalStart;
}

// The record lives on this stack frame, so its address is good only until notify returns.
void sendToolBarCommand(IClientUiElement* sender, YQ::ToolBarCommand command, int layout)
{
    YQ::_TOOLBAR_COMMAND record;
    // Fields that are not set below go out as zero instead of whatever the stack held.
    std::memset(&record, 0, sizeof(record));
    record.command = command;
    record.layoutType = layout;
    sender->notify(YQ::NotifyToolBarCommand, &record);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindowBase(parent)
{
    // Set before create, so code that runs while the widgets are built already finds the window.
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
    _serviceStart.reset();
    // No delivery reaches a window that is going, and the copies still
    // queued for it are released rather than dropped with it.
    if (CClient* client = CClient::GetInstence(); client != nullptr && _isLogined)
        client->SetEventCallback(nullptr, nullptr);
    // Cleared only while this window is the registered receiver; one that took the callback over
    // later keeps it.
    if (IClientUiElement::s_userdata == this)
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
    // This has to happen in the destructor's body: the queued handlers use _events and
    // _workspaces, which are destroyed after it.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Detached workspaces are windows of their own, not children.
    const QList<PagePannel*> detached = _workspaces->takeDetached();
    // Deleting a workspace emits destroyed, which calls back into forget on _workspaces. The loop
    // therefore runs over a list of its own that the callback cannot change.
    for (PagePannel* pannel : detached)
        delete pannel;
    // A window built later has overwritten the pointer, so only the window it still names resets
    // it.
    if (g_mainwindow == this)
        g_mainwindow = nullptr;
}

void MainWindow::create()
{
    // The order matters: createToolBar makes _controls, which createWorkArea needs for the toggles
    // and createMainMenu for the menu.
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
    _controls = std::make_unique<MainWindowControls>(this, _toolBar);
    QPushButton* logOut = _controls->makeLogOutButton();
    connect(logOut, &QPushButton::clicked, this, &MainWindow::unLogin);
    _toolBarLayout = new QGridLayout();
    _toolBarLayout->setSpacing(0);
    _toolBarLayout->setContentsMargins(0, 0, 0, 0);
    _toolBarLayout->addWidget(_toolBar, 0, 0);
    // Bar and button share cell 0,0, so the button lies over the bar's corner instead of taking a
    // column of its own.
    _toolBarLayout->addWidget(logOut, 0, 0, Qt::AlignRight | Qt::AlignTop);
}

void MainWindow::createWorkArea()
{
    _leftBar = new YqLeftBar();
    _leftBar->setMaximumWidth(280);
    _leftBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    _tabWidget = new TabWidget();
    _tabWidget->setObjectName("tabWidget");
    // The filter lets eventFilter see right clicks on the tab widget and open the page menu.
    _tabWidget->installEventFilter(this);
    connect(_tabWidget, &TabWidget::tabCloseRequested, this, &MainWindow::onTabCloseRequested);
    connect(_tabWidget, &TabWidget::tabIndependentRequested, this, &MainWindow::onTabIndependentRequested);
    connect(_tabWidget, &TabWidget::tabAddRequested, this, &MainWindow::onTabAddRequested);
    _tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _tabWidget->setUsesScrollButtons(true);
    _workspaces = std::make_unique<WorkspaceSet>(this, _tabWidget);
    // The window starts with one workspace, so there is a current tab even before the login.
    _workspaces->add();

    _notifyWidget = new NotifyWidget(this);
    _notifyWidget->hide();

    _controls->makeToggles(_tabWidget);
    connect(_controls->hideToggle(), &QPushButton::clicked, this, &MainWindow::onHideToolBarBtnClicked);
    connect(_controls->showToggle(), &QPushButton::clicked, this, &MainWindow::onShowToolBarBtnClicked);

    auto* area = new QWidget();
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(area);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(1, 5), 0, 0);
    grid->addWidget(_notifyWidget, 1, 0);
    grid->addItem(new QSpacerItem(1, 5), 2, 0);
    grid->addWidget(_tabWidget, 3, 0);
    // Both toggles sit in the tab widget's own cell, one on top of the other; MainWindowControls
    // keeps at most one of them visible.
    grid->addWidget(_controls->hideToggle(), 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(_controls->showToggle(), 3, 0, Qt::AlignRight | Qt::AlignTop);

    _mainSplitter = new QSplitter(Qt::Horizontal);
    _mainSplitter->setObjectName("mainSplitter");
    _mainSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _mainSplitter->addWidget(_leftBar);
    _mainSplitter->addWidget(area);

    // _leftBar, _workspaces and _notifyWidget must exist by now, as they are handed over here. The
    // lambdas capture this, which holds because the window owns both objects.
    _events = std::make_unique<ServerEventHandler>(
        _leftBar, *_workspaces,
        ServerEventHandler::Notices{[this](const QString& title, const QString& text) { showNotice(title, text); },
                                    [this] { hideNotice(); }});
    _serviceStart = std::make_unique<ServerServiceStart>(
        this, _notifyWidget, [this](const QString& title, const QString& text) { showNotice(title, text); });
}

void MainWindow::createMainMenu()
{
    // remakeMenu deletes the old menu and its connection with it, so the signal has to be
    // connected anew each time.
    connect(_controls->remakeMenu(), &QMenu::triggered, this, &MainWindow::onPageTabMenuTriggered);
}

PagePannel* MainWindow::pannelAt(int index) const
{
    return _workspaces->at(index);
}

PagePannel* MainWindow::currentPannel() const
{
    return _workspaces->current();
}

const QList<PagePannel*>& MainWindow::independentPannels() const
{
    return _workspaces->detached();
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
    // No parent is passed to the dialog, so the window's style sheet does not reach it by
    // inheritance.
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
    // Both callbacks are in place before the bars are initialised, so a notification raised during
    // their init already finds the window.
    IClientUiElement::setNotifyCallBack(&MainWindow::notifyCallBack, this);
    if (CClient* client = CClient::GetInstence(); client != nullptr)
        client->SetEventCallback(&MainWindow::clientEventCallBack, this);
    _tab = YQ::RealPlayTab;
    _state = YQ::NormalState;
    _mode = YQ::NormalMode;
    _toolBar->init(_tab, _state, nullptr);
    _leftBar->init(_tab, _state, nullptr);
    // Tab 0 was made before the login. If it is the only one, closing it makes onTabCloseRequested
    // add a fresh workspace. This comes before currentChanged is connected, so on a first init the
    // swap does not run onTabCurrentChanged.
    onTabCloseRequested(0);
    // A second init would otherwise connect the slot twice and run it twice for each tab change.
    connect(_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onTabCurrentChanged,
            Qt::UniqueConnection);
    QTimer::singleShot(kInitFinishedDelayMs, this, &MainWindow::onInitFinished);
    // Until this is set, onEventReceived releases events without handling them.
    _isLogined = true;
}

void MainWindow::onInitFinished()
{
    // The user may have logged out in the delay since init; the client is gone then.
    if (!_isLogined)
        return;
    const ClientParams params;
    // Without a remembered view there is nothing for selectLastViewNode to restore, so a layout is
    // asked for instead.
    if (params.lastViewNodeGuid().isEmpty())
        sendToolBarCommand(_toolBar, YQ::LayoutCommand, 1);
    if (params.showGuide()) {
        _serviceStart->start();
        _toolBar->selectIndex(3);
        sendToolBarCommand(_toolBar, YQ::DeviceManagementCommand, 0);
        // The flag is cleared as soon as it is used, so the next start skips this branch unless
        // something sets it again.
        params.setShowGuide(false);
    }
    _leftBar->selectLastViewNode();
    if (params.viewCarouseling()) {
        setMode(YQ::CarouselMode);
        // The carousel request also holds for one start only.
        params.setViewCarouseling(false);
    }
}

void MainWindow::unInit()
{
    // Cleared first, so events that still arrive during the tear-down are released and not
    // handled.
    _isLogined = false;
    // Carousel mode is left while the left bar and the workspaces are still up, because setMode
    // works on both.
    if (_mode == YQ::CarouselMode)
        setMode(YQ::NormalMode);
    _workspaces->unInitAll();
    _toolBar->unInit(nullptr);
    _leftBar->unInit(nullptr);
    _notifyWidget->unInit(nullptr);
    YqLogic::instance()->unInit();
    // The client goes last, after the workspaces and bars have shut down.
    releaseClient();
}

void MainWindow::releaseClient()
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    // Logging out and cleaning up need the instance, so both come before its release.
    client->LogoutServer();
    client->CleanupClientInfo();
    CClient::ReleaseInstence();
}

void MainWindow::unLogin()
{
    if (!confirm(tr("Are you sure you want to unlogin current user?")))
        return;
    unInit();
    // exit only tells the event loop to end. Control returns here and, for a tool bar command, on
    // through candidateForCommand, which then yields no workspace.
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
    // 0 is the place of Ok in the list {Ok, Cancel}; reordering the buttons would reverse the
    // meaning of the answer.
    return answer == 0;
}

// ---- workspace tabs ----

void MainWindow::onTabAddRequested()
{
    _tabWidget->setCurrentIndex(_workspaces->add());
}

void MainWindow::onTabCloseRequested(int index)
{
    // The set may decline to close a tab, and then nothing else changes.
    if (!_workspaces->close(index))
        return;
    // The tab widget is not left empty: closing the last workspace brings a new one.
    if (_tabWidget->count() == 0)
        onTabAddRequested();
}

void MainWindow::onTabCurrentChanged(int index)
{
    PagePannel* pannel = pannelAt(index);
    // QTabWidget reports index -1 once no tab is left.
    if (index < 0 || pannel == nullptr)
        return;
    updateUiByTabChanged(pannel);
    tellToolBar(pannel, true);
}

void MainWindow::tellToolBar(PagePannel* pannel, bool always)
{
    const YQ::_PageData data = pannel->pageData();
    // For example, if a live page with tab kind 0 was told last, a refresh that gives the same
    // pair stops here, while tab kind 1 goes on to the bar.
    if (!always && data.pageType == _toldPageType && data.tabKind == _toldTabKind)
        return;
    _toldPageType = data.pageType;
    _toldTabKind = data.tabKind;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyPageData;
    notification.data = &data;
    // NotifyPageData goes straight to the tool bar in transmitNotify, so this does not come back
    // through setNotify and refreshTab. The bar gets a pointer to the local data, valid for this
    // call only.
    transmitNotify(&notification);
}

void MainWindow::updateUiByTabChanged(PagePannel* pannel)
{
    const YQ::_PageData data = pannel->pageData();
    // The left bar belongs to empty and live pages; beside any other page it is hidden.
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
    // Tab kind 1 means playback; every other value counts as live.
    const YQ::TabType tab = data.tabKind == 1 ? YQ::PlayBackTab : YQ::RealPlayTab;
    if (tab == _tab)
        return;
    // With _tab already changed, a later NotifyTabType for the same tab is dropped by
    // candidateForTab.
    _tab = tab;
    _leftBar->setTab(_tab);
}

void MainWindow::onTabIndependentRequested(int index)
{
    PagePannel* pannel = pannelAt(index);
    if (pannel == nullptr)
        return;
    _workspaces->detach(pannel);
    // destroyed is emitted when the workspace's own part is already gone, so the slot passes the
    // bare QObject on and must not cast it to use its members.
    connect(pannel, &QObject::destroyed, this, &MainWindow::onIndependentWndDestroyed);
    qDebug() << "tab count:" << _tabWidget->count();
    if (_tabWidget->count() == 0)
        onTabAddRequested();
}

void MainWindow::onIndependentWndDestroyed(QObject* obj)
{
    _workspaces->forget(obj);
}

PagePannel* MainWindow::findThePagePannel(YQ::PageType type)
{
    return _workspaces->forPage(type, _tab);
}

// ---- window modes, tool-bar toggle and the right-click menu ----

void MainWindow::setMode(YQ::ModeType mode)
{
    // Full screen and carousel return early below; any other mode falls through to the part that
    // undoes both.
    _mode = mode;
    if (mode == YQ::FullScreenMode) {
        _controls->enterFullScreen(_leftBar);
        _tabWidget->setTabBarVisible(false);
        return;
    }
    if (mode == YQ::CarouselMode) {
        _leftBar->setMode(YQ::CarouselMode);
        return;
    }
    _controls->showBars();
    // Whether the left bar comes back depends on the page in front: a view setup page, for
    // instance, keeps it hidden.
    if (PagePannel* pannel = currentPannel())
        updateUiByTabChanged(pannel);
    _tabWidget->setTabBarVisible(true);
    _controls->restoreToggle();
    _leftBar->setMode(YQ::NormalMode);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed only in full screen; otherwise the base class gets the key.
    if (event->key() == Qt::Key_Escape && _mode == YQ::FullScreenMode) {
        setMode(YQ::NormalMode);
        return;
    }
    MainWindowBase::keyPressEvent(event);
}

void MainWindow::onHideToolBarBtnClicked()
{
    _controls->hideToolBar();
}

void MainWindow::onShowToolBarBtnClicked()
{
    _controls->showToolBar();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only mouse events are a QMouseEvent. The event is
    // not swallowed here: the base class decides its result.
    if (watched == _tabWidget && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        showPageMenu();
    return MainWindowBase::eventFilter(watched, event);
}

void MainWindow::showPageMenu()
{
    // popUpMenu appends the page's entry to the window menu, so without a new menu each time the
    // entries would pile up.
    createMainMenu();
    PagePannel* pannel = currentPannel();
    _controls->popUpMenu(pannel != nullptr ? pannel->menu() : nullptr, _mode);
}

void MainWindow::onPageTabMenuTriggered(QAction* ac)
{
    // Qt also emits triggered on the top menu for actions of a submenu, so the page's own actions
    // arrive here too and are passed over.
    if (ac != _controls->quitFullScreenAction())
        return;
    // transmitNotify reads the data of NotifyMode as a pointer to int, so the mode is stored as
    // one.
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

// Routes by type first and by active window second. The types that return from the switch have a
// fixed receiver, whatever window is active; the rest go to the active detached workspace, or else
// to setNotify.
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
    case YQ::NotifyViewDeleting:
        // A view that is going can be shown in more than the current workspace, so the whole set
        // is told.
        _workspaces->forEach([notification](PagePannel* pannel) { pannel->setNotify(notification); });
        return;
    case YQ::NotifyMode: {
        const auto* mode = static_cast<const int*>(notification->data);
        if (mode != nullptr)
            setMode(static_cast<YQ::ModeType>(*mode));
        return;
    }
    case YQ::NotifyCellChannels:
        // The left bar's record list searches the channels of the view.
        _leftBar->setNotify(notification);
        // This breaks where the cases above return: the workspace has to receive the channels as
        // well as the left bar.
        break;
    default:
        break;
    }
    QWidget* active = QApplication::activeWindow();
    if (active != this) {
        // A notification raised while a detached workspace is in front belongs to that one and
        // leaves the main window's tabs alone.
        if (PagePannel* pannel = _workspaces->detachedWindow(active)) {
            pannel->setNotify(notification);
            return;
        }
    }
    setNotify(notification);
}

// Returns the workspace a command is meant for, or null when the command was dealt with here or
// refused, in which case setNotify delivers nothing.
PagePannel* MainWindow::candidateForCommand(const YQ::_TOOLBAR_COMMAND* command)
{
    if (command == nullptr)
        return currentPannel();
    switch (command->command) {
    case YQ::LogOutCommand:
        unLogin();
        return nullptr;
    case YQ::ViewSetupCommand:
        // Both rights are needed; a user with just one of them gets the message box.
        if (QdRightHelper::haveRight(YQ::SharedViews) && QdRightHelper::haveRight(YQ::PrivateViews))
            return findThePagePannel(YQ::ViewSetupPage);
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information, tr("Infomation"),
                                                                    tr("Can not Enter View Setup Page,No Right"),
                                                                    {tr("Ok")}));
        return nullptr;
    case YQ::AboutCommand:
        showAbout();
        return nullptr;
    default:
        break;
    }
    YQ::PageType page = YQ::EmptyPage;
    // Commands tied to a page type go to the workspace for that page; the others stay with the
    // current one.
    if (WorkspaceSet::pageForCommand(command->command, page))
        return findThePagePannel(page);
    return currentPannel();
}

PagePannel* MainWindow::candidateForTab(const int* tab)
{
    // A missing tab or the one already in front gives null, so nothing is switched or delivered.
    // With RealPlayTab in front and PlayBackTab asked for, the left bar is switched and the
    // workspace for playback returned.
    if (tab == nullptr || *tab == _tab)
        return nullptr;
    _tab = static_cast<YQ::TabType>(*tab);
    _leftBar->setTab(_tab);
    return _workspaces->forTab(_tab);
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
    // The candidate comes to the front before it gets the notification; the change of tab runs
    // onTabCurrentChanged, which brings the bars in line.
    if (_tabWidget->currentWidget() != candidate)
        _tabWidget->setCurrentWidget(candidate);
    candidate->setNotify(notification);
    // Delivery can change the page the workspace holds, so its tab is refreshed afterwards.
    refreshTab(candidate);
}

void MainWindow::refreshTab(PagePannel* pannel)
{
    if (!_workspaces->refresh(pannel))
        return;
    // updateUiByTabChanged could show the left bar again in full screen; setMode makes up for the
    // skipped call on the way back.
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
    // user is the window that init registered. No widget is touched here, because the call comes
    // on the client's thread.
    auto* window = static_cast<MainWindow*>(user);
    if (window == nullptr || event == nullptr)
        return 0;
    window->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}

void MainWindow::onEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex)
{
    if (eventInfo != nullptr && _isLogined)
        _events->handle(eventInfo, eventNum, channelIndex);
    // The copy is released whether it was handled or not, so the handler has the pointer only for
    // the length of its call.
    QdEventHelper::releaseEventInfo(eventInfo);
}

void MainWindow::showNotice(const QString& title, const QString& text)
{
    // The title comes first and the text second; the list lives only until transmitNotify returns.
    const QStringList notice{title, text};
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyShowMessage;
    notification.data = &notice;
    transmitNotify(&notification);
}

void MainWindow::hideNotice()
{
    // An empty list is sent so that data still points to a string list, as it does in showNotice.
    const QStringList none;
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyHideMessage;
    notification.data = &none;
    transmitNotify(&notification);
}
