// The logged-in main window without a server: which workspace and page each
// notification and server event reaches, the pages the workspaces make, the
// tab rules, the window modes and the strip. The live view page is the real
// one, read through the log of the calls reaching the pages; the others are
// the stand-ins that record what reaches them.
#include "MainWindow.h"
#include "NotifyWidget.h"
#include "PageFactory.h"
#include "PagePannel.h"

#include <AlarmModel.h>
#include <ClientParams.h>
#include <ClientWorld.h>
#include <DialogAnswerer.h>
#include <QtDialogService.h>
#include <PlayPage.h>
#include <PlayView.h>
#include <PageCallLog.h>
#include <QdEventHelper.h>
#include <ServiceControl.h>
#include <StandInPage.h>
#include <TabWidget.h>
#include <YqLeftBar.h>
#include <YqLogic.h>
#include <YqToolBar.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTabBar>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using yq_test::spin;

using yq_test::waitFor;

YQ::_TOOLBAR_COMMAND command(int id, int layout = 0)
{
    YQ::_TOOLBAR_COMMAND record;
    std::memset(&record, 0, sizeof(record));
    record.command = id;
    record.layoutType = layout;
    return record;
}

// The text a rich text shows, and the target of its first link, as the
// label's parser reads them.
QString shownText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().trimmed();
}

QString linkOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                return format.anchorHref();
        }
    }
    return QString();
}

CClientContent contentWithRights()
{
    CClientContent content = yq_test::content(4);
    content.user.rights.SharedViews = 1;
    content.user.rights.PrivateViews = 1;
    // Alarms are subscribed on ch-1 only.
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    qd::writeText(rights.guid, "r-1");
    qd::writeText(rights.channelGuid, "ch-1");
    qd::writeText(rights.userGuid, "user-1");
    rights.SubscriptionAlarm = 1;
    content.channelRights.push_back(rights);
    return content;
}

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_params.isValid());
        ClientParams::setDefaultFolder(m_params.path());
        // A last view that does not exist: nothing opens by itself.
        ClientParams().setLastViewNodeGuid("no-such-view");
        // The window's log-out releases the client object it finds.
        CClient::CreateInstence()->SetContent(contentWithRights());
        m_dialogs = std::make_unique<DialogAnswerer>();
        // Folders open through the program's own opener, with the file
        // manager's run left to the test.
        m_dialogs->when(DialogAnswerer::ofKind(AskedDialog::OpenFolder), [this](const AskedDialog& asked) {
            return DialogAnswer::open(m_opener.openFolder(asked.text));
        });
        m_window = std::make_unique<MainWindow>(nullptr);
        m_window->init();
        spin(250);
    }
    void TearDown() override
    {
        m_window->unInit();
        m_window.reset();
        if (CClient::GetInstence() != nullptr)
            CClient::ReleaseInstence();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        ClientParams::setDefaultFolder(QString());
        m_dialogs.reset();
        PageFactory::setCommandPageMaker(nullptr);
    }

    // Closes the next message box with its first button and keeps its
    // text; a dialog is accepted and its title kept.
    void closeNextBox(QString* text)
    {
        m_dialogs->then([text](const AskedDialog& asked) {
            if (asked.kind == AskedDialog::Message) {
                *text = asked.text;
                return DialogAnswer::pressIndex(0);
            }
            *text = asked.title;
            return DialogAnswer::handle([](QDialog& dialog) { dialog.accept(); });
        });
    }

    // The tool-bar command makes a page that records what reaches it, with
    // the record of the page it stands for.
    void standInFor(int command, int pageType, const char* name)
    {
        PageFactory::setCommandPageMaker([=](int made, QWidget* parent) -> PageWidget* {
            if (made != command)
                return nullptr;
            YQ::_PageData data;
            data.pageType = pageType;
            data.name = QString::fromUtf8(name);
            return new StandInPage(data, parent);
        });
    }

    // Raised as a page or bar would: through the process-wide callback.
    void raise(int type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = static_cast<YQ::NotifyType>(type);
        notification.data = data;
        m_sender.notify(&notification);
    }
    void raiseCommand(int id, int layout = 0)
    {
        const YQ::_TOOLBAR_COMMAND record = command(id, layout);
        raise(YQ::NotifyToolBarCommand, &record);
    }
    // Through the relay, as the shared-data library's thread hands events on.
    void deliver(int type, const void* payload)
    {
        QD_EVENT_INFO event;
        std::memset(&event, 0, sizeof(event));
        event.type = type;
        event.data = const_cast<void*>(payload);
        QObject::connect(&m_relay, &QdEventHelper::eventReceived, m_window.get(), &MainWindow::onEventReceived,
                         Qt::UniqueConnection);
        m_relay.sendEventInfoToMainThread(&event, 1, 0);
        spin(20);
    }

    TabWidget* tabs() const { return m_window->tabWidget(); }
    PagePannel* current() const { return m_window->pannelAt(tabs()->currentIndex()); }
    StandInPage* page(PagePannel* pannel) const
    {
        return pannel == nullptr ? nullptr : qobject_cast<StandInPage*>(pannel->page());
    }
    StandInPage* currentPage() const { return page(current()); }

    PageCallLog m_calls;
    QTemporaryDir m_params;
    QtDialogService::ProgramRunner m_runOpener = [](const QString& program, const QStringList& arguments) {
        return QProcess::execute(program, arguments);
    };
    QtDialogService m_opener{
        [this](const QString& program, const QStringList& arguments) { return m_runOpener(program, arguments); }};
    std::unique_ptr<DialogAnswerer> m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QdEventHelper m_relay;
    IClientUiElement m_sender;
};

