// The preview player frame over the client SDK's test plug-ins, offscreen:
// live and recorded previews, the loop of a recorded piece, pieces that give
// nothing to play, dragging by the title row, and the stream stopped before
// the frame goes.
#include "PreviewVideoWnd.h"
#include "TileFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace tile_test;

__tagQdRecordElementParam piece(const std::string& channel, uint32_t start, uint32_t stop)
{
    __tagQdRecordElementParam p;
    qd::zeroFill(p);
    qd::writeText(p.ChannelGuid, channel);
    qd::writeText(p.Guid2, channel);
    p.StartTime = start;
    p.StopTime = stop;
    return p;
}

class PreviewTest : public TileTest {
protected:
    void TearDown() override
    {
        for (QPointer<PreviewVideoWnd>& frame : m_frames)
            delete frame.data();
        m_frames.clear();
        TileTest::TearDown();
    }

    PreviewVideoWnd* newFrame()
    {
        auto* frame = new PreviewVideoWnd(&m_host);
        m_frames.push_back(frame);
        return frame;
    }

    PreviewVideoWnd* livePreview(const char* channel = "ch-1")
    {
        PreviewVideoWnd* frame = newFrame();
        std::string guid = channel;
        frame->startPreview(guid.data(), QD_STREAM_SUB);
        EXPECT_TRUE(waitFor([&] { return frame->videoWnd()->isPlaying(); })) << shown(frame->videoWnd()).toStdString();
        return frame;
    }

    // Seeks the plug-in was asked for, to time at.
    int seeksTo(uint32_t at)
    {
        int n = 0;
        for (const sdk_test::PluginCall& call : server().calls())
            n += call.entry == "QdPlaybackCtrl" && call.type == qd::playback_ctrl::Seek && call.start == at ? 1 : 0;
        return n;
    }

    static void sendMouse(QWidget* to, QEvent::Type type, const QPoint& at)
    {
        QMouseEvent event(type, at, to->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

    std::vector<QPointer<PreviewVideoWnd>> m_frames;
};

TEST_F(PreviewTest, TheFrameHoldsAPreviewTileAndATitleRowShownOnRequest)
{
    PreviewVideoWnd* frame = newFrame();
    EXPECT_EQ(QSize(320, 260), frame->size());
    EXPECT_EQ(VideoWnd::PreviewTile, frame->videoWnd()->videoWndType());
    EXPECT_EQ(nullptr, frame->videoWnd()->contextMenu());
    EXPECT_EQ(nullptr, frame->videoWnd()->macToolBar());
    EXPECT_TRUE(frame->videoWnd()->titleBar()->isHidden());
    EXPECT_EQ(QSize(20, 20), frame->closeButton()->size());
    EXPECT_EQ("typeToolBtn", frame->closeButton()->property("buttonType").toString());
    EXPECT_FALSE(frame->closeButton()->icon().isNull()) << "the skin's close picture";
    EXPECT_TRUE(frame->titleRow()->isHidden());
    frame->enableTitle(true);
    EXPECT_FALSE(frame->titleRow()->isHidden());
    frame->setTitleText("<b>Gate</b>");
    EXPECT_EQ(Qt::PlainText, frame->titleLabel()->textFormat()) << "names from the server are not markup";
}

// A live preview, then a recorded piece in the same frame: the live stream
// goes first, the bar stays hidden, and the piece seeks back to its start
// each time its position reaches the end.
TEST_F(PreviewTest, ALivePreviewThenARecordedPieceThatLoopsWithTheBarKeptHidden)
{
    PreviewVideoWnd* frame = livePreview();
    VideoWnd* tile = frame->videoWnd();
    EXPECT_EQ(YQ::RealPlayTab, tile->tab());
    EXPECT_EQ(QD_STREAM_SUB, tile->channelParam().streamType);
    EXPECT_TRUE(frame->progressBar()->isHidden());
    EXPECT_FALSE(frame->progressTimer()->isActive());

    // Two seconds of recording; the positions of 50 frames reach the end
    // and stop there until a seek starts the stream over.
    server().setFrameLimit(50);
    display().setReportPositions(true);
    server().clearCalls();
    __tagQdRecordElementParam p = piece("ch-2", kPlayBackStart, kPlayBackStart + 1);
    frame->startPreview(&p);
    StreamCloser::instance().drain();
    const auto calls = server().calls();
    EXPECT_EQ(1, count(calls, "QdCloseRealplay")) << "the live stream stops first";
    EXPECT_EQ(YQ::PlayBackTab, tile->tab());
    EXPECT_TRUE(frame->progressBar()->isHidden()) << "a live preview hides the bar for good";
    EXPECT_EQ(static_cast<int>(kPlayBackStart), frame->progressBar()->minimum());
    EXPECT_EQ(static_cast<int>(kPlayBackStart + 1), frame->progressBar()->maximum());
    EXPECT_EQ(PreviewVideoWnd::kProgressMs, frame->progressTimer()->interval());
    EXPECT_TRUE(frame->progressTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); })) << shown(tile).toStdString();
    EXPECT_EQ(YQ::PlaySpeed2_1, tile->playSpeed()) << "a preview plays at 2/1";

    // Around the loop twice.
    ASSERT_TRUE(waitFor([&] { return seeksTo(kPlayBackStart) >= 2; }, 20000)) << tile->playBackPlayingTime();
    EXPECT_GE(frame->progressBar()->value(), static_cast<int>(kPlayBackStart));

    // A stop ends the loop with the stream.
    frame->stopPreview();
    EXPECT_FALSE(frame->progressTimer()->isActive());
    EXPECT_TRUE(tile->isAllStop());
}

