// The tile's bars: its context menu, title bar and compact tool bar, and its
// property panel, over the client SDK's test plug-ins.
#include "TileFixture.h"
#include "VideoWndMacToolBar.h"
#include "VideoWndMenu.h"
#include "VideoWndPlayWidget.h"
#include "VideoWndProperty.h"

#include <SimpleTimeLine.h>
#include <SkinMgr.h>
#include <ViewGroupListModel.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <set>

using namespace tile_test;

namespace {

// A negative cell is passed on as -1 for both of the last two arguments; any other cell goes with
// a 0. So skinImage("play-right.png", 1, 24) asks for a 24 by 24 size with 1 and 0, while the
// defaults ask for size 0 by 0 with -1 and -1.
QImage skinImage(const char* file, int cell = -1, int size = 0)
{
    return yqSkinMgr()->getPixmap("PlayView", file, QSize(size, size), cell, cell < 0 ? -1 : 0).toImage();
}

// The picture an icon shows at the size of the picture it was made from.
QImage iconImage(const QIcon& icon, const QImage& like)
{
    // QImage's comparison also looks at the pixel format, so the icon's picture is converted to
    // the format of the picture it is held against. Without this, equal pixels in two formats
    // would count as different.
    return icon.pixmap(like.size()).toImage().convertToFormat(like.format());
}

// A null expected picture never matches. Otherwise a skin picture that failed to load would equal
// an empty icon and the check would pass without proving anything.
bool sameIcon(const QIcon& icon, const QImage& expected)
{
    return !expected.isNull() && iconImage(icon, expected) == expected;
}

// Cuts one square out of the top row of a sprite. x is a pixel offset and not a cell index: the
// tests pass 0, 52 and 78.
QImage spriteCell(const char* file, int x)
{
    return skinImage(file).copy(x, 0, VideoWndMenu::kCell, VideoWndMenu::kCell);
}

// The action types a spy saw, with their parameters checked to be null.
std::vector<int> types(const QSignalSpy& spy)
{
    // Returns one entry for each recorded signal, in the order sent, so comparing with a
    // one-element list proves both the type and that it was sent once. The null check does not end
    // the loop, so the list is complete even when that check fails.
    std::vector<int> out;
    for (const QList<QVariant>& call : spy) {
        out.push_back(call.at(0).toInt());
        EXPECT_EQ(nullptr, call.at(1).value<void*>());
    }
    return out;
}

} // namespace

// Adds to the base fixture a fisheye camera, a fixed time zone and a store for tree nodes. The
// camera has to be in the content before startWorld is given it. Tests that need no lens use the
// channels of the base content.
class TileChrome : public TileTest {
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        // Play times read as UTC, whatever the machine's zone.
        qputenv("TZ", "UTC");
        // The C library picks up a changed TZ when tzset runs; setting the environment variable
        // alone does not make it do so.
        tzset();
        CClientContent data = tileContent();
        // The lens is a device of its own with one channel, "ch-fe", which refers to it by the id
        // "dev-fe". The two ids must agree with those given to nodeOn in the fisheye test.
        __tagQdDeviceParam lens = sdk_test::deviceRecord(13, QD_DEVICE_TYPE_FISHEYE, "10.0.9.2", "dev-fe");
        qd::writeText(lens.serverGuid, "server-1");
        qd::writeText(lens.name, "Lobby lens");
        data.devices.push_back(lens);
        data.channels.push_back(channel("ch-fe", "dev-fe", "Lobby"));
        startWorld(data);
    }

    void TearDown() override
    {
        // The base class is torn down first and the nodes are released after it, because tiles
        // were handed these pointers through setNode and they must stay valid until the tiles are
        // dealt with.
        TileTest::TearDown();
        for (CTreeNodeInfo* node : m_ownNodes)
            CTreeNodeInfo::ReleaseTreeNode(node);
    }

    // Builds a channel node from a single record and keeps it in m_ownNodes. The fixture owns the
    // result and releases it in TearDown, so a test must not release it itself.
    CTreeNodeInfo* nodeOn(const std::string& guid, const std::string& device)
    {
        __tagQdChannelParam record = channel(guid, device, "");
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &record, 1);
        m_ownNodes.push_back(node);
        return node;
    }

    // Asking the tile for its menu is also what brings the entries up to date, so tests call this
    // again after changing the tile and often drop the result. They go on using the pointer from
    // an earlier call, which relies on the tile handing out the same menu object. The cast is
    // unchecked; menu() may return null, and the null passes through.
    static VideoWndMenu* menuOf(VideoWnd* tile) { return static_cast<VideoWndMenu*>(tile->menu()); }

    // Nodes made by nodeOn, owned by the fixture until TearDown releases them.
    std::vector<CTreeNodeInfo*> m_ownNodes;
};

// --- context menu -----------------------------------------------------------

