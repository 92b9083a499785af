// Real tiles on an X display against the simulated device, straight
// through the client SDK's device plug-in and the display bridge: the
// playback tab plays a recording from the time the page's time line sends
// and follows pause, speed and seek; a local recording taken from the
// tile's tool bar is a movie of the channel and goes on in a new file when
// the tile connects again after the device dropped it; 2x2 and 1+5 grids
// show tiles playing, failed, selected and empty. Every channel of the
// device plays a clip of its own flat colour, read back from screenshots of
// the screen.
#include "GridWorld.h"

#include <ChannelPicture.h>
#include <PlayController.h>
#include <ProgramRun.h>
#include <QdRightHelper.h>
#include <Artefacts.h>
#include <Screenshot.h>
#include <TestPaths.h>
#include <VideoWnd.h>
#include <VideoWndActionType.h>
#include <YqLogic.h>

#include <ClientWorld.h>
#include <DeviceSimProcess.h>
#include <SdkTestSupport.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using grid_test::ItemSpec;
using grid_test::ViewSpec;
using yq_test::waitFor;

namespace {

const char* const kDay = "2026-03-14";
const int kChannels = 6;
const int kPictureMs = 30000;
// The tile's time before it connects again (3 s here instead of its 20 s),
// a connect and room on a loaded machine.
const int kReconnectMs = 3000;
const int kReconnectWaitMs = 60000;

// A loopback port nothing listens on: bound once, then let go.
uint16_t closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

__tagQdDeviceParam simDevice(const std::string& guid, uint16_t port)
{
    __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", guid);
    device.port = port;
    device.port2 = port;
    qd::writeText(device.password, "123456");
    qd::writeText(device.name, guid);
    return device;
}

__tagQdChannelParam simChannel(const std::string& guid, const std::string& device, int number,
                               const std::string& name)
{
    __tagQdChannelParam channel = yq_test::channel(guid, device, name);
    channel.number = number;
    return channel;
}

bool shows(const QImage& image, const QRect& area, int channel, std::string& seen)
{
    return wardex_testing::ChannelPicture::shows(image, area.x(), area.y(), area.width(), area.height(), channel,
                                                 seen);
}

bool clickWithXdotool(const QPoint& at)
{
    return QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                                         "click", "1"}) == 0;
}

struct RightsOff {
    RightsOff() { QdRightHelper::_enableRightControl = false; }
    ~RightsOff() { QdRightHelper::_enableRightControl = true; }
};

class TileDeviceXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs the xcb platform and xdotool";
        ASSERT_TRUE(m_params.isValid());
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(kChannels), "--clips",
                                    testing_support::workDir() + "/media/channels", "--recordings", kDay}))
            << m_device.Output();
        ClientParams::setDefaultFolder(m_params.path());
        ClientParams params;
        // The tiles reach the device straight, without a server between.
        params.setConnectDeviceDirectly(true);
        m_media = QString::fromStdString(wardex_testing::Artefacts::folder());
        QDir(m_media + "/Record").removeRecursively();
        params.setLocalRecordFolder(m_media + "/Record");
        IClientUiElement::setNotifyCallBack(&TileDeviceXvfb::collect, this);
    }

    void TearDown() override
    {
        if (m_view != nullptr)
            m_view->unInit(m_view);
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_world.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        YqLogic::ReleaseInstance();
        ClientParams::setDefaultFolder(QString());
        m_device.Stop();
    }

    // The simulated device's channels ch-0.. and, on a device nobody
    // answers for, ch-off; the views given, a play view in tab showing them.
    void start(const std::vector<ViewSpec>& views, YQ::TabType tab)
    {
        CClientContent data;
        data.login = sdk_test::serverRecord("login-key");
        qd::writeText(data.login.guid, "server-1");
        data.devices = {simDevice("dev-sim", m_device.Port()), simDevice("dev-off", closedPort())};
        for (int i = 0; i < kChannels; ++i)
            data.channels.push_back(simChannel("ch-" + std::to_string(i), "dev-sim", i, "Sim " + std::to_string(i + 1)));
        data.channels.push_back(simChannel("ch-off", "dev-off", 0, "Offline 1"));
        qd::writeText(data.user.guid, "user-1");
        data.user.rights.SharedViews = 1;
        data.viewGroups.push_back(grid_test::viewGroup(1, views));
        sdk_test::SdkOptions options;
        options.display = sdk_test::realDisplayPath();
        options.device = testing_support::binDir() + "/libZULAccess.so";
        m_world = std::make_unique<yq_test::ClientWorld>(data, true, options);
        ASSERT_TRUE(m_world->loggedIn());

        m_host = std::make_unique<QWidget>();
        m_host->setGeometry(0, 0, 960, 720);
        // Light text on the tiles' black, as the program's skin gives it.
        QPalette light = m_host->palette();
        light.setColor(QPalette::WindowText, Qt::white);
        m_host->setPalette(light);
        m_view = new PlayView(m_host.get());
        m_view->setGeometry(0, 0, 960, 720);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        m_view->init(tab, YQ::NormalState, m_view);
    }

    void open(const std::string& guid)
    {
        CTreeNodeInfo* node = grid_test::viewNodeIn(m_world->client(), guid);
        ASSERT_NE(nullptr, node);
        grid_test::openWhole(m_view, [&] { send(YQ::NotifyOpenView, node); });
    }

    void send(YQ::NotifyType type, const void* data) { grid_test::notifyView(m_view, type, data); }

    VideoWnd* tile(int index) const { return dynamic_cast<VideoWnd*>(m_view->item(index)->child()); }

    static QRect onScreen(QWidget* widget)
    {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }

    // Screenshots until every cell shows its channel or the time is up; the
    // last one stays as name. Empty when all showed, else what was wrong.
    std::string waitPictures(const std::vector<std::pair<int, int>>& cellChannels, const std::string& name)
    {
        std::string wrong = "no screenshot";
        const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kPictureMs) {
            QCoreApplication::processEvents();
            const std::string path = wardex_testing::Screenshot::ofScreen(display, name);
            const QImage screen(QString::fromStdString(path));
            std::ostringstream text;
            if (screen.isNull())
                text << "no screenshot";
            for (const auto& each : cellChannels) {
                std::string seen;
                if (!screen.isNull() && !shows(screen, onScreen(m_view->item(each.first)), each.second, seen))
                    text << "\ncell " << each.first << " for channel " << each.second << ":" << seen;
            }
            wrong = text.str();
            if (wrong.empty())
                return wrong;
            yq_test::spin(300);
        }
        return wrong;
    }

    // The position the tile reports after the event loop ran for ms.
    int positionAfter(VideoWnd* wnd, int ms)
    {
        yq_test::spin(ms);
        return wnd->playBackPlayingTime();
    }

    std::vector<QStringList> savedNotices() const { return m_notices; }

    // Bounds of a recording's times: started between the first two, stopped
    // before the last.
    struct RecordingTimes {
        QDateTime startedAfter;
        QDateTime startedBefore;
        QDateTime stoppedBefore;
    };

    // The notice of a saved recording names a movie of the channel in the
    // channel's folder, named by its start and stop time; one of its
    // pictures is kept as frameName.
    void expectRecording(const QStringList& notice, const QString& channelName, const RecordingTimes& times,
                         int channel, const std::string& frameName)
    {
        ASSERT_EQ(2, notice.size());
        EXPECT_EQ(channelName + " Record save successfully.Location:", notice.at(0));
        const QFileInfo saved(notice.at(1));
        ASSERT_TRUE(saved.exists()) << saved.filePath().toStdString();
        EXPECT_GT(saved.size(), 0) << saved.filePath().toStdString();
        // One folder per channel under the recordings' root; the name is the
        // start and the stop time.
        EXPECT_EQ(QDir(m_media + "/Record/" + channelName).absolutePath(), saved.absolutePath());
        const QRegularExpressionMatch name =
            QRegularExpression("^(\\d{14})_(\\d{14})\\.mov$").match(saved.fileName());
        ASSERT_TRUE(name.hasMatch()) << saved.fileName().toStdString();
        const QDateTime began = QDateTime::fromString(name.captured(1), "yyyyMMddHHmmss");
        const QDateTime ended = QDateTime::fromString(name.captured(2), "yyyyMMddHHmmss");
        EXPECT_TRUE(began >= times.startedAfter && began <= times.startedBefore) << name.captured(1).toStdString();
        EXPECT_TRUE(ended >= began.addSecs(3) && ended <= times.stoppedBefore) << name.captured(2).toStdString();

        const std::string path = saved.absoluteFilePath().toStdString();
        wardex_testing::ProgramOptions capture;
        capture.captureOutput = true;
        std::string streams;
        ASSERT_EQ(0, wardex_testing::ProgramRun::run({"ffprobe", "-v", "error", "-show_streams", path},
                                                     std::chrono::seconds(30), capture, &streams))
            << streams;
        EXPECT_NE(std::string::npos, streams.find("codec_type=video")) << streams;
        // The movie's pictures are the channel's.
        const std::string frame = wardex_testing::Artefacts::path(frameName);
        ASSERT_EQ(0, wardex_testing::ProgramRun::run({"ffmpeg", "-v", "error", "-y", "-ss", "1", "-i", path,
                                                      "-frames:v", "1", frame},
                                                     std::chrono::seconds(30)));
        const QImage picture(QString::fromStdString(frame));
        ASSERT_FALSE(picture.isNull());
        std::string seen;
        EXPECT_TRUE(shows(picture, picture.rect(), channel, seen)) << seen;
    }

    QTemporaryDir m_params;
    QString m_media;
    wardex_testing::DeviceSimProcess m_device;
    std::unique_ptr<yq_test::ClientWorld> m_world;
    std::unique_ptr<QWidget> m_host;
    PlayView* m_view = nullptr;
    RightsOff m_rights;

