// What a tile does for its cell, its page and its user: local recordings
// and snapshots, sound and PTZ, status marks, notifications, user stop, the
// view item it edits.
#include "TileFixture.h"
#include "VideoWndPlayWidget.h"
#include "VideoWndProperty.h"
#include "VideoWndTitleBar.h"

#include <ViewGroupListModel.h>

#include <qd/QdClientSDK.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace tile_test;

namespace {

// Stands in for the SDK's writing, so that a later stop finds a file to rename. It makes no
// folders: the one in the path must exist already. ASSERT_TRUE returns from this helper alone, so
// after a failed open the calling test still goes on to its own checks.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("mov");
}

// Fourteen digits, then an optional counter, as in a stamp followed by "_1.jpg". The counter may
// have any number of digits, so this pattern also accepts a finished recording's name; only
// kFinished tells the two apart.
const QRegularExpression kStamped("^\\d{14}(_\\d+)?\\.(mov|jpg)$");
const QRegularExpression kFinished("^\\d{14}_\\d{14}\\.mov$");

} // namespace

class VideoWndCell : public TileTest {
protected:
    // Ends in a slash, while QFileInfo::path() gives none; that is why the comparisons below add
    // "/" to the path they read.
    QString recordFolder(const QString& name = "Cam 1") const { return folder() + "/Record/" + name + "/"; }
};

// The test itself plays the part of the recorder: a stop reports success or failure by whether the
// file named at the start exists, so calling touch() between start and stop, or leaving it out,
// chooses the outcome.
TEST_F(VideoWndCell, ARecordingIsRenamedByItsTimesAndOneWithoutAFileIsAFailure)
{
    VideoWnd* tile = playingCell();
    tile->onToolBarBtnClicked(LocalRecordAction);
    ASSERT_TRUE(tile->isLocalRecording());
    const QString started = tile->localRecordFile();
    EXPECT_EQ(recordFolder(), QFileInfo(started).path() + "/");
    EXPECT_TRUE(kStamped.match(QFileInfo(started).fileName()).hasMatch()) << started.toStdString();
    EXPECT_EQ(1, displayCount("QdStartRecord"));
    EXPECT_FALSE(tile->isAllStop());

    // What the SDK wrote is renamed and named in the notification.
    touch(started);
    tile->onToolBarBtnClicked(LocalRecordAction);
    EXPECT_FALSE(tile->isLocalRecording());
    auto notes = raised(YQ::NotifyShowMessage);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ("Cam 1 Record save successfully.Location:", notes[0].texts.value(0));
    const QString saved = notes[0].texts.value(1);
    EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    EXPECT_FALSE(QFileInfo::exists(started));
    EXPECT_TRUE(kFinished.match(QFileInfo(saved).fileName()).hasMatch()) << saved.toStdString();
    // The start stamp stays in front and the end stamp is added behind it: "<start>.mov" becomes
    // "<start>_<end>.mov".
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith(QFileInfo(started).completeBaseName() + "_"));

    // A recording the SDK wrote nothing for failed: the operator is told so.
    clearRaised();
    tile->onToolBarBtnClicked(LocalRecordAction);
    ASSERT_TRUE(tile->isLocalRecording());
    // No touch() came between this start and stop, so the stop finds nothing to rename and reports
    // the write error.
    tile->onToolBarBtnClicked(LocalRecordAction);
    EXPECT_FALSE(tile->isLocalRecording());
    notes = raised(YQ::NotifyShowMessage);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ("Cam 1 Write Error,Record Stoped.Location:", notes[0].texts.value(0));
}

