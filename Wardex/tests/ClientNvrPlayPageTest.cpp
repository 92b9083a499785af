// The recorder playback page in the program, over a simulated recorder of
// sixteen channels that each list today's catalogue of recordings, seen
// through the server host: four cameras dragged into the page's cells and
// the day searched put the catalogue's pieces on the time line's rows and
// its files in the file list; a click in a piece plays that cell from
// there with its marker advancing, record navigation jumps, 4x4 gives
// sixteen windows and rows, and two files checked in the list are exported
// whole.
#include "PlayPageTest.h"

#include <Artefacts.h>
#include <MovieProbe.h>
#include <Screenshot.h>

#include <QDate>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

constexpr int kRecorderChannels = 16;
const QRgb kNormal = qRgb(255, 160, 152);
const QRgb kAlarm = qRgb(255, 0, 0);
const QRgb kMarker = qRgb(80, 170, 255);

bool near(QRgb pixel, QRgb colour, int tolerance = 12)
{
    return std::abs(qRed(pixel) - qRed(colour)) <= tolerance && std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
        std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

class ClientNvrPlayPageTest : public PlayPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter: the client connects to the device directly.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        // Today: the page's calendar starts on it.
        m_day = QDate::currentDate().toString(Qt::ISODate).toStdString();
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(kRecorderChannels), "--clips",
                                    live_view::clipsDir(), "--recordings", m_day, "--password", m_devicePassword}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(kRecorderChannels), "--device-password",
                             m_devicePassword};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        if (GetParam()) {
            ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        }
        driveDialogs();
        watchPlaces();
        logIn();
    }

    // The playback tab, then the recorder page from the tool bar.
    void openPage()
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", "playbackBtn", "", &button));
        click(button);
        ASSERT_TRUE(waitFor("widget", "recorderPlaybackBtn", "", &button));
        click(button);
        ASSERT_TRUE(waitFor("widget", "nvrTimelineBar", "", &m_bar)) << m_client->errorOutput();
        ASSERT_TRUE(waitFor("widget", "nvrTimeline", "", &m_line)) << m_client->errorOutput();
        m_cells = waitCells(geometry(m_main), 4);
        ASSERT_EQ(m_cells.size(), 4u) << m_client->errorOutput();
    }

    // Cameras 1..4 dragged from the page's tree into its cells.
    void dragCameras()
    {
        for (int channel = 0; channel < 4; ++channel) {
            WidgetPlace camera;
            ASSERT_TRUE(waitFor("row", "nvrDeviceTree", "Simulated device_" + std::to_string(channel + 1), &camera));
            drag(camera, m_cells[static_cast<size_t>(channel)]);
            if (HasFatalFailure())
                return;
        }
    }

    // x on the screen of a second of the shown day at the widest scale.
    int xOf(unsigned int t) const
    {
        const int precision = 7200000 / ((m_line.place.width - 120) / 12);
        return m_line.place.x + 90 + static_cast<int>((static_cast<long long>(t) - dayTime(0, 0)) * 1000 / precision);
    }
    int rowY(int row) const { return m_line.place.y + 36 + 24 * row + 6; }

    QImage shot(const std::string& name) const
    {
        return QImage(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
    }

    // The x of the play marker in the row, -1 without one.
    int markerX(const QImage& screen, int row) const
    {
        for (int x = m_line.place.x + 90; x < m_line.place.x + m_line.place.width - 30; ++x) {
            if (near(screen.pixel(x, rowY(row) + 1), kMarker, 20))
                return x + 6;
        }
        return -1;
    }

    WidgetPlace m_line;
};

