// Playback through the tile: the requests and control records it sends, the
// synchronisation with its view's controller, the chosen time, independent
// play.
#include "TileFixture.h"
#include "VideoWndMacToolBar.h"

#include <PlayController.h>
#include <SimpleTimeLine.h>

#include <cstring>

using namespace tile_test;

namespace {

// A control record laid out by hand from its byte offsets.
std::vector<uint8_t> controlBytes(const std::string& id, int code, const char* speed, bool secondId, uint32_t time)
{
    // The id starts at byte 0, the code at 48, the speed text at 52, the second id at 60 and the
    // time at 112. Starting from zeroes ends the texts with a NUL and clears the unused fields,
    // which matters because the whole record is compared byte for byte.
    std::vector<uint8_t> bytes(116, 0);
    // At most 47 characters go into the 48 bytes before the code, so byte 47 stays zero and a long
    // id is cut instead of running into the code.
    std::memcpy(bytes.data(), id.data(), std::min<size_t>(id.size(), 47));
    std::memcpy(bytes.data() + 48, &code, 4);
    // The text has bytes 52 to 59 to itself, its NUL included. The longest one used here, "16/1",
    // takes five of these eight.
    if (speed != nullptr)
        std::memcpy(bytes.data() + 52, speed, std::strlen(speed));
    if (secondId)
        std::memcpy(bytes.data() + 60, id.data(), std::min<size_t>(id.size(), 47));
    std::memcpy(bytes.data() + 112, &time, 4);
    return bytes;
}

// Keeps the order in which the plugin recorded the calls, because steps() turns that order into
// the sequence the tests compare. Connects, logins and stream requests made along the way drop
// out.
std::vector<sdk_test::PluginCall> controls(sdk_test::TestPluginControl& plugin)
{
    std::vector<sdk_test::PluginCall> out;
    for (const sdk_test::PluginCall& call : plugin.calls()) {
        if (call.entry == "QdPlaybackCtrl")
            out.push_back(call);
    }
    return out;
}

// (code, seek time or speed text) of each control record.
std::vector<std::string> steps(const std::vector<sdk_test::PluginCall>& calls)
{
    std::vector<std::string> out;
    for (const sdk_test::PluginCall& call : calls) {
        std::string step = std::to_string(call.type);
        // A seek is told by its time as well, so a call of type 5 with start 1000 reads "5@1000".
        if (call.type == 5)
            step += "@" + std::to_string(call.start);
        // The size is checked before the read at offset 52, since a shorter record would have no
        // text there. The text ends at its NUL and gives "3:2/1", for example. Codes other than 3
        // and 5 stay bare numbers, such as "1" for a pause.
        if (call.type == 3 && call.bytes.size() == 116)
            step += ":" + std::string(reinterpret_cast<const char*>(call.bytes.data()) + 52);
        out.push_back(step);
    }
    return out;
}

} // namespace

class VideoWndPlayBack : public TileTest {
protected:
    // A test sets mode, time and speed on this controller before it tells the tile to play, and
    // the tile then takes them over. Settings made by one step still stand for the next.
    PlayController* view() { return yqPlayController(nullptr); }
};

TEST_F(VideoWndPlayBack, ARequestSpansADayFromTheControllersTimeAndTheTileKeepsItAlive)
{
    view()->setPlaybackMode(QD_SEARCH_MODE_BY_TIME);
    VideoWnd* tile = playingCell(YQ::PlayBackTab);
    const auto calls = server().calls();
    const sdk_test::PluginCall* request = nullptr;
    // The pointer leads into the local list, which must outlive it. With several requests the last
    // one wins; with none it stays null and the assertion ends the test before it is read.
    for (const sdk_test::PluginCall& call : calls) {
        if (call.entry == "QdPlaybackRecord")
            request = &call;
    }
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(kPlayBackStart, request->start);
    EXPECT_EQ(kPlayBackStart + 86400000u, request->stop);
    EXPECT_EQ(QD_SEARCH_MODE_BY_TIME, request->type);
    EXPECT_EQ("Playback", tile->titleBar()->stateText());
    EXPECT_TRUE(tile->heartbeatTimer()->isActive());
    EXPECT_EQ(VideoWnd::kHeartbeatMs, tile->heartbeatTimer()->interval());
    EXPECT_FALSE(std::string(tile->playBackParam().playGuid).empty());

    // Positions reach the record the grid reads.
    display().setReportPositions(true);
    // Positions arrive while the stream runs, so the test polls for the first one at or past the
    // start instead of expecting it at once.
    ASSERT_TRUE(waitFor([&] { return tile->playBackPlayingTime() >= static_cast<int>(kPlayBackStart); }));
    EXPECT_GE(tile->info()->playTime, static_cast<int>(kPlayBackStart));

    // A stop has to undo both effects of playing: the timer goes quiet and the time falls back to
    // 0, so no old position is left on a stopped tile.
    tile->autoStop();
    EXPECT_FALSE(tile->heartbeatTimer()->isActive());
    EXPECT_EQ(0, tile->playBackPlayingTime());

    // A preview sends no heartbeat.
    VideoWnd* preview = newTile(YQ::PlayBackTab, false);
    // The type is set before the start, so that the playback begins as a preview. The heartbeat is
    // looked at only once the tile plays, because an idle timer before that would prove nothing.
    preview->setVideoWndType(VideoWnd::PreviewTile);
    char guid[] = "ch-2";
    preview->startPlayBack(guid, kPlayBackStart);
    ASSERT_TRUE(waitFor([&] { return preview->isPlaying(); }));
    EXPECT_FALSE(preview->heartbeatTimer()->isActive());
}