TEST_F(TileChrome, MenuEnablesEntriesByTabUserStopAndRecorderPlayback)
{
    struct Case {
        const char* what;
        YQ::TabType tab;
        bool userStop;
        __enumQdSearchMode mode;
        // whole menu, independent play, user stop, local record, speaker,
        // microphone, the three streams
        std::vector<bool> enabled;
    };
    // Rows are meant to be read against each other. User stop changes just the last flag of the
    // live row, the streams. Playback by file loses independent play compared with playback by
    // time. The live row on the recorder page equals the plain live row, so the search mode must
    // not affect a live tile.
    const Case cases[] = {
        {"live", YQ::RealPlayTab, false, QD_SEARCH_MODE_BY_TIME, {1, 0, 1, 1, 1, 1, 1}},
        {"live in user stop", YQ::RealPlayTab, true, QD_SEARCH_MODE_BY_TIME, {1, 0, 1, 1, 1, 1, 0}},
        {"playback", YQ::PlayBackTab, false, QD_SEARCH_MODE_BY_TIME, {1, 1, 0, 0, 1, 0, 0}},
        {"recorder playback", YQ::PlayBackTab, false, QD_SEARCH_MODE_BY_FILE, {1, 0, 0, 0, 1, 0, 0}},
        {"live on the recorder page", YQ::RealPlayTab, false, QD_SEARCH_MODE_BY_FILE, {1, 0, 1, 1, 1, 1, 1}},
        // The whole menu goes off; its entries stay as they were.
        {"map", YQ::EMapTab, false, QD_SEARCH_MODE_BY_TIME, {0, 1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        // The search mode belongs to the play controller and not to the tile, so each row sets it
        // before its tile is made; a row would otherwise inherit the mode of the row before.
        yqPlayController(nullptr)->setPlaybackMode(c.mode);
        // Every row gets a new tile that starts on the live tab and is then moved to the row's
        // tab. This matters for the map row, whose entries must show their untouched state and not
        // what an earlier row left.
        VideoWnd* tile = newTile(YQ::RealPlayTab);
        tile->setTab(c.tab);
        if (c.userStop)
            tile->enterUserStop();
        VideoWndMenu* menu = menuOf(tile);
        ASSERT_NE(nullptr, menu) << c.what;
        // The order here must match the order of the flags in Case::enabled, since the two lists
        // are compared as wholes.
        const std::vector<bool> seen = {menu->isEnabled(),
                                        menu->independentPlayAction()->isEnabled(),
                                        menu->userStopAction()->isEnabled(),
                                        menu->localRecordAction()->isEnabled(),
                                        menu->speakerAction()->isEnabled(),
                                        menu->microphoneAction()->isEnabled(),
                                        menu->mainStreamAction()->isEnabled()};
        EXPECT_EQ(c.enabled, seen) << c.what;
        // The table holds one flag for the three streams, that of the main stream. These two
        // checks tie the other streams to it.
        EXPECT_EQ(menu->mainStreamAction()->isEnabled(), menu->subStreamAction()->isEnabled()) << c.what;
        EXPECT_EQ(menu->mainStreamAction()->isEnabled(), menu->thirdStreamAction()->isEnabled()) << c.what;
        EXPECT_TRUE(menu->snapshotAction()->isEnabled()) << c.what;
    }

    // No menu while the view is edited, nor on a tile without bars.
    VideoWnd* editing = newTile(YQ::RealPlayTab);
    // In the setting state menu() gives null while contextMenu() still gives an object: the menu
    // exists but is withheld.
    editing->setState(YQ::SettingState);
    EXPECT_EQ(nullptr, editing->menu());
    EXPECT_NE(nullptr, editing->contextMenu());
    // The second argument asks for a tile without bars; such a tile has neither a menu nor a
    // compact tool bar.
    VideoWnd* bare = newTile(YQ::RealPlayTab, false);
    EXPECT_EQ(nullptr, bare->menu());
    EXPECT_EQ(nullptr, bare->macToolBar());
}

// Check marks are set from the tile each time its menu is asked for. The test therefore changes
// the tile first, calls menuOf again and then reads the actions it already holds.
TEST_F(TileChrome, MenuChecksFollowTheTilesStreamZoomAndFisheyeMode)
{
    VideoWnd* plain = newTile(YQ::RealPlayTab);
    VideoWndMenu* menu = menuOf(plain);
    EXPECT_FALSE(menu->fisheyeMenu()->isEnabled()) << "no camera";
    const std::vector<QAction*> streams = {menu->mainStreamAction(), menu->subStreamAction(),
                                           menu->thirdStreamAction()};
    // All three entries are checked in each round, so a mark left over from the previous stream
    // type would be noticed. With stream 1, for example, only the second entry may be checked.
    for (int stream = 0; stream < 3; ++stream) {
        plain->setRequestedStreamType(stream);
        menuOf(plain);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == stream, streams[i]->isChecked()) << stream << " " << i;
    }
    plain->setRequestedStreamType(5);
    menuOf(plain);
    for (QAction* action : streams)
        EXPECT_FALSE(action->isChecked()) << "an unknown stream type checks nothing";

    // A fisheye camera: the mode chosen is checked at the next showing.
    VideoWnd* lens = newTile(YQ::RealPlayTab);
    // The second argument is the view item; this tile gets a camera but no item. The fisheye modes
    // are tried after the tile plays.
    lens->setNode(nodeOn("ch-fe", "dev-fe"), nullptr);
    ASSERT_TRUE(waitFor([&] { return lens->isPlaying(); })) << shown(lens).toStdString();
    menu = menuOf(lens);
    EXPECT_TRUE(menu->fisheyeMenu()->isEnabled());
    const std::vector<QAction*> modes = {menu->fisheyeAction(),          menu->singleExpansionAction(),
                                         menu->doubleExpansionAction(),  menu->fourExpansionAction(),
                                         menu->panoramicSingleExpansionAction(), menu->wallMountedAction()};
    // Runs parallel to the list of actions above. The numbers are not consecutive: the sixth
    // entry, wall mounted, is mode 7 and not 5, so the list position cannot stand in for the mode.
    const int modeOf[] = {0, 1, 2, 3, 4, 7};
    // Counts down with an unsigned index: the test compares before it decrements, so the body sees
    // 5, 4, 3, 2, 1, 0 and the loop ends without using a wrapped value.
    for (size_t chosen = modes.size(); chosen-- > 0;) {
        modes[chosen]->trigger();
        // Read straight after the trigger with no wait, so the tile must have taken the mode by
        // the time trigger() returns.
        ASSERT_EQ(modeOf[chosen], lens->fisheyeMode());
        menuOf(lens);
        for (size_t i = 0; i < modes.size(); ++i)
            EXPECT_EQ(i == chosen, modes[i]->isChecked()) << "mode " << modeOf[chosen] << " entry " << i;
    }

    // Zoom is checked exactly while the tile zooms, whatever the entry's
    // own flip did.
    for (bool zoomed : {true, false}) {
        // The first trigger must turn zoom on and the second must turn it off again.
        menu->digitalZoomAction()->trigger();
        EXPECT_EQ(zoomed, lens->isZoomMode());
        menuOf(lens);
        EXPECT_EQ(zoomed, menu->digitalZoomAction()->isChecked());
    }
}

// Icons are compared as pictures with the skin's files, in three states of one tile: idle,
// everything open, and user stop entered from there.
TEST_F(TileChrome, MenuIconsShowTheTilesRecordingSoundAndUserStop)
{
    VideoWnd* tile = playingCell();
    VideoWndMenu* menu = menuOf(tile);
    // Fixed icons from the idle sprite.
    EXPECT_TRUE(sameIcon(menu->independentPlayAction()->icon(), spriteCell("PlayWndToolBar.png", 0)));
    EXPECT_TRUE(sameIcon(menu->snapshotAction()->icon(), spriteCell("PlayWndToolBar.png", 52)));
    EXPECT_TRUE(menu->digitalZoomAction()->icon().isNull());

    struct Look {
        const char* what;
        QImage userStop, localRecord, speaker, microphone;
    };
    const Look idle = {"idle", skinImage("user-stop.png"), spriteCell("PlayWndToolBar.png", 78),
                       skinImage("speaker-close.png"), skinImage("microphone-close.png")};
    // Recording is told by the sprite file alone: the offset stays 78 and PlayWndToolBar2.png
    // replaces PlayWndToolBar.png.
    const Look busy = {"recording, speaker and microphone open", skinImage("user-stop.png"),
                       spriteCell("PlayWndToolBar2.png", 78), skinImage("speaker-high.png"),
                       skinImage("microphone-open.png")};
    // Apart from the user stop picture this equals the idle look. The test goes straight from busy
    // to user stop, so it also expects user stop to end the recording and close both the speaker
    // and the microphone.
    const Look stopped = {"user stop", skinImage("user-start.png"), spriteCell("PlayWndToolBar.png", 78),
                          skinImage("speaker-close.png"), skinImage("microphone-close.png")};
    // Asks for the menu again before comparing, because the icons, like the check marks, are
    // brought up to date at that point.
    auto check = [&](const Look& look) {
        menuOf(tile);
        EXPECT_TRUE(sameIcon(menu->userStopAction()->icon(), look.userStop)) << look.what;
        EXPECT_TRUE(sameIcon(menu->localRecordAction()->icon(), look.localRecord)) << look.what;
        EXPECT_TRUE(sameIcon(menu->speakerAction()->icon(), look.speaker)) << look.what;
        EXPECT_TRUE(sameIcon(menu->microphoneAction()->icon(), look.microphone)) << look.what;
    };
    check(idle);
    tile->startLocalRecord();
    tile->openSpeaker();
    tile->openMicrophone();
    // Without this, a recording or a sound that failed to start would show up as a puzzling icon
    // mismatch in the busy check.
    ASSERT_TRUE(tile->isLocalRecording() && tile->isSpeakerOpen() && tile->isMicrophoneOpen());
    check(busy);
    tile->enterUserStop();
    check(stopped);
    // The two sprites differ where the menu shows the recording state.
    EXPECT_NE(spriteCell("PlayWndToolBar.png", 78), spriteCell("PlayWndToolBar2.png", 78));
}

// Uses a menu that belongs to no tile, so a trigger does nothing but send the signal that the spy
// records.
TEST_F(TileChrome, EachEntryReportsItsActionTypeOnceAndSubmenuTitlesNothing)
{
    VideoWndMenu menu(nullptr);
    QSignalSpy spy(&menu, &VideoWndMenu::menuActionClicked);
    const std::pair<QAction*, int> entries[] = {
        {menu.independentPlayAction(), IndependentPlayAction},
        {menu.userStopAction(), UserStopAction},
        {menu.snapshotAction(), SnapshotAction},
        {menu.localRecordAction(), LocalRecordAction},
        {menu.speakerAction(), SpeakerAction},
        {menu.microphoneAction(), MicrophoneAction},
        {menu.mainStreamAction(), MainStreamAction},
        {menu.subStreamAction(), SubStreamAction},
        {menu.thirdStreamAction(), ThirdStreamAction},
        {menu.digitalZoomAction(), DigitalZoomAction},
        {menu.fisheyeAction(), FisheyeAction},
        {menu.singleExpansionAction(), SingleExpansionAction},
        {menu.doubleExpansionAction(), DoubleExpansionAction},
        {menu.fourExpansionAction(), FourExpansionAction},
        {menu.panoramicSingleExpansionAction(), PanoramicSingleExpansionAction},
        {menu.wallMountedAction(), WallMountedAction},
    };
    for (const auto& entry : entries) {
        // Clearing before each trigger makes the one-element comparison mean exactly one signal
        // for this entry.
        spy.clear();
        entry.first->trigger();
        EXPECT_EQ(std::vector<int>{entry.second}, types(spy)) << entry.first->text().toStdString();
    }
    // None of these four may report: the titles of the two submenus, an action added from outside,
    // and a null action passed straight to the slot.
    spy.clear();
    menu.bitStreamMenu()->menuAction()->trigger();
    menu.fisheyeMenu()->menuAction()->trigger();
    menu.addAction("not the menu's own")->trigger();
    menu.onTriggered(nullptr);
    EXPECT_TRUE(types(spy).empty());

    // Entries in the order the user reads them.
    QStringList texts;
    // actions() lists the top level only. The stream and fisheye entries are therefore represented
    // by the titles of their submenus, and the outside action comes last because it was added
    // last.
    for (QAction* action : menu.actions())
        texts << action->text();
    EXPECT_EQ(QStringList({"Independent Play", "User Start/Stop", "Snapshot", "Local Record", "Speaker", "Microphone",
                           "Digital Zoom", "Bit stream", "Fisheye mode", "not the menu's own"}),
              texts);
}

// Follows one click through the real connection between menu and tile: the stream switch pauses
// once, the requested type changes, and the camera is opened once more.
TEST_F(TileChrome, SubStreamFromTheMenuReconnectsTheTileBeforeTheMenuReturns)
{
    int pauses = 0;
    // The pause is a static hook that applies to all tiles. Here it is replaced by a counter, so
    // the test can tell that the switch passed through it.
    VideoWnd::setStreamSwitchPause([&] { ++pauses; });
    VideoWnd* tile = playingCell();
    // The camera was already opened when the tile started playing, so the later check counts from
    // here and expects exactly one more call.
    const int opens = count(server().calls(), "QdOpenRealplay");
    menuOf(tile)->subStreamAction()->trigger();
    // The direct connection ran the switch inside the trigger.
    EXPECT_EQ(1, pauses);
    EXPECT_EQ(QD_STREAM_SUB, tile->channelParam().streamType);
    // The type changes within the trigger, but playing again takes event processing. The open
    // calls are counted once the picture is back.
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ(opens + 1, count(server().calls(), "QdOpenRealplay"));
    VideoWndMenu* menu = menuOf(tile);
    EXPECT_TRUE(menu->subStreamAction()->isChecked());
    EXPECT_FALSE(menu->mainStreamAction()->isChecked());
    // The hook is static and refers to the local counter, which ends with this test.
    VideoWnd::setStreamSwitchPause(nullptr);
}

// --- title bar ----------------------------------------------------------------

TEST_F(TileChrome, TitleWordColourAndTimerFollowThePlay)
{
    // These are compared as whole strings, so even a change of spacing in the title bar's style
    // text fails the test. Yellow stands for any state that is not playing, green for playing.
    const QString stoppedStyle = "QLabel{background:transparent;color:rgb(255,255,0);}";
    const QString playingStyle = "QLabel{background:transparent;color:rgb(0,255,0);}";

    VideoWnd* idle = newTile(YQ::RealPlayTab);
    // This tile never played, so the title is refreshed by hand before it is read.
    idle->updateTitleBar();
    EXPECT_EQ("No play", idle->titleBar()->stateText());
    EXPECT_EQ(stoppedStyle, idle->titleBar()->stateStyle());
    EXPECT_FALSE(idle->titleBar()->isRefreshing()) << "no timer while not playing";

    VideoWnd* live = playingCell();
    EXPECT_EQ("Real", live->titleBar()->stateText());
    EXPECT_EQ(playingStyle, live->titleBar()->stateStyle());
    EXPECT_TRUE(live->titleBar()->isRefreshing());
    // The search is limited to direct children so that a timer deeper inside the bar cannot be
    // taken for the refresh timer.
    EXPECT_EQ(VideoWndTitleBar::kRefreshMs, live->titleBar()->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)->interval());
    // The tick is called directly, here and below, so the test does not depend on when the timer
    // fires.
    live->titleBar()->onTimerRefreshTitle();
    EXPECT_EQ("", live->titleBar()->timeText()) << "a live stream has no time";
    EXPECT_TRUE(live->titleBar()->rateText().endsWith("bps "));

    live->enterUserStop();
    EXPECT_EQ("User stop", live->titleBar()->stateText());
    EXPECT_EQ(stoppedStyle, live->titleBar()->stateStyle());
    EXPECT_FALSE(live->titleBar()->isRefreshing());
    EXPECT_EQ("", live->titleBar()->rateText());

    // A playback before its first position has no time to show yet.
    VideoWnd* opening = playingCell(YQ::PlayBackTab);
    opening->titleBar()->onTimerRefreshTitle();
    EXPECT_EQ("", opening->titleBar()->timeText());
    opening->autoStop();

    // Playback shows the time played, as UTC here.
    display().setReportPositions(true);
    VideoWnd* played = playingCell(YQ::PlayBackTab);
    EXPECT_EQ("Playback", played->titleBar()->stateText());
    EXPECT_EQ(playingStyle, played->titleBar()->stateStyle());
    ASSERT_TRUE(waitFor([&] { return played->playBackPlayingTime() >= static_cast<int>(kPlayBackStart); }));
    // The tile plays on while the title is refreshed, so the exact second cannot be known. It is
    // read before and after, and the text must lie between the two: with readings of 5 and 6
    // seconds, either one is right.
    const qint64 before = played->playBackPlayingTime();
    played->titleBar()->onTimerRefreshTitle();
    const qint64 after = played->playBackPlayingTime();
    const QString text = played->titleBar()->timeText();
    EXPECT_TRUE(text.startsWith("- 2024/05/01 10:")) << text.toStdString();
    // Two leading characters, a dash and a space, are dropped before parsing: "- 2024/05/01
    // 10:00:05" becomes "2024/05/01 10:00:05". The parsed value is local time, and it can be
    // compared with the epoch seconds because SetUp made the local zone UTC.
    const QDateTime shownTime = QDateTime::fromString(text.mid(2), "yyyy/MM/dd HH:mm:ss");
    ASSERT_TRUE(shownTime.isValid()) << text.toStdString();
    EXPECT_GE(shownTime.toSecsSinceEpoch(), before);
    EXPECT_LE(shownTime.toSecsSinceEpoch(), after);

    // Stopping empties the time and the rate and stops the timer.
    played->autoStop();
    EXPECT_EQ("No play", played->titleBar()->stateText());
    EXPECT_EQ("", played->titleBar()->timeText());
    EXPECT_EQ("", played->titleBar()->rateText());
    EXPECT_FALSE(played->titleBar()->isRefreshing());
    played->titleBar()->onTimerRefreshTitle();
    EXPECT_EQ("", played->titleBar()->timeText()) << "a late tick of a stopped tile shows no time";
}