TEST_F(RoutingTest, InitLeavesOneFreshWorkspaceAndTheClientsFirstState)
{
    EXPECT_TRUE(m_window->isLogined());
    EXPECT_EQ(m_window->tab(), YQ::RealPlayTab);
    EXPECT_EQ(m_window->mode(), YQ::NormalMode);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(current()->page(), nullptr);
    EXPECT_EQ(tabs()->tabText(0), "New Workspace");
    EXPECT_EQ(IClientUiElement::s_userdata, m_window.get());
}

struct PageCase {
    const char* name;
    int type;       // notification type
    int commandId;  // for 7
    int value;      // for 5
    int pageType;
    int initState;
    const char* title;
    bool detachable;
    bool forwarded; // the page also receives the notification that made it
};

TEST_F(RoutingTest, EachTriggerMakesItsPageOnAnEmptyWorkspace)
{
    const PageCase cases[] = {
        {"live layout", 7, 2, 0, 1, 0, "View(3x2)", true, true},
        {"recorder", 7, 13, 0, 5, 0, "Modality Video", true, true},
        {"export list", 7, 14, 0, 4, 0, "Export List", true, true},
        {"alarm list", 7, 15, 0, 6, 0, "Alarm List", true, true},
        {"view setup", 7, 16, 0, 2, 0, "View Setup", true, true},
        {"options", 7, 17, 0, 3, 0, "Options", true, true},
        {"devices", 7, 18, 0, 8, 0, "Device Management", false, true},
        {"schedule", 7, 19, 0, 9, 0, "Store Schedule", false, true},
        {"users", 7, 20, 0, 10, 0, "User Management", false, true},
        {"map view", 7, 22, 0, 7, 0, "Electronic Map", false, true},
        {"map edit", 7, 23, 0, 7, 1, "Electronic Map", false, true},
        {"map tab", 5, 0, 5, 7, 0, "Electronic Map", false, false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from one empty workspace.
        while (tabs()->count() > 1)
            m_window->onTabCloseRequested(0);
        m_window->onTabCloseRequested(0);
        if (c.type == 5) {
            raise(5, &c.value);
        } else {
            raiseCommand(c.commandId, 4);
        }
        PagePannel* pannel = current();
        ASSERT_NE(pannel, nullptr);
        ASSERT_NE(pannel->page(), nullptr);
        EXPECT_EQ(pannel->pageData().pageType, c.pageType);
        EXPECT_EQ(pannel->page()->state(), c.initState);
        EXPECT_EQ(tabs()->tabText(tabs()->indexOf(pannel)), c.title);
        // The live view and alarm list pages are the real ones; the others
        // record.
        if (StandInPage* made = page(pannel)) {
            ASSERT_GE(made->calls().size(), 1u);
            EXPECT_EQ(made->calls().front().what, "init");
            EXPECT_EQ(made->calls().front().value, c.initState);
            EXPECT_EQ(made->count("setNotify"), c.forwarded ? 1 : 0);
        }
        auto* bar = tabs()->tabBar();
        QWidget* buttons = bar->tabButton(tabs()->indexOf(pannel), QTabBar::RightSide);
        if (buttons != nullptr) {
            auto* detach = buttons->findChild<QPushButton*>("independentBtn");
            ASSERT_NE(detach, nullptr);
            EXPECT_EQ(!detach->isHidden(), c.detachable);
        }
        // Types other than the live view open in a new workspace: the empty
        // one is kept for the live view.
        EXPECT_EQ(tabs()->count(), c.pageType == 1 ? 1 : 2);
        if (c.commandId == 2) {
            auto* live = qobject_cast<PlayPage*>(pannel->page());
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(live->playView()->layoutType(), 4);
            EXPECT_EQ(live->playView()->layoutTypeProperty(), 0);
            EXPECT_EQ(live->playView()->numToShow(), 6);
        }
    }

    // The tool bar marks the page that is open: after the map, the options
    // page opened in a workspace of its own marks no page button, the map
    // once more marks the map's.
    auto checkedPageButtons = [this] {
        QStringList names;
        for (const char* name : {"liveViewBtn", "playbackBtn", "eMapBtn", "deviceMgrBtn"}) {
            auto* button = m_window->toolBar()->findChild<QToolButton*>(QLatin1String(name));
            if (button != nullptr && button->isChecked())
                names << QLatin1String(name);
        }
        return names;
    };
    EXPECT_EQ(QStringList{"eMapBtn"}, checkedPageButtons());
    raiseCommand(17);
    ASSERT_EQ(3, current()->pageData().pageType);
    EXPECT_EQ(QStringList{}, checkedPageButtons());
    raiseCommand(22);
    EXPECT_EQ(QStringList{"eMapBtn"}, checkedPageButtons());
}

TEST_F(RoutingTest, ALaterNamingNotificationReachesTheExistingPage)
{
    raiseCommand(23);
    PageWidget* map = current()->page();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->state(), YQ::SettingState);
    const int tabsBefore = tabs()->count();
    raiseCommand(22);
    EXPECT_EQ(current()->page(), map);
    EXPECT_EQ(map->state(), YQ::NormalState);
    EXPECT_EQ(tabs()->count(), tabsBefore);
}

