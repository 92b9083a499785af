// The playback time-line bar over the real client logic: what its controls
// do to the view's play controller and time line, what it tells its own
// view, and how it follows channel and record notifications.
#include <PageTimeLineBar.h>
#include <PlayView.h>

#include "ClientWorld.h"

#include <FlexibleSlider.h>
#include <MySlider.h>
#include <TimeLine.h>
#include <TwoCalendarPicker.h>

#include <PlayController.h>
#include <RecordMgr.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace yq_test;

namespace {

// A view that keeps what the bar tells it.
class RecordingView : public PlayView
{
public:
    // One notification, flattened to plain values when it arrives, so a test can look at it after
    // the sender's data has gone. A value of -1 stands for a notification without data, or for one
    // whose data is a time.
    struct Sent {
        int type;
        int value;       // the int pointed at, for 16, 17 and 32
        QDateTime time;  // for 18
    };

    // Replaces the view's own handling and doesn't call PlayView::setNotify, so a notification is
    // recorded here and has no other effect. The type decides how the untyped data pointer is
    // read: as a QDateTime for NotifyPlayTime, else as an int when it isn't null. Any other type
    // sent with data must therefore point at something readable as an int.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override
    {
        Sent sent{notification->type, -1, QDateTime()};
        if (notification->type == YQ::NotifyPlayTime)
            sent.time = *static_cast<const QDateTime*>(notification->data);
        else if (notification->data != nullptr)
            sent.value = *static_cast<const int*>(notification->data);
        this->sent.push_back(sent);
    }

    // Filters by type and keeps the order of arrival, so a comparison with a whole vector also
    // proves that nothing extra of that type came in. A type that wasn't sent gives an empty
    // vector.
    std::vector<int> codes(int type) const
    {
        std::vector<int> values;
        for (const Sent& s : sent) {
            if (s.type == type)
                values.push_back(s.value);
        }
        return values;
    }

    // Grows until a test clears it; tests that look at a single action clear it just before.
    std::vector<Sent> sent;
};

const uint32_t kDay = 1704164645; // 2024-01-02 03:04:05 UTC

// Images in different pixel formats don't compare equal even when they look the same, so both
// sides of a comparison are brought to ARGB32 first.
QImage argb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The expected picture for a button. A column of 0 or more is asked for together with a 0, as in
// (1, 0); a negative column passes -1 for both numbers, as the tests do for stop.png and
// range.png.
QImage skin(const char* file, int column)
{
    return argb(yqSkinMgr()->getPixmap("PlayPage", file, QSize(24, 24), column, column < 0 ? -1 : 0));
}

// Asks for the same 24 x 24 pixels as skin(), since the two results are compared as whole images.
QImage iconOf(QPushButton* button)
{
    return argb(button->icon().pixmap(24, 24));
}

// Builds a view and a bar bound to it, in the playback tab and normal state, and two channels that
// the bar doesn't know until a test sends m_channels.
class Bar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view has to exist first because init() gets its raw pointer, and the same pointer is
        // the key for the controller and the record manager below.
        m_view = std::make_unique<RecordingView>();
        m_bar = std::make_unique<PageTimeLineBar>();
        m_bar->init(YQ::PlayBackTab, YQ::NormalState, m_view.get());
        for (int i = 1; i <= 2; ++i)
            m_records.push_back(channel("ch-" + std::to_string(i), "dev-1", "Cam " + std::to_string(i)));
        // A second loop on purpose: the pointers lead into m_records, and a push_back after taking
        // them could move the vector's storage and leave them dangling.
        for (auto& record : m_records)
            m_channels.push_back(&record);
    }
    void TearDown() override
    {
        // The bar goes before the view it was initialised with, and the logic instance is released
        // only when both are gone.
        m_bar.reset();
        m_view.reset();
        YqLogic::ReleaseInstance();
    }

    // Finds the button by its object name. An unknown name gives null, which click() would pass
    // straight on to QTest.
    QPushButton* button(const char* name) { return m_bar->findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Looked up through the view's pointer on each call, so the tests see the controller that
    // belongs to this view.
    PlayController* controller() { return yqPlayController(m_view.get()); }
    RecordMgr* records() { return yqRecordMgr(m_view.get()); }
    TimeLine* timeLine() { return m_bar->timeLine(); }

    // Calls the bar directly, with no event loop between, so its reaction can be checked on the
    // next line. The notification is a local and ends with this call; data belongs to the caller.
    void notify(YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = type;
        notification.data = data;
        m_bar->setNotify(&notification);
    }

    // Pieces of ch-1, as a search result arriving from the SDK.
    void storePieces(const std::vector<std::pair<uint32_t, uint32_t>>& spans, const char* guid = "ch-1")
    {
        std::vector<__tagQdRecordElementParam> elements;
        for (const auto& span : spans)
            elements.push_back(piece(guid, span.first, span.second));
        // Zeroed before the fields are set, so whatever isn't assigned below reads as zero.
        __tagQdRecordParam result;
        qd::zeroFill(result);
        qd::writeText(result.ChannelGuid, guid);
        result.flag = 1;
        result.count = static_cast<int32_t>(elements.size());
        // Borrows the vector's buffer. The vector must be complete by now and must outlive the
        // callback.
        result.elements = elements.data();
        // The spy is in place before the callback runs, so the signal is counted whether it comes
        // during the call or later, while waitFor() is waiting.
        QSignalSpy changed(records(), &RecordMgr::recordDataChangeded);
        searchRecordResultCallback(&result, records());
        // Waits for exactly one change, so the records are in the manager when the test goes on. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    }

    std::unique_ptr<RecordingView> m_view;
    std::unique_ptr<PageTimeLineBar> m_bar;
    // Owns the channel data that m_channels points into; it must not grow after SetUp().
    std::vector<QD_CHANNEL_PARAM> m_records;
    std::vector<QD_CHANNEL_PARAM*> m_channels;
};

} // namespace