// Both events close the current file and raise one message, but only 28 leaves the tile recording,
// under a new name. The name in the message is that of the closed part, so it must differ from
// localRecordFile() afterwards.
TEST_F(VideoWndCell, RecordingEventsSplitOrEndTheFile)
{
    struct Case {
        int event;
        const char* message;
        bool goesOn;
    };
    const Case cases[] = {
        {28, "Cam 1 A Part of Record save successfully.Location:", true},
        {26, "Cam 1 Write Error,Record Stoped.Location:", false},
    };
    for (const Case& c : cases) {
        // The wait below ends as soon as there is a message, so one left over from the previous
        // case would end it too early and be taken for this case's.
        clearRaised();
        VideoWnd* tile = playingCell();
        tile->startLocalRecord();
        ASSERT_TRUE(tile->isLocalRecording());
        const QString first = tile->localRecordFile();
        touch(first);
        emit tile->streamEventReceived(c.event);
        ASSERT_TRUE(waitFor([&] { return !raised(YQ::NotifyShowMessage).empty(); })) << c.event;
        EXPECT_EQ(c.message, raised(YQ::NotifyShowMessage)[0].texts.value(0));
        EXPECT_EQ(c.goesOn, tile->isLocalRecording()) << c.event;
        if (c.goesOn) {
            EXPECT_NE(raised(YQ::NotifyShowMessage)[0].texts.value(1), tile->localRecordFile())
                << "the next part is a file of its own";
        }
        // After event 28 the tile is still recording here, so it is deleted with a recording
        // running. The next case makes a tile of its own.
        tile->safeDelete();
    }
}

TEST_F(VideoWndCell, ARecordingTheSdkRefusedToStopEndsWithItsStream)
{
    VideoWnd* tile = playingCell();
    tile->startLocalRecord();
    ASSERT_TRUE(tile->isLocalRecording());
    const QString started = tile->localRecordFile();
    touch(started);
    // The SDK ends the recording behind the tile's back: the tile's own
    // stop is then refused.
    ASSERT_EQ(0, QdSdkStopRecord(tile->streamHandle(), -1));
    // The tile must go by the SDK's answer: it may drop its recording state only when the stop was
    // accepted, so the flag is still set after this call.
    tile->stopLocalRecord(-1);
    EXPECT_TRUE(tile->isLocalRecording()) << "a refused stop leaves the recording running";
    EXPECT_FALSE(tile->isAllStop());

    // Stopping the stream ends the recording state without a successful stop from the SDK. The
    // rename belongs to a successful stop, so the file is still found under the name it was
    // started with.
    tile->autoStop();
    EXPECT_FALSE(tile->isLocalRecording());
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_TRUE(QFileInfo::exists(started)) << "the file keeps its start-time name";

    // And the tile can play again.
    tile->setState(YQ::NormalState);
    // Playing again shows that the refused stop left no state behind that blocks a new stream.
    EXPECT_TRUE(waitFor([&] { return tile->isPlaying(); }));
}

// A lost stream closes the recording as a normal stop would, with rename and message, and the tile
// remembers to start another one once it plays again. autoStop() must wipe that memory, which the
// second half checks.
TEST_F(VideoWndCell, ARecordingResumesInANewFileAfterAReconnection)
{
    VideoWnd* tile = playingCell();
    tile->startLocalRecord();
    const QString first = tile->localRecordFile();
    touch(first);
    // Event 3 puts the tile into reconnection. Its effects are waited for through the timer's
    // state, and the recording must have been closed by the time that timer runs.
    emit tile->streamEventReceived(3);
    ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive(); }));
    EXPECT_FALSE(tile->isLocalRecording());
    ASSERT_EQ(1u, raised(YQ::NotifyShowMessage).size());
    EXPECT_EQ("Cam 1 Record save successfully.Location:", raised(YQ::NotifyShowMessage)[0].texts.value(0));

    const QString saved = raised(YQ::NotifyShowMessage)[0].texts.value(1);
    EXPECT_TRUE(QFileInfo::exists(saved));
    // Calls the timer's slot directly, so the test does not depend on the length of the reconnect
    // interval.
    tile->onReconnectTimeout();
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_TRUE(tile->isLocalRecording());
    EXPECT_NE(saved, tile->localRecordFile());

    // A stop by the user does not bring a recording back.
    emit tile->streamEventReceived(3);
    ASSERT_TRUE(waitFor([&] { return tile->reconnectTimer()->isActive(); }));
    // The stop comes while the reconnection is still pending, when the wish to resume the
    // recording is held. If autoStop() left it standing, the restart below would begin a recording
    // nobody asked for.
    tile->autoStop();
    tile->setState(YQ::NormalState);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    EXPECT_FALSE(tile->isLocalRecording());
}