TEST_F(RoutingTest, ViewSetupNeedsBothViewRights)
{
    __tagQdUserInfo user = contentWithRights().user;
    user.rights.PrivateViews = 0;
    CClientContent content = contentWithRights();
    content.user = user;
    CClient::GetInstence()->SetContent(content);
    QString shown;
    closeNextBox(&shown);
    raiseCommand(16);
    EXPECT_EQ(shown, "Can not Enter View Setup Page,No Right");
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(current()->page(), nullptr);
}

TEST_F(RoutingTest, CodesReachTheirReceivers)
{
    raiseCommand(2, 1);
    auto* live = qobject_cast<PlayPage*>(current()->page());
    ASSERT_NE(live, nullptr);
    raiseCommand(18);
    ASSERT_EQ(current()->pageData().pageType, YQ::DeviceManagementPage);
    // The device page reports each notification that reaches it.
    const int devicesPage = YQ::DeviceManagementPage;
    auto received = [&] { return m_calls.count(devicesPage, QStringLiteral("setNotify")); };
    // A page receives what is routed to the current workspace.
    const int liveBefore = m_calls.count(YQ::LivePlayPage, "setNotify");
    const int toPage[] = {3, 4, 6, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                          33, 34, 35, 36, 37, 38, 39, 40, -1};
    for (int type : toPage) {
        const int before = received();
        raise(type, nullptr);
        ASSERT_EQ(received(), before + 1) << type;
        EXPECT_EQ(m_calls.last(devicesPage), QStringLiteral("page 8 setNotify %1 0").arg(type));
    }
    EXPECT_EQ(m_calls.count(YQ::LivePlayPage, "setNotify"), liveBefore);
    // Codes for the strip, the tool bar and the mode never reach a page.
    const int before = received();
    const QStringList notice{"Warning!", "x"};
    raise(1, &notice);
    EXPECT_TRUE(m_window->notifyWidget()->isVisibleTo(m_window.get()));
    raise(2, nullptr);
    EXPECT_FALSE(m_window->notifyWidget()->isVisibleTo(m_window.get()));
    const YQ::_PageData data;
    const bool one = true;
    raise(29, &data);
    raise(30, &one);
    raise(31, nullptr);
    raise(29, nullptr);
    raise(30, nullptr);
    const int full = YQ::FullScreenMode;
    raise(32, &full);
    EXPECT_EQ(m_window->mode(), YQ::FullScreenMode);
    raise(32, nullptr);
    EXPECT_EQ(received(), before);
    // 14 goes to every workspace; only the view setup and live pages act on it.
    raise(14, nullptr);
    EXPECT_EQ(received(), before);
    m_sender.notify(nullptr);
}