// The rows are one continuous session on a single bar: each starts in the state the row before
// left behind, so their order matters.
TEST_F(Bar, ForwardAndFrameButtonsDriveTheControllerAndTheForwardButtonsLook)
{
    // The flag is global and another test switches it on for a while; the values below hold only
    // with backward play off.
    ASSERT_FALSE(g_isEnablePlayBackBack);
    struct Step {
        const char* button;
        YQ::PlayControlType state;  // the controller's, after the click
        std::vector<int> sent;      // notifications 16 of this click
        const char* icon;
        int column;
        const char* toolTip;
    };
    // The fourth row steps a frame while playing, so the view hears a pause (2) and then the step
    // (7). The fifth steps when already paused, and only the 7 is sent. In both the forward button
    // goes back to, or stays at, its play picture.
    const Step steps[] = {
        {"forwardBtn", YQ::PlayControlForward, {4}, "stop.png", -1, "Pause"},
        {"forwardBtn", YQ::PlayControlPause, {2}, "play-right.png", 0, "Forward"},
        {"forwardBtn", YQ::PlayControlForward, {4}, "stop.png", -1, "Pause"},
        {"nextFrameBtn", YQ::PlayControlPause, {2, 7}, "play-right.png", 0, "Forward"},
        {"nextFrameBtn", YQ::PlayControlPause, {7}, "play-right.png", 0, "Forward"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        // Limits the comparison below to what this one click sends.
        m_view->sent.clear();
        click(step.button);
        EXPECT_EQ(step.state, controller()->playControlType());
        EXPECT_EQ(step.sent, m_view->codes(YQ::NotifyPlayControl));
        EXPECT_EQ(skin(step.icon, step.column), iconOf(button("forwardBtn")));
        EXPECT_EQ(step.toolTip, button("forwardBtn")->toolTip());
    }
    // The time line plays and stops with the controller.
    EXPECT_EQ(TimeLine::ControlPause, timeLine()->playControlType());
    // Entering the setting state is more than a pause: the controller and the time line were both
    // paused a moment ago and must now be stopped.
    m_bar->setState(YQ::SettingState);
    EXPECT_EQ(YQ::PlayControlStop, controller()->playControlType());
    EXPECT_EQ(TimeLine::ControlStop, timeLine()->playControlType());
}

TEST_F(Bar, BackwardButtonsAreBlankPlaceholdersThatDoNothing)
{
    for (const char* name : {"preFrameBtn", "backBtn"}) {
        SCOPED_TRACE(name);
        QPushButton* b = button(name);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(b->icon().isNull());
        EXPECT_TRUE(b->toolTip().isEmpty());
        EXPECT_EQ("background:none;border:none;", b->styleSheet());
        EXPECT_EQ(QSize(27, 27), b->size());
        // Qt doesn't deliver a mouse click to a disabled button, so the controller remains at
        // None, the state it has before any command.
        click(name);
        EXPECT_EQ(YQ::PlayControlNone, controller()->playControlType());
    }
    EXPECT_TRUE(m_view->sent.empty());
    // The others carry their pictures and tooltips.
    EXPECT_EQ(skin("pre-image.png", 1), iconOf(button("preRecordBtn")));
    EXPECT_EQ("Pre record", button("preRecordBtn")->toolTip());
    EXPECT_EQ(skin("range.png", -1), iconOf(button("selectModeBtn")));
    // Asks whether the button would show if the bar did. The bar itself isn't shown in this test,
    // so isVisible() would be false for the other buttons too.
    EXPECT_FALSE(button("optionsBtn")->isVisibleTo(m_bar.get()));
}

// With backward play off, direction 0 doesn't reverse but slows down: force 2 gives 1/4 speed
// forward, where direction 1 with force 2 gives 4x. Direction 2 is the release, which returns to
// normal speed and pauses.
TEST_F(Bar, ShuttleSetsSpeedAndDirectionWithLeftHalfPlayingSlowlyForward)
{
    struct Row {
        int direction;
        int force;
        YQ::PlaySpeed speed;
        YQ::PlayControlType state;
    };
    const Row rows[] = {
        {1, 1, YQ::PlaySpeed2_1, YQ::PlayControlForward}, {1, 2, YQ::PlaySpeed4_1, YQ::PlayControlForward},
        {1, 3, YQ::PlaySpeed8_1, YQ::PlayControlForward}, {0, 1, YQ::PlaySpeed1_2, YQ::PlayControlForward},
        {0, 2, YQ::PlaySpeed1_4, YQ::PlayControlForward}, {0, 3, YQ::PlaySpeed1_8, YQ::PlayControlForward},
        {2, 0, YQ::PlaySpeed1_1, YQ::PlayControlPause},
    };
    auto* shuttle = m_bar->findChild<FlexibleSlider*>("playSlider");
    ASSERT_NE(nullptr, shuttle);
    EXPECT_EQ(3, shuttle->value());
    // Whether the view was playing before the current push, which decides if it should hear of the
    // new speed.
    bool playing = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.direction << "/" << row.force);
        m_view->sent.clear();
        // Emits the slider's own signal in place of a real drag, so direction and force are exact
        // and don't depend on pixels.
        emit shuttle->handleDragging(row.direction, row.force);
        EXPECT_EQ(row.speed, controller()->playSpeed());
        EXPECT_EQ(row.state, controller()->playControlType());
        // Speed news only reach a playing view: not on the first push.
        const std::vector<int> expected = playing ? std::vector<int>{row.speed} : std::vector<int>{};
        EXPECT_EQ(expected, m_view->codes(YQ::NotifyPlaySpeed));
        // Stays true for the last row as well. The release ends in a pause, yet its PlaySpeed1_1
        // is still expected at the view, so the speed has to be set before the pause is.
        playing = true;
    }
}