TEST_F(VideoWndCell, SnapshotsTakeAFreeNameInTheChannelsFolder)
{
    VideoWnd* tile = playingCell();
    tile->onToolBarBtnClicked(SnapshotAction);
    auto notes = raised(YQ::NotifyShowMessage);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ("Cam 1 Image save successfully.Location:", notes[0].texts.value(0));
    const QString first = notes[0].texts.value(1);
    EXPECT_EQ(folder() + "/Picture/Cam 1", QFileInfo(first).path());
    EXPECT_TRUE(kStamped.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    EXPECT_EQ(1, displayCount("QdSnapshot"));

    // The first picture exists: a second one never takes its name.
    touch(first);
    // The second picture is asked for by notification instead of the button; command 4 must reach
    // the same snapshot code. The notification holds only a pointer, so the command has to outlive
    // setNotify().
    YQ::_TOOLBAR_COMMAND command{};
    command.command = 4;
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyToolBarCommand;
    n.data = &command;
    tile->setNotify(&n);
    notes = raised(YQ::NotifyShowMessage);
    ASSERT_EQ(2u, notes.size());
    const QString second = notes[1].texts.value(1);
    EXPECT_NE(first, second);
    // The clock may or may not have moved on to the next second between the two pictures. Only
    // when the first 14 digits agree is a counter needed, and then "<stamp>.jpg" is followed by
    // "<stamp>_1.jpg"; otherwise the new stamp is already a free name.
    if (QFileInfo(second).completeBaseName().left(14) == QFileInfo(first).completeBaseName()) {
        EXPECT_EQ(QFileInfo(first).completeBaseName() + "_1.jpg", QFileInfo(second).fileName());
    }

    // Without a stream nothing is taken.
    tile->autoStop();
    // Nothing was cleared since the first picture, so a total that stays at 2 means this call
    // neither took a picture nor reported one.
    tile->snapshot();
    EXPECT_EQ(2u, raised(YQ::NotifyShowMessage).size());
}

TEST_F(VideoWndCell, ChannelNamesAreOneFolderAndBadPathsShowTheBox)
{
    VideoWnd* odd = playingCell(YQ::RealPlayTab, "ch-9");
    odd->startLocalRecord();
    ASSERT_TRUE(odd->isLocalRecording());
    // The name must come out as a single folder below Record. Its leading dots are harmless only
    // because no separator follows them: ".._x__y" is an ordinary name, while "../" would climb
    // out.
    EXPECT_EQ(recordFolder(".._x__y"), QFileInfo(odd->localRecordFile()).path() + "/");
    odd->safeDelete();

    VideoWnd* tile = playingCell();
    struct Case {
        const char* what;
        QString root;
    };
    QString deep = folder();
    // Each round adds 201 bytes, a slash and 200 letters, until the whole path is over the limit:
    // from 20 bytes, five rounds give 1025. The length is counted in UTF-8 bytes, not in QString
    // characters, and no single folder name is overlong by itself.
    while (deep.toUtf8().size() <= 1023)
        deep += "/" + QString(200, 'd');
    // An ordinary file where the path needs a folder: nothing can be created beneath it, so making
    // the record folder fails although the path is short.
    touch(folder() + "/plain-file");
    const Case cases[] = {
        {"a path over 1023 bytes", deep},
        {"a folder that cannot be made", folder() + "/plain-file/Record"},
    };
    for (const Case& c : cases) {
        ClientParams().setLocalRecordFolder(c.root);
        // The tile with the odd name has already started a recording, so the count is compared
        // with its value before the click and not with zero.
        const int before = displayCount("QdStartRecord");
        const QStringList box = answerBox([&] { tile->onToolBarBtnClicked(LocalRecordAction); });
        ASSERT_EQ(2, box.size()) << c.what;
        EXPECT_EQ("Information", box[0]) << c.what;
        // The configured folder is used as it is, with only the channel's folder added; "Record"
        // is not put in between.
        EXPECT_EQ("Can't create this path \"" + c.root + "/Cam 1/\"", box[1]) << c.what;
        EXPECT_FALSE(tile->isLocalRecording()) << c.what;
        EXPECT_EQ(before, displayCount("QdStartRecord")) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(deep)) << "nothing made for a path the SDK cannot take";
}

// Sound, microphone and PTZ run in turn on one tile, so each part builds on the state before it.
// The call counts of the display and of the server are running totals; only the server's are
// cleared, just before the PTZ part.
TEST_F(VideoWndCell, SoundMicrophonePtzAndTheRightsThatGuardThem)
{
    VideoWnd* tile = playingCell();
    tile->onToolBarBtnClicked(SpeakerAction);
    EXPECT_TRUE(tile->isSpeakerOpen());
    EXPECT_EQ(1, displayCount("QdOpenSound"));
    tile->onToolBarBtnClicked(SpeakerAction);
    EXPECT_FALSE(tile->isSpeakerOpen());
    EXPECT_EQ(1, displayCount("QdCloseSound"));

    // The microphone is a mark only. Frames go on arriving meanwhile, so
    // the calls they make are not counted.
    auto controlCalls = [this] {
        size_t n = 0;
        // The whole chain of || is the condition of ?:, so a frame call adds 0 and every other
        // call adds 1.
        for (const sdk_test::DisplayCall& call : display().calls())
            n += call.entry == "QdInputData" || call.entry == "QdRefreshWindow" || call.entry == "QdGetVideoSize" ? 0 : 1;
        return n;
    };
    const size_t displayCalls = controlCalls();
    tile->onToolBarBtnClicked(MicrophoneAction);
    EXPECT_TRUE(tile->isMicrophoneOpen());
    EXPECT_FALSE(tile->isAllStop());
    tile->onToolBarBtnClicked(MicrophoneAction);
    EXPECT_FALSE(tile->isMicrophoneOpen());
    EXPECT_EQ(displayCalls, controlCalls());

    // A stop closes what is open.
    tile->onToolBarBtnClicked(SpeakerAction);
    tile->onToolBarBtnClicked(MicrophoneAction);
    tile->autoStop();
    EXPECT_FALSE(tile->isSpeakerOpen());
    EXPECT_FALSE(tile->isMicrophoneOpen());
    EXPECT_TRUE(tile->isAllStop());
    tile->onToolBarBtnClicked(SpeakerAction);
    EXPECT_FALSE(tile->isSpeakerOpen()) << "no stream, no sound";

    // PTZ reaches the selected tile only.
    tile->setState(YQ::NormalState);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    QD_PTZ_PARAM ptz{1, 13, 5};
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyPtz;
    n.data = &ptz;
    // Starts the PTZ count from zero, so the figures below are exact: 0 while unselected, then 1
    // once selected.
    server().clearCalls();
    tile->setNotify(&n);
    EXPECT_EQ(0, count(server().calls(), "QdPtzControl"));
    tile->setClicked(true);
    tile->setNotify(&n);
    EXPECT_EQ(1, count(server().calls(), "QdPtzControl"));
    // A PTZ notification with no data set must be dropped even by a selected tile, so the count
    // stays at 1.
    YQ::_NOTIFY_PARAM empty;
    empty.type = YQ::NotifyPtz;
    tile->setNotify(&empty);
    EXPECT_EQ(1, count(server().calls(), "QdPtzControl"));

    // Without the rights: neither PTZ nor a local recording.
    QdRightHelper::_enableRightControl = true;
    // The tile is still selected and playing, and the same notification was accepted a moment ago.
    // Only the rights switch has changed, so a count that stays at 1 is due to it alone.
    tile->setNotify(&n);
    tile->onToolBarBtnClicked(LocalRecordAction);
    EXPECT_EQ(1, count(server().calls(), "QdPtzControl"));
    EXPECT_FALSE(tile->isLocalRecording());
}

TEST_F(VideoWndCell, DataRateTextComesFromTheStream)
{
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    QString text = "unchanged";
    // The argument is only written when there is a stream; the caller's text is otherwise left as
    // it was.
    tile->calcBitRate(text);
    EXPECT_EQ("unchanged", text) << "no stream";
    tile->setNode(channelNode("ch-1"), nullptr);
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    // A stream that has just started may still report "0 bps ", so the rate is read again until
    // some data has been counted. The trailing space is part of the text, and the check on the
    // ending leaves room for a scaled unit.
    ASSERT_TRUE(waitFor([&] {
        tile->calcBitRate(text);
        return text.endsWith("bps ") && text != "0 bps ";
    }));
    // Runs the title bar's refresh directly instead of waiting for its timer.
    tile->titleBar()->onTimerRefreshTitle();
    EXPECT_TRUE(tile->titleBar()->rateText().endsWith("bps "));
}

TEST_F(VideoWndCell, ServerEventsSetTheMarksOfTheirChannelOnly)
{
    VideoWnd* blank = newTile(YQ::RealPlayTab);
    VideoWnd* tile = cell(YQ::PlayBackTab);
    struct Case {
        const char* what;
        int type;
        const char* guid;
        int value;
        bool recording;
        bool alarm;
    };
    // The rows run in order on one tile and the marks carry over. "Another channel" sends 0 for
    // ch-2 while the mark of ch-1 is on: it must stay on, which a tile that ignored the GUID would
    // fail. The alarm rows repeat this for type 300.
    const Case cases[] = {
        {"recording on", 301, "ch-1", 1, true, false},
        {"another channel", 301, "ch-2", 0, true, false},
        {"recording off", 301, "ch-1", 0, false, false},
        {"alarm on", 300, "ch-1", 1, false, true},
        {"alarm of another channel", 300, "ch-2", 0, false, true},
        {"alarm off", 300, "ch-1", 0, false, false},
        {"an unknown event", 302, "ch-1", 1, false, false},
    };
    for (const Case& c : cases) {
        QD_RECORDING_STATUS status;
        qd::zeroFill(status);
        qd::writeText(status.channelGuid, c.guid);
        status.recordingState = c.value;
        QD_ALARM_DATA alarm;
        qd::zeroFill(alarm);
        qd::writeText(alarm.channelGuid, c.guid);
        alarm.state = c.value;
        QD_EVENT_INFO event{};
        event.type = c.type;
        // The event carries an untyped pointer, so its type alone says which record is behind it;
        // a wrong pairing would have the tile read one struct as the other.
        event.data = c.type == 300 ? static_cast<void*>(&alarm) : static_cast<void*>(&status);
        tile->setEvent(&event, 1, 0);
        // The tile without a camera gets every event as well; that none of them marked it as
        // recording is checked after the loop.
        blank->setEvent(&event, 1, 0);
        EXPECT_EQ(c.recording, tile->isServerRecording()) << c.what;
        EXPECT_EQ(c.alarm, tile->isAlarm()) << c.what;
    }
    // Records without a GUID match no tile, not even one without a camera.
    QD_RECORDING_STATUS anonymous;
    // Zero filling leaves the GUID empty, and a tile without a camera has no GUID either. A plain
    // comparison would find the two equal, so the empty case needs a check of its own.
    qd::zeroFill(anonymous);
    anonymous.recordingState = 1;
    QD_EVENT_INFO event{};
    event.type = 301;
    event.data = &anonymous;
    blank->setEvent(&event, 1, 0);
    EXPECT_FALSE(blank->isServerRecording());
    // Neither an event without a record nor a null event may be read through; both must leave the
    // tile as it is.
    event.data = nullptr;
    tile->setEvent(&event, 1, 0);
    tile->setEvent(nullptr, 0, 0);
    EXPECT_FALSE(tile->isServerRecording());
}

TEST_F(VideoWndCell, WhichNotificationsATileTakes)
{
    VideoWnd* tile = cell(YQ::PlayBackTab);
    YQ::_NOTIFY_PARAM toolBar;
    toolBar.type = YQ::NotifyToolBarCommand;
    YQ::_NOTIFY_PARAM ptz;
    ptz.type = YQ::NotifyPtz;
    YQ::_NOTIFY_PARAM play;
    play.type = YQ::NotifyPlayControl;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool toolBar;
        bool ptzClicked;
        bool ptzUnclicked;
        bool play;
    };
    // Tool bar commands pass in all three modes, since they include the one that ends a user stop.
    // Play control passes in the normal mode only, and PTZ needs both the normal mode and a
    // selected tile.
    const Case cases[] = {
        {"normal", [] {}, true, true, false, true},
        {"user stop", [&] { tile->enterUserStop(); }, true, false, false, false},
        {"independent play", [&] { tile->enterIndependentPlay(); }, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Comes before arrange(), so that each case starts from the state this call leaves and not
        // directly from the mode of the case before.
        tile->autoUpdate();
        c.arrange();
        EXPECT_FALSE(tile->canAcceptNotify(nullptr)) << c.what;
        EXPECT_EQ(c.toolBar, tile->canAcceptNotify(&toolBar)) << c.what;
        EXPECT_EQ(c.play, tile->canAcceptNotify(&play)) << c.what;
        tile->setClicked(false);
        EXPECT_EQ(c.ptzUnclicked, tile->canAcceptNotify(&ptz)) << c.what;
        tile->setClicked(true);
        EXPECT_EQ(c.ptzClicked, tile->canAcceptNotify(&ptz)) << c.what;
    }
    // A selected tile tells the page whether it shows at scale 1.
    auto scales = raised(YQ::NotifyTileScale);
    // The loop selects the tile once per case, so there may be several of these; only the latest
    // is judged.
    ASSERT_FALSE(scales.empty());
    EXPECT_TRUE(scales.back().flag);
}

TEST_F(VideoWndCell, UserStopHoldsTheTileUntilTheUserOrCommandSixStartsIt)
{
    VideoWnd* tile = playingCell();
    tile->onToolBarBtnClicked(UserStopAction);
    EXPECT_TRUE(tile->isUserStop());
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_EQ("User stop", tile->titleBar()->stateText());

    // Nothing but notification 7 moves it: not a play command, not a
    // restart of its state.
    auto connects = attempts(tile);
    // The notification keeps a pointer to this variable, so it must live until setNotify() has
    // returned.
    int forward = YQ::PlayControlForward;
    YQ::_NOTIFY_PARAM play;
    play.type = YQ::NotifyPlayControl;
    play.data = &forward;
    tile->setNotify(&play);
    tile->autoStart();
    // Lets the event loop run for a while: a connection started from a queued call would otherwise
    // come after the check, and a count of zero would prove nothing.
    spin(20);
    EXPECT_EQ(0, connects->load());

    YQ::_TOOLBAR_COMMAND command{};
    command.command = 6;
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyToolBarCommand;
    n.data = &command;
    tile->setNotify(&n);
    EXPECT_FALSE(tile->isUserStop());
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));

    // The notification still points at this command, so changing the number is enough to send it
    // again. Command 6 starts a stopped tile, 5 stops it, and the button pressed next toggles
    // between the two.
    command.command = 5;
    tile->setNotify(&n);
    EXPECT_TRUE(tile->isUserStop());
    tile->onToolBarBtnClicked(UserStopAction);
    EXPECT_FALSE(tile->isUserStop());
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
}

