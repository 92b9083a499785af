// The tile's road to a picture: device lookup, connection, login, streams,
// overlay texts, stream events and the reconnection of live streams.
#include "TileFixture.h"
#include "VideoWndPlayWidget.h"
#include "VideoWndTitleBar.h"

#include <qd/QdClientSDK.h>

#include <QThread>

#include <functional>

using namespace tile_test;

namespace {

// Every message the tile logs while it lives, to look for secrets.
QStringList* g_log = nullptr;

// Qt takes a plain function as its message handler, which cannot carry a capture, so the list is
// reached through g_log. Messages are stored here and not passed on to the handler before.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_log != nullptr)
        g_log->push_back(text);
}

// Collects messages from construction to the end of the scope. There is one global list pointer,
// so only one capture may be alive at a time.
struct LogCapture {
    LogCapture()
    {
        // The list is in place before the handler is installed, so the first message already finds
        // it.
        g_log = &lines;
        previous = qInstallMessageHandler(keepMessage);
    }
    ~LogCapture()
    {
        // Undone in reverse: the old handler comes back first, and only then is the list let go.
        qInstallMessageHandler(previous);
        g_log = nullptr;
    }
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

} // namespace

class VideoWndStream : public TileTest {
};

TEST_F(VideoWndStream, PlayWidgetIsANativeSurfaceTheTileReleasesWithItself)
{
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    VideoWndPlayWidget* surface = tile->playWidget();
    // Qt lets foreign code draw on a widget only if it paints on screen itself and has no paint
    // engine. With the system background off as well, Qt does not erase the picture between
    // frames.
    EXPECT_TRUE(surface->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_TRUE(surface->testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_EQ(nullptr, surface->paintEngine());
    // internalWinId() does not create a window, whereas winId() would. A value other than 0
    // therefore shows that the native window already exists.
    EXPECT_NE(0u, surface->internalWinId());
    EXPECT_TRUE(surface->hasMouseTracking());
    EXPECT_STREQ("", tile->info()->channelGuid) << "no camera: an empty GUID text";

    // The handle is read now because the tile cannot be asked for it once it is deleted.
    const int window = tile->sdkWindowHandle();
    ASSERT_GT(window, 0);
    // A QPointer turns null when its object is destroyed, which tells a tile that is merely hidden
    // and waiting from one that is gone.
    QPointer<VideoWnd> alive(tile);
    tile->safeDelete();
    EXPECT_TRUE(alive) << "deleted later, from the event loop";
    EXPECT_TRUE(tile->isHidden());
    EXPECT_EQ(QRect(0, 0, 0, 0), tile->geometry());
    waitForDeletes();
    EXPECT_FALSE(alive);
    // Closing work still queued has to finish first. Only then does the -1 of a second release
    // show that the tile gave its window back.
    StreamCloser::instance().drain();
    EXPECT_EQ(-1, QdSdkReleaseWindow(window)) << "the tile released its window already";
}

TEST_F(VideoWndStream, DefaultStreams)
{
    struct Case {
        const char* what;
        std::function<VideoWnd*()> start;
        int stream;
    };
    // The rows differ in where the stream comes from: the tile's default, the stored item or the
    // caller. For dropped cameras the second argument of setNode() is null; for stored items it is
    // the item itself.
    const Case cases[] = {
        {"a dropped camera asks for the sub stream",
         [&] { return cell(YQ::RealPlayTab); }, QD_STREAM_SUB},
        {"a drop with the grid's main stream",
         [&] {
             VideoWnd* tile = newTile(YQ::RealPlayTab);
             // The default has to be set before setNode(), because setNode() starts the live
             // picture at once.
             tile->setDefaultBitStream(QD_STREAM_MAIN);
             tile->setNode(channelNode("ch-1"), nullptr);
             return tile;
         },
         QD_STREAM_MAIN},
        {"a stored item's third stream",
         [&] {
             VideoWnd* tile = newTile(YQ::RealPlayTab);
             CTreeNodeInfo* item = viewItemNode("ch-1", QD_STREAM_THIRD);
             tile->setNode(item, item);
             return tile;
         },
         QD_STREAM_THIRD},
        {"a stored item's main stream",
         [&] {
             VideoWnd* tile = newTile(YQ::RealPlayTab);
             CTreeNodeInfo* item = viewItemNode("ch-1", QD_STREAM_MAIN);
             tile->setNode(item, item);
             return tile;
         },
         QD_STREAM_MAIN},
        {"a stored item's stream out of range keeps the default",
         [&] {
             VideoWnd* tile = newTile(YQ::RealPlayTab);
             // 7 is none of the known streams, so the item's value is passed over and the tile's
             // default, the sub stream, is used.
             CTreeNodeInfo* item = viewItemNode("ch-1", 7);
             tile->setNode(item, item);
             return tile;
         },
         QD_STREAM_SUB},
        {"a carousel's entry names its stream",
         [&] {
             VideoWnd* tile = newTile(YQ::RealPlayTab, false);
             tile->setVideoWndType(VideoWnd::CarouselTile);
             char guid[] = "ch-2";
             tile->startRealPlay(guid, QD_STREAM_THIRD);
             return tile;
         },
         QD_STREAM_THIRD},
    };
    for (const Case& c : cases) {
        VideoWnd* tile = c.start();
        // An EXPECT lets the remaining rows run when one of them fails to play.
        EXPECT_TRUE(waitFor([&] { return tile->isPlaying(); })) << c.what;
        EXPECT_EQ(c.stream, tile->channelParam().streamType) << c.what;
        tile->safeDelete();
    }
}

TEST_F(VideoWndStream, MaximisingSwitchesStreamsOnlyWhenTheSettingSaysSo)
{
    for (bool autoSwitch : {true, false}) {
        ClientParams().setAutoSwitchBitStream(autoSwitch);
        VideoWnd* tile = playingCell();
        // Counting begins after the first picture, so only connects caused by the change of size
        // are seen.
        auto connects = attempts(tile);
        tile->setMax(true);
        ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
        EXPECT_EQ(autoSwitch ? QD_STREAM_MAIN : QD_STREAM_SUB, tile->channelParam().streamType) << autoSwitch;
        tile->setMax(false);
        ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
        EXPECT_EQ(QD_STREAM_SUB, tile->channelParam().streamType) << autoSwitch;
        // With the setting on, going to the main stream and back costs one connect each way, 2 in
        // all. With it off the running stream is kept and the count stays 0.
        EXPECT_EQ(autoSwitch ? 2 : 0, connects->load()) << autoSwitch;
        tile->safeDelete();
    }
}

TEST_F(VideoWndStream, RoadOfALiveTileFromDropToPictureToStop)
{
    LogCapture log;
    VideoWnd* unknown = newTile(YQ::RealPlayTab);
    unknown->setNode(channelNode("ch-none"), nullptr);
    EXPECT_EQ("Device error", shown(unknown));
    EXPECT_FALSE(unknown->isConnectDirectly());

    VideoWnd* later = newTile(YQ::PlayBackTab);
    later->setNode(channelNode("ch-1"), nullptr);
    EXPECT_EQ("Not Start", shown(later)) << "the playback tab waits for a play command";

    // Without the hold the worker could finish before the connecting text and the state around it
    // are read.
    server().setResult("QdConnectDevice.hold", 1);
    VideoWnd* tile = cell(YQ::RealPlayTab);
    EXPECT_EQ("Connecting (10.0.9.1)...", shown(tile)) << "the device's address, not the server's";
    EXPECT_FALSE(tile->canStopNow());
    EXPECT_EQ(2, tile->deviceCount());
    EXPECT_EQ("Cam 1", tile->titleBar()->nameText());
    EXPECT_EQ("No play", tile->titleBar()->stateText());
    server().setResult("QdConnectDevice.hold", 0);

    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ("(picture)", shown(tile));
    // The label keeps the text of the last step while shown() reports the picture, so the two are
    // checked apart.
    EXPECT_EQ("StreamStartOK", tile->infoLabel()->text());
    EXPECT_FALSE(tile->playWidget()->isHidden());
    EXPECT_EQ("Real", tile->titleBar()->stateText());
    EXPECT_TRUE(tile->titleBar()->isRefreshing());
    EXPECT_EQ(YQ::PlayControlForward, tile->info()->playControlType);
    EXPECT_TRUE(tile->info()->playing);
    EXPECT_STREQ("ch-1", tile->info()->channelGuid);
    const auto calls = server().calls();
    // Calls for other device types are passed over; the client makes a connection to the server
    // itself, which has one record of its own.
    for (const sdk_test::PluginCall& call : calls) {
        if (call.entry == "QdConnectDevice" && call.type == QD_DEVICE_TYPE_IPC) {
            EXPECT_EQ(2, call.count) << "the server's record and the device's";
        }
    }
    EXPECT_EQ(1, count(calls, "QdOpenRealplay"));

    tile->autoStop();
    EXPECT_EQ("Stop", shown(tile));
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_EQ(YQ::PlayControlStop, tile->info()->playControlType);
    EXPECT_EQ("No play", tile->titleBar()->stateText());
    EXPECT_FALSE(tile->titleBar()->isRefreshing());
    // Connections are closed in the background. Draining first makes the disconnects complete
    // before they are compared with the connects.
    StreamCloser::instance().drain();
    int deviceConnections = 0;
    for (const sdk_test::PluginCall& call : server().calls())
        deviceConnections += call.entry == "QdConnectDevice" && call.type == QD_DEVICE_TYPE_IPC ? 1 : 0;
    EXPECT_EQ(deviceConnections, count(server().calls(), "QdDisConnectDevice")) << "every connection closed";

    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains("secret")) << "a device password in the log: " << line.toStdString();
}

TEST_F(VideoWndStream, FailuresOnTheRoadShowTheirTexts)
{
    {
        server().setResult("QdConnectDevice", -1);
        VideoWnd* tile = cell(YQ::RealPlayTab);
        // canStopNow() turns true when the worker is done, so the checks below see the final state
        // and not a step on the way.
        ASSERT_TRUE(waitFor([&] { return tile->canStopNow(); }));
        EXPECT_EQ("Connection failed(10.0.9.1)", shown(tile));
        EXPECT_FALSE(tile->reconnectTimer()->isActive()) << "no retry after a failed connection";
        EXPECT_TRUE(tile->isAllStop());
        server().setResult("QdConnectDevice", 0);
    }
    {
        // A live login failure takes the road of a failed start; the text
        // of the connection stands until then.
        server().setResult("QdLoginDevice", -1);
        QStringList atTheFailure;
        VideoWnd* tile = newTile(YQ::RealPlayTab);
        // The direct connection reads the text while the signal is being emitted. A queued slot
        // would run later and could find the text of the failed start instead.
        QObject::connect(tile, &VideoWnd::streamEventReceived, tile,
                         [&](int type) { atTheFailure << QString::number(type) << shown(tile); },
                         Qt::DirectConnection);
        tile->setNode(channelNode("ch-1"), nullptr);
        // Each event adds two entries, its number and the text, so four entries stand for two
        // refused attempts. The timer is awaited as well, because it is armed only after the
        // second.
        ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive() && atTheFailure.size() >= 4; }));
        // Refused before it ever played: once more at once, then by the
        // timer.
        EXPECT_EQ(QStringList({"10", "Connection success", "10", "Connection success"}), atTheFailure);
        EXPECT_EQ(VideoWnd::kReconnectMs, tile->reconnectTimer()->interval());
        EXPECT_EQ("Real-Play stream start failed", shown(tile));
        tile->safeDelete();
    }
    {
        // The login still fails from the block above, now for a playback. Here the login's own
        // text is shown and no retry is armed.
        VideoWnd* tile = cell(YQ::PlayBackTab);
        yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
        tile->playControl(YQ::PlayControlForward);
        ASSERT_TRUE(waitFor([&] { return tile->canStopNow(); }));
        EXPECT_EQ("Login device failed", shown(tile));
        EXPECT_FALSE(tile->reconnectTimer()->isActive());
        EXPECT_GE(tile->connectHandle(), 0) << "the connection stays until the next stop";
        tile->autoStop();
        // The open connection handle is what the stop has to clear up before the tile counts as
        // fully stopped.
        EXPECT_TRUE(tile->isAllStop());
        server().setResult("QdLoginDevice", 7);
    }
    {
        // A device that refuses the stream: a failed start, retried.
        server().setResult("QdOpenRealplay", -1);
        VideoWnd* tile = cell(YQ::RealPlayTab);
        ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive(); })) << shown(tile).toStdString();
        EXPECT_EQ("Real-Play stream start failed", shown(tile));
        // A refused stream leaves no handle, so -1 must stand here and not a value from the
        // attempt.
        EXPECT_EQ(-1, tile->streamHandle());
        server().setResult("QdOpenRealplay", 0);
        tile->safeDelete();
    }
    {
        // A stream that never starts keeps its starting text.
        server().setStartEvent(sdk_test::When::Never);
        server().setFrameLimit(0);
        VideoWnd* live = cell(YQ::RealPlayTab);
        VideoWnd* recorded = cell(YQ::PlayBackTab);
        yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
        recorded->playControl(YQ::PlayControlForward);
        // A valid handle means the request was accepted. The starting texts are read only after
        // both tiles have got that far.
        ASSERT_TRUE(waitFor([&] { return live->streamHandle() >= 0 && recorded->streamHandle() >= 0; }));
        EXPECT_EQ("Real-Play stream starting...", shown(live));
        EXPECT_EQ("Play-Back stream starting...", shown(recorded));
    }
}