private:
    static int collect(const YQ::_NOTIFY_PARAM* notification, void* user)
    {
        if (notification != nullptr && notification->type == YQ::NotifyShowMessage && notification->data != nullptr)
            static_cast<TileDeviceXvfb*>(user)->m_notices.push_back(
                *static_cast<const QStringList*>(notification->data));
        return 0;
    }

    std::vector<QStringList> m_notices;
};

TEST_F(TileDeviceXvfb, TheSeekTimeNotificationPlaysTheRecordingFromThereAndPauseSpeedAndSeekMoveIt)
{
    start({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{0, QD_CAMERA_VIEW_ITEM, "ch-2"}}}}, YQ::PlayBackTab);
    if (HasFatalFailure())
        return;
    open("v");
    VideoWnd* wnd = tile(0);
    ASSERT_NE(nullptr, wnd);
    EXPECT_FALSE(wnd->isPlaying()) << "the playback tab waits for a time";

    // Two minutes into the day's first recording (50 minutes long), as the
    // time line sets its controller and sends the chosen time.
    const unsigned int chosen = wardex_testing::DeviceSimProcess::ClientTimeOf(kDay, 120);
    QDateTime time = QDateTime::fromSecsSinceEpoch(chosen);
    PlayController* controller = yqPlayController(m_view);
    controller->setPlayTime(time);
    send(YQ::NotifySeekTime, &time);
    ASSERT_TRUE(waitFor([&] { return wnd->playBackPlayingTime() > 0; }, kPictureMs))
        << wnd->infoLabel()->text().toStdString();
    const int first = wnd->playBackPlayingTime();
    EXPECT_GE(first, static_cast<int>(chosen) - 2);
    EXPECT_LE(first, static_cast<int>(chosen) + 20);
    std::string wrong = waitPictures({{0, 2}}, "playback-from-the-chosen-time");
    EXPECT_TRUE(wrong.empty()) << wrong;

    // The same stretch of the recording takes less wall time at 2/1 than
    // at 1/1. Each is timed once the position runs on at its speed: the
    // speed change restarts the device's sending, which takes its time on a
    // loaded machine.
    auto wallMsFor = [&](int mediaSeconds) -> qint64 {
        const int from = wnd->playBackPlayingTime();
        QElapsedTimer timer;
        timer.start();
        if (!waitFor([&] { return wnd->playBackPlayingTime() >= from + mediaSeconds; }, kPictureMs))
            return -1;
        return timer.elapsed();
    };
    const qint64 normalMs = wallMsFor(4);
    EXPECT_GT(normalMs, 0) << "the position did not run at 1/1";
    const int speed = YQ::PlaySpeed2_1;
    controller->setPlaySpeed(YQ::PlaySpeed2_1);
    send(YQ::NotifyPlaySpeed, &speed);
    EXPECT_EQ(YQ::PlaySpeed2_1, wnd->playSpeed());
    EXPECT_GT(wallMsFor(2), 0) << "the position did not run on at 2/1";
    // A loaded machine may hold up one stretch: stretches are timed until
    // one shows the speed, or the bound is reached.
    qint64 fastMs = -1;
    QElapsedTimer timing;
    timing.start();
    do {
        fastMs = wallMsFor(4);
    } while (fastMs >= normalMs && timing.elapsed() < 2 * kPictureMs);
    EXPECT_GT(fastMs, 0) << "the position did not run on at 2/1";
    EXPECT_LT(fastMs, normalMs) << "4 s of the recording took " << normalMs << " ms at 1/1, " << fastMs
                                << " ms at 2/1";

    // Paused, the position stops: two readings a while apart agree once the
    // frames under way have been drawn.
    const int pause = YQ::PlayControlPause;
    send(YQ::NotifyPlayControl, &pause);
    bool still = false;
    for (int round = 0; round < 10 && !still; ++round) {
        const int before = positionAfter(wnd, 500);
        still = positionAfter(wnd, 2000) == before;
    }
    EXPECT_TRUE(still) << "the position kept moving while paused";

    // A seek by the time line: 20 minutes on, the position lands there.
    const unsigned int later = chosen + 20 * 60;
    QDateTime laterTime = QDateTime::fromSecsSinceEpoch(later);
    controller->setPlayTime(laterTime);
    send(YQ::NotifyPlayTime, &laterTime);
    EXPECT_TRUE(waitFor(
        [&] {
            const int now = wnd->playBackPlayingTime();
            return now >= static_cast<int>(later) - 2 && now <= static_cast<int>(later) + 30;
        },
        kPictureMs))
        << "position " << wnd->playBackPlayingTime() << ", sought " << later;
    const int landed = wnd->playBackPlayingTime();
    EXPECT_TRUE(waitFor([&] { return wnd->playBackPlayingTime() > landed; }, kPictureMs)) << "playing on after the seek";
    wrong = waitPictures({{0, 2}}, "playback-after-the-seek");
    EXPECT_TRUE(wrong.empty()) << wrong;
}

