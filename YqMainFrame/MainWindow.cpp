#include "MainWindow.h"

#include "LoginDlg.h"

#include <IClientUiElement.h>
#include <SkinMgr.h>
#include <TabWidget.h>
#include <YqLogic.h>
#include <sharedata/CClient.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

MainWindow* g_mainwindow = nullptr;

namespace {

const int kRestartCode = 773;

LoginDlg::LoginType loginTypeFor(const QString& arg)
{
    if (arg == QLatin1String("crash_restart"))
        return LoginDlg::CrashRestart;
    if (arg == QLatin1String("user_restart"))
        return LoginDlg::UserRestart;
    return LoginDlg::NormalStart;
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
    // No delivery reaches a window that is going, and the copies still
    // queued for it are released rather than dropped with it.
    if (CClient* client = CClient::GetInstence(); client != nullptr && _isLogined)
        client->SetEventCallback(nullptr, nullptr);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (g_mainwindow == this)
        g_mainwindow = nullptr;
}

void MainWindow::create()
{
    _unloginBtn = new QPushButton(this);
    _unloginBtn->setToolTip(tr("Unlogin"));
    _unloginBtn->setIcon(yqSkinMgr()->getIcon("MainFrame", "unlogin.png", QSize(15, 15), 0, 0));
    _unloginBtn->setIconSize(QSize(15, 15));
    _unloginBtn->setProperty("buttonType", "typeIconBtn");
    _unloginBtn->setObjectName("unloginBtn");
    _unloginBtn->setFixedSize(15, 15);
    connect(_unloginBtn, &QPushButton::clicked, this, &MainWindow::unLogin);
    auto* toolBarLayout = new QGridLayout();
    toolBarLayout->setSpacing(0);
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    toolBarLayout->addWidget(_unloginBtn, 0, 0, Qt::AlignRight | Qt::AlignTop);

    _tabWidget = new TabWidget(this);
    _tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _tabWidget->setUsesScrollButtons(true);
    addWorkspace();

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addLayout(toolBarLayout);
    mainLayout->addWidget(_tabWidget);
    setObjectName("mainWindow");
    setWindowTitle("Wardex");
    setGeometry(50, 50, 1366, 768);
}

void MainWindow::addWorkspace()
{
    auto* workspace = new QWidget();
    workspace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _tabWidget->addTab(workspace, tr("New Workspace"));
}

int MainWindow::login(const QString& arg, const LoginPlaces& places)
{
    // One client object per login; the program logs in once per process.
    if (CClient::GetInstence() == nullptr)
        CClient::CreateInstence();
    LoginDlg dialog(loginTypeFor(arg), places);
    dialog.setStyleSheet(g_strStyleSheet);
    const int result = dialog.exec();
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
    CClient* client = CClient::GetInstence();
    if (client != nullptr)
        client->SetEventCallback(&MainWindow::clientEventCallBack, this);
    _tab = YQ::RealPlayTab;
    _state = YQ::NormalState;
    _mode = YQ::NormalMode;
    _isLogined = true;
}

void MainWindow::unInit()
{
    _isLogined = false;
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
    QCoreApplication::exit(kRestartCode);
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
    int answer = QMessageBox::question(this, tr("Question"), text, tr("Ok"), tr("Cancel"), QString(), 0, -1);
    return answer == 0;
}

// No receiver of server events exists yet: the copy is only released.
void MainWindow::onEventReceived(QD_EVENT_INFO* eventInfo, int, int)
{
    QdEventHelper::releaseEventInfo(eventInfo);
}

// The pages that notifications are meant for come later; until then every
// notification ends here.
int MainWindow::notifyCallBack(const YQ::_NOTIFY_PARAM*, void*)
{
    return 0;
}

int MainWindow::clientEventCallBack(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user)
{
    auto* window = static_cast<MainWindow*>(user);
    if (window == nullptr || event == nullptr)
        return 0;
    window->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}