TEST_F(RoutingTest, TheActiveDetachedWorkspaceTakesWhatIsMeantForTheCurrentOne)
{
    standInFor(17, 3, "Options");
    raiseCommand(17);
    PagePannel* options = current();
    m_window->onTabIndependentRequested(tabs()->indexOf(options));
    ASSERT_EQ(m_window->independentPannels().size(), 1);
    EXPECT_EQ(options->parentWidget(), nullptr);
    EXPECT_EQ(options->windowTitle(), "Options");
    // Detaching the last tab left a fresh empty one.
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(current()->page(), nullptr);

    QApplication::setActiveWindow(options);
    ASSERT_EQ(QApplication::activeWindow(), options);
    const size_t before = page(options)->notifyTypes().size();
    raise(20, nullptr);
    EXPECT_EQ(page(options)->notifyTypes().size(), before + 1);
    EXPECT_EQ(current()->page(), nullptr);

    QApplication::setActiveWindow(m_window.get());
    raise(20, nullptr);
    EXPECT_EQ(page(options)->notifyTypes().size(), before + 1);

    // Closing the window takes the page down and the list forgets it.
    const int unInits = page(options)->count("unInit");
    options->close();
    EXPECT_GT(page(options)->count("unInit"), unInits);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window->independentPannels().isEmpty());
}

TEST_F(RoutingTest, LiveViewRequestsFollowTheTabAndThePlaybackFlag)
{
    raiseCommand(2, 1);
    PagePannel* live = current();
    raiseCommand(18);
    ASSERT_NE(current(), live);
    // Back to the live view: the live page is found, not made anew.
    raiseCommand(2, 4);
    EXPECT_EQ(current(), live);
    raiseCommand(18);
    // On the playback tab a live page (flag 0) is not reused.
    const int playback = YQ::PlayBackTab;
    raise(5, &playback);
    EXPECT_EQ(m_window->tab(), YQ::PlayBackTab);
    PagePannel* chosen = current();
    EXPECT_NE(chosen, live);
    // The same tab again changes nothing, not even the tab text.
    tabs()->setTabText(tabs()->currentIndex(), "marked");
    raise(5, &playback);
    EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "marked");
}