TEST_F(VideoWndStream, WithoutRightsNothingReachesTheSdk)
{
    // The right checks are off unless this flag is set. It must be set before the tiles start, or
    // the rows below would simply play.
    QdRightHelper::_enableRightControl = true;
    struct Case {
        YQ::TabType tab;
        bool userRight;
        bool channelRight;
        const char* text;
    };
    // Each row takes away one right and grants the other, which tells the two checks apart. For
    // the first row ViewLive becomes 0 and VideoLive 1, so the refusal names the user's right and
    // not the channel's.
    const Case cases[] = {
        {YQ::RealPlayTab, false, true, "Can not start real-play,no right"},
        {YQ::RealPlayTab, true, false, "Can not start real-play on this channel,no right"},
        {YQ::PlayBackTab, false, true, "Can not start play-back,no right"},
        {YQ::PlayBackTab, true, false, "Can not start play-back on this channel,no right"},
    };
    for (const Case& c : cases) {
        CClientContent data = tileContent();
        data.user.rights.ViewLive = c.tab == YQ::RealPlayTab && c.userRight ? 1 : 0;
        data.user.rights.ViewBrowse = c.tab == YQ::PlayBackTab && c.userRight ? 1 : 0;
        __tagQdUserChannelRights rights;
        // The record starts from zeroes, so rights that are not set below are denied instead of
        // holding random values.
        qd::zeroFill(rights);
        qd::writeText(rights.guid, "r-1");
        qd::writeText(rights.channelGuid, "ch-1");
        qd::writeText(rights.userGuid, "user-1");
        rights.VideoLive = c.tab == YQ::RealPlayTab && c.channelRight ? 1 : 0;
        rights.VideoBrowse = c.tab == YQ::PlayBackTab && c.channelRight ? 1 : 0;
        data.channelRights = {rights};
        startWorld(data);
        // Cleared after the world is started, so that the client's own connect to the server does
        // not count against the tile.
        server().clearCalls();
        VideoWnd* tile = cell(c.tab);
        if (c.tab == YQ::PlayBackTab) {
            // The view gets a time so that a missing right is the only reason left for the
            // playback not to start.
            yqPlayController(nullptr)->setPlayTime(QDateTime::fromSecsSinceEpoch(kPlayBackStart));
            tile->playControl(YQ::PlayControlForward);
        }
        EXPECT_EQ(c.text, shown(tile));
        EXPECT_EQ(0, count(server().calls(), "QdConnectDevice")) << c.text;
        tile->safeDelete();
        waitForDeletes();
    }
}