TEST_P(ClientNvrPlayPageTest, FourCamerasSearchedShowTheirDayPlayFromAClickAndExportTwoFiles)
{
    if (!wardex_testing::MovieProbe::installed())
        GTEST_SKIP() << "ffprobe is not installed";
    openPage();
    if (HasFatalFailure())
        return;
    dragCameras();
    if (HasFatalFailure())
        return;

    // In the playback tab each dropped camera searches the day; the pieces
    // lie where the catalogue puts them, on every row.
    struct Piece {
        int hour;
        int minute;
        int minutes;
        QRgb colour;
    };
    const Piece pieces[] = {{0, 0, 50, kNormal}, {1, 0, 30, kNormal}, {2, 55, 2, kAlarm}, {9, 55, 2, kAlarm},
                            {12, 0, 50, kNormal}, {22, 0, 10, kNormal}};
    QImage screen;
    std::string wrong;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1s);
        screen = shot("nvr-page-2x2-searched");
        wrong.clear();
        for (int row = 0; row < 4; ++row) {
            for (const Piece& p : pieces) {
                const int x1 = xOf(dayTime(p.hour, p.minute));
                const int x2 = xOf(dayTime(p.hour, p.minute + p.minutes));
                const int y = rowY(row);
                // Inside from its first column to its last, within a pixel.
                if (!near(screen.pixel(x1 + 1, y), p.colour) || !near(screen.pixel(x2 - 2, y), p.colour) ||
                    near(screen.pixel(x2 + 1, y), p.colour) || near(screen.pixel(x1 - 2, y), p.colour))
                    wrong += " row " + std::to_string(row) + " piece " + std::to_string(p.hour) + ":" +
                        std::to_string(p.minute);
            }
        }
        if (wrong.empty())
            break;
    }
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

    // The first cell selected, its files listed.
    WidgetPlace picture = m_cells[0];
    picture.place.y += 40;
    picture.place.height = 0;
    clickWith(picture, 1);
    WidgetPlace show;
    ASSERT_TRUE(waitFor("widget", "showRecordListBtn", "", &show));
    click(show);
    std::vector<WidgetPlace> rows;
    const auto listed = std::chrono::steady_clock::now() + kUiTime;
    while (rows.size() < 6 && std::chrono::steady_clock::now() < listed) {
        std::this_thread::sleep_for(100ms);
        rows = m_places->find("row", "recordTable");
    }
    ASSERT_GE(rows.size(), 6u) << "the file list stays empty";

    // A click inside 00:10 plays the first cell from there; at 1 h across
    // the width its marker moves a pixel every 3 s.
    for (int zoom = 0; zoom < 5; ++zoom) {
        WidgetPlace in;
        ASSERT_TRUE(waitFor("widget", "zoomInBtn", "", &in));
        click(in);
    }
    const int precision = 300000 / ((m_line.place.width - 120) / 12);
    WidgetPlace at = m_line;
    at.place = {m_line.place.x + 90 + 600000 / precision, rowY(0), 0, 0};
    click(at);
    wrong = waitPictures({{m_cells[0].place, 0}}, "nvr-page-playing");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    // The marker comes with the first position the cell reports, a moment
    // after its first picture, and moves on as the cell plays (more than a
    // pixel: 6 s of the recording, however long a loaded machine takes).
    int firstMarker = -1;
    const auto marked = std::chrono::steady_clock::now() + kUiTime;
    while (firstMarker < 0 && std::chrono::steady_clock::now() < marked) {
        firstMarker = markerX(shot("nvr-page-marker-1"), 0);
        if (firstMarker < 0)
            std::this_thread::sleep_for(200ms);
    }
    int laterMarker = firstMarker;
    const auto moved = std::chrono::steady_clock::now() + 120s;
    while (firstMarker >= 0 && laterMarker <= firstMarker + 1 && std::chrono::steady_clock::now() < moved) {
        std::this_thread::sleep_for(1s);
        laterMarker = markerX(shot("nvr-page-marker-2"), 0);
    }
    std::printf("marker at %d, then %d (seek x %d)\n", firstMarker, laterMarker, at.place.x);
    EXPECT_GE(firstMarker, at.place.x - 2);
    EXPECT_GT(laterMarker, firstMarker + 1);
    for (long long title : titleTimes()) {
        if (title > 0) {
            EXPECT_GE(title, dayTime(0, 10));
        }
    }

    // Next record: 01:00, the right edge of the hour shown.
    clickBarButton("nextRecordBtn");
    bool jumped = false;
    const auto jumpedBy = std::chrono::steady_clock::now() + kUiTime;
    while (!jumped && std::chrono::steady_clock::now() < jumpedBy) {
        std::this_thread::sleep_for(200ms);
        for (long long title : titleTimes())
            jumped = jumped || (title >= dayTime(1, 0) && title <= dayTime(1, 5));
    }
    EXPECT_TRUE(jumped) << m_client->errorOutput();
    clickBarButton("preRecordBtn");

    // Two files checked and exported: the 03:00 file of one minute and
    // the alarm file of two minutes before it.
    rows = m_places->find("row", "recordTable");
    ASSERT_GE(rows.size(), 5u);
    for (size_t row : {size_t(3), size_t(4)}) {
        WidgetPlace box = rows[row];
        box.place = {rows[row].place.x + 12, rows[row].centreY(), 0, 0};
        click(box);
    }
    shot("nvr-page-files-checked");
    const std::string folder = wardex_testing::Artefacts::path("nvr-exported");
    QDir(QString::fromStdString(folder)).removeRecursively();
    const std::string name = exportTo(folder);
    EXPECT_EQ(name, "NVR Video Export");
    const std::string movies[] = {
        folder + "/Simulated device_1/" + QDateTime::fromSecsSinceEpoch(dayTime(2, 55)).toString("yyyyMMddHHmmss").toStdString() +
            "_" + QDateTime::fromSecsSinceEpoch(dayTime(2, 57)).toString("yyyyMMddHHmmss").toStdString() + ".mov",
        folder + "/Simulated device_1/" + QDateTime::fromSecsSinceEpoch(dayTime(3, 0)).toString("yyyyMMddHHmmss").toStdString() +
            "_" + QDateTime::fromSecsSinceEpoch(dayTime(3, 1)).toString("yyyyMMddHHmmss").toStdString() + ".mov"};
    const int seconds[] = {120, 60};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(movies[i]);
        wardex_testing::MovieFrames probed;
        const auto done = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < done) {
            probed = wardex_testing::MovieProbe::videoFrames(movies[i]);
            if (probed.frames >= seconds[i] * 25 - 25)
                break;
            std::this_thread::sleep_for(1s);
        }
        std::printf("%s: %d frames\n", movies[i].c_str(), probed.frames);
        EXPECT_GE(probed.frames, seconds[i] * 25 - 25);
        EXPECT_TRUE(probed.firstKey);
    }

    // 4x4: sixteen cells, and the rows scroll through sixteen windows.
    WidgetPlace layout;
    ASSERT_TRUE(waitFor("widget", "nvrLayout4x4Btn", "", &layout));
    click(layout);
    m_cells = waitCells(geometry(m_main), 16);
    EXPECT_EQ(m_cells.size(), 16u);
    EXPECT_TRUE(waitFor("widget", "rowDownBtn", ""));
    shot("nvr-page-4x4");

    wardex_testing::LogSecrets secrets;
    expectNoSecretInLogs(secrets);
}

INSTANTIATE_TEST_SUITE_P(Roads, ClientNvrPlayPageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& road) {
                             return road.param ? "Direct" : "ThroughServer";
                         });

} // namespace