TEST_F(VideoWndCell, StreamSwitchesPauseForMainAndSubOnly)
{
    int pauses = 0;
    // The hook is static, shared by all tiles, and it holds a reference to a local counter. It is
    // replaced by null at the end of the test, before the counter goes out of scope.
    VideoWnd::setStreamSwitchPause([&] { ++pauses; });
    VideoWnd* tile = playingCell();
    struct Case {
        int action;
        int stream;
        int pauses;
    };
    // The pause counts are running totals: main makes 1, sub makes 2, and the third stream leaves
    // it at 2. They are read right after the click, so the pause has to happen inside the click's
    // own handling.
    const Case cases[] = {
        {MainStreamAction, QD_STREAM_MAIN, 1},
        {SubStreamAction, QD_STREAM_SUB, 2},
        {ThirdStreamAction, QD_STREAM_THIRD, 2},
    };
    for (const Case& c : cases) {
        tile->onToolBarBtnClicked(c.action);
        EXPECT_EQ(c.pauses, pauses) << c.action;
        ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); })) << c.action;
        EXPECT_EQ(c.stream, tile->channelParam().streamType) << c.action;
    }
    VideoWnd::setStreamSwitchPause(nullptr);
}

TEST_F(VideoWndCell, CellOperations)
{
    VideoWnd* tile = cell(YQ::RealPlayTab);
    CTreeNodeInfo* camera = channelNode("ch-2");
    CTreeNodeInfo* item = viewItemNode("ch-1", QD_STREAM_SUB);
    EXPECT_TRUE(tile->canDrop(camera));
    EXPECT_FALSE(tile->canDrop(item)) << "outside view editing only cameras";
    EXPECT_FALSE(tile->canDrop(nullptr));
    EXPECT_TRUE(tile->canDragMove());
    EXPECT_FALSE(tile->createNewWhenTabChanged(YQ::PlayBackTab));
    EXPECT_FALSE(tile->createNewWhenStateChanged(YQ::SettingState));
    EXPECT_EQ(1, tile->type());
    EXPECT_NE(nullptr, tile->menu());

    // View editing stops the tile; the item it stands for is edited.
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    // Entering view editing turns several answers round: a view item may now be dropped, the menu
    // is gone and the stream is stopped.
    tile->setState(YQ::SettingState);
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_TRUE(tile->canDrop(item));
    EXPECT_EQ(nullptr, tile->menu());
    struct Case {
        const char* what;
        YQ::NotifyType reason;
        CTreeNodeInfo* dropped;
        int kind;
        std::string guid;
        int stream;
    };
    tile->setDefaultBitStream(QD_STREAM_THIRD);
    // The rows edit the same item one after another. It starts as ch-1 with the sub stream; the
    // camera makes it ch-2 with the tile's default stream; the other node changes nothing; closing
    // sets only the kind to 0 and leaves GUID and stream standing.
    const Case cases[] = {
        {"a camera dropped", YQ::NotifyItemDropped, camera, 1, "ch-2", QD_STREAM_THIRD},
        {"another node dropped", YQ::NotifyItemDropped, item, 1, "ch-2", QD_STREAM_THIRD},
        {"closed", YQ::NotifyItemCleared, nullptr, 0, "ch-2", QD_STREAM_THIRD},
    };
    for (const Case& c : cases) {
        YQ::_NOTIFY_PARAM reason;
        reason.type = c.reason;
        reason.data = c.dropped;
        tile->updateViewItemNode(item, &reason);
        EXPECT_EQ(c.kind, item->GetViewItem()->itemKind) << c.what;
        EXPECT_EQ(c.guid, qd::readText(item->GetViewItem()->channelGuid)) << c.what;
        EXPECT_EQ(c.stream, item->GetViewItem()->streamType) << c.what;
    }
    // Leaving view editing starts it again.
    tile->setState(YQ::NormalState);
    EXPECT_TRUE(waitFor([&] { return tile->isPlaying(); }));

    // The tab follows; the playback tab waits for a command.
    tile->preSetTab();
    tile->setTab(YQ::PlayBackTab);
    EXPECT_EQ(YQ::PlayBack, tile->playType());
    // Time for a wrongly started stream to show itself before the tile is checked to be stopped.
    spin(20);
    EXPECT_TRUE(tile->isAllStop());
    tile->preSetTab();
    tile->setTab(YQ::RealPlayTab);
    EXPECT_TRUE(waitFor([&] { return tile->isPlaying(); }));
    tile->unInit(nullptr);
    EXPECT_TRUE(tile->isAllStop());
}