TEST_F(VideoWndStream, ConnectingDirectlyAsksForTheDeviceAloneAndShowsYellowTexts)
{
    // The setting must be there before the tile gets its camera, because the lookup decides then
    // whether the server's record goes along.
    ClientParams().setConnectDeviceDirectly(true);
    VideoWnd* tile = playingCell();
    EXPECT_TRUE(tile->isConnectDirectly());
    EXPECT_EQ(1, tile->deviceCount());
    // The stream must be opened through the device's plugin and not the server's, so both are
    // counted.
    EXPECT_EQ(1, count(device().calls(), "QdOpenRealplay")) << "the device route";
    EXPECT_EQ(0, count(server().calls(), "QdOpenRealplay"));
    EXPECT_TRUE(tile->infoLabel()->styleSheet().contains("color:yellow;font-size:18px"));

    // Playback always goes through the server.
    VideoWnd* recorded = playingCell(YQ::PlayBackTab, "ch-2");
    EXPECT_EQ(2, recorded->deviceCount());
}

TEST_F(VideoWndStream, StreamEvents)
{
    struct Case {
        int event;
        YQ::TabType tab;
        const char* text;
        bool stopped;
        bool reconnects;
    };
    // Whether an event stops the stream and whether it arms the timer are separate questions. A
    // live loss, 3 or 10, does both, the same events in playback only stop, and 12 and 23 stop
    // even a live tile for good. Event 99 has no meaning to the tile and leaves the picture alone.
    const Case cases[] = {
        {3, YQ::RealPlayTab, "Real-Play stream closed", true, true},
        {10, YQ::RealPlayTab, "Real-Play stream start failed", true, true},
        {3, YQ::PlayBackTab, "Play-Back stream closed", true, false},
        {10, YQ::PlayBackTab, "Play-Back stream start failed", true, false},
        {5, YQ::RealPlayTab, "Trying to Reconnect (10.0.9.1)...", false, false},
        {6, YQ::RealPlayTab, "Reconnect failed(10.0.9.1)...", false, false},
        {11, YQ::PlayBackTab, "No video data", false, false},
        {12, YQ::RealPlayTab, "No video", true, false},
        {23, YQ::RealPlayTab, "Channel disable", true, false},
        {99, YQ::RealPlayTab, "(picture)", false, false},
    };
    // The case of event 11 depends on this: the missing data is forgotten only when a new position
    // is reported.
    display().setReportPositions(true);
    for (const Case& c : cases) {
        VideoWnd* tile = playingCell(c.tab);
        // Emitting the signal by hand puts the tile through its own handling without a stream that
        // really fails.
        emit tile->streamEventReceived(c.event);
        ASSERT_TRUE(waitFor([&] { return shown(tile) == c.text; })) << c.event << " " << shown(tile).toStdString();
        EXPECT_EQ(c.stopped, tile->streamHandle() == -1) << c.event;
        EXPECT_EQ(c.reconnects, tile->reconnectTimer()->isActive()) << c.event;
        if (c.reconnects) {
            EXPECT_EQ(VideoWnd::kReconnectMs, tile->reconnectTimer()->interval());
        }
        if (c.event == 11) {
            EXPECT_TRUE(tile->isPlaying());
            // The next position report brings the picture back.
            ASSERT_TRUE(waitFor([&] { return !tile->isNoData(); }));
            // The title's refresh is called directly instead of waiting for its timer. It is this
            // refresh that puts the picture back in place of the text.
            tile->titleBar()->onTimerRefreshTitle();
            EXPECT_EQ("(picture)", shown(tile));
        }
        tile->safeDelete();
    }

    // Once the tile is fully stopped, late events change nothing.
    VideoWnd* tile = playingCell();
    tile->autoStop();
    emit tile->streamEventReceived(3);
    emit tile->streamEventReceived(9);
    // Event handling may be queued, so events are run before the checks; otherwise a late change
    // could be missed.
    spin(50);
    EXPECT_EQ("Stop", shown(tile));
    EXPECT_FALSE(tile->isPlaying());
    EXPECT_FALSE(tile->reconnectTimer()->isActive());
}

