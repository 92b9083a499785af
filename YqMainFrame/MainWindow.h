// The client's one top-level window. It runs the login, brings the client
// up after it and down again at log-out or close, holds the tool bar, the
// left bar and the workspace tabs, owns the window modes, and routes every
// UI notification and every server event of the client.
#pragma once

#include "LoginPlaces.h"
#include "YqMainFrameGlobal.h"

#include <MainWindowBase.h>
#include <QdEventHelper.h>
#include <yq/YqRecords.h>
#include <yq/YqTypes.h>

#include <QList>
#include <QString>

#include <memory>

class MainWindowControls;
class NotifyWidget;
class PagePannel;
class QAction;
class QCloseEvent;
class QGridLayout;
class QSplitter;
class ServerEventHandler;
class ServerServiceStart;
class TabWidget;
class WorkspaceSet;
class YqLeftBar;
class YqToolBar;

class YQMAINFRAME_EXPORT MainWindow : public MainWindowBase
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the login dialog for the program's first argument and returns
    // its result; 1 leaves the client logged in and initialised. places:
    // where the dialog keeps its records (the program's own by default).
    int login(const QString& arg, const LoginPlaces& places = LoginPlaces());
    void create();
    void setMode(YQ::ModeType mode);
    // Delivers a notification raised anywhere in the client.
    void transmitNotify(const YQ::_NOTIFY_PARAM* notification);
    // Picks the workspace that should show the notification and hands it on.
    void setNotify(const YQ::_NOTIFY_PARAM* notification);
    // The workspace that shows a page of that type; made if needed, not
    // made current.
    PagePannel* findThePagePannel(YQ::PageType type);

    bool isLogined() const { return _isLogined; }
    YQ::TabType tab() const { return _tab; }
    YQ::StateType state() const { return _state; }
    YQ::ModeType mode() const { return _mode; }
    YqToolBar* toolBar() const { return _toolBar; }
    YqLeftBar* leftBar() const { return _leftBar; }
    TabWidget* tabWidget() const { return _tabWidget; }
    NotifyWidget* notifyWidget() const { return _notifyWidget; }
    PagePannel* pannelAt(int index) const;
    const QList<PagePannel*>& independentPannels() const;

public slots:
    void unLogin();
    void init();
    void unInit();
    void onEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    void onInitFinished();
    void onTabCloseRequested(int index);
    void onTabIndependentRequested(int index);
    void onTabAddRequested();
    void onTabCurrentChanged(int index);
    void onHideToolBarBtnClicked();
    void onShowToolBarBtnClicked();
    void onIndependentWndDestroyed(QObject* obj = nullptr);
    void onPageTabMenuTriggered(QAction* ac);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static int notifyCallBack(const YQ::_NOTIFY_PARAM* notification, void* user);
    static int clientEventCallBack(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user);
    static void releaseClient();
    void createToolBar();
    void createWorkArea();
    void createMainMenu();
    PagePannel* currentPannel() const;
    PagePannel* candidateForCommand(const YQ::_TOOLBAR_COMMAND* command);
    PagePannel* candidateForTab(const int* tab);
    void refreshTab(PagePannel* pannel);
    // Notification 29 for the current workspace, unless the tool bar was
    // told the same page and tab kind last.
    void tellToolBar(PagePannel* pannel, bool always);
    void updateUiByTabChanged(PagePannel* pannel);
    void followLiveViewTab(const YQ::_PageData& data);
    void showPageMenu();
    void showNotice(const QString& title, const QString& text);
    void hideNotice();
    void showAbout();
    // Ok or Cancel on a question; true for Ok.
    bool confirm(const QString& text);

    QdEventHelper _eventHelper;
    YqToolBar* _toolBar = nullptr;
    QGridLayout* _toolBarLayout = nullptr;
    QSplitter* _mainSplitter = nullptr;
    YqLeftBar* _leftBar = nullptr;
    TabWidget* _tabWidget = nullptr;
    NotifyWidget* _notifyWidget = nullptr;
    std::unique_ptr<MainWindowControls> _controls;
    bool _isLogined = false;
    YQ::TabType _tab = YQ::RealPlayTab;
    YQ::StateType _state = YQ::NormalState;
    YQ::ModeType _mode = YQ::NormalMode;
    std::unique_ptr<WorkspaceSet> _workspaces;
    std::unique_ptr<ServerEventHandler> _events;
    std::unique_ptr<ServerServiceStart> _serviceStart;
    // What the tool bar was told last: page type and tab kind.
    int _toldPageType = -1;
    int _toldTabKind = -1;
};

// The process-wide main window, set by its constructor.
extern YQMAINFRAME_EXPORT MainWindow* g_mainwindow;