// Two controls compete for one speed. The slider keeps its own value while "1x" is checked, and
// the controller holds whichever of the two applies.
TEST_F(Bar, SpeedSliderAndOneTimesButton)
{
    auto* slider = m_bar->findChild<MySlider*>("playSpeedSlider");
    auto* label = m_bar->findChild<QLabel*>("playSpeedLabel");
    QPushButton* oneX = button("defaultPlaySpeedBtn");
    EXPECT_EQ("1x", label->text());

    // Stopped: stored, no news, used by the next play.
    slider->setValue(YQ::PlaySpeed1_4);
    EXPECT_EQ("1/4x", label->text());
    EXPECT_EQ(YQ::PlaySpeed1_4, controller()->playSpeed());
    EXPECT_TRUE(m_view->codes(YQ::NotifyPlaySpeed).empty());

    // "1x" overrides the slider but leaves its label.
    QTest::mouseClick(oneX, Qt::LeftButton);
    EXPECT_TRUE(oneX->isChecked());
    EXPECT_EQ(YQ::PlaySpeed1_1, controller()->playSpeed());
    EXPECT_EQ("1/4x", label->text());
    // Unchecking "1x" brings back the 1/4 that the slider has kept all along, without the slider
    // being moved.
    QTest::mouseClick(oneX, Qt::LeftButton);
    EXPECT_EQ(YQ::PlaySpeed1_4, controller()->playSpeed());
    // Leaves "1x" checked, as the next part needs it on when the slider moves.
    QTest::mouseClick(oneX, Qt::LeftButton);

    // Playing: a slider move unchecks "1x" and tells the view.
    click("forwardBtn");
    slider->setValue(YQ::PlaySpeed8_1);
    EXPECT_FALSE(oneX->isChecked());
    EXPECT_EQ("8x", label->text());
    EXPECT_EQ(YQ::PlaySpeed8_1, controller()->playSpeed());
    // The list hasn't been cleared since the start, so this also proves that unchecking "1x"
    // didn't send a second speed, such as the old 1/4, along the way.
    EXPECT_EQ(std::vector<int>{YQ::PlaySpeed8_1}, m_view->codes(YQ::NotifyPlaySpeed));
    // Paused: stored without news.
    click("forwardBtn");
    slider->setValue(YQ::PlaySpeed1_2);
    EXPECT_EQ(YQ::PlaySpeed1_2, controller()->playSpeed());
    EXPECT_EQ(1u, m_view->codes(YQ::NotifyPlaySpeed).size());
}