TEST_F(VideoWndPlayBack, ControlRecordsCarryTheirBytes)
{
    VideoWnd* tile = playingCell(YQ::PlayBackTab);
    // The expected records are built from this copy before the first command is sent, so the
    // playback has to keep one GUID through all six commands.
    const std::string id = tile->playBackParam().playGuid;
    ASSERT_FALSE(id.empty());
    struct Case {
        const char* what;
        std::function<void()> send;
        std::vector<uint8_t> bytes;
    };
    // The order of the rows matters to the checks after the loop: resume follows pause, which
    // brings the tile back to forward play, and 16/1 is the last speed asked for. Only the seek
    // carries the id twice, together with a time.
    const Case cases[] = {
        {"pause", [&] { tile->pause(); }, controlBytes(id, 1, nullptr, false, 0)},
        {"resume", [&] { tile->resume(); }, controlBytes(id, 2, nullptr, false, 0)},
        {"speed 4/1", [&] { tile->speedTo(YQ::PlaySpeed4_1); }, controlBytes(id, 3, "4/1", false, 0)},
        {"speed 16/1", [&] { tile->speedTo(YQ::PlaySpeed16_1); }, controlBytes(id, 3, "16/1", false, 0)},
        {"seek", [&] { tile->positionTo(kPlayBackStart + 90); }, controlBytes(id, 5, nullptr, true, kPlayBackStart + 90)},
        {"next frame", [&] { tile->nextFrame(); }, controlBytes(id, 9, nullptr, false, 0)},
    };
    for (const Case& c : cases) {
        // Clearing before each command lets a size of 1 mean that this command sent exactly one
        // record.
        server().clearCalls();
        c.send();
        const auto sent = controls(server());
        ASSERT_EQ(1u, sent.size()) << c.what;
        EXPECT_EQ(c.bytes, sent[0].bytes) << c.what;
    }
    // The seek and the next frame came after 16/1, so this also shows that neither of them changes
    // the speed.
    EXPECT_EQ(YQ::PlaySpeed16_1, tile->playSpeed());

    // Refused commands leave speed and state as they were.
    server().setResult("QdPlaybackCtrl", -1);
    tile->speedTo(YQ::PlaySpeed1_2);
    tile->pause();
    EXPECT_EQ(YQ::PlaySpeed16_1, tile->playSpeed());
    EXPECT_EQ(YQ::PlayControlForward, tile->info()->playControlType);

    // Without a connection nothing is sent.
    server().setResult("QdPlaybackCtrl", 0);
    tile->autoStop();
    // Cleared after the stop, so that only the pause and the seek asked of the stopped tile could
    // fill the list.
    server().clearCalls();
    tile->pause();
    tile->positionTo(kPlayBackStart);
    EXPECT_TRUE(controls(server()).empty());
}