TEST_F(VideoWndStream, LiveStreamsReconnectAfterLossesAndFailedLoginsButNotAfterAFailedConnect)
{
    // A closed stream: the whole road again after the timer, to a picture.
    VideoWnd* tile = playingCell();
    // Attached once the tile plays, so the count starts at 0 and leaves out the first connect.
    auto connects = attempts(tile);
    emit tile->streamEventReceived(3);
    ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive(); }));
    EXPECT_FALSE(tile->isAllStop()) << "waiting to reconnect is not stopped";
    EXPECT_EQ(0, connects->load()) << "not before the timer";
    // Calling the slot stands for the timer running out and spares the test the full interval.
    tile->onReconnectTimeout();
    EXPECT_FALSE(tile->reconnectTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_EQ(1, connects->load());

    // Failed logins go on being retried, each 20 s after the last.
    server().setResult("QdLoginDevice", -1);
    emit tile->streamEventReceived(10);
    // Each round starts with the timer armed, lets it run out and waits until the worker is done
    // and the timer armed again. Three rounds show that the retry does not stop after the first
    // failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive(); })) << attempt;
        EXPECT_EQ("Real-Play stream start failed", shown(tile));
        tile->onReconnectTimeout();
        ASSERT_TRUE(waitFor([&] { return tile->canStopNow() && tile->reconnectTimer()->isActive(); })) << attempt;
    }

    // A failed connection ends the attempts.
    server().setResult("QdConnectDevice", -1);
    tile->onReconnectTimeout();
    ASSERT_TRUE(waitFor([&] { return tile->canStopNow() && shown(tile).startsWith("Connection failed"); }));
    spin(50);
    EXPECT_FALSE(tile->reconnectTimer()->isActive());
    EXPECT_TRUE(tile->isAllStop());

    // A preview never reconnects.
    server().setResult("QdConnectDevice", 0);
    server().setResult("QdLoginDevice", 7);
    VideoWnd* preview = newTile(YQ::RealPlayTab, false);
    preview->setVideoWndType(VideoWnd::PreviewTile);
    char guid[] = "ch-2";
    preview->startRealPlay(guid, QD_STREAM_SUB);
    ASSERT_TRUE(waitFor([&] { return preview->isPlaying(); }));
    emit preview->streamEventReceived(3);
    ASSERT_TRUE(waitFor([&] { return !preview->isPlaying(); }));
    EXPECT_FALSE(preview->reconnectTimer()->isActive());
    EXPECT_TRUE(preview->isAllStop());
}

