// The recorder page's control bar over the real play view and record
// manager with fake tiles: which buttons it enables, what it sends to the
// view for play control, speed, record navigation and go-to-time, and the
// layouts it asks of the page.
#include "NvrWorld.h"

#include <NvrTimeline.h>
#include <NvrTimelineBar.h>

#include <MySlider.h>

#include <PlayController.h>
#include <PlayView.h>
#include <VideoWndInfo.h>
#include <YqLogic.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

using namespace nvr_test;

namespace {

const char* const kEight[] = {"forwardBtn",     "pauseBtn",     "stopBtn",       "nextFrameBtn",
                              "firstRecordBtn", "preRecordBtn", "nextRecordBtn", "lastRecordBtn"};

class Bar : public ::testing::Test {
protected:
    Bar() : m_world(sixteenCells()) {}

    void SetUp() override
    {
        m_world.open("grid");
        m_world.view->setSyncControl(false);
        m_bar.resize(1320, 160);
        m_bar.show();
        m_bar.timeline()->setDateTime(QDateTime(kDay, QTime(8, 0)));
        m_bar.init(YQ::PlayBackTab, YQ::NormalState, m_world.view);
    }
    void TearDown() override
    {
        m_bar.unInit(nullptr);
        YqLogic::ReleaseInstance();
    }

    QPushButton* button(const char* name) { return m_bar.findChild<QPushButton*>(name); }
    int enabledButtons()
    {
        int n = 0;
        for (const char* name : kEight)
            n += button(name)->isEnabled() ? 1 : 0;
        return n;
    }
    // What a cell received of one notification type: values for ints,
    // times as seconds.
    std::vector<long long> received(int cell, int type)
    {
        std::vector<long long> out;
        for (const FakeWnd::Received& r : m_world.tileIn(cell)->received) {
            if (r.type == type)
                out.push_back(r.time.isValid() ? r.time.toSecsSinceEpoch() : r.value);
        }
        return out;
    }
    void select(int cell)
    {
        m_world.view->setSelectedWndIndex(cell);
        m_bar.updateTimelineBar();
        m_world.tileIn(cell)->received.clear();
    }

    grid_test::GridWorld m_world;
    NvrTimelineBar m_bar;
};

} // namespace

TEST_F(Bar, TheButtonsAreOnForSyncControlOrACellWithAWindowAndTakeItsSpeed)
{
    EXPECT_EQ(0, enabledButtons()) << "no cell selected";
    m_bar.findChild<QCheckBox*>("syncControl")->click();
    EXPECT_EQ(8, enabledButtons());
    EXPECT_TRUE(m_bar.timeline()->syncControl());
    m_bar.findChild<QCheckBox*>("syncControl")->click();
    EXPECT_EQ(0, enabledButtons());

    m_world.view->getVideoWndInfo(1)->playSpeed = YQ::PlaySpeed4_1;
    m_world.view->setSelectedWndIndex(1);
    m_bar.updateTimelineBar();
    EXPECT_EQ(8, enabledButtons());
    EXPECT_EQ(5, m_bar.findChild<MySlider*>("speedSlider")->value());
    EXPECT_EQ("4x", m_bar.findChild<QLabel*>("speedLabel")->text());
    EXPECT_EQ(std::vector<long long>{5}, received(1, YQ::NotifyPlaySpeed));
    EXPECT_EQ(YQ::PlaySpeed4_1, yqPlayController(m_world.view)->playSpeed());

    // 16x is beyond the slider: it stops at 8x.
    m_world.view->getVideoWndInfo(1)->playSpeed = YQ::PlaySpeed16_1;
    m_bar.updateTimelineBar();
    EXPECT_EQ(6, m_bar.findChild<MySlider*>("speedSlider")->value());
    EXPECT_EQ("8x", m_bar.findChild<QLabel*>("speedLabel")->text());
}

