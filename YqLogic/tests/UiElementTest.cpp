// The UI element interface and its notification channel, the page base,
// and the play controller's transition table.
#include "IClientUiElement.h"
#include "PageWidget.h"
#include "PlayController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The user pointer handed over at registration leads back to the object, which lets a plain static
// function record into the right instance. Types and data are pushed together, so equal positions
// in the two vectors belong to one notification.
struct Received {
    std::vector<YQ::NotifyType> types;
    std::vector<const void*> data;
    static int callback(const YQ::_NOTIFY_PARAM* notification, void* user)
    {
        auto* self = static_cast<Received*>(user);
        self->types.push_back(notification->type);
        self->data.push_back(notification->data);
        // An arbitrary result; the tests here do not look at it.
        return 7;
    }
};

// Overrides nothing, so the tests see the interface's default behaviour.
class Tile : public IClientUiElement
{
};

} // namespace

TEST(ClientUiElement, NotificationsReachOnlyTheNewestCallback)
{
    Tile tile;
    // The callback is static and shared by all elements, so one left over from elsewhere has to be
    // cleared before the test can begin with none.
    IClientUiElement::setNotifyCallBack(nullptr, nullptr);
    tile.notify(YQ::NotifyPlayControl, nullptr); // nothing registered: nothing happens

    Received first;
    Received second;
    int value = 3;
    IClientUiElement::setNotifyCallBack(&Received::callback, &first);
    tile.notify(YQ::NotifyPlayControl, &value);
    tile.notify(YQ::NotifyHideMessage, nullptr);
    // Registering replaces the former callback instead of adding to it: first keeps its two
    // notifications, and the mode change goes to second alone.
    IClientUiElement::setNotifyCallBack(&Received::callback, &second);
    tile.notify(YQ::NotifyMode, &value);
    // Both receivers are locals of this test, so the registration must end before they do.
    IClientUiElement::setNotifyCallBack(nullptr, nullptr);

    EXPECT_EQ((std::vector<YQ::NotifyType>{YQ::NotifyPlayControl, YQ::NotifyHideMessage}), first.types);
    EXPECT_EQ((std::vector<const void*>{&value, nullptr}), first.data);
    EXPECT_EQ((std::vector<YQ::NotifyType>{YQ::NotifyMode}), second.types);
}

TEST(ClientUiElement, DefaultsStoreTabStateAndModeButInitDoesNot)
{
    Tile tile;
    EXPECT_EQ(0, tile.tab());
    EXPECT_EQ(0, tile.state());
    EXPECT_EQ(0, tile.mode());
    // The default init ignores its arguments; the tab changes only through setTab below.
    tile.init(YQ::PlayBackTab, YQ::SettingState, nullptr);
    EXPECT_EQ(0, tile.tab());
    tile.setTab(YQ::PlayBackTab);
    tile.setState(YQ::SettingState);
    tile.setMode(YQ::FullScreenMode);
    EXPECT_EQ(YQ::PlayBackTab, tile.tab());
    EXPECT_EQ(YQ::SettingState, tile.state());
    EXPECT_EQ(YQ::FullScreenMode, tile.mode());
    EXPECT_EQ(nullptr, tile.menu());
}

TEST(PageWidget, DefaultPageDataAndTheInterfaceThroughTheMetaObject)
{
    PageWidget page;
    YQ::_PageData data = page.pageData();
    EXPECT_TRUE(data.name.isEmpty());
    EXPECT_EQ(nullptr, data.viewNode);
    EXPECT_FALSE(data.carousel);
    EXPECT_TRUE(data.independentWindow);
    EXPECT_STREQ("PageWidget", page.metaObject()->className());
    // The lookup by name returns a plain void pointer to the interface part of the page. That part
    // may lie at another address than the page itself, hence the cast before comparing.
    void* cast = page.qt_metacast("IClientUiElement");
    EXPECT_EQ(static_cast<IClientUiElement*>(&page), cast);
    EXPECT_EQ(static_cast<IClientUiElement*>(&page), qobject_cast<IClientUiElement*>(&page));
}

namespace {

using P = YQ::PlayControlType;

// Drives a fresh controller into a state: 0, 1, 3, 4, or 2 paused after 3
// or 4.
void enter(PlayController& controller, int state, int pausedFrom)
{
    // State 0 is a fresh controller and needs no call. A stop is ignored there, as the table's
    // first row shows, so state 1 is reached by playing first and then stopping.
    if (state == 1) {
        controller.setPlayControlType(YQ::PlayControlForward, false);
        controller.setPlayControlType(YQ::PlayControlStop, false);
    } else if (state == 3 || state == 4) {
        controller.setPlayControlType(static_cast<P>(state), false);
    } else if (state == 2) {
        // The pause remembers the direction it interrupted, so state 2 comes in two kinds that the
        // state number alone does not tell apart.
        controller.setPlayControlType(static_cast<P>(pausedFrom), false);
        controller.setPlayControlType(YQ::PlayControlPause, false);
    }
}

// The first two fields are the arguments for enter, the next two the call under test, and the last
// two the state and the signals expected from it. The value of pausedFrom counts only for state 2.
struct Transition {
    int state;
    int pausedFrom;
    int request;
    bool drag;
    int after;
    std::vector<int> emitted;
};

} // namespace