TEST_F(RoutingTest, ATabSwitchReachesOnlyALiveViewPageAndOnlyWhenItChanges)
{
    raiseCommand(2, 1);
    auto* live = qobject_cast<PlayPage*>(current()->page());
    ASSERT_NE(live, nullptr);
    const int playback = YQ::PlayBackTab;
    raise(5, &playback);
    EXPECT_EQ(m_calls.count(YQ::LivePlayPage, "preSetTab"), 1);
    EXPECT_EQ(m_calls.count(YQ::LivePlayPage, "setTab"), 1);
    EXPECT_EQ(live->tab(), YQ::PlayBackTab);
    EXPECT_EQ(live->playView()->tab(), YQ::PlayBackTab);
    EXPECT_EQ(current()->pageData().tabKind, 1);
    // The tab switch is not forwarded as a notification.
    EXPECT_EQ(m_calls.count(YQ::LivePlayPage, "setNotify 5 "), 0);
}

TEST_F(RoutingTest, TheWindowAndTheLeftBarFollowTheTabOfTheLiveViewWorkspaceBroughtToTheFront)
{
    raiseCommand(2, 1);
    auto* first = qobject_cast<PlayPage*>(current()->page());
    ASSERT_NE(first, nullptr);
    const int firstIndex = tabs()->currentIndex();
    m_window->onTabAddRequested();
    raiseCommand(2, 1);
    auto* second = qobject_cast<PlayPage*>(current()->page());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    const int playback = YQ::PlayBackTab;
    raise(5, &playback);
    ASSERT_EQ(second->tab(), YQ::PlayBackTab);
    ASSERT_EQ(m_window->leftBar()->tab(), YQ::PlayBackTab);

    // The first workspace, still live, comes to the front.
    tabs()->setCurrentIndex(firstIndex);
    EXPECT_EQ(m_window->tab(), YQ::RealPlayTab);
    EXPECT_EQ(m_window->leftBar()->tab(), YQ::RealPlayTab);
    // The tool bar's Playback button now switches it.
    raise(5, &playback);
    EXPECT_EQ(first->tab(), YQ::PlayBackTab);
    EXPECT_EQ(m_window->leftBar()->tab(), YQ::PlayBackTab);
}

TEST_F(RoutingTest, ClosingOrDetachingTheLastTabLeavesOneEmptyWorkspace)
{
    raiseCommand(17);
    ASSERT_EQ(tabs()->count(), 2);
    m_window->onTabCloseRequested(0);
    m_window->onTabCloseRequested(0);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(current()->page(), nullptr);
    m_window->onTabAddRequested();
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->currentIndex(), 1);
}

TEST_F(RoutingTest, ADeletedViewEmptiesTheLivePageThatShowsIt)
{
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, "view-1");
    qd::writeText(view.name, "Lobby");
    CTreeNodeInfo* shown = CTreeNodeInfo::CreateNode(8, &view, 1);
    CTreeNodeInfo* sameGuid = CTreeNodeInfo::CreateNode(8, &view, 1);
    qd::writeText(view.guid, "view-2");
    CTreeNodeInfo* other = CTreeNodeInfo::CreateNode(8, &view, 1);
    raise(8, shown);
    PagePannel* pannel = current();
    ASSERT_NE(pannel->page(), nullptr);
    EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Lobby");
    raise(14, other);
    EXPECT_NE(pannel->page(), nullptr);
    raise(14, sameGuid);
    EXPECT_EQ(pannel->page(), nullptr);
    EXPECT_EQ(pannel->pageData().pageType, YQ::EmptyPage);
    EXPECT_FALSE(m_window->leftBar()->isHidden());
    spin(20);
    CTreeNodeInfo::ReleaseTreeNode(shown);
    CTreeNodeInfo::ReleaseTreeNode(sameGuid);
    CTreeNodeInfo::ReleaseTreeNode(other);
}