TEST_F(Bar, TimeRangeSliderLabelsAndSpans)
{
    auto* slider = m_bar->findChild<MySlider*>("timeRangeSlider");
    auto* label = m_bar->findChild<QLabel*>("timeRangeLabel");
    EXPECT_EQ("5 Minutes", label->text());
    // Samples from the hour, day and week steps. Index 0 comes last, so its label is reached by a
    // real move back from 15 and isn't just the text found at the start.
    const std::pair<int, const char*> rows[] = {{3, "1 Hour"}, {9, "20 Hours"}, {10, "1 Day"}, {12, "4 Days"},
                                                {13, "1 Week"}, {15, "4 Weeks"}, {0, "5 Minutes"}};
    for (const auto& row : rows) {
        slider->setValue(row.first);
        EXPECT_EQ(row.second, label->text());
        EXPECT_EQ(row.first, timeLine()->timeRangeIndex());
    }
}

TEST_F(Bar, PickerSwitchesSelectionOnAndNeverGivesANegativeSelection)
{
    auto* picker = m_bar->findChild<TwoCalendarPicker*>();
    ASSERT_NE(nullptr, picker);
    // A popup window, which closes when the user clicks outside it.
    EXPECT_TRUE(picker->windowFlags() & Qt::Popup);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(kDay);

    // The end lies 60 seconds before the start. The right handle is then put on the start too, so
    // the selection has length zero, and the time line centres on that same moment.
    emit picker->dateTimeCommited(start, start.addSecs(-60));
    EXPECT_TRUE(button("selectModeBtn")->isChecked());
    EXPECT_EQ(std::vector<int>{YQ::ExportSelectionMode}, m_view->codes(YQ::NotifyMode));
    EXPECT_EQ(start, timeLine()->timeLineLeftHandleTime());
    EXPECT_EQ(start, timeLine()->timeLineRightHandleTime());
    EXPECT_EQ(start, timeLine()->middleDateTime());

    // Already selecting: no second mode change.
    emit picker->dateTimeCommited(start.addSecs(10), start.addSecs(100));
    EXPECT_EQ(1u, m_view->codes(YQ::NotifyMode).size());
    EXPECT_EQ(start.addSecs(100), timeLine()->timeLineRightHandleTime());

    // The picker and this button work on the same mode: a click now ends the selection that the
    // picker began, and the view hears NormalMode once.
    click("selectModeBtn");
    EXPECT_FALSE(button("selectModeBtn")->isChecked());
    EXPECT_EQ((std::vector<int>{YQ::ExportSelectionMode, YQ::NormalMode}), m_view->codes(YQ::NotifyMode));
}