TEST_F(VideoWndCell, ThePropertyPanelWritesTheChosenStreamOnce)
{
    CTreeNodeInfo* item = viewItemNode("ch-1", QD_STREAM_SUB);
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    tile->setState(YQ::SettingState);
    tile->setNode(item, item);
    // The model is shared and the spy is never cleared, so its counts below are totals over both
    // panels: 0, then 1, then 2.
    QSignalSpy changed(yqViewGroupListModel(), &ViewGroupListModel::viewDataChanged);

    std::unique_ptr<QWidget> widget(tile->createPropertyWidget());
    auto* panel = qobject_cast<VideoWndProperty*>(widget.get());
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(QD_STREAM_SUB, panel->bitStreamBox()->currentIndex()) << "the item's stream";
    // Setting the box to the item's stream while the panel is built must not count as a choice by
    // the user.
    EXPECT_EQ(0, changed.count());

    // The slot is called directly because QComboBox emits no change when the index it already has
    // is set again, so the box could not bring about this case.
    panel->onBitStreamCurrentIndexChanged(QD_STREAM_SUB);
    EXPECT_EQ(0, changed.count()) << "the stream the item holds changes nothing";
    // Here the change goes through the box's signal. One choice has to reach three places, the
    // view item, the tile's default and its channel parameters, while the model announces it once.
    panel->bitStreamBox()->setCurrentIndex(QD_STREAM_THIRD);
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ(QD_STREAM_THIRD, item->GetViewItem()->streamType);
    EXPECT_EQ(QD_STREAM_THIRD, tile->defaultStreamType());
    EXPECT_EQ(QD_STREAM_THIRD, tile->channelParam().streamType);

    // A dropped camera shows the tile's stream and writes it into the item
    // it stands on; another node shows the main stream.
    item->GetViewItem()->streamType = QD_STREAM_SUB;
    VideoWnd* dropped = newTile(YQ::RealPlayTab);
    dropped->setState(YQ::SettingState);
    dropped->setDefaultBitStream(QD_STREAM_THIRD);
    dropped->setNode(channelNode("ch-2"), item);
    // Building the panel is what writes here: the item was set back to the sub stream above, and
    // it holds the tile's third stream afterwards without any choice in the box. That is the
    // second change announced.
    std::unique_ptr<QWidget> second(dropped->createPropertyWidget());
    EXPECT_EQ(QD_STREAM_THIRD, static_cast<VideoWndProperty*>(second.get())->bitStreamBox()->currentIndex());
    EXPECT_EQ(QD_STREAM_THIRD, item->GetViewItem()->streamType);
    EXPECT_EQ(2, changed.count());

    VideoWnd* blank = newTile(YQ::RealPlayTab);
    std::unique_ptr<QWidget> third(blank->createPropertyWidget());
    EXPECT_EQ(QD_STREAM_MAIN, static_cast<VideoWndProperty*>(third.get())->bitStreamBox()->currentIndex());
}

