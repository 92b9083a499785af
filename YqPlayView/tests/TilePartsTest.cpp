// The parts of the video tile that work without a connection: the
// reconnection back-off, the overlay texts, the playback's times and speed
// steps, and the PTZ command held on the tile's own buttons.
#include "TilePlayback.h"
#include "TileReconnect.h"
#include "TileSoundPtz.h"
#include "TileStatusText.h"

#include <ClientParams.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

// A delay of 0 means try at once, and -1 stands for the delay from the settings, which start()
// looks up. The try at once is there from the beginning, is used up by a failure before play, and
// comes back when a stream has played.
TEST(TileReconnect, OneTryAtOnceAfterAStreamThatNeverPlayedThenTheConfiguredDelay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClientParams::setDefaultFolder(dir.path());
    // Declared before the reconnect object so that it outlives it.
    QObject owner;
    TileReconnect reconnect(&owner);
    struct Step {
        const char* what;
        bool played; // a stream played before this failure
        bool neverPlayed;
        int delay;
    };
    // The steps share one object, so their order counts. The first failure takes the try at once
    // and the next two find it gone. The fourth step plays, which restores it, but a lost stream
    // waits the configured delay without using it; so the fifth step gets 0 again. The last two
    // repeat this.
    const Step steps[] = {
        {"refused before play", false, true, 0},
        {"refused again", false, true, -1},
        {"and again", false, true, -1},
        {"lost after playing", true, false, -1},
        {"refused after a play", false, true, 0},
        {"lost while the try at once is unused", true, false, -1},
        {"the try at once is still there", false, true, 0},
    };
    for (const Step& s : steps) {
        if (s.played)
            reconnect.played();
        EXPECT_EQ(s.delay, reconnect.delayAfterFailure(s.neverPlayed)) << s.what;
    }

    // No event loop runs here, so the timer cannot fire between the checks, and its state comes
    // from start() and stop() alone.
    reconnect.start(-1);
    EXPECT_TRUE(reconnect.isActive());
    EXPECT_EQ(ClientParams().tileReconnectMs(), reconnect.timer()->interval());
    reconnect.start(0);
    EXPECT_EQ(0, reconnect.timer()->interval());
    reconnect.stop();
    EXPECT_FALSE(reconnect.isActive());
    // The default folder is process-wide; left as it is, it would point later tests to a folder
    // that is removed with this test.
    ClientParams::setDefaultFolder(QString());
}

