// The tool bar over a recording notify callback: what every button sends,
// the layout menu, the PTZ panel and the time picker, and how the bar
// follows the workspace it is told about.
#include <YqToolBar.h>

#include <CalendarPicker.h>
#include <LayoutTable.h>
#include <RingControlButton.h>
#include <YqLogic.h>
#include <yq/YqRecords.h>

#include <QAction>
#include <QButtonGroup>
#include <QDateTime>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs after the last test has finished, when no fixture and so no bar is left that could still
// use YqLogic. Releasing it in a fixture's TearDown instead would pull it away between tests.
class LocatorRelease : public ::testing::Environment {
public:
    void TearDown() override { YqLogic::ReleaseInstance(); }
};

// Registration has to happen before the tests start, and a namespace-scope initializer does that
// without a main of its own. GoogleTest takes ownership of the environment, so it must not be
// deleted here; the pointer exists only to give the call a place to run.
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new LocatorRelease);

// One notification as the main window would see it, its payload copied
// while the call lasts.
struct Sent {
    int type = 0;
    // Kept as an address to compare, never to be read through later: the payload need not outlive
    // the notification.
    const void* data = nullptr;
    YQ::_TOOLBAR_COMMAND command{};
    // A copy of what command.argument pointed at, because that pointer may dangle once the
    // callback has returned.
    QDateTime argument;
    int value = 0;
    __tagQdPtzParam ptz{};
};

struct Recorder {
    std::vector<Sent> sent;

    // A static member, since the callback is passed as a function pointer; the recorder comes back
    // through user, the second argument SetUp gives to setNotifyCallBack. The type decides how
    // data is read, so a type added to the tests with a payload of its own needs its own case
    // here.
    static int callback(const YQ::_NOTIFY_PARAM* notification, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        Sent one;
        one.type = notification->type;
        one.data = notification->data;
        if (notification->data != nullptr) {
            switch (notification->type) {
            case YQ::NotifyToolBarCommand:
                // Copied whole, because expectSent compares the record as raw bytes rather than
                // field by field.
                std::memcpy(&one.command, notification->data, sizeof one.command);
                if (one.command.argument != nullptr)
                    one.argument = *one.command.argument;
                break;
            case YQ::NotifyExportCheck:
                one.value = *static_cast<const bool*>(notification->data) ? 1 : 0;
                break;
            case YQ::NotifyTabType:
            case YQ::NotifyMode:
                one.value = *static_cast<const int*>(notification->data);
                break;
            case YQ::NotifyPtz:
                std::memcpy(&one.ptz, notification->data, sizeof one.ptz);
                break;
            // Types without a case keep value at 0, which is also the default in Expect, so a row
            // naming just the type matches them.
            default:
                break;
            }
        }
        self->sent.push_back(one);
        return 0;
    }
};

// What one notification must carry: for 7 the command record's fields
// (everything else zero), for 3, 5 and 32 the value.
struct Expect {
    // Trailing fields may be left out of a row and are then 0. A row that needs only the value
    // still writes the two before it, as in {YQ::NotifyTabType, 0, 0, YQ::EMapTab}.
    int type;
    int command = 0;
    int layout = 0;
    int value = 0;
};

// Shorthand for a row of the command type: command(1, 0, 3) expects command 1 with layout 0 and
// value 3, and command(4) expects both of them to be 0.
Expect command(int id, int layout = 0, int value = 0)
{
    return {YQ::NotifyToolBarCommand, id, layout, value};
}

YQ::_TOOLBAR_COMMAND zeroedCommand(int id, int layout, int value)
{
    YQ::_TOOLBAR_COMMAND record;
    // Clears the whole record, padding and fields not set below included, so that memcmp against a
    // sent record also catches a stray value in a field no test names.
    std::memset(&record, 0, sizeof record);
    record.command = id;
    record.layoutType = layout;
    record.value = value;
    return record;
}