TEST_F(VideoWndPlayBack, SynchronizePlayFollowsTheRightController)
{
    struct Case {
        const char* what;
        std::function<VideoWnd*()> start;
        std::vector<std::string> steps;
    };
    const std::string at = std::to_string(kPlayBackStart);
    const std::string own = std::to_string(kPlayBackStart + 3600);
    // Each row ends with the records expected by the time the tile plays, in their order. In the
    // first, the seek comes before the speed "3:2/1", and the pause "1" comes last because the
    // view was already paused when the tile started.
    const Case cases[] = {
        {"the view's time, speed and pause",
         [&] {
             view()->setPlaybackMode(QD_SEARCH_MODE_BY_TIME);
             view()->setPlaySpeed(YQ::PlaySpeed2_1);
             VideoWnd* tile = cell(YQ::PlayBackTab);
             view()->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
             view()->playForward();
             view()->pause();
             tile->playControl(YQ::PlayControlForward);
             return tile;
         },
         {"5@" + at, "3:2/1", "1"}},
        {"recorder playback does not seek",
         [&] {
             // The view gets a time in this case too, but with the search by file only its speed
             // is passed on.
             view()->setPlaybackMode(QD_SEARCH_MODE_BY_FILE);
             view()->setPlaySpeed(YQ::PlaySpeed1_1);
             VideoWnd* tile = cell(YQ::PlayBackTab);
             view()->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
             tile->playControl(YQ::PlayControlForward);
             return tile;
         },
         {"3:1/1"}},
        {"a preview plays at 2/1",
         [&] {
             view()->setPlaybackMode(QD_SEARCH_MODE_BY_TIME);
             // The 2/1 expected here is not copied from the view: the last speed set there was
             // 1/1, in the case before.
             VideoWnd* tile = newTile(YQ::PlayBackTab, false);
             tile->setVideoWndType(VideoWnd::PreviewTile);
             char guid[] = "ch-1";
             tile->startPlayBack(guid, kPlayBackStart);
             return tile;
         },
         {"3:2/1"}},
        {"independent play follows its own controller",
         [&] {
             view()->setPlaybackMode(QD_SEARCH_MODE_BY_TIME);
             // The view's 8/1 must not show up. The tile's own controller gives 1/1 and a time one
             // hour, 3600 seconds, after the start; here the speed goes out before the seek.
             view()->setPlaySpeed(YQ::PlaySpeed8_1);
             VideoWnd* tile = cell(YQ::PlayBackTab);
             tile->enterIndependentPlay();
             tile->onTimeLineDateTimeChanged(QDateTime::fromSecsSinceEpoch(kPlayBackStart + 3600), false);
             tile->onToolBarBtnClicked(ForwardAction);
             return tile;
         },
         {"3:1/1", "5@" + own}},
    };
    for (const Case& c : cases) {
        // The controller outlives the tiles, so it is stopped before each case. Otherwise the play
        // or pause of the last case could reach the next tile.
        view()->stop();
        server().clearCalls();
        VideoWnd* tile = c.start();
        ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); })) << c.what << " " << shown(tile).toStdString();
        EXPECT_EQ(c.steps, steps(controls(server()))) << c.what;
        // The old tile has to be gone before the next case changes the view, or it could answer
        // those changes with records of its own.
        tile->safeDelete();
        waitForDeletes();
    }
}

TEST_F(VideoWndPlayBack, ChosenTimesAndPlayCommands)
{
    VideoWnd* tile = cell(YQ::PlayBackTab);
    QDateTime chosen = QDateTime::fromSecsSinceEpoch(kPlayBackStart + 600);
    YQ::_NOTIFY_PARAM seek;
    seek.type = YQ::NotifySeekTime;
    // The notification holds only a pointer. The variable must live as long as the notification is
    // used, and changing it later changes what the same notification asks for.
    seek.data = &chosen;

    // A stopped tile opens a playback at the chosen time.
    tile->setNotify(&seek);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    const auto calls = server().calls();
    ASSERT_EQ(1, count(calls, "QdPlaybackRecord"));
    for (const sdk_test::PluginCall& call : calls) {
        if (call.entry == "QdPlaybackRecord") {
            EXPECT_EQ(kPlayBackStart + 600, call.start);
        }
    }

    // A playing tile resumes and seeks.
    server().clearCalls();
    // 600 + 60 gives the 660 expected in the seek, which follows the resume, code 2.
    chosen = chosen.addSecs(60);
    tile->setNotify(&seek);
    EXPECT_EQ(std::vector<std::string>({"2", "5@" + std::to_string(kPlayBackStart + 660)}), steps(controls(server())));

    // A null time and a connecting tile do nothing.
    YQ::_NOTIFY_PARAM none;
    none.type = YQ::NotifySeekTime;
    tile->setNotify(&none);
    tile->autoStop();
    auto connects = attempts(tile);
    // Holding the connect keeps the tile in its connecting state for as long as the notifications
    // below need it.
    server().setResult("QdConnectDevice.hold", 1);
    tile->playControl(YQ::PlayControlForward);
    // The earlier times were sent to the tile and not to the view, so the play command finds no
    // time to start from.
    EXPECT_EQ(0, connects->load()) << "the view has no time yet";
    yqPlayController(nullptr)->setPlayTime(chosen);
    tile->playControl(YQ::PlayControlForward);
    ASSERT_FALSE(tile->canStopNow());
    ASSERT_TRUE(waitFor([&] { return connects->load() == 1; }));
    tile->setNotify(&seek);
    int forward = YQ::PlayControlForward;
    YQ::_NOTIFY_PARAM play;
    play.type = YQ::NotifyPlayControl;
    play.data = &forward;
    tile->setNotify(&play);
    // Running events for a moment gives a second connect, had the notifications started one, the
    // chance to be counted.
    spin(20);
    EXPECT_EQ(1, connects->load());
    server().setResult("QdConnectDevice.hold", 0);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));

    // Stop by the view's command, and by "stop all windows".
    int stop = YQ::PlayControlStop;
    play.data = &stop;
    tile->setNotify(&play);
    EXPECT_TRUE(tile->isAllStop());
    // The tile is started again so that the next notification meets a playing tile and has
    // something to stop.
    tile->setNotify(&seek);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    YQ::_NOTIFY_PARAM stopAll;
    stopAll.type = YQ::NotifyRecordDataChanged;
    tile->setNotify(&stopAll);
    EXPECT_TRUE(tile->isAllStop());
}