// Nothing to play: no playback is asked for, the running preview goes on
// and no loop starts.
TEST_F(PreviewTest, APieceWithoutAStartAndALaterEndIsDropped)
{
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t stop;
    };
    const Case cases[] = {
        {"no start", 0, kPlayBackStart},
        {"no end", kPlayBackStart, 0},
        {"both zero", 0, 0},
        {"end before start", kPlayBackStart, kPlayBackStart - 1},
    };
    PreviewVideoWnd* frame = livePreview();
    server().clearCalls();
    frame->startPreview(static_cast<__tagQdRecordElementParam*>(nullptr));
    for (const Case& c : cases) {
        __tagQdRecordElementParam p = piece("ch-2", c.start, c.stop);
        frame->startPreview(&p);
        EXPECT_FALSE(frame->progressTimer()->isActive()) << c.what;
        EXPECT_EQ(YQ::RealPlayTab, frame->videoWnd()->tab()) << c.what;
        EXPECT_TRUE(frame->videoWnd()->isPlaying()) << c.what;
    }
    const auto calls = server().calls();
    EXPECT_EQ(0, count(calls, "QdPlaybackRecord"));
    EXPECT_EQ(0, count(calls, "QdCloseRealplay"));

    // A channel GUID filling its whole field is read within it.
    __tagQdRecordElementParam full = piece("", kPlayBackStart, kPlayBackStart + 60);
    std::memset(full.ChannelGuid, 'x', sizeof(full.ChannelGuid));
    frame->startPreview(&full);
    EXPECT_EQ("Device error", shown(frame->videoWnd()));
}

// A start while the tile still connects changes nothing: the connection
// under way opens the stream it was made for.
TEST_F(PreviewTest, AStartDuringAConnectIsDropped)
{
    server().setResult("QdConnectDevice.hold", 1);
    PreviewVideoWnd* frame = newFrame();
    char guid[] = "ch-1";
    frame->startPreview(guid, QD_STREAM_SUB);
    ASSERT_FALSE(frame->videoWnd()->canStopNow());
    __tagQdRecordElementParam p = piece("ch-2", kPlayBackStart, kPlayBackStart + 60);
    frame->startPreview(&p);
    char other[] = "ch-2";
    frame->startPreview(other, QD_STREAM_MAIN);
    EXPECT_EQ(YQ::RealPlayTab, frame->videoWnd()->tab());
    EXPECT_FALSE(frame->progressTimer()->isActive());

    server().setResult("QdConnectDevice.hold", 0);
    ASSERT_TRUE(waitFor([&] { return frame->videoWnd()->isPlaying(); })) << shown(frame->videoWnd()).toStdString();
    const auto calls = server().calls();
    EXPECT_EQ(1, count(calls, "QdOpenRealplay"));
    EXPECT_EQ(0, count(calls, "QdPlaybackRecord"));
    EXPECT_EQ(QD_STREAM_SUB, frame->videoWnd()->channelParam().streamType);
}