// Checks number, order and content of the notifications. The ASSERT inside leaves only this
// function, so a caller goes on after a mismatch and must not take the expected count for granted.
void expectSent(const std::vector<Expect>& expected, const std::vector<Sent>& sent, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    // Stops here on a different count, as the loop below would otherwise index past the end of
    // sent.
    ASSERT_EQ(expected.size(), sent.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].type, sent[i].type) << i;
        if (expected[i].type == YQ::NotifyToolBarCommand) {
            const YQ::_TOOLBAR_COMMAND want = zeroedCommand(expected[i].command, expected[i].layout, expected[i].value);
            EXPECT_EQ(0, std::memcmp(&want, &sent[i].command, sizeof want))
                << "command " << sent[i].command.command << " layout " << sent[i].command.layoutType << " value "
                << sent[i].command.value;
        } else {
            EXPECT_EQ(expected[i].value, sent[i].value) << i;
        }
    }
}

std::vector<QString> names(std::initializer_list<const char*> list)
{
    std::vector<QString> result;
    for (const char* name : list)
        result.push_back(QString::fromLatin1(name));
    return result;
}

// Which workspace the bar is told about.
enum class Page { Live, Playback, Map };

// Gives each test a fresh bar and an empty recorder. The bar is built before SetUp installs the
// callback, so whatever its constructor might send is not recorded.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IClientUiElement::setNotifyCallBack(&Recorder::callback, &recorder);
        bar.resize(1900, 48);
    }
    // The callback is static state holding the address of this fixture's recorder, so it has to be
    // cleared before the recorder is destroyed. The bar's destructor runs after this and can no
    // longer reach it either.
    void TearDown() override { IClientUiElement::setNotifyCallBack(nullptr, nullptr); }

    // Plays the main window's part when the current workspace changes. The record lives on the
    // stack for the length of the call, which is enough because setNotify is called directly and
    // not queued.
    void showPage(int pageType, int tabKind = 0)
    {
        YQ::_PageData page;
        page.pageType = pageType;
        page.tabKind = tabKind;
        YQ::_NOTIFY_PARAM notification;
        notification.type = YQ::NotifyPageData;
        notification.data = &page;
        bar.setNotify(&notification);
    }
    // Live view and playback share LivePlayPage and differ only in tabKind, 0 against 1; the map
    // has a page type of its own.
    void showPage(Page page)
    {
        if (page == Page::Map)
            showPage(YQ::EMapPage);
        else
            showPage(YQ::LivePlayPage, page == Page::Playback ? 1 : 0);
    }
    // Sends any other notification with the pointer as given. The type fixes what data must point
    // to: a bool for NotifyTileScale, for example.
    void tell(YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = type;
        notification.data = data;
        bar.setNotify(&notification);
    }
    // Looks up by type and object name together, so push buttons and plain group widgets need T
    // spelled out. A miss is reported but still returns null, since ASSERT cannot be used in a
    // function that returns a value; callers that must not go on add their own ASSERT_NE.
    template <typename T = QToolButton>
    T* find(const char* name)
    {
        T* found = bar.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    // isVisibleTo ignores whether the bar itself is on screen, so this works in tests that never
    // call bar.show().
    bool shown(const char* name) { return find<QWidget>(name)->isVisibleTo(&bar); }
    // Collects every checked tool button of the bar, page and scale buttons alike, in findChildren
    // order. Expected lists must follow that order: the page button comes before the scale button.
    std::vector<QString> checkedButtons()
    {
        std::vector<QString> names;
        for (QToolButton* button : bar.findChildren<QToolButton*>()) {
            if (button->isChecked())
                names.push_back(button->objectName());
        }
        return names;
    }

    Recorder recorder;
    YqToolBar bar;
};

// One row: the button, a workspace in which it is visible, and what a single click must send, in
// order.
struct Click {
    const char* name;
    Page page;
    std::vector<Expect> expected;
};