TEST_F(VideoWndStream, AStopDuringASlowConnectWaitsForTheWorker)
{
    server().setResult("QdConnectDevice.hold", 1);
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    auto connects = attempts(tile);
    tile->setNode(channelNode("ch-1"), nullptr);
    ASSERT_FALSE(tile->canStopNow());
    // The worker must already be inside the connect, or the stop would have nothing to wait for.
    ASSERT_TRUE(waitFor([&] { return connects->load() == 1; }));

    // The starting values would fail the checks below if the timer's function did not run during
    // the stop.
    bool duringWait = false;
    int connectsDuringWait = -1;
    // autoStop() runs events while it waits, which is how this function gets its turn on the same
    // thread. It also releases the hold, and without that the stop would go on waiting.
    QTimer::singleShot(20, [&] {
        duringWait = tile->isBreaking();
        // A second stop and a new connection return at once.
        tile->autoStop();
        tile->connectDevice();
        connectsDuringWait = connects->load();
        server().setResult("QdConnectDevice.hold", 0);
    });
    tile->autoStop();
    EXPECT_TRUE(duringWait);
    EXPECT_EQ(1, connectsDuringWait);
    EXPECT_FALSE(tile->isBreaking());
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_EQ("Stop", shown(tile));
    // The connection made meanwhile was closed, never used.
    StreamCloser::instance().drain();
    const auto calls = server().calls();
    EXPECT_EQ(1, count(calls, "QdDisConnectDevice"));
    EXPECT_EQ(1, count(calls, "QdLoginDevice")) << "only the client's own server login";
    EXPECT_EQ(0, count(calls, "QdOpenRealplay"));

    // Deleting a tile whose stop waits leaves it to that stop.
    server().setResult("QdConnectDevice.hold", 1);
    // A new start puts the tile back into a slow connect, with the worker busy again before the
    // deletion is tried.
    tile->setState(YQ::NormalState);
    ASSERT_FALSE(tile->canStopNow());
    QPointer<VideoWnd> alive(tile);
    // The deletion also comes from inside the stop. The tile's code is still running at that
    // point, so the object must survive until autoStop() has returned and the event loop runs
    // again.
    QTimer::singleShot(20, [&] {
        tile->safeDelete();
        EXPECT_TRUE(alive);
        server().setResult("QdConnectDevice.hold", 0);
    });
    tile->autoStop();
    ASSERT_TRUE(alive) << "not deleted under the waiting stop";
    EXPECT_TRUE(tile->isAllStop());
    waitForDeletes();
    EXPECT_FALSE(alive);
}

