// The live view and playback page over the real client logic: its name,
// its tab flag and bar per tab and state, and what it hands its view and
// its bar.
#include <PageTimeLineBar.h>
#include <PlayPage.h>

#include <GridWorld.h>

#include <ClientParams.h>
#include <LayoutItem.h>
#include <PlayView.h>
#include <TimeLine.h>
#include <YqLogic.h>

#include <QApplication>
#include <QLayout>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two saved views of four cameras: one with a UTF-8 name, one whose name
// fills its field to the last byte.
CClientContent pageContent()
{
    CClientContent c = yq_test::content(4);
    c.user.rights.SharedViews = 1;
    c.user.rights.PrivateViews = 1;
    for (const char* guid : {"ch-1", "ch-2"}) {
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.channelGuid, guid);
        qd::writeText(rights.userGuid, "user-1");
        rights.Access = 1;
        rights.AviExport = 1;
        c.channelRights.push_back(rights);
    }
    CClientViewGroup group = grid_test::viewGroup(
        1, {{"lobby", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, grid_test::cameras(4)}, {"full", QD_LAYOUT_3X3, QD_ASPECT_1_1, 0, {}}});
    qd::writeText(group.views[0].name, "Lobby \xc3\xa4");
    std::memset(group.views[1].name, 'x', sizeof(group.views[1].name));
    c.viewGroups.push_back(group);
    return c;
}

class Page : public ::testing::Test {
protected:
    Page() : m_world(pageContent()) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_params.isValid());
        ClientParams::setDefaultFolder(m_params.path());
        LayoutItem::setWindowMaker([](int kind, LayoutItem* cell) -> IChild* {
            if (kind != QD_CAMERA_VIEW_ITEM)
                return LayoutItem::makeDefaultWindow(kind, cell);
            return new FakeWnd(kind, cell);
        });
        m_page = std::make_unique<PlayPage>();
        m_page->resize(1000, 600);
        m_page->show();
    }
    void TearDown() override
    {
        m_page->unInit(nullptr);
        m_page.reset();
        LayoutItem::setWindowMaker(nullptr);
        ClientParams::setDefaultFolder(QString());
        YqLogic::ReleaseInstance();
    }

    void notify(YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = type;
        notification.data = data;
        m_page->setNotify(&notification);
    }
    void chooseLayout(int layout)
    {
        YQ::_TOOLBAR_COMMAND command;
        std::memset(&command, 0, sizeof(command));
        command.command = 2;
        command.layoutType = layout;
        notify(YQ::NotifyToolBarCommand, &command);
    }
    CTreeNodeInfo* view(const std::string& guid) { return grid_test::viewNodeIn(m_world.client(), guid); }
    FakeWnd* tile(int index) const { return dynamic_cast<FakeWnd*>(m_page->playView()->item(index)->child()); }
    bool barShown() const { return m_page->timeLineBar()->isVisibleTo(m_page.get()); }

    yq_test::ClientWorld m_world;
    QTemporaryDir m_params;
    std::unique_ptr<PlayPage> m_page;
};

} // namespace

TEST_F(Page, IsNamedAfterItsSavedViewOrItsLayout)
{
    m_page->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    EXPECT_EQ("View", m_page->pageData().name) << "no layout yet";

    struct Case {
        int layout;
        const char* name;
    };
    for (const Case c : {Case{QD_LAYOUT_3X3, "View(3x3)"}, Case{QD_LAYOUT_2X2, "View(2x2)"}, Case{9, "View(2+18)"}}) {
        chooseLayout(c.layout);
        const YQ::_PageData data = m_page->pageData();
        EXPECT_EQ(c.name, data.name);
        EXPECT_EQ(c.name, m_page->pageText());
        EXPECT_EQ(c.layout, data.layoutType);
        EXPECT_EQ(nullptr, data.viewNode);
    }

    struct Saved {
        const char* guid;
        QString name;
        int layout;
    };
    for (const Saved& s : {Saved{"lobby", QString::fromUtf8("Lobby \xc3\xa4"), QD_LAYOUT_2X2},
                           Saved{"full", QString(64, 'x'), QD_LAYOUT_3X3}}) {
        SCOPED_TRACE(s.guid);
        CTreeNodeInfo* node = view(s.guid);
        ASSERT_NE(nullptr, node);
        notify(YQ::NotifyOpenView, node);
        const YQ::_PageData data = m_page->pageData();
        EXPECT_EQ(s.name, data.name);
        EXPECT_EQ(node, data.viewNode);
        EXPECT_EQ(s.layout, data.layoutType);
        EXPECT_EQ(YQ::LivePlayPage, data.pageType);
        EXPECT_FALSE(data.carousel);
        EXPECT_TRUE(data.independentWindow);
    }
}