TEST_F(RoutingTest, TheCarouselFlagShowsOnTheTab)
{
    // Any page's record is read; a stand-in's can be set.
    standInFor(17, 3, "Options");
    raiseCommand(17);
    StandInPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    YQ::_PageData data = page->pageData();
    data.carousel = true;
    page->setPageData(data);
    raise(26, nullptr);
    const int index = tabs()->currentIndex();
    EXPECT_FALSE(tabs()->tabIcon(index).isNull());
    EXPECT_EQ(tabs()->tabToolTip(index), "View Carouseling");
    data.carousel = false;
    page->setPageData(data);
    raise(27, nullptr);
    EXPECT_TRUE(tabs()->tabIcon(index).isNull());
    EXPECT_TRUE(tabs()->tabToolTip(index).isEmpty());
}

TEST_F(RoutingTest, ModesEscapeAndTheToolBarToggle)
{
    MainWindow& w = *m_window;
    auto* hideBtn = w.findChild<QPushButton*>("hideToolBarBtn");
    auto* showBtn = w.findChild<QPushButton*>("showToolBarBtn");
    auto* unlogin = w.findChild<QPushButton*>("unloginBtn");
    ASSERT_TRUE(hideBtn && showBtn && unlogin);
    auto escape = [&w] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    };
    hideBtn->click();
    EXPECT_TRUE(w.toolBar()->isHidden());
    EXPECT_TRUE(unlogin->isHidden());
    EXPECT_FALSE(showBtn->isHidden());

    // Escape outside full screen does nothing.
    escape();
    EXPECT_TRUE(w.toolBar()->isHidden());
    w.setMode(YQ::FullScreenMode);
    for (QWidget* gone : {static_cast<QWidget*>(w.toolBar()), static_cast<QWidget*>(unlogin),
                          static_cast<QWidget*>(w.leftBar()), static_cast<QWidget*>(hideBtn),
                          static_cast<QWidget*>(showBtn)})
        EXPECT_TRUE(gone->isHidden()) << gone->objectName().toStdString();
    EXPECT_TRUE(w.tabWidget()->tabBar()->isHidden());
    escape();
    EXPECT_EQ(w.mode(), YQ::NormalMode);
    // Leaving full screen always brings the tool bar back, with the toggle
    // that was showing before.
    EXPECT_FALSE(w.toolBar()->isHidden());
    EXPECT_FALSE(unlogin->isHidden());
    EXPECT_FALSE(w.leftBar()->isHidden());
    EXPECT_FALSE(w.tabWidget()->tabBar()->isHidden());
    EXPECT_FALSE(showBtn->isHidden());
    EXPECT_TRUE(hideBtn->isHidden());
    showBtn->click();
    EXPECT_FALSE(hideBtn->isHidden());
    EXPECT_TRUE(showBtn->isHidden());

    // The carousel mode hides nothing.
    w.setMode(YQ::CarouselMode);
    EXPECT_FALSE(w.toolBar()->isHidden());
    escape();
    EXPECT_EQ(w.mode(), YQ::CarouselMode);
}

TEST_F(RoutingTest, TheLeftBarShowsOnlyForEmptyAndLiveWorkspaces)
{
    raiseCommand(14);
    EXPECT_TRUE(m_window->leftBar()->isHidden());
    tabs()->setCurrentIndex(0);
    EXPECT_FALSE(m_window->leftBar()->isHidden());
    raiseCommand(2, 1);
    EXPECT_FALSE(m_window->leftBar()->isHidden());
}

TEST_F(RoutingTest, TheAboutBoxOpensModallyForCommand21)
{
    QString title;
    closeNextBox(&title);
    raiseCommand(21);
    EXPECT_EQ(title, "About");
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(current()->page(), nullptr);
}

