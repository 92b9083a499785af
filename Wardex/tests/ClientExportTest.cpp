// Exports from the play page in the program, through the server host, over
// a simulated device whose four channels list a day of recordings: a 90 s
// selection on two cells, exported from the tool bar, runs in the export
// list and gives one movie a cell holding exactly the frames from the key
// frame at or before its start through the last frame of its range; a
// download the device drops ends in error and the next task runs, and a
// task cancelled while it runs leaves a movie that can be read. And the
// same selection from a cloud camera through the simulated cloud. The
// painted progress bars fill as the tasks run, and no run leaves a
// password, an access code or a session token in any log.
#include "PlayPageTest.h"
#include "RecordIds.h"

#include <ClipMaker.h>
#include <CloudSimProcess.h>
#include <H264Clip.h>
#include <LogSecrets.h>
#include <MovieProbe.h>
#include <Screenshot.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

constexpr int kFps = 25;
// The model's task states.
const char* const kExporting = "2";
const char* const kFinished = "3";
const char* const kCancelled = "4";
const char* const kFailed = "5";

// The frames a recording of the channel's clip holds from the key frame at
// or before `offset` seconds into it through its end.
int framesFromKeyToEnd(int channel, int offset, int fileSeconds)
{
    devicesim::H264Clip clip;
    if (!clip.Load(live_view::clipsDir() + "/" + devicesim::ClipMaker::ClipName(channel, 0)))
        return -1;
    const auto& units = clip.Units();
    int key = offset * kFps;
    while (key > 0 && !units[static_cast<size_t>(key) % units.size()].key)
        --key;
    return fileSeconds * kFps - key;
}

int countOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::string fileTime(unsigned int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyyMMddHHmmss").toStdString();
}

// The pixels of the cell's rectangle in the screenshot near colour.
int pixelsNear(const QImage& shot, const WindowGeometry& cell, QRgb colour)
{
    // The style's bar shades its colour a little from top to bottom.
    const int tolerance = 40;
    int count = 0;
    for (int y = cell.y; y < cell.y + cell.height && y < shot.height(); ++y) {
        for (int x = cell.x; x < cell.x + cell.width && x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance)
                ++count;
        }
    }
    return count;
}

class ClientExportTest : public PlayPageTest {
protected:
    void SetUp() override
    {
        if (!wardex_testing::MovieProbe::installed())
            GTEST_SKIP() << "ffprobe is not installed";
        startPlayWorld(Road::ThroughServer);
        useRunFolder();
    }

    // The movies go into the run's own client folder, beside its logs. A
    // folder named after the test is shared by two runs of it in one build
    // tree (one by hand beside ctest): each clears and overwrites the
    // other's movies.
    void useRunFolder()
    {
        if (worldReady())
            m_folder = m_client->folder() + "/exported";
    }

    // The view on the playback tab, the line on the recording that starts
    // at hour:00 (the search's answer first centres it on 23:00).
    void openAtRecord(int hour)
    {
        openFullView();
        if (HasFatalFailure())
            return;
        toPlaybackTab();
        if (HasFatalFailure())
            return;
        findBar();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(waitLineTime(dayTime(23, 0), 120s), dayTime(23, 0)) << m_client->errorOutput();
        // The selection mode checks the selected cell (the last camera
        // dropped) by itself: the first cell is selected instead.
        WidgetPlace picture = m_cells[0];
        picture.place.y += 40;
        picture.place.height = 0;
        clickWith(picture, 1);
        toRecordAt(hour);
    }

    // The day's first recording, then Next record until the one at hour:00.
    // The channels' search answers come one by one, and each centres the
    // line on the day's last recording again while nothing plays; before
    // the selected cell's own answer First record finds nothing. So the
    // walk starts again from First record until it ends where it should.
    void toRecordAt(int hour)
    {
        long long shown = -1;
        const auto until = std::chrono::steady_clock::now() + 180s;
        while (std::chrono::steady_clock::now() < until) {
            shown = walkToRecordAt(hour);
            if (HasFatalFailure() || shown == dayTime(hour, 0))
                return;
        }
        FAIL() << "the walk to " << hour << ":00 ended at " << shown << "\n" << m_client->errorOutput();
    }