TEST(TileStatusText, TheDeviceIsNamedAndTheStreamKindFollowsThePlayType)
{
    struct Case {
        TileStatusText::InfoType type;
        bool realPlay;
        const char* text;
    };
    // The play type changes only the texts about the stream, and the address appears only in those
    // about the connection. The last one uses neither.
    const Case cases[] = {
        {TileStatusText::InfoConnecting, true, "Connecting (10.0.0.7)..."},
        {TileStatusText::InfoConnectionFailed, false, "Connection failed(10.0.0.7)"},
        {TileStatusText::InfoReconnecting, true, "Trying to Reconnect (10.0.0.7)..."},
        {TileStatusText::InfoReconnectFailed, true, "Reconnect failed(10.0.0.7)..."},
        {TileStatusText::InfoStreamStarting, false, "Play-Back stream starting..."},
        {TileStatusText::InfoStreamStartFailed, true, "Real-Play stream start failed"},
        {TileStatusText::InfoStreamClosed, false, "Play-Back stream closed"},
        {TileStatusText::InfoStreamStartOk, false, "StreamStartOK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.text), TileStatusText::text(c.type, c.realPlay, "10.0.0.7")) << c.type;
    // A value outside the enum gives an empty text.
    EXPECT_EQ(QString(), TileStatusText::text(static_cast<TileStatusText::InfoType>(99), true, "x"));
}

TEST(TilePlayback, TimesAndSpeedStepsStayInTheirRanges)
{
    // The stop time is the start plus a fixed span, held at the largest unsigned value. In the
    // next line the sum would wrap round to 0; in the one after it reaches the maximum exactly.
    EXPECT_EQ(1000u + TilePlayback::kSpanSeconds, TilePlayback::stopTimeOf(1000));
    EXPECT_EQ(UINT_MAX, TilePlayback::stopTimeOf(UINT_MAX - TilePlayback::kSpanSeconds + 1));
    EXPECT_EQ(UINT_MAX, TilePlayback::stopTimeOf(UINT_MAX - TilePlayback::kSpanSeconds));
    EXPECT_STREQ("1/8", TilePlayback::speedText(YQ::PlaySpeed1_8));
    EXPECT_STREQ("16/1", TilePlayback::speedText(YQ::PlaySpeed16_1));
    // One past the last speed and one before the first both give a null pointer, so a caller must
    // check the text before using it.
    EXPECT_EQ(nullptr, TilePlayback::speedText(static_cast<YQ::PlaySpeed>(YQ::PlaySpeed16_1 + 1)));
    EXPECT_EQ(nullptr, TilePlayback::speedText(static_cast<YQ::PlaySpeed>(-1)));

    TilePlayback playBack;
    EXPECT_EQ(QD_SEARCH_MODE_BY_TIME, playBack.param().playMode);
    // A playback by piece without a view's search plays by its times.
    playBack.setStartTime(UINT_MAX - 5, QD_SEARCH_MODE_BY_FILE, nullptr, "ch-1");
    // The mode stays by file even though no search was given; the null elements with a count of 0
    // show that there are no pieces to play.
    EXPECT_EQ(QD_SEARCH_MODE_BY_FILE, playBack.param().playMode);
    EXPECT_EQ(UINT_MAX - 5, playBack.param().startTime);
    EXPECT_EQ(UINT_MAX, playBack.param().stopTime);
    EXPECT_EQ(nullptr, playBack.param().elements);
    EXPECT_EQ(0, playBack.param().elementCount);
    // Without a connection nothing is sent and the speed stays.
    const TilePlayback::Route none;
    // A default route stands for no connection. Each call reports this by returning false, so the
    // caller can tell that its command did not go out.
    EXPECT_FALSE(playBack.speedTo(none, YQ::PlaySpeed4_1));
    EXPECT_FALSE(playBack.pause(none));
    EXPECT_FALSE(playBack.positionTo(none, 1000));
    EXPECT_EQ(YQ::PlaySpeed1_1, playBack.speed());
}

// A start command records itself as held and a stop clears it only if the numbers match. Holding
// 16 and releasing 18 therefore leaves 16 held until its own release.
TEST(TileSoundPtz, AReleaseClearsOnlyTheHeldCommandAndTheRingHasNoCentreCommand)
{
    QWidget tile;
    TileSoundPtz ptz(&tile);
    EXPECT_EQ(0, ptz.heldCommand());
    QD_PTZ_PARAM sent = ptz.buttonCommand(TileSoundPtz::kPtzStart, 16);
    EXPECT_EQ(TileSoundPtz::kPtzStart, sent.kind);
    EXPECT_EQ(16, sent.command);
    EXPECT_EQ(16, ptz.heldCommand());
    // The release of another button leaves the held one to be stopped.
    sent = ptz.buttonCommand(TileSoundPtz::kPtzStop, 18);
    // The returned parameter still carries the released button's own command, whatever is held.
    EXPECT_EQ(18, sent.command);
    EXPECT_EQ(16, ptz.heldCommand());
    ptz.buttonCommand(TileSoundPtz::kPtzStop, 16);
    EXPECT_EQ(0, ptz.heldCommand());

    // Ring positions run from 0 to 7. Anything outside gives 0, the same value that heldCommand()
    // uses for nothing held.
    EXPECT_EQ(16, TileSoundPtz::ringCommand(0));
    EXPECT_EQ(20, TileSoundPtz::ringCommand(7));
    EXPECT_EQ(0, TileSoundPtz::ringCommand(8));
    EXPECT_EQ(0, TileSoundPtz::ringCommand(9));
    EXPECT_EQ(0, TileSoundPtz::ringCommand(-1));
    // No stream: the marks stay as they are.
    EXPECT_FALSE(ptz.openSpeaker(-1, "cam"));
    EXPECT_FALSE(ptz.openMicrophone(-1));
    EXPECT_FALSE(ptz.isSpeakerOpen());
    EXPECT_FALSE(ptz.isMicrophoneOpen());
}