TEST_F(RoutingTest, ServerEvents)
{
    raiseCommand(2, 1);
    ASSERT_NE(qobject_cast<PlayPage*>(current()->page()), nullptr);
    standInFor(13, 5, "Modality Video");
    raiseCommand(13);
    StandInPage* other = currentPage();
    ASSERT_NE(other, nullptr);
    NotifyWidget* strip = m_window->notifyWidget();
    auto liveEvents = [this] { return m_calls.count(YQ::LivePlayPage, "setEvent"); };

    // An alarm on a subscribed channel reaches the model and the live page.
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    qd::writeText(alarm.alarmGuid, "a-1");
    qd::writeText(alarm.channelGuid, "ch-1");
    alarm.state = 1;
    const int rowsBefore = yqAlarmModel()->rowCount();
    deliver(300, &alarm);
    EXPECT_EQ(yqAlarmModel()->rowCount(), rowsBefore + 1);
    EXPECT_EQ(liveEvents(), 1);
    EXPECT_EQ(other->count("setEvent"), 0);
    // Not on a channel without the subscription right.
    qd::writeText(alarm.channelGuid, "ch-2");
    deliver(300, &alarm);
    EXPECT_EQ(yqAlarmModel()->rowCount(), rowsBefore + 1);
    EXPECT_EQ(liveEvents(), 1);
    deliver(300, nullptr);
    EXPECT_EQ(liveEvents(), 1);

    // A full disk warns and goes no further; any other state hides the
    // warning and reaches the live page.
    __tagQdRecordingStatus status;
    qd::zeroFill(status);
    qd::writeText(status.channelGuid, "ch-1");
    status.diskState = 3;
    deliver(301, &status);
    EXPECT_EQ(strip->title(), "Warning!");
    EXPECT_EQ(strip->linkText(), "Server Disk is Full!");
    EXPECT_TRUE(strip->isVisibleTo(m_window.get()));
    EXPECT_EQ(liveEvents(), 1);
    status.diskState = 0;
    status.recordingState = 1;
    deliver(301, &status);
    EXPECT_FALSE(strip->isVisibleTo(m_window.get()));
    EXPECT_EQ(liveEvents(), 2);

    // The service's state: an error notice, hidden when it runs again.
    m_window->show();
    deliver(152, nullptr);
    EXPECT_EQ(strip->title(), "Error!");
    EXPECT_TRUE(strip->isVisible());
    deliver(151, nullptr);
    EXPECT_FALSE(strip->isVisible());
    // ...but a saved-file notice stays.
    const QStringList saved{"Cam 1 Image save successfully.Location:", "/tmp/x/Cam 1/a.jpg"};
    YQ::_NOTIFY_PARAM show;
    show.type = YQ::NotifyShowMessage;
    show.data = &saved;
    m_window->transmitNotify(&show);
    deliver(151, nullptr);
    EXPECT_TRUE(strip->isVisible());

    // Invalid here and unknown: dropped.
    for (int type : {207, 213, 1, 999})
        deliver(type, nullptr);
    EXPECT_EQ(liveEvents(), 2);

    // Logged out: only released (the sanitizer build checks that).
    m_window->unInit();
    deliver(300, &alarm);
    deliver(301, &status);
    EXPECT_EQ(yqAlarmModel()->rowCount(), 0);
}