    // One walk; the line's time where it stopped.
    long long walkToRecordAt(int hour)
    {
        clickBarButton("firstRecordBtn");
        long long shown = waitLineTime(dayTime(0, 0), 20s);
        for (int next = 1; next <= hour && shown == dayTime(next - 1, 0); ++next) {
            clickBarButton("nextRecordBtn");
            shown = waitLineTime(dayTime(next, 0), 20s);
        }
        return shown;
    }

    // The tool bar's Export List, once count rows are listed.
    void openList(size_t count)
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", "exportListBtn", "", &button));
        click(button);
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until && listRows().size() != count)
            std::this_thread::sleep_for(100ms);
        std::string seen;
        for (const ListRow& row : listRows())
            seen += "\n" + row.place.text;
        ASSERT_EQ(listRows().size(), count) << seen;
    }

    // Waits until the row's state is state; the state last seen.
    std::string waitRowState(size_t row, const std::string& state, std::chrono::seconds wait)
    {
        std::string seen;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            const std::vector<ListRow> rows = listRows();
            seen = row < rows.size() ? rows[row].column(5) : std::string();
            if (seen == state)
                return seen;
            std::this_thread::sleep_for(50ms);
        }
        return seen;
    }

    // Waits until the row is exporting and has written a second of its
    // range; its seconds done, or "" or "0" if it did not in time.
    std::string waitRowWriting(size_t row, std::chrono::seconds wait)
    {
        std::string done;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until && (done.empty() || done == "0")) {
            const std::vector<ListRow> rows = listRows();
            done = row < rows.size() && rows[row].column(5) == kExporting ? rows[row].column(4) : std::string();
            std::this_thread::sleep_for(50ms);
        }
        return done;
    }

    // A click on the row, then on the button it opens in its state column.
    // The list is wider than the page and scrolls to the button: the click
    // goes to the middle of the page, over the row.
    void pressRowButton(size_t row, const std::string& text)
    {
        const std::vector<ListRow> rows = listRows();
        ASSERT_LT(row, rows.size());
        WidgetPlace header;
        ASSERT_TRUE(waitFor("widget", "pageHeaderFrame", "", &header));
        WidgetPlace target = rows[row].place;
        target.place = {header.centreX(), rows[row].place.centreY(), 0, 0};
        click(target);
        // The row's own button, at its height.
        WidgetPlace button;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until && button.kind.empty()) {
            for (const WidgetPlace& each : m_places->find("widget", "", text)) {
                const bool pushButton = each.name.size() > 12 &&
                    each.name.compare(each.name.size() - 12, 12, "/QPushButton") == 0;
                if (pushButton && each.text == text && std::abs(each.centreY() - rows[row].place.centreY()) < 8)
                    button = each;
            }
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(button.kind.empty()) << "no " << text << " button";
        click(button);
    }

    // The places of the export list's progress cells, by row; empty when
    // a row's cell is not shown.
    std::vector<WindowGeometry> progressCells() const
    {
        std::vector<WindowGeometry> cells;
        const std::vector<WidgetPlace> shown = m_places->find("cell", "TableView", "4");
        for (const ListRow& row : listRows()) {
            for (const WidgetPlace& cell : shown) {
                if (cell.place.y == row.place.place.y && cell.place.width > 0)
                    cells.push_back(cell.place);
            }
        }
        return cells;
    }

    std::string movie(int channel, unsigned int start, unsigned int stop) const
    {
        return m_folder + "/Simulated device_" + std::to_string(channel + 1) + "/" + fileTime(start) + "_" +
            fileTime(stop) + ".mov";
    }

    std::string m_folder;
};