TEST_F(VideoWndCell, TitleBarNamesTheChannelAndACarouselsTile)
{
    VideoWnd* tile = playingCell(YQ::RealPlayTab, "ch-2");
    EXPECT_EQ("Cam 2", tile->titleBar()->nameText());
    // The type alone is not relied on to alter the text; updateTitleBar() builds it again with the
    // carousel prefix.
    tile->setVideoWndType(VideoWnd::CarouselTile);
    tile->updateTitleBar();
    EXPECT_EQ("Carousel -Cam 2", tile->titleBar()->nameText());
    // Names and addresses from the server are text, not markup.
    EXPECT_EQ(Qt::PlainText, tile->infoLabel()->textFormat());
    EXPECT_EQ(Qt::PlainText, tile->titleBar()->findChild<QLabel*>()->textFormat());
}

TEST_F(VideoWndCell, LayoutKeepsThePicturesAspectBelowTheTitleBar)
{
    struct Case {
        double scale;
        QSize tile;
        QRect picture;
    };
    // Scale is width over height, and 15 pixels go to the title bar. For 0.56 in 400x215 the area
    // is 400x200: the width is 200 * 0.56 = 112 and x is (400 - 112) / 2 = 144. In 100x415 the
    // width limits: 100 / 0.56 gives 178, cut down, and y is 15 + (400 - 178) / 2 = 126. A scale
    // of 1.0 fills the area and does not make a square.
    const Case cases[] = {
        {1.0, {400, 215}, {0, 15, 400, 200}},
        {0.56, {400, 215}, {144, 15, 112, 200}},
        {0.56, {100, 415}, {0, 126, 100, 178}},
        {1.78, {400, 415}, {0, 103, 400, 224}},
        {1.78, {400, 115}, {111, 15, 178, 100}},
    };
    VideoWnd* tile = newTile(YQ::RealPlayTab);
    for (const Case& c : cases) {
        tile->setScale(c.scale);
        tile->resize(c.tile);
        // Lays the parts out now, so the checks do not depend on when a resize event is delivered.
        tile->adjustPos();
        EXPECT_EQ(c.picture, tile->playWidget()->geometry()) << c.scale << " " << c.tile.width() << "x" << c.tile.height();
        EXPECT_EQ(c.picture, tile->infoLabel()->geometry());
        EXPECT_EQ(QRect(0, 0, c.tile.width(), 15), tile->titleBar()->geometry());
    }
    // Stretching fills the area whatever the cell's aspect.
    tile->setStreach(true);
    // The tile still has the size of the last case, 400x115, so the full area below the title bar
    // is 400x100.
    EXPECT_EQ(QRect(0, 15, 400, 100), tile->playWidget()->geometry());
    // With stretching off again the expected picture is that of scale 1.78, the last valid value,
    // which shows that 0 did not replace it.
    tile->setScale(0);
    tile->setStreach(false);
    EXPECT_EQ(QRect(111, 15, 178, 100), tile->playWidget()->geometry()) << "a scale of 0 is ignored";

    // A preview has no title bar and no letterbox.
    VideoWnd* preview = newTile(YQ::RealPlayTab, false);
    preview->setVideoWndType(VideoWnd::PreviewTile);
    preview->setScale(0.56);
    preview->resize(400, 215);
    // Under the rules of an ordinary tile this size and scale would give 112x200 at 144,15; the
    // preview takes the whole 400x215 from the top edge instead.
    preview->adjustPos();
    EXPECT_TRUE(preview->titleBar()->isHidden());
    EXPECT_EQ(QRect(0, 0, 400, 215), preview->playWidget()->geometry());
}