// A tile too narrow for its whole title: the state word stays whole, the
// time and the data rate show whole or not at all, giving way as the tile
// narrows, and only the name is cut.
TEST_F(TileChrome, ANarrowTilesTitleCutsOnlyTheName)
{
    // Positions are switched on so that the time label has text. With an empty time there would be
    // no competition for the room, and labelOf would not find the label.
    display().setReportPositions(true);
    VideoWnd* tile = playingCell(YQ::PlayBackTab);
    ASSERT_TRUE(waitFor([&] { return tile->playBackPlayingTime() >= static_cast<int>(kPlayBackStart); }));
    // Shown, so that the bar lays its row out.
    tile->window()->resize(1000, 300);
    tile->window()->show();
    VideoWndTitleBar* bar = tile->titleBar();
    // Finds a label by its exact text, hidden or not, and returns null for an empty text, since
    // several empty labels could match. The test can thus ask about a label that has given way.
    auto labelOf = [bar](const QString& text) -> QLabel* {
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (!text.isEmpty() && label->text() == text)
                return label;
        }
        return nullptr;
    };
    // Two is the most that can show, the time and the rate, so the first width is not restricted
    // by this start value.
    int lastShown = 2;
    for (const int width : {900, 420, 330, 260, 200, 150}) {
        SCOPED_TRACE(width);
        tile->setPos(1, 1, width, 238);
        tile->adjustPos();
        bar->onTimerRefreshTitle();
        // Lets the pending layout events run; the geometry read below would otherwise still be
        // that of the previous width.
        QCoreApplication::processEvents();
        QLabel* time = labelOf(bar->timeText());
        QLabel* rate = labelOf(bar->rateText());
        QLabel* state = labelOf(bar->stateText());
        ASSERT_TRUE(time != nullptr && rate != nullptr && state != nullptr);
        ASSERT_FALSE(state->isHidden());
        // A visible label must be at least as wide as its own size hint, which means that its text
        // is not cut. Hidden labels are passed over.
        for (const QLabel* label : {time, rate, state}) {
            if (!label->isHidden()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        EXPECT_LE(state->geometry().right(), bar->width());
        // Adds two truth values, giving 0, 1 or 2. The test fixes the ends, 2 at 900 pixels and 0
        // at 150, and for the widths between asks only that the number never grows.
        const int shown = !time->isHidden() + !rate->isHidden();
        EXPECT_LE(shown, lastShown) << "a narrower tile shows more";
        lastShown = shown;
        if (width == 900) {
            EXPECT_EQ(2, shown) << "room for everything";
        }
    }
    EXPECT_EQ(0, lastShown) << "a tile of 150 pixels has room for the name and the state word only";
}

// Drives the five marks through events and tile calls, first on a live tile, then on a playback
// tile, then on one being edited.
TEST_F(TileChrome, TitleMarksShowByPlayTypeAndNotWhileTheViewIsEdited)
{
    // Returns one flag per mark in the order of the Mark enum. isHidden() is used because
    // isVisible() would also be false for a shown mark in a window that is not on screen.
    auto shownMarks = [](VideoWnd* tile) {
        std::vector<bool> out;
        for (int mark = 0; mark < VideoWndTitleBar::MarkCount; ++mark)
            out.push_back(!tile->titleBar()->markLabel(static_cast<VideoWndTitleBar::Mark>(mark))->isHidden());
        return out;
    };
    // Sends the tile one event about channel "ch-1". Type 300 carries the alarm record; any other
    // type carries the recording status. Both records live on this function's stack, so the
    // pointer in the event is valid only during setEvent.
    auto raise = [](VideoWnd* tile, int type) {
        QD_RECORDING_STATUS status;
        qd::zeroFill(status);
        qd::writeText(status.channelGuid, "ch-1");
        status.recordingState = 1;
        QD_ALARM_DATA alarm;
        qd::zeroFill(alarm);
        qd::writeText(alarm.channelGuid, "ch-1");
        alarm.state = 1;
        QD_EVENT_INFO event{};
        event.type = type;
        event.data = type == 300 ? static_cast<void*>(&alarm) : static_cast<void*>(&status);
        tile->setEvent(&event, 1, 0);
    };

    // Server recording, local recording, microphone, speaker, alarm.
    VideoWnd* live = playingCell();
    // Checked before anything is raised, so the five marks seen next come from the five steps that
    // follow.
    EXPECT_EQ(std::vector<bool>({0, 0, 0, 0, 0}), shownMarks(live));
    raise(live, 301);
    raise(live, 300);
    live->startLocalRecord();
    live->openMicrophone();
    live->openSpeaker();
    EXPECT_EQ(std::vector<bool>({1, 1, 1, 1, 1}), shownMarks(live));
    // This mark is a word and not an animation, which is why it is missing from the table of
    // movies below.
    EXPECT_EQ("Record", live->titleBar()->markLabel(VideoWndTitleBar::ServerRecordingMark)->text());

    // The selected look of each animated mark, running while shown.
    struct Movie {
        VideoWndTitleBar::Mark mark;
        const char* normal;
        const char* selected;
    };
    const Movie movies[] = {
        {VideoWndTitleBar::LocalRecordingMark, "localRecording.gif", "localRecording.gif"},
        {VideoWndTitleBar::MicrophoneMark, "microphone.gif", "microphone-blue.gif"},
        {VideoWndTitleBar::SpeakerMark, "speaker.gif", "speaker-blue.gif"},
        {VideoWndTitleBar::AlarmMark, "alarming.gif", "alarming-blue.gif"},
    };
    // Ends with false again, so the way back from the selected look is tested as well as the way
    // into it.
    for (bool selected : {false, true, false}) {
        live->setClicked(selected);
        QMovie* previous = nullptr;
        for (const Movie& m : movies) {
            // The movie is fetched anew in every round, because a change of selection may put a
            // different one on the label.
            QMovie* movie = live->titleBar()->markLabel(m.mark)->movie();
            ASSERT_NE(nullptr, movie) << m.normal;
            EXPECT_TRUE(movie->fileName().endsWith(QString("/PlayView/") + (selected ? m.selected : m.normal)))
                << movie->fileName().toStdString();
            EXPECT_TRUE(movie->isValid()) << movie->fileName().toStdString();
            EXPECT_EQ(QMovie::Running, movie->state()) << m.normal;
            EXPECT_NE(previous, movie) << "every mark has its own movie";
            previous = movie;
        }
    }

    // Closing hides and stops.
    QMovie* speaker = live->titleBar()->markLabel(VideoWndTitleBar::SpeakerMark)->movie();
    live->closeSpeaker();
    EXPECT_TRUE(live->titleBar()->markLabel(VideoWndTitleBar::SpeakerMark)->isHidden());
    EXPECT_EQ(QMovie::NotRunning, speaker->state());

    // In playback only the speaker shows; the marks do not wait for a
    // picture.
    VideoWnd* played = cell(YQ::PlayBackTab);
    // The same two events that raised marks on the live tile must leave all five hidden here.
    raise(played, 301);
    raise(played, 300);
    EXPECT_EQ(std::vector<bool>({0, 0, 0, 0, 0}), shownMarks(played));
    // The controller needs the time to start from before the forward command is given.
    yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
    played->playControl(YQ::PlayControlForward);
    ASSERT_TRUE(waitFor([&] { return played->isPlaying(); }));
    played->openSpeaker();
    ASSERT_TRUE(played->isSpeakerOpen());
    EXPECT_EQ(std::vector<bool>({0, 0, 0, 1, 0}), shownMarks(played));

    // View editing shows none, whatever the flags.
    VideoWnd* edited = cell(YQ::RealPlayTab);
    raise(edited, 301);
    raise(edited, 300);
    EXPECT_EQ(std::vector<bool>({1, 0, 0, 0, 1}), shownMarks(edited));
    edited->setState(YQ::SettingState);
    // Proves that both flags are still set. The empty marks that follow are then due to the
    // editing state and not to a lost recording or alarm.
    ASSERT_TRUE(edited->isServerRecording() && edited->isAlarm());
    EXPECT_EQ(std::vector<bool>({0, 0, 0, 0, 0}), shownMarks(edited));
}

// Covers the order of precedence: user stop and independent play each win over selection, and
// selection wins over the normal colour.
TEST_F(TileChrome, TitleBackgroundTellsUserStopIndependentPlayAndSelection)
{
    const QColor normal(10, 10, 10), selectedColour(20, 40, 200), stopColour(200, 20, 20), ownColour(20, 200, 20);
    // Gives the bar four colours that cannot be confused, lets the tile choose one in
    // updateTitleBar and reads the choice from the palette. The test uses its own colours so that
    // it does not depend on the skin.
    auto colour = [&](VideoWnd* tile) {
        VideoWndTitleBar* bar = tile->titleBar();
        bar->setTitleBkColor(normal);
        bar->setSelectedTitleBkColor(selectedColour);
        bar->setUserStopTitleBkColor(stopColour);
        bar->setIndependentTitleBkColor(ownColour);
        tile->updateTitleBar();
        return bar->palette().color(QPalette::Window);
    };
    VideoWnd* live = cell(YQ::RealPlayTab);
    EXPECT_EQ(normal, colour(live));
    live->setClicked(true);
    EXPECT_EQ(selectedColour, colour(live));
    live->enterUserStop();
    EXPECT_EQ(stopColour, colour(live)) << "user stop before selection";
    VideoWnd* own = cell(YQ::PlayBackTab);
    own->setClicked(true);
    own->enterIndependentPlay();
    EXPECT_EQ(ownColour, colour(own)) << "independent play before selection";
    // The tile is still selected, so leaving independent play must uncover the selection colour
    // and not the normal one.
    own->quitIndependentPlay();
    EXPECT_EQ(selectedColour, colour(own));
}

// Looks at painted pixels and not only at the palette, since a label with its own background could
// cover the bar's colour.
TEST_F(TileChrome, TheSkinsStyleSheetColoursTheTitleBehindItsTexts)
{
    QString qss;
    ASSERT_TRUE(yqSkinMgr()->getQss(qss));
    qApp->setStyleSheet(qss);
    VideoWnd* tile = playingCell();
    tile->resize(320, 240);
    tile->adjustPos();
    VideoWndTitleBar* bar = tile->titleBar();
    const QColor colours[] = {bar->titleBkColor(), bar->selectedTitleBkColor(), bar->userStopTitleBkColor(),
                              bar->independentTitleBkColor()};
    for (const QColor& c : colours)
        EXPECT_TRUE(c.isValid());
    // A set drops duplicates, so a size of four means that no two states share a colour.
    EXPECT_EQ(4, std::set<QRgb>({colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb()}).size());

    tile->setClicked(true);
    // The tile's picture, as the bar paints itself in it.
    const QImage picture = tile->grab().toImage();
    // The style sheet applies to the whole application, so it is removed as soon as the picture is
    // taken. The colours were copied before that.
    qApp->setStyleSheet(QString());
    // Above the name's letters and in the empty middle of the row.
    const QLabel* name = bar->findChild<QLabel*>();
    ASSERT_NE(nullptr, name);
    // Row 0 at the horizontal middle of the name, above its letters. The point is in the bar's
    // coordinates but is used in the tile's picture, so the test relies on the bar starting at the
    // tile's top left corner.
    const QPoint behindName(name->geometry().center().x(), 0);
    EXPECT_EQ(colours[1].rgb(), picture.pixelColor(behindName).rgb());
    EXPECT_EQ(colours[1].rgb(), picture.pixelColor(bar->width() / 2, bar->height() / 2).rgb());
}

// --- compact tool bar -----------------------------------------------------------

TEST_F(TileChrome, CompactBarReportsLeftReleasesAndSwallowsDoubleClicks)
{
    VideoWndMacToolBar bar(nullptr);
    bar.resize(300, 40);
    bar.show();
    QSignalSpy spy(&bar, &VideoWndMacToolBar::toolBarBtnClicked);
    struct Case {
        QPushButton* button;
        Qt::MouseButton mouse;
        std::vector<int> reported;
    };
    const Case cases[] = {
        {bar.forwardButton(), Qt::LeftButton, {ForwardAction}},
        {bar.nextFrameButton(), Qt::LeftButton, {NextFrameAction}},
        {bar.forwardButton(), Qt::RightButton, {}},
        {bar.nextFrameButton(), Qt::MiddleButton, {}},
    };
    for (const Case& c : cases) {
        spy.clear();
        QTest::mouseClick(c.button, c.mouse);
        EXPECT_EQ(c.reported, types(spy)) << c.button->toolTip().toStdString() << " " << c.mouse;
    }
    // Both buttons lie over the time line, side by side.
    for (QPushButton* button : {bar.forwardButton(), bar.nextFrameButton()})
        EXPECT_EQ(button, bar.childAt(button->geometry().center())) << button->toolTip().toStdString();
    // QRect::right() is left plus width minus 1, so adding 11 means a gap of 10 pixels. A button
    // 24 wide at 0 has its right edge at 23, and the next one starts at 34.
    EXPECT_EQ(bar.forwardButton()->geometry().right() + 11, bar.nextFrameButton()->geometry().left());
    spy.clear();
    bar.timeLine()->setFixedWidth(200);
    QTest::mouseRelease(bar.timeLine(), Qt::LeftButton);
    EXPECT_TRUE(types(spy).empty()) << "only the two buttons report";

    // A double click reaches neither button as a press.
    for (QPushButton* button : {bar.forwardButton(), bar.nextFrameButton()}) {
        QSignalSpy pressed(button, &QPushButton::pressed);
        // By default Qt's widgets treat a double click as another press, which would make one
        // double click count as two clicks on the button.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(QApplication::sendEvent(button, &twice));
        EXPECT_EQ(0, pressed.count());
        EXPECT_FALSE(button->isDown());
    }

    EXPECT_EQ("Forward", bar.forwardButton()->toolTip());
    EXPECT_EQ("Next frame", bar.nextFrameButton()->toolTip());
    EXPECT_EQ(QSize(24, 24), bar.forwardButton()->size());
    EXPECT_EQ("typeToolBtn", bar.forwardButton()->property("buttonType").toString());
    EXPECT_EQ(40, bar.timeLine()->height());
}

// The icon depends on what the time line is doing, so the test sets the time line's control type
// and then asks for a refresh.
TEST_F(TileChrome, ForwardButtonShowsStopWhileTheTimeLinePlaysForward)
{
    VideoWndMacToolBar bar(nullptr);
    const QImage forward = skinImage("play-right.png", 0, 24);
    const QImage next = skinImage("play-right.png", 1, 24);
    const QImage stop = skinImage("stop.png");
    // If the two pictures were equal, the checks below could not tell a forward icon from a next
    // frame icon.
    ASSERT_NE(forward, next);
    EXPECT_TRUE(sameIcon(bar.forwardButton()->icon(), forward));
    EXPECT_TRUE(sameIcon(bar.nextFrameButton()->icon(), next));
    struct Case {
        TimeLine::TimeLineControlType type;
        QImage icon;
    };
    // Each of the other states comes directly after playing forward, so the stop icon has to be
    // replaced every time. Playing backward also shows the forward icon.
    const Case cases[] = {
        {TimeLine::ControlPlayForward, stop},
        {TimeLine::ControlPause, forward},
        {TimeLine::ControlPlayForward, stop},
        {TimeLine::ControlStop, forward},
        {TimeLine::ControlPlayForward, stop},
        {TimeLine::ControlPlayBackward, forward},
    };
    for (const Case& c : cases) {
        bar.timeLine()->setPlayControlType(c.type);
        bar.updateBtnIcon(nullptr);
        EXPECT_TRUE(sameIcon(bar.forwardButton()->icon(), c.icon)) << c.type;
        EXPECT_TRUE(sameIcon(bar.nextFrameButton()->icon(), next)) << c.type;
    }
}

// Follows one tile through independent play: entering it, playing from its own bar, dragging the
// time line, shrinking and leaving.
TEST_F(TileChrome, CompactBarDrivesIndependentPlayAndShowsOnlyInIt)
{
    VideoWnd* tile = cell(YQ::PlayBackTab);
    VideoWndMacToolBar* bar = tile->macToolBar();
    ASSERT_NE(nullptr, bar);
    tile->resize(320, 240);
    tile->adjustPos();
    EXPECT_TRUE(bar->isHidden()) << "outside independent play";

    // The time is set before entering, because the bar's time line must open centred on it.
    yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
    tile->enterIndependentPlay();
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(kPlayBackStart), bar->timeLine()->middleDateTime());
    EXPECT_FALSE(bar->isHidden());
    // The bar takes the bottom 40 pixels of the 320 by 240 tile at full width, so its top is at
    // 240 - 40 = 200.
    EXPECT_EQ(QRect(0, 200, 320, 40), bar->geometry());

    // Forward from the bar plays from the time line's time; the button
    // then offers stop.
    QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
    EXPECT_EQ(YQ::PlayControlForward, tile->ownPlayController()->playControlType()) << "within the click";
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ(TimeLine::ControlPlayForward, bar->timeLine()->playControlType());
    EXPECT_TRUE(sameIcon(bar->forwardButton()->icon(), skinImage("stop.png")));
    EXPECT_EQ("Independent", tile->titleBar()->stateText());
    // Keeps the start of the last playback opened; it stays 0 if there was none, and the
    // comparison then fails.
    unsigned int opened = 0;
    for (const sdk_test::PluginCall& call : server().calls())
        opened = call.entry == "QdPlaybackRecord" ? call.start : opened;
    EXPECT_EQ(kPlayBackStart, opened) << "from the time line's time";

    // A drag of the time line pauses, and its end seeks to the time dragged
    // to.
    server().clearCalls();
    SimpleTimeLine* line = bar->timeLine();
    const QPoint from(line->width() / 2, 10);
    // The time under the pointer when the drag ends (the time line plays on).
    qint64 dragged = 0;
    QObject::connect(line, &TimeLine::dragMovingStop, line,
                     [&] { dragged = line->middleDateTime().toSecsSinceEpoch(); });
    QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, from);
    // A move event names no button as its cause; the held left button goes into the separate set
    // of pressed buttons, which is how the time line can tell a drag from hovering.
    QMouseEvent move(QEvent::MouseMove, from - QPoint(60, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &move);
    QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, from - QPoint(60, 0));
    // Turns the control calls into short texts in the order received. Only type 5 carries its time
    // along: a type 1 call followed by type 5 with start 1000 gives "1" and "5@1000".
    const auto seeks = [&] {
        std::vector<std::string> out;
        for (const sdk_test::PluginCall& call : server().calls()) {
            if (call.entry == "QdPlaybackCtrl")
                out.push_back(std::to_string(call.type) + (call.type == 5 ? "@" + std::to_string(call.start) : ""));
        }
        return out;
    };
    // rfind with position 0 tests only the beginning of the text, so this waits until the latest
    // control call is a seek.
    ASSERT_TRUE(waitFor([&] { return !seeks().empty() && seeks().back().rfind("5@", 0) == 0; }));
    EXPECT_GT(dragged, static_cast<qint64>(kPlayBackStart)) << "dragging left shows later times";
    EXPECT_EQ("1", seeks().front()) << "paused first";
    EXPECT_EQ("5@" + std::to_string(dragged), seeks().back());

    // 40 px or less leaves no room for it.
    struct Case {
        int height;
        bool shown;
    };
    // The bar is shown only above 40 pixels, so 41 and 40 are the two sides of the limit. The last
    // row grows the tile again to prove that the bar comes back without entering independent play
    // anew.
    for (const Case& c : {Case{41, true}, Case{40, false}, Case{12, false}, Case{240, true}}) {
        tile->resize(320, c.height);
        tile->adjustPos();
        EXPECT_EQ(c.shown, !bar->isHidden()) << c.height;
    }

    // The tile is 240 high again at this point, so the bar is hidden because of leaving and not
    // for lack of room.
    tile->quitIndependentPlay();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(TimeLine::ControlStop, bar->timeLine()->playControlType());
}