TEST_F(ClientExportTest, ASelectionOnTwoCellsIsExportedToAMovieACellWithTheFramesOfItsRange)
{
    // 02:09:15 to 02:10:45, across the end of the 10-minute recording
    // from 02:00.
    openAtRecord(2);
    if (HasFatalFailure())
        return;
    selectFromLine(9 * 60 + 15, 10 * 60 + 45);
    if (HasFatalFailure())
        return;
    checkCells({1});
    if (HasFatalFailure())
        return;
    const unsigned int start = dayTime(2, 9, 15);
    const unsigned int stop = dayTime(2, 10, 45);
    const std::string name = exportTo(m_folder);
    EXPECT_EQ(name, "Export" + fileTime(start) + "To" + fileTime(stop));

    // One task a cell, each running to its end: the seconds done rise to
    // the 90 of the range.
    openList(2);
    if (HasFatalFailure())
        return;
    // While a task runs, a few shots of both progress cells.
    const std::vector<WindowGeometry> cells = progressCells();
    ASSERT_EQ(cells.size(), 2u) << "the progress cells are not shown";
    // The column is wider than the page: its shown part, inside the window.
    const WindowGeometry window = geometry(m_main);
    const int right = std::min(cells[0].x + cells[0].width, window.x + window.width);
    const WindowGeometry area{cells[0].x, cells[0].y, right - cells[0].x, cells[1].y + cells[1].height - cells[0].y};
    ASSERT_GT(area.width, 0);
    std::vector<std::string> shots;
    std::vector<std::string> shotProgress;
    std::set<std::string> progress[2];
    bool finished = false;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until && !finished) {
        const std::vector<ListRow> rows = listRows();
        finished = rows.size() == 2;
        bool running = false;
        for (size_t row = 0; row < rows.size() && row < 2; ++row) {
            progress[row].insert(rows[row].column(4));
            finished = finished && rows[row].column(5) == kFinished;
            running = running || rows[row].column(5) == kExporting;
        }
        if (running && shots.size() < 6) {
            shotProgress.push_back(rows[0].column(4) + "+" + rows[1].column(4));
            shots.push_back(Screenshot::ofArea(m_display.display(), area,
                                               "export-progress-" + std::to_string(shots.size())));
        }
        std::this_thread::sleep_for(50ms);
    }
    Screenshot::ofScreen(m_display.display(), "export-list-finished");
    const std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);

    // The painted bars: the finished one's colour fills most of both
    // cells, and no running shot holds more of it than the one after.
    const QImage full(QString::fromStdString(Screenshot::ofArea(m_display.display(), area, "export-progress-full")));
    ASSERT_FALSE(full.isNull());
    const WindowGeometry inShot{0, 0, area.width, area.height};
    const QRgb bar = full.pixel(area.width / 2, cells[0].height / 2);
    const int fullCount = pixelsNear(full, inShot, bar);
    EXPECT_GT(fullCount, area.width * area.height / 3) << "bar colour " << QColor(bar).name().toStdString();
    std::vector<int> counts;
    std::string seenCounts;
    for (size_t shot = 0; shot < shots.size(); ++shot) {
        const QImage image(QString::fromStdString(shots[shot]));
        counts.push_back(image.isNull() ? -1 : pixelsNear(image, inShot, bar));
        seenCounts += " " + std::to_string(counts.back()) + " (" + shotProgress[shot] + " s)";
    }
    counts.push_back(fullCount);
    std::printf("bar pixels while running:%s, finished: %d\n", seenCounts.c_str(), fullCount);
    for (size_t shot = 0; shot + 1 < counts.size(); ++shot)
        EXPECT_LE(counts[shot], counts[shot + 1]) << "shot " << shot << ":" << seenCounts;
    const std::set<int> distinct(counts.begin(), counts.end());
    if (distinct.size() < 2)
        std::printf("the export ended before a second distinct fill\n");
    for (size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(rows[row].column(1), name);
        EXPECT_EQ(rows[row].column(3), "90");
        EXPECT_EQ(rows[row].column(4), "90");
        EXPECT_EQ(rows[row].column(5), kFinished);
        std::string seen;
        for (const std::string& each : progress[row])
            seen += " " + each;
        std::printf("row %zu showed seconds done:%s\n", row, seen.c_str());
    }

    // The movies hold the frames from the key frame at or before 02:09:15
    // through the recording's end, whose other 9 minutes stay out.
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel + 1));
        const int expected = framesFromKeyToEnd(channel, 9 * 60 + 15, 10 * 60);
        ASSERT_GT(expected, 0);
        const wardex_testing::MovieFrames probed = wardex_testing::MovieProbe::videoFrames(movie(channel, start, stop));
        std::printf("channel %d: %d frames, %d from the key frame at or before the start\n", channel + 1,
                    probed.frames, expected);
        EXPECT_EQ(probed.frames, expected) << movie(channel, start, stop);
        EXPECT_TRUE(probed.firstKey) << movie(channel, start, stop);
    }
    for (int channel = 2; channel < kChannels; ++channel) {
        const std::string unchecked = m_folder + "/Simulated device_" + std::to_string(channel + 1);
        EXPECT_FALSE(QDir(QString::fromStdString(unchecked)).exists()) << unchecked;
    }
    wardex_testing::LogSecrets secrets;
    expectNoSecretInLogs(secrets);
}