TEST_F(ToolBarTest, EveryButtonSendsItsNotification)
{
    const std::vector<Click> clicks = {
        {"liveViewBtn", Page::Map, {{YQ::NotifyTabType, 0, 0, YQ::RealPlayTab}}},
        {"playbackBtn", Page::Live, {{YQ::NotifyTabType, 0, 0, YQ::PlayBackTab}}},
        {"eMapBtn", Page::Live, {{YQ::NotifyTabType, 0, 0, YQ::EMapTab}}},
        {"deviceMgrBtn", Page::Live, {command(18)}},
        {"layout1x1Btn", Page::Live, {command(2, QD_LAYOUT_1X1), {YQ::NotifyTileScaleStale}}},
        {"layout2x2Btn", Page::Live, {command(2, QD_LAYOUT_2X2), {YQ::NotifyTileScaleStale}}},
        {"layout3x3Btn", Page::Playback, {command(2, QD_LAYOUT_3X3), {YQ::NotifyTileScaleStale}}},
        {"layout4x4Btn", Page::Live, {command(2, QD_LAYOUT_4X4), {YQ::NotifyTileScaleStale}}},
        {"stretchOffBtn", Page::Live, {command(1, 0, 0)}},
        {"stretchOnBtn", Page::Live, {command(1, 0, 1)}},
        {"zoom1Btn", Page::Live, {command(1, 0, 2)}},
        {"zoom2Btn", Page::Playback, {command(1, 0, 3)}},
        {"zoom3Btn", Page::Live, {command(1, 0, 4)}},
        {"snapshotBtn", Page::Live, {command(4)}},
        {"stopAllBtn", Page::Live, {command(5)}},
        {"startAllBtn", Page::Live, {command(6)}},
        {"ptzBtn", Page::Live, {{YQ::NotifyUnused15}}},
        {"fullScreenBtn", Page::Live, {{YQ::NotifyMode, 0, 0, YQ::FullScreenMode}}},
        {"exportBtn", Page::Playback, {{YQ::NotifyExport}}},
        {"selectAllBtn", Page::Playback, {{YQ::NotifyExportCheck, 0, 0, 1}}},
        {"goToTimeBtn", Page::Playback, {}},
        {"mapViewBtn", Page::Map, {command(22)}},
        {"mapEditBtn", Page::Map, {command(23)}},
        {"deleteMapBtn", Page::Map, {command(24)}},
        // The deleted items' editor goes with them.
        {"deleteItemsBtn", Page::Map, {command(25), Expect{YQ::NotifyEMapRemovePanel}}},
        {"recorderPlaybackBtn", Page::Live, {command(13)}},
        {"exportListBtn", Page::Map, {command(14)}},
        {"alarmListBtn", Page::Live, {command(15)}},
        {"viewSetupBtn", Page::Live, {command(16)}},
        {"optionsBtn", Page::Live, {command(17)}},
        {"storeScheduleBtn", Page::Live, {command(19)}},
        {"userMgrBtn", Page::Live, {command(20)}},
        {"aboutBtn", Page::Live, {command(21)}},
        {"logoutBtn", Page::Map, {command(0)}},
    };

    // The table covers every button of the bar (the layout menu has its
    // own test), each named, typed and drawn from the skin.
    QSet<QString> inTable;
    // The two sets must be equal, so a new button without a row fails the test just as a row
    // without a button does.
    for (const Click& click : clicks)
        inTable.insert(QString::fromLatin1(click.name));
    inTable.insert(QStringLiteral("layoutMenuBtn"));
    QSet<QString> onBar;
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        onBar.insert(button->objectName());
        EXPECT_FALSE(button->property("buttonType").toString().isEmpty()) << button->objectName().toStdString();
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    }
    EXPECT_EQ(inTable, onBar);

    bar.show();
    for (const Click& click : clicks) {
        // Set anew for each row, because page buttons clicked in earlier rows switch the bar and
        // could leave this row's button hidden.
        showPage(click.page);
        QToolButton* button = find(click.name);
        ASSERT_TRUE(button->isVisible()) << click.name;
        // Cleared after the page change so that only what the click sends is compared.
        recorder.sent.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        expectSent(click.expected, recorder.sent, QString::fromLatin1(click.name));
        // Export carries the button itself as its data, so the recorded address is compared with
        // the button seen as a QWidget. at(0) throws instead of reading past the end if nothing
        // was sent.
        if (QString::fromLatin1(click.name) == QLatin1String("exportBtn")) {
            EXPECT_EQ(static_cast<const void*>(static_cast<QWidget*>(button)), recorder.sent.at(0).data);
        }
    }

    // The select-all button sends its new state each time.
    recorder.sent.clear();
    // The click in the table turned the button on and sent 1; this second one turns it off and
    // must send 0.
    QTest::mouseClick(find("selectAllBtn"), Qt::LeftButton);
    expectSent({{YQ::NotifyExportCheck, 0, 0, 0}}, recorder.sent, QStringLiteral("selectAllBtn again"));
}