// --- property panel ---------------------------------------------------------------

TEST_F(TileChrome, PropertyPanelOutlivingItsTileOrItemDoesNothing)
{
    // The item starts on the sub stream. That value must survive every choice made below, so the
    // choices are the third and the main stream.
    CTreeNodeInfo* item = viewItemNode("ch-1", QD_STREAM_SUB);
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    tile->setState(YQ::SettingState);
    tile->setNode(item, item);
    // The test owns the panel, so it can outlive the tile, as a page that still shows it would let
    // it do.
    std::unique_ptr<QWidget> widget(tile->createPropertyWidget());
    auto* panel = static_cast<VideoWndProperty*>(widget.get());
    QSignalSpy changed(yqViewGroupListModel(), &ViewGroupListModel::viewDataChanged);

    // The tile loses its item: a choice has nowhere to go.
    tile->setNode(item, nullptr);
    panel->bitStreamBox()->setCurrentIndex(QD_STREAM_THIRD);
    EXPECT_EQ(QD_STREAM_SUB, item->GetViewItem()->streamType);
    EXPECT_EQ(0, changed.count());

    // The tile goes while the page still shows its panel.
    QPointer<VideoWnd> alive(tile);
    tile->safeDelete();
    waitForDeletes();
    ASSERT_TRUE(alive.isNull());
    // The box still stands at the third stream, so choosing the main one is a real change of index
    // and sends its signal. The slot is then also called directly.
    panel->bitStreamBox()->setCurrentIndex(QD_STREAM_MAIN);
    panel->onBitStreamCurrentIndexChanged(QD_STREAM_MAIN);
    panel->init(nullptr);
    EXPECT_EQ(QD_STREAM_SUB, item->GetViewItem()->streamType);
    EXPECT_EQ(0, changed.count());
}