// Two frames open at once: each drags by its own press and each loops its
// own piece, whatever the other one saw last.
TEST_F(PreviewTest, TwoFramesDoNotDisturbEachOther)
{
    PreviewVideoWnd* a = newFrame();
    PreviewVideoWnd* b = newFrame();
    a->move(10, 10);
    b->move(400, 50);
    a->enableTitle(true);
    b->enableTitle(true);

    sendMouse(a->titleRow(), QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(b->titleRow(), QEvent::MouseButtonPress, QPoint(8, 3));
    sendMouse(a->titleRow(), QEvent::MouseMove, QPoint(35, 25));
    EXPECT_EQ(QPoint(40, 30), a->pos());
    EXPECT_EQ(QPoint(400, 50), b->pos());
    // The pointer's place in the parent decides, however far the frame has
    // moved under it.
    sendMouse(a->titleRow(), QEvent::MouseMove, QPoint(15, 5));
    EXPECT_EQ(QPoint(50, 30), a->pos());
    sendMouse(b->titleRow(), QEvent::MouseMove, QPoint(18, 13));
    EXPECT_EQ(QPoint(410, 60), b->pos());
    // Clicks on the picture do not move the frame.
    const QPoint before = a->pos();
    sendMouse(a->videoWnd(), QEvent::MouseButtonPress, QPoint(50, 50));
    sendMouse(a->videoWnd(), QEvent::MouseMove, QPoint(90, 90));
    EXPECT_EQ(before, a->pos());

    // Both pieces stop at their end, at the same time; one tick each, by
    // hand, asks for two seeks.
    server().setFrameLimit(50);
    display().setReportPositions(true);
    __tagQdRecordElementParam p = piece("ch-1", kPlayBackStart, kPlayBackStart + 1);
    a->startPreview(&p);
    b->startPreview(&p);
    a->progressTimer()->stop();
    b->progressTimer()->stop();
    ASSERT_TRUE(waitFor([&] {
        return a->videoWnd()->playBackPlayingTime() == static_cast<int>(kPlayBackStart + 1) &&
               b->videoWnd()->playBackPlayingTime() == static_cast<int>(kPlayBackStart + 1);
    }, 20000));
    server().clearCalls();
    a->onTimerUpdateProgress();
    b->onTimerUpdateProgress();
    EXPECT_EQ(2, seeksTo(kPlayBackStart));
}

// Closing stops the stream before the frame is deleted, also while the
// tile still connects; deleting a frame stops it too.
TEST_F(PreviewTest, CloseStopsTheStreamFirst)
{
    struct Case {
        const char* what;
        bool connecting;
        std::function<void(PreviewVideoWnd*)> close;
    };
    const Case cases[] = {
        {"close button", false, [](PreviewVideoWnd* f) { f->closeButton()->click(); }},
        {"close button while connecting", true, [](PreviewVideoWnd* f) { f->closeButton()->click(); }},
        {"deleted", false, [](PreviewVideoWnd* f) { delete f; }},
    };
    for (const Case& c : cases) {
        PreviewVideoWnd* frame = nullptr;
        if (c.connecting) {
            server().setResult("QdConnectDevice.hold", 1);
            frame = newFrame();
            char guid[] = "ch-1";
            frame->startPreview(guid, QD_STREAM_SUB);
            QTimer::singleShot(20, [&] { server().setResult("QdConnectDevice.hold", 0); });
        } else {
            frame = livePreview();
        }
        server().clearCalls();
        QPointer<PreviewVideoWnd> alive(frame);
        // What the plug-in was asked once the frame went and the closer
        // had done what the frame handed it.
        c.close(frame);
        if (alive) {
            EXPECT_TRUE(frame->isHidden()) << c.what;
            EXPECT_TRUE(frame->videoWnd()->isAllStop()) << c.what;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(alive) << c.what;
        StreamCloser::instance().drain();
        const std::vector<sdk_test::PluginCall> stopped = server().calls();
        EXPECT_EQ(c.connecting ? 0 : 1, count(stopped, "QdCloseRealplay")) << c.what;
        EXPECT_EQ(0, count(stopped, "QdOpenRealplay")) << c.what << ": nothing opened once closing";
        EXPECT_GE(count(stopped, "QdDisConnectDevice"), 1) << c.what;
    }
}

// Frames opened live and on a recorded piece and closed while their streams
// send frames, positions and events from the plug-in's threads: while still
// connecting, once playing, by the close button and by deletion. Nothing is
// left running (under the thread sanitizer, this is the frame's race check).
TEST_F(PreviewTest, FramesOpenedAndClosedAsTheirStreamsReport)
{
    server().setPace(4);
    display().setReportPositions(true);
    std::atomic<bool> stop{false};
    std::thread events([&] {
        const int types[] = {qd::plugin_event::StreamStarted, qd::plugin_event::NoData, qd::plugin_event::Heartbeat};
        for (int i = 0; !stop.load() && i < 20000; ++i) {
            server().fireEvent(types[i % 3], {});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    __tagQdRecordElementParam p = piece("ch-2", kPlayBackStart, kPlayBackStart + 1);
    for (int round = 0; round < 4; ++round) {
        std::vector<QPointer<PreviewVideoWnd>> frames;
        for (int i = 0; i < 6; ++i) {
            PreviewVideoWnd* frame = newFrame();
            char guid[] = "ch-1";
            if (i % 2 == 0)
                frame->startPreview(guid, QD_STREAM_SUB);
            else
                frame->startPreview(&p);
            frames.push_back(frame);
        }
        // One goes while it still connects, the others once they play.
        frames[round % 6]->closeButton()->click();
        EXPECT_TRUE(waitFor([&] {
            for (const QPointer<PreviewVideoWnd>& f : frames) {
                if (f && f->isVisibleTo(&m_host) && !f->videoWnd()->isPlaying())
                    return false;
            }
            return true;
        })) << "round " << round;
        // A second start on a playing frame swaps its stream.
        if (frames[(round + 1) % 6])
            frames[(round + 1) % 6]->startPreview(&p);
        for (size_t i = 0; i < frames.size(); ++i) {
            if (!frames[i])
                continue;
            if (i % 2 == 0)
                frames[i]->closeButton()->click();
            else
                delete frames[i].data();
        }
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const QPointer<PreviewVideoWnd>& f : frames) {
                if (f)
                    return false;
            }
            return server().runningStreams() == 0;
        })) << "round " << round << ": streams left " << server().runningStreams();
    }
    stop.store(true);
    events.join();
}

} // namespace