TEST_F(ToolBarTest, LayoutMenuOffersEveryLayoutOfTheTable)
{
    auto* menu = find<QMenu>("layoutMenu");
    ASSERT_NE(nullptr, menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(22, actions.size());
    // An action's position is also its layout number: the action at 5 is named layoutAction5 and
    // sends command 2 with layout 5. Reordering the menu would break that link.
    for (int layout = 0; layout < actions.size(); ++layout) {
        EXPECT_EQ(getLayoutName(static_cast<__enumQdViewLayoutType>(layout)), actions[layout]->text());
        EXPECT_EQ(QStringLiteral("layoutAction%1").arg(layout), actions[layout]->objectName());
        recorder.sent.clear();
        // Triggers the action directly, so the popup menu never has to open.
        actions[layout]->trigger();
        expectSent({command(2, layout), {YQ::NotifyTileScaleStale}}, recorder.sent, actions[layout]->objectName());
    }
}

TEST_F(ToolBarTest, TimePickerGoesToTheChosenTime)
{
    // The button that opens the picker sits in the playback group, which is hidden in live view.
    showPage(Page::Playback);
    bar.show();
    QTest::mouseClick(find("goToTimeBtn"), Qt::LeftButton);
    auto* picker = bar.findChild<CalendarPicker*>();
    ASSERT_NE(nullptr, picker);
    ASSERT_TRUE(picker->isVisible());

    QDateTime chosen(QDate(2023, 11, 5), QTime(14, 30, 15));
    picker->setDateTime(chosen);
    QPushButton* goTo = nullptr;
    for (QPushButton* button : picker->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Go to"))
            goTo = button;
    }
    ASSERT_NE(nullptr, goTo);
    recorder.sent.clear();
    QTest::mouseClick(goTo, Qt::LeftButton);

    ASSERT_EQ(1u, recorder.sent.size());
    const Sent& sent = recorder.sent[0];
    EXPECT_EQ(YQ::NotifyToolBarCommand, sent.type);
    // Only checked for null; the time itself is compared through the copy the recorder took during
    // the call.
    EXPECT_NE(nullptr, sent.command.argument);
    EXPECT_EQ(chosen, sent.argument);
    YQ::_TOOLBAR_COMMAND want = zeroedCommand(12, 0, 0);
    // The address cannot be known beforehand, so it is taken from the sent record; the memcmp then
    // checks all the other bytes against command 12 with layout and value 0.
    want.argument = sent.command.argument;
    EXPECT_EQ(0, std::memcmp(&want, &sent.command, sizeof want));
    EXPECT_FALSE(picker->isVisible());
}

// Each control sends two notifications with the same command: kind 1 on press and kind 2 on
// release. Zoom in, for example, gives kind 1 command 7, then kind 2 command 7. A missing second
// one would leave the movement without its stop.
TEST_F(ToolBarTest, PtzPanelStartsOnPressAndStopsOnRelease)
{
    showPage(Page::Live);
    bar.show();
    QTest::mouseClick(find("ptzBtn"), Qt::LeftButton);
    ASSERT_TRUE(find<QWidget>("ptzPanel")->isVisible());

    struct Press {
        const char* name;
        int command;
    };
    const Press lens[] = {
        {"ptzZoomInBtn", 7},    {"ptzZoomOutBtn", 8},  {"ptzFocusNearBtn", 9},
        {"ptzFocusFarBtn", 10}, {"ptzIrisOpenBtn", 11}, {"ptzIrisCloseBtn", 12},
    };
    for (const Press& press : lens) {
        auto* button = find<QPushButton>(press.name);
        ASSERT_NE(nullptr, button);
        recorder.sent.clear();
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        ASSERT_EQ(2u, recorder.sent.size()) << press.name;
        EXPECT_EQ(YQ::NotifyPtz, recorder.sent[0].type);
        EXPECT_EQ(1, recorder.sent[0].ptz.kind) << press.name;
        EXPECT_EQ(press.command, recorder.sent[0].ptz.command) << press.name;
        EXPECT_EQ(2, recorder.sent[1].ptz.kind) << press.name;
        EXPECT_EQ(press.command, recorder.sent[1].ptz.command) << press.name;
        EXPECT_EQ(0, recorder.sent[1].ptz.value);
    }

    // Ring sectors by direction, measured from the centre of the 100 x 100
    // ring; the centre disc moves nothing.
    struct Sector {
        QPoint at;
        int command;
    };
    // Every point lies about 38 pixels from the centre (50, 50), with y growing downwards. {88,
    // 50} is 38 to the right and {77, 23} is 27 right and 27 up. The rows go counter-clockwise
    // from the right in steps of 45 degrees.
    const Sector sectors[] = {
        {{88, 50}, 16}, {{77, 23}, 18}, {{50, 12}, 13}, {{23, 23}, 17},
        {{12, 50}, 15}, {{23, 77}, 19}, {{50, 88}, 14}, {{77, 77}, 20},
    };
    auto* ring = find<RingControlButton>("ptzRing");
    ASSERT_NE(nullptr, ring);
    for (const Sector& sector : sectors) {
        recorder.sent.clear();
        // The position has to be given: without one QTest clicks the middle of the widget, which
        // here is the disc that sends nothing.
        QTest::mousePress(ring, Qt::LeftButton, Qt::NoModifier, sector.at);
        QTest::mouseRelease(ring, Qt::LeftButton, Qt::NoModifier, sector.at);
        ASSERT_EQ(2u, recorder.sent.size()) << sector.command;
        EXPECT_EQ(1, recorder.sent[0].ptz.kind);
        EXPECT_EQ(sector.command, recorder.sent[0].ptz.command);
        EXPECT_EQ(2, recorder.sent[1].ptz.kind);
        EXPECT_EQ(sector.command, recorder.sent[1].ptz.command);
    }
    recorder.sent.clear();
    QTest::mousePress(ring, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(ring, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(recorder.sent.empty());
}

// One workspace and what the bar must show for it: the three groups, the PTZ button and the
// checked page button.
struct Workspace {
    int initTab;   // 0: no init
    int pageType;  // -1: no page data
    int tabKind;
    bool live;
    bool playback;
    bool map;
    bool ptz;      // offered: live view only
    const char* checked;  // page button, or nullptr
};

// A single bar goes through all rows, so each init must also wipe what the row before left behind.
// Without page data, or with an empty page, the tab given to init decides. Otherwise the page
// wins: the row with RealPlayTab and LivePlayPage of kind 1 shows playback.
TEST_F(ToolBarTest, GroupsAndPageButtonFollowTheWorkspace)
{
    const Workspace workspaces[] = {
        {YQ::RealPlayTab, -1, 0, true, false, false, true, "liveViewBtn"},
        {YQ::PlayBackTab, -1, 0, true, true, false, false, "playbackBtn"},
        {YQ::EMapTab, -1, 0, false, false, true, false, "eMapBtn"},
        {YQ::PlayBackTab, YQ::EmptyPage, 0, true, true, false, false, "playbackBtn"},
        {YQ::RealPlayTab, YQ::LivePlayPage, 0, true, false, false, true, "liveViewBtn"},
        {YQ::RealPlayTab, YQ::LivePlayPage, 1, true, true, false, false, "playbackBtn"},
        {YQ::RealPlayTab, YQ::RecorderPlaybackPage, 0, false, true, false, false, nullptr},
        {YQ::RealPlayTab, YQ::EMapPage, 0, false, false, true, false, "eMapBtn"},
        {YQ::RealPlayTab, YQ::DeviceManagementPage, 0, false, false, false, false, "deviceMgrBtn"},
        {YQ::RealPlayTab, YQ::ExportListPage, 0, false, false, false, false, nullptr},
        {YQ::RealPlayTab, YQ::UserManagementPage, 0, false, false, false, false, nullptr},
    };
    for (const Workspace& workspace : workspaces) {
        SCOPED_TRACE(::testing::Message() << "tab " << workspace.initTab << " page " << workspace.pageType << " kind "
                                          << workspace.tabKind);
        bar.init(static_cast<YQ::TabType>(workspace.initTab), YQ::NormalState, nullptr);
        EXPECT_EQ(workspace.initTab, bar.tab());
        if (workspace.pageType >= 0)
            showPage(workspace.pageType, workspace.tabKind);
        EXPECT_TRUE(shown("pageGroup"));
        EXPECT_TRUE(shown("toolsGroup"));
        EXPECT_EQ(workspace.live, shown("liveGroup"));
        EXPECT_EQ(workspace.playback, shown("playbackGroup"));
        EXPECT_EQ(workspace.map, shown("mapGroup"));
        EXPECT_EQ(workspace.ptz, shown("ptzBtn"));
        std::vector<QString> expected;
        // With no name the expected list stays empty, which demands that no button at all is
        // checked, scale buttons included.
        if (workspace.checked != nullptr)
            expected.push_back(QString::fromLatin1(workspace.checked));
        EXPECT_EQ(expected, checkedButtons());
    }

    bar.unInit(nullptr);
    EXPECT_EQ(0, bar.tab());
    EXPECT_FALSE(shown("liveGroup"));
    EXPECT_FALSE(shown("playbackGroup"));
    EXPECT_FALSE(shown("mapGroup"));
    EXPECT_TRUE(checkedButtons().empty());
}

// The recorder answers nothing and no new page data arrives, so the bar has to change its tab and
// groups by itself on the click.
TEST_F(ToolBarTest, PageButtonsSwitchTheBarOnTheSameLivePage)
{
    bar.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    showPage(YQ::LivePlayPage, 0);
    bar.show();
    QTest::mouseClick(find("playbackBtn"), Qt::LeftButton);
    EXPECT_TRUE(shown("playbackGroup"));
    EXPECT_EQ(YQ::PlayBackTab, bar.tab());
    QTest::mouseClick(find("liveViewBtn"), Qt::LeftButton);
    EXPECT_FALSE(shown("playbackGroup"));
    EXPECT_TRUE(shown("ptzBtn"));
    EXPECT_EQ(YQ::RealPlayTab, bar.tab());
}

TEST_F(ToolBarTest, ScaleButtonsFollowTheClickedTile)
{
    showPage(Page::Live);
    bar.show();
    QTest::mouseClick(find("zoom2Btn"), Qt::LeftButton);
    EXPECT_EQ(names({"liveViewBtn", "zoom2Btn"}), checkedButtons());

    const bool one = true;
    const bool other = false;
    // True means scale 1 and checks zoom1Btn. False only says that the scale is something else,
    // not which, so no scale button may stay checked.
    tell(YQ::NotifyTileScale, &one);
    EXPECT_EQ(names({"liveViewBtn", "zoom1Btn"}), checkedButtons());
    tell(YQ::NotifyTileScale, &other);
    EXPECT_EQ(names({"liveViewBtn"}), checkedButtons());

    QTest::mouseClick(find("stretchOnBtn"), Qt::LeftButton);
    // This type carries no data, so here a null pointer must not make the bar ignore the
    // notification.
    tell(YQ::NotifyTileScaleStale, nullptr);
    EXPECT_EQ(names({"liveViewBtn"}), checkedButtons());
}

TEST_F(ToolBarTest, NullDataChangesNothingAndSendsNothing)
{
    bar.init(YQ::PlayBackTab, YQ::NormalState, nullptr);
    // Checks a scale button first, so the test can see that the null notifications leave it alone;
    // the command this click sends is cleared afterwards.
    QTest::mouseClick(find("zoom3Btn"), Qt::LeftButton);
    recorder.sent.clear();

    bar.setNotify(nullptr);
    tell(YQ::NotifyPageData, nullptr);
    tell(YQ::NotifyTileScale, nullptr);
    tell(YQ::NotifyShowMessage, nullptr);

    EXPECT_TRUE(shown("playbackGroup"));
    EXPECT_EQ(names({"playbackBtn", "zoom3Btn"}), checkedButtons());
    EXPECT_TRUE(recorder.sent.empty());
}

TEST_F(ToolBarTest, SelectIndexChecksThatPageButtonOnly)
{
    bar.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    bar.selectIndex(3);
    EXPECT_EQ(names({"deviceMgrBtn"}), checkedButtons());
    // -1 and 4 lie just outside the valid range 0 to 3, so an off-by-one in the bounds check would
    // show up here.
    for (int outside : {-1, 4, 100})
        bar.selectIndex(outside);
    EXPECT_EQ(names({"deviceMgrBtn"}), checkedButtons());
    // Checking a button from code must stay silent; only a user's click may send the tab change.
    EXPECT_TRUE(recorder.sent.empty());
}

} // namespace