TEST_F(Bar, PlayButtonsGoStraightToTheSelectedCell)
{
    select(2);
    struct Case {
        const char* button;
        std::vector<long long> codes;
    };
    const Case cases[] = {
        {"forwardBtn", {YQ::PlayControlForward}},
        {"pauseBtn", {YQ::PlayControlPause}},
        {"stopBtn", {YQ::PlayControlStop}},
        {"nextFrameBtn", {YQ::PlayControlPause, YQ::PlayControlNextFrame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_world.tileIn(2)->received.clear();
        button(c.button)->click();
        EXPECT_EQ(c.codes, received(2, YQ::NotifyPlayControl));
        EXPECT_TRUE(received(3, YQ::NotifyPlayControl).empty()) << "without sync, the selected cell only";
    }
}

TEST_F(Bar, RecordNavigationSendsTheFoundStartAndNothingWithoutARecord)
{
    RecordMgr* records = yqRecordMgr(m_world.view);
    storePieces(records, "ch-1",
                {yq_test::piece("ch-1", at(23, 0, 0, -1), at(0, 30)), yq_test::piece("ch-1", at(2), at(3)),
                 yq_test::piece("ch-1", at(5), at(6))});
    __tagQdChannelParam ch1 = yq_test::channel("ch-1", "dev-1", "Cam 1");
    __tagQdChannelParam ch3 = yq_test::channel("ch-3", "dev-1", "Cam 3");
    records->setSelectedChannel(&ch1);
    select(0);
    m_world.view->getVideoWndInfo(0)->playTime = static_cast<int>(at(4));

    struct Case {
        const char* button;
        long long sent;
    };
    const Case cases[] = {
        {"firstRecordBtn", at(0)}, // starts the day before: the left edge instead
        {"preRecordBtn", at(2)},
        {"nextRecordBtn", at(5)},
        {"lastRecordBtn", at(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_world.tileIn(0)->received.clear();
        button(c.button)->click();
        EXPECT_EQ(std::vector<long long>{c.sent}, received(0, YQ::NotifySeekTime));
    }

    // Navigating back to the first record of an earlier day is left alone.
    m_bar.timeline()->setDateTime(QDateTime(kDay.addDays(-1), QTime(0, 0)));
    m_world.tileIn(0)->received.clear();
    button("firstRecordBtn")->click();
    EXPECT_EQ(std::vector<long long>{at(23, 0, 0, -1)}, received(0, YQ::NotifySeekTime));

    // A channel without stored records, or none selected: nothing is sent.
    for (__tagQdChannelParam* channel : {&ch3, static_cast<__tagQdChannelParam*>(nullptr)}) {
        records->setSelectedChannel(channel);
        m_world.tileIn(0)->received.clear();
        for (const char* name : {"firstRecordBtn", "preRecordBtn", "nextRecordBtn", "lastRecordBtn"})
            button(name)->click();
        EXPECT_TRUE(m_world.tileIn(0)->received.empty());
    }

    // Unbound from the view, the bar sends nothing at all.
    records->setSelectedChannel(&ch1);
    m_bar.unInit(nullptr);
    button("nextRecordBtn")->click();
    button("forwardBtn")->click();
    EXPECT_TRUE(m_world.tileIn(0)->received.empty());
}

TEST_F(Bar, GoToTimePlaysFromATimeOfTheShownDayOnly)
{
    select(0);
    QDateTime t(kDay, QTime(10, 11, 12));
    QDateTime dayBefore(kDay.addDays(-1), QTime(10, 11, 12));
    for (QDateTime* when : {&t, &dayBefore, static_cast<QDateTime*>(nullptr)}) {
        YQ::_TOOLBAR_COMMAND command;
        std::memset(&command, 0, sizeof(command));
        command.command = 12;
        command.argument = when;
        YQ::_NOTIFY_PARAM n;
        n.type = YQ::NotifyToolBarCommand;
        n.data = &command;
        m_bar.setNotify(&n);
    }
    EXPECT_EQ(std::vector<long long>{at(10, 11, 12)}, received(0, YQ::NotifySeekTime));
}

TEST_F(Bar, LayoutButtonsAskThePageAndSetTheRows)
{
    QSignalSpy asked(&m_bar, &NvrTimelineBar::layoutBtnClicked);
    struct Case {
        const char* button;
        int layout;
        int rows;
    };
    for (const Case& c : {Case{"nvrLayout4x4Btn", 8, 16}, Case{"nvrLayout1x1Btn", 0, 1}, Case{"nvrLayout2x2Btn", 1, 4}}) {
        SCOPED_TRACE(c.button);
        asked.clear();
        button(c.button)->click();
        ASSERT_EQ(1, asked.count());
        EXPECT_EQ(c.layout, asked.at(0).at(0).toInt());
        EXPECT_EQ(c.rows, m_bar.timeline()->wndCount());
    }
    EXPECT_FALSE(m_bar.isSelectMode());
    EXPECT_TRUE(button("timeSelectBtn")->isHidden()) << "time selection is not offered";
}