TEST_F(TileDeviceXvfb, ALocalRecordingFromTheTileToolBarIsAMovieOfTheChannelNamedByItsTimes)
{
    start({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{0, QD_CAMERA_VIEW_ITEM, "ch-4"}}}}, YQ::RealPlayTab);
    if (HasFatalFailure())
        return;
    open("v");
    VideoWnd* wnd = tile(0);
    ASSERT_NE(nullptr, wnd);
    std::string wrong = waitPictures({{0, 4}}, "live-before-recording");
    ASSERT_TRUE(wrong.empty()) << wrong;

    const QDateTime startedAfter = QDateTime::currentDateTime().addSecs(-1);
    wnd->onToolBarBtnClicked(LocalRecordAction);
    ASSERT_TRUE(wnd->isLocalRecording());
    const QDateTime startedBefore = QDateTime::currentDateTime().addSecs(1);
    yq_test::spin(4000);
    wnd->onToolBarBtnClicked(LocalRecordAction);
    const QDateTime stoppedBefore = QDateTime::currentDateTime().addSecs(1);
    EXPECT_FALSE(wnd->isLocalRecording());

    const std::vector<QStringList> notices = savedNotices();
    ASSERT_EQ(1u, notices.size());
    expectRecording(notices[0], "Sim 5", {startedAfter, startedBefore, stoppedBefore}, 4, "recorded-frame.png");
}