TEST(PlayController, TransitionTable)
{
    // The spy keeps signal arguments as QVariants, for which the enum must be known to the
    // meta-object system.
    qRegisterMetaType<YQ::PlayControlType>("PlayControlType");
    // To read a row: {3, 0, 6, false, 2, {2, 6}} starts in backward play and requests 6; the
    // controller pauses first, announces 2 and then 6, and stays at 2. Requesting the direction
    // already playing toggles to pause, as in {3, 0, 3, false, 2, {2}}, but with drag set it
    // leaves the state alone and emits nothing.
    const std::vector<Transition> table = {
        // not started (0 and 1)
        {0, 0, 1, false, 0, {}}, {0, 0, 2, false, 0, {}}, {0, 0, 3, false, 3, {3}}, {0, 0, 4, false, 4, {4}},
        {0, 0, 5, false, 0, {}}, {0, 0, 6, false, 0, {}}, {0, 0, 7, false, 0, {}}, {1, 0, 1, false, 1, {}},
        {1, 0, 3, false, 3, {3}}, {1, 0, 4, true, 4, {4}}, {1, 0, 6, false, 1, {}},
        // playing backward
        {3, 0, 1, false, 1, {1}}, {3, 0, 2, false, 2, {2}}, {3, 0, 3, false, 2, {2}}, {3, 0, 3, true, 3, {}},
        {3, 0, 4, false, 3, {}}, {3, 0, 5, false, 3, {}}, {3, 0, 6, false, 2, {2, 6}}, {3, 0, 7, false, 2, {2, 7}},
        // playing forward
        {4, 0, 1, false, 1, {1}}, {4, 0, 2, false, 2, {2}}, {4, 0, 3, false, 4, {}}, {4, 0, 4, false, 2, {2}},
        {4, 0, 4, true, 4, {}}, {4, 0, 5, false, 4, {}}, {4, 0, 6, false, 2, {2, 6}}, {4, 0, 7, false, 2, {2, 7}},
        // paused after forward: either play request resumes forward
        {2, 4, 1, false, 1, {1}}, {2, 4, 2, false, 2, {}}, {2, 4, 3, false, 4, {4}}, {2, 4, 4, false, 4, {4}},
        {2, 4, 5, false, 4, {4}}, {2, 4, 6, false, 2, {6}}, {2, 4, 7, false, 2, {7}},
        // paused after backward
        {2, 3, 3, false, 3, {3}}, {2, 3, 4, true, 3, {3}}, {2, 3, 5, false, 3, {3}},
        // numbers outside 1..7 change nothing
        {4, 0, 0, false, 4, {}}, {4, 0, 8, false, 4, {}},
    };
    // A new controller for each row keeps the remembered pause direction of one row out of the
    // next.
    for (const Transition& row : table) {
        PlayController controller;
        enter(controller, row.state, row.pausedFrom);
        // Confirms that enter got to the starting state; otherwise the row would test a different
        // transition.
        ASSERT_EQ(row.state, controller.playControlType());
        // Attached only after enter, so the signals of the setup are not counted.
        QSignalSpy spy(&controller, &PlayController::playControlTypeChanged);
        controller.setPlayControlType(static_cast<P>(row.request), row.drag);
        std::vector<int> emitted;
        for (const QList<QVariant>& args : spy)
            emitted.push_back(static_cast<int>(args.at(0).value<YQ::PlayControlType>()));
        EXPECT_EQ(row.after, controller.playControlType())
            << "state " << row.state << " request " << row.request << " drag " << row.drag;
        EXPECT_EQ(row.emitted, emitted) << "state " << row.state << " request " << row.request;
    }
}

TEST(PlayController, StopFromPauseKeepsNothingStartedButStartsBackwardNext)
{
    PlayController controller;
    EXPECT_EQ(YQ::PlaySpeed1_1, controller.playSpeed());
    EXPECT_EQ(QD_SEARCH_MODE_BY_TIME, controller.playbackMode());
    EXPECT_FALSE(controller.playTime().isValid());
    controller.setPlayControlType(YQ::PlayControlForward, false);
    controller.setPlayControlType(YQ::PlayControlPause, false);
    // Forward, pause and stop lead through 4 and 2 to 1, and isNotStart holds for 1. The forward
    // remembered by the pause must not steer the backward request that follows.
    controller.setPlayControlType(YQ::PlayControlStop, false);
    EXPECT_TRUE(controller.isNotStart());
    controller.setPlayControlType(YQ::PlayControlBackward, false);
    EXPECT_TRUE(controller.isPlayingBack());
    // A pause now remembers backward, not the forward of before.
    controller.setPlayControlType(YQ::PlayControlPause, false);
    // Forward is requested, yet backward resumes: while paused, a play request continues the
    // remembered direction.
    controller.setPlayControlType(YQ::PlayControlForward, false);
    EXPECT_TRUE(controller.isPlayingBack());
}