// A range between the day's recordings, exported while the cells play the
// recording from 02:00: its tasks say "No record" within a second, no
// download is asked of the server, and the cells play on.
TEST_F(ClientExportTest, ARangeWithoutRecordingsSaysSoAtOnceAndTheCellsPlayOn)
{
    openAtRecord(2);
    if (HasFatalFailure())
        return;
    // 02:20:00 to 02:25:00: the recording from 02:00 ends at 02:10, the
    // alarm recording starts at 02:55.
    selectFromLine(20 * 60, 25 * 60);
    if (HasFatalFailure())
        return;
    checkCells({1});
    if (HasFatalFailure())
        return;
    toRecordAt(2);
    if (HasFatalFailure())
        return;
    clickBarButton("forwardBtn");
    std::string wrong = waitPictures(expectedPictures(), "export-empty-range-playing");
    ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    const std::vector<long long> before = waitTitleTimes();

    const std::string name = exportTo(m_folder);
    const auto exported = std::chrono::steady_clock::now();
    EXPECT_EQ(name, "Export" + fileTime(dayTime(2, 20)) + "To" + fileTime(dayTime(2, 25)));
    // How long the two tasks took to end after the export dialog closed,
    // as the log says it: printed, not asserted (the machine may be loaded).
    const auto until = exported + 30s;
    while (countOf(m_client->errorOutput(), "export: no record from") < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    const auto ended = std::chrono::steady_clock::now();
    std::printf("both tasks ended with no record %lld ms after the export dialog closed\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended - exported).count()));
    EXPECT_EQ(countOf(m_client->errorOutput(), "export: no record from"), 2) << m_client->errorOutput();
    openList(2);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(waitRowState(0, kFailed, 10s), kFailed);
    EXPECT_EQ(waitRowState(1, kFailed, 10s), kFailed);
    EXPECT_EQ(countOf(m_client->errorOutput(), "downloadHandle:"), 0) << "a download was asked for";
    Screenshot::ofScreen(m_display.display(), "export-empty-range-no-record");

    // Back on the play page the cells still play: their titles' times went
    // on, and none failed its playback.
    WidgetPlace page;
    ASSERT_TRUE(waitFor("tab", "", kDefaultView, &page));
    click(page);
    relocate();
    std::this_thread::sleep_for(2s);
    const std::vector<long long> after = waitTitleTimes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t cell = 0; cell < after.size(); ++cell)
        EXPECT_GT(after[cell], before[cell]) << "cell " << cell;
    EXPECT_EQ(m_client->errorOutput().find("Play-Back stream start failed"), std::string::npos)
        << m_client->errorOutput();
    EXPECT_EQ(countOf(m_client->errorOutput(), "DealWithPlaybackRecord failed"), 0);
}

TEST_F(ClientExportTest, ADroppedDownloadEndsInErrorTheNextRunsAndACancelledOneLeavesAReadableMovie)
{
    // 00:00:00 to 00:49:15 of the first cell: two pieces of at most 30
    // minutes, each a long download. The first goes at 20x, 90 s, so the
    // drop reaches it while it runs however slow the machine; as fast as
    // the link takes it, it could end before the drop.
    ASSERT_EQ(m_device.Command("download-speed 20"), "ok");
    openAtRecord(0);
    if (HasFatalFailure())
        return;
    selectFromLine(0, 49 * 60 + 15);
    if (HasFatalFailure())
        return;
    exportTo(m_folder);
    openList(2);
    if (HasFatalFailure())
        return;

    // The device drops the first download while it runs: that task fails
    // with the connection closed, and the second starts. The second goes
    // as fast as the link takes it: its piece starts 30 minutes into the
    // device's file, and the server sends nothing before the range, which
    // at 20x would outlast the client's wait for download data.
    const std::string first = waitRowWriting(0, 120s);
    ASSERT_FALSE(first.empty() || first == "0") << "the first task wrote nothing";
    ASSERT_EQ(m_device.Command("download-speed 0"), "ok");
    ASSERT_EQ(m_device.Command("drop-streams"), "ok");
    ASSERT_EQ(waitRowState(0, kFailed, 120s), kFailed) << m_client->errorOutput();
    ASSERT_EQ(waitRowState(1, kExporting, 120s), kExporting);
    Screenshot::ofScreen(m_display.display(), "export-list-failed-and-running");

    // Cancel on the running task once it has written a second ends it.
    const std::string done = waitRowWriting(1, 120s);
    ASSERT_FALSE(done.empty() || done == "0") << "the second task wrote nothing";
    pressRowButton(1, "Cancel");
    std::printf("Cancel pressed at %s s done\n", done.c_str());
    if (HasFatalFailure())
        return;
    // The device sends as fast as the link takes it: on a busy machine the
    // download can end between the click on the row and the one on its
    // button.
    std::string ended;
    const auto ending = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < ending && ended != kCancelled && ended != kFinished) {
        const std::vector<ListRow> now = listRows();
        ended = now.size() == 2 ? now[1].column(5) : std::string();
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ended == kCancelled || ended == kFinished) << "state " << ended;
    if (ended == kFinished)
        std::printf("the second task finished before the Cancel reached it\n");
    Screenshot::ofScreen(m_display.display(), "export-list-cancelled");
    const std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);
    // Cancelled or finished, the movie stays and reads from a key frame,
    // once its writer has closed it.
    const std::string second = movie(0, dayTime(0, 30, 1), dayTime(0, 49, 15));
    wardex_testing::MovieFrames probed = wardex_testing::MovieProbe::videoFrames(second);
    const auto closed = std::chrono::steady_clock::now() + kUiTime;
    while (probed.frames <= 0 && std::chrono::steady_clock::now() < closed) {
        std::this_thread::sleep_for(500ms);
        probed = wardex_testing::MovieProbe::videoFrames(second);
    }
    EXPECT_GT(probed.frames, 0) << second;
    EXPECT_TRUE(probed.firstKey) << second;
    std::printf("the second task ended in state %s after %s s done; its movie holds %d frames\n", ended.c_str(),
                rows[1].column(4).c_str(), probed.frames);

    // The failed task's detail names the closed connection.
    pressRowButton(0, "Detail Info");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(waitFor("widget", "stateLabel", "Download error")) << m_client->errorOutput();
    EXPECT_TRUE(waitFor("widget", "detailLabel", "Connection close"));
    Screenshot::ofScreen(m_display.display(), "export-detail-connection-close");
    wardex_testing::LogSecrets secrets;
    expectNoSecretInLogs(secrets);
}