TEST_F(Bar, TimeLineJumpsReachAPlayingViewOnly)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(kDay);
    timeLine()->setMiddleDateTime(t);
    // The controller takes the new time even though nothing plays; only the view isn't told.
    EXPECT_EQ(t, controller()->playTime());
    EXPECT_TRUE(m_view->codes(YQ::NotifyPlayTime).empty());

    click("forwardBtn");
    timeLine()->setMiddleDateTime(t.addSecs(60));
    // Takes the play control notification of the click away from the total. What remains must be
    // the one time notification of the jump, and nothing else.
    ASSERT_EQ(1u, m_view->sent.size() - m_view->codes(YQ::NotifyPlayControl).size());
    // Also checks the kind of the last entry: for any type but NotifyPlayTime the recorded time is
    // invalid and couldn't equal this one.
    EXPECT_EQ(t.addSecs(60), m_view->sent.back().time);

    // A drag pauses; its end resumes in the same direction.
    emit timeLine()->dragMoved();
    EXPECT_EQ(YQ::PlayControlPause, controller()->playControlType());
    emit timeLine()->dragMovingStop();
    EXPECT_EQ(YQ::PlayControlForward, controller()->playControlType());
}

TEST_F(Bar, GoToDateTimeAndRecordNotificationsCentreTheTimeLine)
{
    // The same command with the same valid time is sent under two codes. Code 5 must leave the
    // line where it is, and code 12 must move it an hour on, so it is the code that decides and
    // not the argument.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(kDay);
    QDateTime target = t.addSecs(3600);
    YQ::_TOOLBAR_COMMAND command{};
    command.command = 5;
    command.argument = &target;
    timeLine()->setMiddleDateTime(t);
    notify(YQ::NotifyToolBarCommand, &command);
    EXPECT_EQ(t, timeLine()->middleDateTime());
    command.command = 12;
    notify(YQ::NotifyToolBarCommand, &command);
    EXPECT_EQ(target, timeLine()->middleDateTime());

    // A record of 100 seconds. The line goes to its start at +7200, not to its middle at +7250.
    __tagQdRecordElementParam record = piece("ch-1", kDay + 7200, kDay + 7300);
    notify(YQ::NotifyRecordElement, &record);
    EXPECT_EQ(t.addSecs(7200), timeLine()->middleDateTime());
}

TEST_F(Bar, ChannelListInTheLiveTabIsOnlyStored)
{
    // The qualified name calls the base class's setTab() without virtual dispatch, so the tab
    // changes but nothing a setTab() of the bar itself might add takes place.
    m_bar->IClientUiElement::setTab(YQ::RealPlayTab);
    click("forwardBtn");
    const QDateTime t = QDateTime::fromSecsSinceEpoch(kDay);
    timeLine()->setMiddleDateTime(t);
    // In the playback tab the same notification stops the controller, as the next test shows; here
    // playing goes on and the line keeps its place.
    notify(YQ::NotifyCellChannels, &m_channels);
    EXPECT_EQ(YQ::PlayControlForward, controller()->playControlType());
    EXPECT_EQ(t, timeLine()->middleDateTime());
    // Stored: the selected channel's records now answer the navigation.
    storePieces({{kDay + 100, kDay + 200}});
    notify(YQ::NotifySelectedChannel, &m_records[0]);
    EXPECT_EQ(t, timeLine()->middleDateTime());
    // The line moves only now, to the start of the one stored record at +100, which shows that
    // both the channel list and the selection were taken in.
    click("firstRecordBtn");
    EXPECT_EQ(t.addSecs(100), timeLine()->middleDateTime());
}