TEST_F(VideoWndPlayBack, IndependentPlayIgnoresTheViewAndComesBackToIt)
{
    VideoWnd* tile = cell(YQ::PlayBackTab);
    auto connects = attempts(tile);
    view()->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
    tile->enterIndependentPlay();
    EXPECT_TRUE(tile->isIndependentPlay());
    EXPECT_EQ("No play", tile->titleBar()->stateText());
    EXPECT_EQ(kPlayBackStart, tile->playBackParam().startTime);

    QDateTime chosen = QDateTime::fromSecsSinceEpoch(kPlayBackStart + 60);
    int forward = YQ::PlayControlForward;
    for (YQ::NotifyType type : {YQ::NotifyPlayControl, YQ::NotifyPlaySpeed, YQ::NotifyPlayTime, YQ::NotifySeekTime,
                                YQ::NotifyRecordDataChanged}) {
        YQ::_NOTIFY_PARAM n;
        n.type = type;
        // The pointer has to fit the type: an int for control and speed, a date for the others.
        n.data = type == YQ::NotifyPlayControl || type == YQ::NotifyPlaySpeed ? static_cast<const void*>(&forward)
                                                                               : &chosen;
        EXPECT_FALSE(tile->canAcceptNotify(&n)) << type;
        tile->setNotify(&n);
    }
    spin(20);
    EXPECT_EQ(0, connects->load());

    // Its own controller starts it; the time line pauses and resumes it.
    tile->ownPlayController()->playForward();
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ("Independent", tile->titleBar()->stateText());
    server().clearCalls();
    tile->onTimeLineDragMoved();
    EXPECT_EQ(std::vector<std::string>({"1"}), steps(controls(server())));
    EXPECT_EQ(YQ::PlayControlPause, tile->info()->playControlType);

    // Back with the view: it plays when the view plays.
    view()->playForward();
    tile->onToolBarBtnClicked(IndependentPlayAction);
    EXPECT_FALSE(tile->isIndependentPlay());
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ("Playback", tile->titleBar()->stateText());
}

TEST_F(VideoWndPlayBack, IndependentPlayWithoutAViewTimeStartsFromNow)
{
    VideoWnd* tile = cell(YQ::PlayBackTab);
    ASSERT_NE(nullptr, tile->macToolBar());
    view()->setPlayTime(QDateTime());
    // The clock is read before and after, because the second may change while the tile enters
    // independent play.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    tile->enterIndependentPlay();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const qint64 middle = tile->macToolBar()->timeLine()->middleDateTime().toSecsSinceEpoch();
    EXPECT_GE(middle, before);
    EXPECT_LE(middle, after);
    EXPECT_GE(static_cast<qint64>(tile->playBackParam().startTime), before);
    EXPECT_LE(static_cast<qint64>(tile->playBackParam().startTime), after);

    // Forward then plays from the time the bar shows.
    tile->ownPlayController()->playForward();
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); })) << "nothing played";
    qint64 opened = 0;
    // Other calls keep the value found so far, so the last request decides. If there was none, 0
    // fails the comparison with the earlier clock reading.
    for (const sdk_test::PluginCall& call : server().calls())
        opened = call.entry == "QdPlaybackRecord" ? call.start : opened;
    EXPECT_GE(opened, before);
    // The upper reading was taken before the play command, so one second of slack is left for the
    // opening.
    EXPECT_LE(opened, after + 1);
}
