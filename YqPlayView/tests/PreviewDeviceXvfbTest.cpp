// A preview player frame on an X display against the simulated device,
// straight through the client SDK's device plug-in and the display bridge,
// popped up as the electronic map page does: it plays a channel live, then a
// recorded piece of another channel, which starts over from the piece's
// start each time its end is reached. Every channel plays a clip of its own
// flat colour, read back from screenshots.
#include "DeviceSimGrid.h"

#include <Artefacts.h>
#include <ChannelPicture.h>
#include <PreviewVideoWnd.h>
#include <Screenshot.h>
#include <VideoWnd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using grid_test::DeviceSimGrid;
using yq_test::waitFor;

namespace {

const char* const kDay = "2026-03-14";
const int kChannels = 6;
const int kPictureMs = 30000;

class PreviewDeviceXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        ASSERT_TRUE(m_grid.start({"--clips", grid_test::channelClips(), "--recordings", kDay}, kChannels, {},
                                 YQ::RealPlayTab))
            << m_grid.failure();
        m_grid.view->window()->hide();
    }

    void TearDown() override
    {
        delete m_frame.data();
        EXPECT_TRUE(m_grid.stop());
    }

    // A frame as the map page pops it up: a frameless window on top with its
    // title row, shown before its title and stream are set.
    PreviewVideoWnd* popUp(const QPoint& at)
    {
        m_host.setGeometry(0, 0, 10, 10);
        auto* frame = new PreviewVideoWnd(&m_host);
        m_frame = frame;
        frame->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        frame->enableTitle(true);
        frame->raise();
        frame->move(at);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return frame;
    }

    // Screenshots until the tile shows the channel or the time is up; the
    // last one stays as name. Empty when it showed, else what was seen.
    static std::string waitPicture(VideoWnd* tile, int channel, const std::string& name)
    {
        std::string wrong = "no screenshot";
        const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
        const QRect area(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kPictureMs) {
            QCoreApplication::processEvents();
            const QImage screen(QString::fromStdString(wardex_testing::Screenshot::ofScreen(display, name)));
            std::string seen;
            if (!screen.isNull() && wardex_testing::ChannelPicture::shows(screen, area.x(), area.y(), area.width(),
                                                                          area.height(), channel, seen))
                return std::string();
            wrong = screen.isNull() ? "no screenshot" : seen;
            yq_test::spin(300);
        }
        return wrong;
    }

    static bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

    // A left-button drag in steps, the event loop running between them.
    static bool drag(const QPoint& from, const QPoint& to)
    {
        auto at = [](const QPoint& p) {
            return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
        };
        if (!xdotool(at(from)) || !xdotool({"mousedown", "1"}))
            return false;
        for (int step = 1; step <= 4; ++step) {
            yq_test::spin(50);
            if (!xdotool(at(from + (to - from) * step / 4)))
                return false;
        }
        yq_test::spin(50);
        return xdotool({"mouseup", "1"});
    }

    DeviceSimGrid m_grid;
    QWidget m_host;
    QPointer<PreviewVideoWnd> m_frame;
};