TEST_F(Bar, ChannelsAndSelectionInThePlaybackTabStopAndJumpToRecords)
{
    click("forwardBtn");
    notify(YQ::NotifyCellChannels, &m_channels);
    EXPECT_EQ(YQ::PlayControlStop, controller()->playControlType());

    // Records arriving while stopped centre on the last record's start.
    storePieces({{kDay, kDay + 100}, {kDay + 500, kDay + 600}}, "ch-2");
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kDay + 500), timeLine()->middleDateTime());
    storePieces({{kDay + 1000, kDay + 1100}, {kDay + 2000, kDay + 2100}});

    // Selecting a channel while stopped goes to the start of its last record: +2000 for ch-1, and
    // +500 for ch-2 below.
    notify(YQ::NotifySelectedChannel, &m_records[0]);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kDay + 2000), timeLine()->middleDateTime());
    notify(YQ::NotifySelectedChannel, &m_records[1]);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kDay + 500), timeLine()->middleDateTime());
    // Clearing the selection is allowed and leaves the line at the last position.
    notify(YQ::NotifySelectedChannel, nullptr);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kDay + 500), timeLine()->middleDateTime());

    // While playing a selection does not move the time line.
    click("forwardBtn");
    // The last record of ch-1 starts at +2000, so a jump would be seen here; the line stays at
    // +500 because the controller is playing.
    notify(YQ::NotifySelectedChannel, &m_records[0]);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kDay + 500), timeLine()->middleDateTime());
}

TEST_F(Bar, RecordNavigationAtBothEnds)
{
    m_bar->IClientUiElement::setTab(YQ::RealPlayTab);
    notify(YQ::NotifyCellChannels, &m_channels);
    storePieces({{kDay + 100, kDay + 200}, {kDay + 300, kDay + 400}, {kDay + 500, kDay + 600}});
    const QDateTime noChannel = QDateTime::fromSecsSinceEpoch(kDay + 50);
    timeLine()->setMiddleDateTime(noChannel);
    // No channel selected: the time is invalid and the line stays.
    click("nextRecordBtn");
    EXPECT_EQ(noChannel, timeLine()->middleDateTime());

    notify(YQ::NotifySelectedChannel, &m_records[0]);
    struct Row {
        uint32_t from;
        const char* button;
        uint32_t to;
    };
    // The records start at +100, +300 and +500. From +350, inside the second, the buttons go to
    // the neighbours' starts and pass over its own at +300. At the ends they hold on to the
    // outermost record: "next" from +900 comes back to +500, and "pre" from +10 goes forward to
    // +100.
    const Row rows[] = {
        {kDay + 550, "nextRecordBtn", kDay + 500}, {kDay + 900, "nextRecordBtn", kDay + 500},
        {kDay + 150, "preRecordBtn", kDay + 100},  {kDay + 10, "preRecordBtn", kDay + 100},
        {kDay + 350, "nextRecordBtn", kDay + 500}, {kDay + 350, "preRecordBtn", kDay + 100},
        {kDay + 900, "firstRecordBtn", kDay + 100}, {kDay + 10, "lastRecordBtn", kDay + 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.button << " from +" << row.from - kDay);
        // Gives each row its own starting point, so the rows don't depend on one another.
        timeLine()->setMiddleDateTime(QDateTime::fromSecsSinceEpoch(row.from));
        click(row.button);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(row.to), timeLine()->middleDateTime());
    }
}

// Uses no fixture, because the bar has to be clicked before init() has given it a view.
TEST(BarWithoutView, ControlsDoNothingBeforeInitAndAfterUnInit)
{
    auto view = std::make_unique<RecordingView>();
    {
        PageTimeLineBar bar;
        EXPECT_EQ("timelineBar", bar.objectName());
        QTest::mouseClick(bar.findChild<QPushButton*>("forwardBtn"), Qt::LeftButton);
        bar.init(YQ::PlayBackTab, YQ::NormalState, view.get());
        QTest::mouseClick(bar.findChild<QPushButton*>("forwardBtn"), Qt::LeftButton);
        EXPECT_EQ(YQ::PlayControlForward, yqPlayController(view.get())->playControlType());
        // Taking the bar down while it plays also stops the view's controller. From then on
        // neither the button nor the speed slider may reach the view, although it still exists.
        bar.unInit(nullptr);
        EXPECT_EQ(YQ::PlayControlStop, yqPlayController(view.get())->playControlType());
        view->sent.clear();
        QTest::mouseClick(bar.findChild<QPushButton*>("forwardBtn"), Qt::LeftButton);
        bar.findChild<MySlider*>("playSpeedSlider")->setValue(1);
        EXPECT_EQ(YQ::PlayControlStop, yqPlayController(view.get())->playControlType());
        EXPECT_TRUE(view->sent.empty());
    }
    // The inner scope has already destroyed the bar, so the view goes second and the logic
    // instance last, the order the fixture keeps too.
    view.reset();
    YqLogic::ReleaseInstance();
}