TEST_F(RoutingTest, AFirstRunStartsOnlyAStoppedServiceAndOpensDeviceManagement)
{
    struct Case {
        int status;
        bool started;
        int startResult;
        const char* textAfter; // the strip's text once the start is over; null: hidden
    };
    const Case cases[] = {{4, true, 1, nullptr}, {4, true, 0, "The server service did not start"},
                          {3, false, 1, nullptr}, {0, false, 1, nullptr}, {1, false, 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::atomic<int> starts{0};
        // The start waits for the host: it runs beside the window, which
        // shows that it waits.
        std::atomic<bool> release{false};
        setServiceManager({
            [c, &release](const char*) {
                for (int i = 0; i < 20000 && !release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return c.status;
            },
            [&starts, c](const char*) {
                ++starts;
                return c.startResult;
            }});
        const ClientParams params;
        params.setShowGuide(true);
        params.setLastViewNodeGuid(QString());
        params.setViewCarouseling(true);
        m_window->onInitFinished();
        NotifyWidget* strip = m_window->notifyWidget();
        EXPECT_EQ(strip->linkText(), "Starting the server service...");
        EXPECT_FALSE(strip->isHidden());
        release = true;
        if (c.textAfter == nullptr)
            EXPECT_TRUE(waitFor([&] { return strip->isHidden(); })) << strip->linkText().toStdString();
        else
            EXPECT_TRUE(waitFor([&] { return strip->linkText() == c.textAfter; })) << strip->linkText().toStdString();
        EXPECT_EQ(starts, c.started ? 1 : 0);
        EXPECT_FALSE(params.showGuide());
        EXPECT_FALSE(params.viewCarouseling());
        EXPECT_EQ(m_window->mode(), YQ::CarouselMode);
        EXPECT_EQ(current()->pageData().pageType, YQ::DeviceManagementPage);
        bool haveLive = false;
        for (int i = 0; i < tabs()->count(); ++i)
            haveLive = haveLive || m_window->pannelAt(i)->pageData().pageType == YQ::LivePlayPage;
        EXPECT_TRUE(haveLive);
        m_window->setMode(YQ::NormalMode);
    }
    setServiceManager({});
}

TEST_F(RoutingTest, TheStripShowsPlainTitlesAndOpensTheFolderOfTheLinkAsOneArgument)
{
    NotifyWidget* strip = m_window->notifyWidget();
    QStringList ran;
    int exitCode = 0;
    m_runOpener = [&ran, &exitCode](const QString& program, const QStringList& arguments) {
        ran = QStringList{program} + arguments;
        return exitCode;
    };
    QTemporaryDir root;
    const char* const folders[] = {"Cam 1", "it's \"here\"", "a & b", "<c>", "-x"};
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        const QString folder = root.path() + "/" + QString::fromUtf8(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/20261215101010.jpg";
        const QStringList notice{QString("<b>%1</b> Image save successfully.Location:").arg(name), file};
        YQ::_NOTIFY_PARAM show;
        show.type = YQ::NotifyShowMessage;
        show.data = &notice;
        strip->setNotify(&show);
        EXPECT_EQ(strip->title(), notice.at(0));
        // Shown as it is, and a click on the link opens its folder.
        QLabel* text = strip->findChildren<QLabel*>().at(1);
        EXPECT_EQ(shownText(text->text()), file);
        const QString href = linkOf(text->text());
        EXPECT_FALSE(href.isEmpty());
        ran.clear();
        QMetaObject::invokeMethod(text, "linkActivated", Q_ARG(QString, href));
        ASSERT_EQ(ran.size(), 2);
        EXPECT_EQ(ran.at(1), folder);
    }
    // A failing opener and a text without a folder give the box.
    QString shown;
    exitCode = 3;
    closeNextBox(&shown);
    strip->openFile(root.path() + "/Cam 1/x.jpg");
    EXPECT_EQ(shown, "Open File Error!");
    // A warning's link opens nothing.
    const QStringList warning{"Warning!", "Server Disk is Full!"};
    YQ::_NOTIFY_PARAM show;
    show.type = YQ::NotifyShowMessage;
    show.data = &warning;
    strip->setNotify(&show);
    ran.clear();
    strip->openFile("Server Disk is Full!");
    EXPECT_TRUE(ran.isEmpty());
    // Bad data: nothing changes.
    const QStringList one{"only"};
    show.data = &one;
    strip->setNotify(&show);
    show.data = nullptr;
    strip->setNotify(&show);
    EXPECT_EQ(strip->title(), "Warning!");
}

} // namespace