// A device that takes the connection and then keeps the login waiting
// holds the worker, never the window: the tile tells each step as it comes,
// and a stop meanwhile waits for the worker and opens no stream.
TEST_F(VideoWndStream, TheLoginAndTheStreamStartRunOnTheWorker)
{
    server().setResult("QdLoginDevice.hold", 1);
    VideoWnd* tile = cell(YQ::RealPlayTab);
    // This text can appear while the login is held only if the window's thread is free, since that
    // thread has to set it.
    ASSERT_TRUE(waitFor([&] { return shown(tile) == "Connection success"; })) << shown(tile).toStdString();
    EXPECT_FALSE(tile->canStopNow());
    server().setResult("QdLoginDevice.hold", 0);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); })) << shown(tile).toStdString();
    EXPECT_EQ("(picture)", shown(tile));
    EXPECT_GE(tile->streamHandle(), 0);

    server().setResult("QdLoginDevice.hold", 1);
    tile->autoStop();
    // The first round's closing has to be over before the calls are cleared. A late disconnect
    // would otherwise upset the comparison of connects and disconnects at the end.
    StreamCloser::instance().drain();
    server().clearCalls();
    tile->setState(YQ::NormalState);
    ASSERT_TRUE(waitFor([&] { return shown(tile) == "Connection success"; })) << shown(tile).toStdString();
    // The login is let go while autoStop() waits. The worker then comes back with a good login and
    // has to notice the stop before it opens a stream.
    QTimer::singleShot(20, [&] { server().setResult("QdLoginDevice.hold", 0); });
    tile->autoStop();
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_EQ("Stop", shown(tile));
    EXPECT_EQ(-1, tile->streamHandle());
    StreamCloser::instance().drain();
    const auto calls = server().calls();
    EXPECT_EQ(0, count(calls, "QdOpenRealplay")) << "no stream after the stop came";
    EXPECT_EQ(count(calls, "QdConnectDevice"), count(calls, "QdDisConnectDevice"));
}