// Backward play is off in this system; with it on, the left controls work.
TEST(BarWithBackwardPlay, BackButtonsAndLeftShuttlePlayBackward)
{
    // Switched on before the bar is built and initialised, so its left controls come up enabled.
    g_isEnablePlayBackBack = true;
    auto view = std::make_unique<RecordingView>();
    {
        PageTimeLineBar bar;
        bar.init(YQ::PlayBackTab, YQ::NormalState, view.get());
        PlayController* controller = yqPlayController(view.get());
        auto* back = bar.findChild<QPushButton*>("backBtn");
        EXPECT_TRUE(back->isEnabled());
        EXPECT_EQ("Back", back->toolTip());
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(YQ::PlayControlBackward, controller->playControlType());
        EXPECT_EQ(skin("stop.png", -1), iconOf(back));
        QTest::mouseClick(bar.findChild<QPushButton*>("preFrameBtn"), Qt::LeftButton);
        EXPECT_EQ(YQ::PlayControlPause, controller->playControlType());
        EXPECT_EQ(skin("play-left.png", 1), iconOf(back));
        // 3 is the backward play of the first click. The frame button then pauses (2) before it
        // steps back (6), just as its forward twin sends 2 and then 7.
        EXPECT_EQ((std::vector<int>{3, 2, 6}), view->codes(YQ::NotifyPlayControl));

        // With the flag off this same push gives 1/4 speed forward; now it means backward at 4x.
        emit bar.findChild<FlexibleSlider*>("playSlider")->handleDragging(0, 2);
        EXPECT_EQ(YQ::PlayControlBackward, controller->playControlType());
        EXPECT_EQ(YQ::PlaySpeed4_1, controller->playSpeed());
    }
    view.reset();
    YqLogic::ReleaseInstance();
    // The flag outlives the test, so it is put back for those that follow. The checks in this test
    // are all EXPECT, which don't return early, so a failed one doesn't skip this line.
    g_isEnablePlayBackBack = false;
}

TEST_F(Bar, PickerOpensAboveTheCursorNearTheScreenBottom)
{
    auto* picker = m_bar->findChild<TwoCalendarPicker*>();
    const QDateTime middle = QDateTime::fromSecsSinceEpoch(kDay);
    timeLine()->setMiddleDateTime(middle);
    // An index of -1 asks for the default screen.
    const int bottom = QApplication::desktop()->screenGeometry(-1).height();
    struct Row {
        int cursorY;
        bool above;
    };
    // One cursor position with room below it and one five pixels from the bottom edge, where the
    // picker has to open upwards.
    const Row rows[] = {{10, false}, {bottom - 5, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cursorY);
        // Closes the picker left open by the row before, so that each click opens it afresh.
        picker->hide();
        QCursor::setPos(40, row.cursorY);
        // Some window systems ignore a request to move the cursor. Without this check the
        // positions below would be compared with a place where the cursor isn't.
        ASSERT_EQ(row.cursorY, QCursor::pos().y());
        const int height = picker->height();
        click("dateTimeBtn");
        EXPECT_TRUE(picker->isVisible());
        // The window system may shift a popup by its frame: compare sides only.
        if (row.above)
            EXPECT_LT(picker->pos().y(), row.cursorY - height / 2);
        else
            EXPECT_GE(picker->pos().y(), row.cursorY);
    }
}