TEST_F(TileDeviceXvfb, ARunningLocalRecordingResumesInANewFileAfterAReconnection)
{
    QSettings(ClientParams().filePath(), QSettings::IniFormat).setValue("normal/tileReconnectMs", kReconnectMs);
    start({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{0, QD_CAMERA_VIEW_ITEM, "ch-1"}}}}, YQ::RealPlayTab);
    if (HasFatalFailure())
        return;
    open("v");
    VideoWnd* wnd = tile(0);
    ASSERT_NE(nullptr, wnd);
    std::string wrong = waitPictures({{0, 1}}, "live-before-the-drop");
    ASSERT_TRUE(wrong.empty()) << wrong;

    const QDateTime firstAfter = QDateTime::currentDateTime().addSecs(-1);
    wnd->onToolBarBtnClicked(LocalRecordAction);
    ASSERT_TRUE(wnd->isLocalRecording());
    const QDateTime firstBefore = QDateTime::currentDateTime().addSecs(1);
    yq_test::spin(4000);

    // The device drops the command connection with the stream: the tile
    // sees its stream end, saves what it recorded and waits to connect
    // again (a stream connection alone the plug-in reopens unseen).
    ASSERT_EQ("ok", m_device.Command("drop-all"));
    ASSERT_TRUE(waitFor([&] { return wnd->infoLabel()->text() == "Real-Play stream closed"; }, 60000))
        << wnd->infoLabel()->text().toStdString();
    const QDateTime firstStoppedBefore = QDateTime::currentDateTime().addSecs(1);
    EXPECT_FALSE(wnd->isLocalRecording());
    EXPECT_FALSE(wnd->isPlaying());
    ASSERT_EQ(1u, savedNotices().size()) << "the interrupted recording was saved";
    // Time for the text to be drawn before the screenshot.
    yq_test::spin(1000);
    wardex_testing::Screenshot::ofScreen(qEnvironmentVariable("DISPLAY").toStdString(), "recording-stream-closed");

    // Its reconnection time later the tile connects again; the recording
    // goes on in a new file once the new stream runs.
    const QDateTime secondAfter = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(waitFor([&] { return wnd->isPlaying() && wnd->isLocalRecording(); }, kReconnectWaitMs))
        << "text: " << wnd->infoLabel()->text().toStdString() << ", playing " << wnd->isPlaying()
        << ", recording " << wnd->isLocalRecording();
    const QDateTime secondBefore = QDateTime::currentDateTime().addSecs(1);
    wrong = waitPictures({{0, 1}}, "live-after-the-reconnection");
    EXPECT_TRUE(wrong.empty()) << wrong;
    yq_test::spin(4000);
    wnd->onToolBarBtnClicked(LocalRecordAction);
    const QDateTime secondStoppedBefore = QDateTime::currentDateTime().addSecs(1);
    EXPECT_FALSE(wnd->isLocalRecording());

    const std::vector<QStringList> notices = savedNotices();
    ASSERT_EQ(2u, notices.size());
    expectRecording(notices[0], "Sim 2", {firstAfter, firstBefore, firstStoppedBefore}, 1, "interrupted-frame.png");
    expectRecording(notices[1], "Sim 2", {secondAfter, secondBefore, secondStoppedBefore}, 1, "resumed-frame.png");
    EXPECT_NE(notices[0].value(1), notices[1].value(1));
}

TEST_F(TileDeviceXvfb, GridsShowTilesPlayingFailedSelectedAndEmpty)
{
    // Two cameras of the device, one of a device that does not answer and
    // an empty cell; the 1+5 view has a big cell and five small ones.
    start({{"square",
            QD_LAYOUT_2X2,
            QD_ASPECT_1_1,
            0,
            {{0, QD_CAMERA_VIEW_ITEM, "ch-0"},
             {1, QD_CAMERA_VIEW_ITEM, "ch-off"},
             {2, QD_EMPTY_VIEW_ITEM, ""},
             {3, QD_CAMERA_VIEW_ITEM, "ch-3"}}},
           {"onePlusFive",
            QD_LAYOUT_1P5,
            QD_ASPECT_1_1,
            0,
            {{0, QD_CAMERA_VIEW_ITEM, "ch-1"},
             {1, QD_CAMERA_VIEW_ITEM, "ch-2"},
             {2, QD_CAMERA_VIEW_ITEM, "ch-off"},
             {3, QD_EMPTY_VIEW_ITEM, ""},
             {4, QD_CAMERA_VIEW_ITEM, "ch-5"},
             {5, QD_EMPTY_VIEW_ITEM, ""}}}},
          YQ::RealPlayTab);
    if (HasFatalFailure())
        return;
    struct Grid {
        const char* view;
        std::vector<std::pair<int, int>> playing; // cell, channel
        int failed;
        std::vector<int> empty;
        int selected;
    } grids[] = {
        {"square", {{0, 0}, {3, 3}}, 1, {2}, 3},
        {"onePlusFive", {{0, 1}, {1, 2}, {4, 5}}, 2, {3, 5}, 0},
    };
    for (const Grid& grid : grids) {
        SCOPED_TRACE(grid.view);
        open(grid.view);
        for (int cell : grid.empty)
            EXPECT_EQ(nullptr, m_view->item(cell)->child()) << "cell " << cell;
        ASSERT_TRUE(clickWithXdotool(onScreen(m_view->item(grid.selected)).center()));
        EXPECT_TRUE(waitFor([&] { return m_view->getSelectedWndIndex() == grid.selected; }));
        VideoWnd* failed = tile(grid.failed);
        ASSERT_NE(nullptr, failed);
        EXPECT_TRUE(waitFor([&] { return failed->infoLabel()->text().startsWith("Connection failed"); }, kPictureMs))
            << failed->infoLabel()->text().toStdString();
        const std::string wrong = waitPictures(grid.playing, std::string("grid-") + grid.view);
        EXPECT_TRUE(wrong.empty()) << wrong;
        EXPECT_FALSE(failed->isPlaying());
    }
}

} // namespace