TEST_F(Page, TabFlagAndBarFollowTabAndState)
{
    struct Case {
        YQ::TabType tab;
        YQ::StateType state;
        int tabKind;
        bool bar;
    };
    const Case cases[] = {
        {YQ::RealPlayTab, YQ::NormalState, 0, false},
        {YQ::PlayBackTab, YQ::NormalState, 1, true},
        {YQ::PlayBackTab, YQ::SettingState, 1, false},
        {YQ::RealPlayTab, YQ::SettingState, 0, false},
    };
    auto check = [this](const Case& c) {
        EXPECT_EQ(c.tabKind, m_page->pageData().tabKind);
        EXPECT_EQ(c.bar, barShown());
        EXPECT_EQ(c.tab, m_page->playView()->tab());
        EXPECT_EQ(c.tab, m_page->timeLineBar()->tab());
        EXPECT_EQ(c.state, m_page->playView()->state());
        EXPECT_EQ(c.state, m_page->timeLineBar()->state());
        // The bar keeps its height; the view takes the rest of the page.
        m_page->layout()->activate();
        const int viewHeight = c.bar ? 600 - 110 : 600;
        EXPECT_EQ(QRect(0, 0, 1000, viewHeight), m_page->playView()->geometry());
        if (c.bar) {
            EXPECT_EQ(QRect(0, 490, 1000, 110), m_page->timeLineBar()->geometry());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " state " << c.state);
        m_page->init(c.tab, c.state, nullptr);
        check(c);
        // The same reached from the other tab and the other state.
        m_page->init(c.tab == YQ::PlayBackTab ? YQ::RealPlayTab : YQ::PlayBackTab,
                     c.state == YQ::SettingState ? YQ::NormalState : YQ::SettingState, nullptr);
        m_page->preSetTab();
        m_page->setTab(c.tab);
        m_page->setState(c.state);
        check(c);
    }
}

TEST_F(Page, HandsNotificationsToViewAndBarEventsToTheViewAndTakesBothDown)
{
    m_page->init(YQ::PlayBackTab, YQ::NormalState, nullptr);
    notify(YQ::NotifyOpenView, view("lobby"));
    ASSERT_EQ(4, m_page->playView()->numToShow());
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(nullptr, tile(i)) << i;

    // The bar centres its time line on a chosen record.
    __tagQdRecordElementParam record = yq_test::piece("ch-1", 1704164645, 1704164700);
    notify(YQ::NotifyRecordElement, &record);
    EXPECT_EQ(QDateTime::fromTime_t(1704164645), m_page->timeLineBar()->timeLine()->middleDateTime());

    QD_EVENT_INFO event;
    std::memset(&event, 0, sizeof(event));
    event.type = 300;
    m_page->setEvent(&event, 1, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, tile(i)->eventCount) << i;
    EXPECT_EQ(nullptr, m_page->menu()) << "no cell selected";

    m_page->unInit(nullptr);
    EXPECT_EQ(nullptr, m_page->pageData().viewNode);
    EXPECT_EQ(-1, m_page->playView()->layoutType());
    EXPECT_EQ("View", m_page->pageText());
}
