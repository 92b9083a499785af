// The client's one top-level window. It runs the login, brings the client
// up after it and down again at log-out or close, and receives the UI
// notifications and the server events of the client.
#pragma once

#include "LoginPlaces.h"
#include "YqMainFrameGlobal.h"

#include <MainWindowBase.h>
#include <QdEventHelper.h>
#include <yq/YqTypes.h>

#include <QString>

class QCloseEvent;
class QPushButton;
class TabWidget;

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

    bool isLogined() const { return _isLogined; }

public slots:
    void unLogin();
    void init();
    void unInit();
    void onEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static int notifyCallBack(const YQ::_NOTIFY_PARAM* notification, void* user);
    static int clientEventCallBack(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user);
    static void releaseClient();
    void addWorkspace();
    // Ok or Cancel on a question; true for Ok.
    bool confirm(const QString& text);

    QdEventHelper _eventHelper;
    QPushButton* _unloginBtn = nullptr;
    TabWidget* _tabWidget = nullptr;
    bool _isLogined = false;
    YQ::TabType _tab = YQ::RealPlayTab;
    YQ::StateType _state = YQ::NormalState;
    YQ::ModeType _mode = YQ::NormalMode;
};

// The process-wide main window, set by its constructor.
extern YQMAINFRAME_EXPORT MainWindow* g_mainwindow;