TEST_F(PreviewDeviceXvfb, AFramePlaysAChannelLiveThenLoopsARecordedPiece)
{
    PreviewVideoWnd* frame = popUp(QPoint(120, 80));
    frame->setTitleText("Sim 1");
    std::string live = grid_test::simChannel(1);
    frame->startPreview(live.data(), QD_STREAM_SUB);
    VideoWnd* tile = frame->videoWnd();
    ASSERT_TRUE(waitFor([&] { return tile->isPlaying(); }, kPictureMs)) << tile->infoLabel()->text().toStdString();
    EXPECT_EQ(QD_STREAM_SUB, tile->channelParam().streamType);
    std::string wrong = waitPicture(tile, 1, "preview-live");
    EXPECT_TRUE(wrong.empty()) << wrong;
    EXPECT_TRUE(frame->progressBar()->isHidden());

    // A drag on the picture leaves the frame where it is; one on the title
    // row moves it with the pointer. X delivers the pointer's events in
    // order, so once the frame has followed the second drag the first one
    // has been handled too.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        const QPoint before = frame->pos();
        const QPoint onPicture = tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() / 2));
        const QPoint onTitle = frame->titleRow()->mapToGlobal(QPoint(60, frame->titleRow()->height() / 2));
        ASSERT_TRUE(drag(onPicture, onPicture + QPoint(50, 30)));
        ASSERT_TRUE(drag(onTitle, onTitle + QPoint(70, 40)));
        EXPECT_TRUE(waitFor([&] { return frame->pos() == before + QPoint(70, 40); }))
            << frame->pos().x() << "," << frame->pos().y();
    }

    // Ten seconds two minutes into the day's first recording of channel 4;
    // at 2/1 its end comes after about five.
    const unsigned int start = wardex_testing::DeviceSimProcess::ClientTimeOf(kDay, 120);
    const unsigned int end = start + 10;
    __tagQdRecordElementParam piece;
    qd::zeroFill(piece);
    qd::writeText(piece.ChannelGuid, grid_test::simChannel(4));
    qd::writeText(piece.Guid2, grid_test::simChannel(4));
    piece.StartTime = start;
    piece.StopTime = end;
    frame->startPreview(&piece);
    ASSERT_TRUE(waitFor([&] { return tile->playBackPlayingTime() > 0; }, kPictureMs))
        << tile->infoLabel()->text().toStdString();
    EXPECT_GE(tile->playBackPlayingTime(), static_cast<int>(start) - 2);
    EXPECT_LT(tile->playBackPlayingTime(), static_cast<int>(end));
    wrong = waitPicture(tile, 4, "preview-recorded-piece");
    EXPECT_TRUE(wrong.empty()) << wrong;
    EXPECT_TRUE(frame->progressBar()->isHidden()) << "the live preview hid the bar for good";

    // Twice round: the position reaches the end, then comes back to the
    // start and plays on.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(waitFor([&] { return tile->playBackPlayingTime() >= static_cast<int>(end); }, kPictureMs))
            << "round " << round << ": position " << tile->playBackPlayingTime();
        ASSERT_TRUE(waitFor(
            [&] {
                const int now = tile->playBackPlayingTime();
                return now >= static_cast<int>(start) && now <= static_cast<int>(start) + 2;
            },
            kPictureMs))
            << "round " << round << ": position " << tile->playBackPlayingTime() << ", start " << start;
        EXPECT_TRUE(tile->isPlaying());
        EXPECT_EQ(YQ::PlaySpeed2_1, tile->playSpeed());
    }
    wrong = waitPicture(tile, 4, "preview-recorded-piece-looped");
    EXPECT_TRUE(wrong.empty()) << wrong;

    // The close button stops the stream and the frame goes.
    frame->closeButton()->click();
    EXPECT_TRUE(tile->isAllStop());
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_frame.isNull();
    }));
}

// A frame inside a page's widget rather than a window of its own: dragged
// by its title row, it takes its picture along.
TEST_F(PreviewDeviceXvfb, AFrameInsideAWidgetTakesItsPictureAlongWhenDragged)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool";
    m_host.setGeometry(0, 0, 900, 700);
    m_host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    auto* frame = new PreviewVideoWnd(&m_host);
    m_frame = frame;
    frame->enableTitle(true);
    frame->move(40, 40);
    frame->show();
    std::string channel = grid_test::simChannel(3);
    frame->startPreview(channel.data(), QD_STREAM_SUB);
    VideoWnd* tile = frame->videoWnd();
    std::string wrong = waitPicture(tile, 3, "preview-inside-before-the-drag");
    ASSERT_TRUE(wrong.empty()) << wrong;

    const QPoint onTitle = frame->titleRow()->mapToGlobal(QPoint(60, frame->titleRow()->height() / 2));
    ASSERT_TRUE(drag(onTitle, onTitle + QPoint(400, 300)));
    ASSERT_TRUE(waitFor([&] { return frame->pos() == QPoint(440, 340); }))
        << frame->pos().x() << "," << frame->pos().y();
    // The picture is where the tile now is, and gone from where it was.
    wrong = waitPicture(tile, 3, "preview-inside-after-the-drag");
    EXPECT_TRUE(wrong.empty()) << wrong;
    const QImage screen(QString::fromStdString(wardex_testing::Screenshot::ofScreen(
        qEnvironmentVariable("DISPLAY").toStdString(), "preview-inside-after-the-drag")));
    std::string seen;
    EXPECT_FALSE(wardex_testing::ChannelPicture::shows(screen, 40, 60, 320, 220, 3, seen))
        << "the picture stayed behind";
}

} // namespace