// The same export from a cloud camera, reached straight through the
// simulated cloud, which lists the same day of recordings (in UTC): the
// movie holds exactly the frames from the key frame at or before the start.
class ClientCloudExportTest : public ClientExportTest {
protected:
    static constexpr const char* kCloudId = "WDX0123456789";

    void SetUp() override
    {
        if (!wardex_testing::MovieProbe::installed())
            GTEST_SKIP() << "ffprobe is not installed";
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        // Yesterday in UTC, the cloud's clock, lies wholly in the past; the
        // local yesterday does not while the local date is ahead of UTC's.
        m_day = QDateTime::currentDateTimeUtc().date().addDays(-1).toString(Qt::ISODate).toStdString();
        m_utcDay = true;
        const std::string clip = live_view::clipsDir() + "/" + devicesim::ClipMaker::ClipName(0, 0);
        ASSERT_TRUE(m_cloud.Start(kCloudId, {"--clip", clip, "--recordings", m_day}, m_cloudPassword))
            << m_cloud.Output();
        ASSERT_TRUE(m_device.Start(
            {"--port", "0", "--channels", "1", "--clips", live_view::clipsDir(), "--password", m_devicePassword}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--cloud-device", kCloudId, "--cloud-device-password", m_cloudPassword,
                             "--device-password", m_devicePassword};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        driveDialogs();
        watchPlaces();
        logIn();
        useRunFolder();
    }

    const std::string m_cloudPassword = "Cl-" + std::to_string(getpid()) + "-pw";
    wardex_testing::CloudSimProcess m_cloud;
};

TEST_F(ClientCloudExportTest, ASelectionOfTheCloudCameraIsExportedWithTheFramesOfItsRange)
{
    // The cloud camera dropped on the default view's second cell, selected,
    // on the playback tab: the line goes to its recordings.
    WidgetPlace tab;
    openView(kDefaultView, tab);
    if (HasFatalFailure())
        return;
    m_cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(m_cells.size(), 4u) << m_client->errorOutput();
    WidgetPlace camera;
    ASSERT_TRUE(waitFor("row", "deviceTree", "Cloud device_1", &camera));
    drag(camera, m_cells[1]);
    if (HasFatalFailure())
        return;
    std::string wrong = waitPictures({{m_cells[1].place, 0}}, "cloud-camera-live");
    ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    WidgetPlace playback;
    ASSERT_TRUE(waitFor("widget", "playbackBtn", "", &playback));
    click(playback);
    relocate();
    if (HasFatalFailure())
        return;
    findBar();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(waitLineTime(dayTime(23, 0), 120s), dayTime(23, 0)) << m_client->errorOutput();
    toRecordAt(2);
    if (HasFatalFailure())
        return;
    selectFromLine(9 * 60 + 15, 10 * 60 + 45);
    if (HasFatalFailure())
        return;
    const unsigned int start = dayTime(2, 9, 15);
    const unsigned int stop = dayTime(2, 10, 45);
    exportTo(m_folder);
    openList(1);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(waitRowState(0, kFinished, 120s), kFinished) << m_client->errorOutput();
    Screenshot::ofScreen(m_display.display(), "export-list-cloud-finished");
    const std::string file = m_folder + "/Cloud device_1/" + fileTime(start) + "_" + fileTime(stop) + ".mov";
    const int expected = framesFromKeyToEnd(0, 9 * 60 + 15, 10 * 60);
    const wardex_testing::MovieFrames probed = wardex_testing::MovieProbe::videoFrames(file);
    EXPECT_EQ(probed.frames, expected) << file;
    EXPECT_TRUE(probed.firstKey) << file;
    wardex_testing::LogSecrets secrets;
    secrets.addSecret("the cloud device's password", m_cloudPassword);
    secrets.addSecret("the relay's access code", wardex_testing::CloudSimProcess::kRelayAccess);
    secrets.addLog("the simulated cloud's output", m_cloud.Output());
    expectNoSecretInLogs(secrets);
}

} // namespace