TEST_F(VideoWndStream, CloudCamerasBehindTheServerAreReachedDirectlyWhereThePlayAllows)
{
    struct Case {
        const char* what;
        YQ::TabType tab;
        __enumQdSearchMode mode;
        int records;
    };
    // The count tells the route: 1 is the device alone, 2 is the server's record followed by the
    // device's.
    const Case cases[] = {
        {"live", YQ::RealPlayTab, QD_SEARCH_MODE_BY_TIME, 1},
        {"recorder playback", YQ::PlayBackTab, QD_SEARCH_MODE_BY_FILE, 1},
        {"normal playback", YQ::PlayBackTab, QD_SEARCH_MODE_BY_TIME, 2},
    };
    for (const Case& c : cases) {
        // The mode must be set before setNode(), because the lookup made there already depends on
        // it, even though no playback has been started.
        yqPlayController(nullptr)->setPlaybackMode(c.mode);
        VideoWnd* tile = newTile(c.tab);
        tile->setNode(channelNode("ch-p"), nullptr);
        EXPECT_EQ(c.records, tile->deviceCount()) << c.what;
        // The device's own record is the last one: index 0 when there is 1 record, index 1 when
        // there are 2.
        EXPECT_EQ("dev-p2p", std::string(tile->deviceParams()[c.records - 1].guid)) << c.what;
        tile->safeDelete();
        waitForDeletes();
    }
    // Other cameras behind the server keep both records.
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    tile->setNode(channelNode("ch-1"), nullptr);
    EXPECT_EQ(2, tile->deviceCount());
}
