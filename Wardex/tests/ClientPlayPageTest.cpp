// The play page in the program, over a simulated device whose four
// channels list a day of recordings, seen through the server host: on the
// playback tab the month's search puts the day's recordings on the bar's
// time line, Forward plays every cell's recording, a second press pauses
// and a drag of the line seeks; after the server host was away, searches
// and playback work again without a new login.
#include "PlayPageTest.h"

#include <ChannelPicture.h>
#include <Screenshot.h>

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

const char* const kTitleLabels = "videoWndTitleBar/QLabel";

// The colours the time line draws recordings in, by kind.
const QRgb kRecordColours[] = {qRgb(255, 160, 152), qRgb(0, 240, 0), qRgb(0, 128, 0), qRgb(255, 0, 0)};

bool isRecordColour(QRgb pixel)
{
    for (QRgb colour : kRecordColours) {
        if (std::abs(qRed(pixel) - qRed(colour)) <= 30 && std::abs(qGreen(pixel) - qGreen(colour)) <= 30 &&
            std::abs(qBlue(pixel) - qBlue(colour)) <= 30)
            return true;
    }
    return false;
}

// The share of the columns x0 to x1 of the line that show a recording.
double recordedShare(const QImage& screen, const WindowGeometry& line, int x0, int x1)
{
    int recorded = 0;
    int all = 0;
    for (int x = x0; x < x1; ++x) {
        ++all;
        for (int y = line.y; y < line.y + line.height; ++y) {
            if (!screen.valid(x, y))
                continue;
            if (isRecordColour(screen.pixel(x, y))) {
                ++recorded;
                break;
            }
        }
    }
    return all > 0 ? double(recorded) / all : 0;
}

class ClientPlayPageTest : public PlayPageTest {
protected:
    void SetUp() override { startPlayWorld(Road::ThroughServer); }

    // The view filled and on the playback tab, the bar found.
    void openPlayback()
    {
        openFullView();
        if (HasFatalFailure())
            return;
        toPlaybackTab();
        if (HasFatalFailure())
            return;
        // Every live stream ends: the cells wait for a time.
        ASSERT_TRUE(m_places->waitGone("widget", kTitleLabels, "Real", kUiTime)) << m_client->errorOutput();
        EXPECT_EQ(m_places->find("widget", kTitleLabels, "No play").size(), static_cast<size_t>(kChannels));
        findBar();
    }

    // A screenshot kept as name; the line's recorded share of its left half
    // and of rightPixels right of its middle, clear of the middle mark.
    struct Sides {
        double left = 0;
        double right = 0;
    };
    Sides recordedSides(const std::string& name, int rightPixels)
    {
        const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
        const WindowGeometry& line = m_line.place;
        const int middle = line.x + line.width / 2;
        // The points are 4 pixels wide, centred on their column.
        const int clear = 8;
        return {recordedShare(screen, line, line.x + clear, middle - clear),
                recordedShare(screen, line, middle + clear, middle + rightPixels - clear)};
    }
};

TEST_F(ClientPlayPageTest, TheDaysRecordingsAreOnTheTimeLineWhereForwardPlaysAndPausesAndADragSeeks)
{
    openPlayback();
    if (HasFatalFailure())
        return;
    // The search's answer centres the line on the start of the day's last
    // recording, the one minute from 23:00 after a gap.
    ASSERT_EQ(waitLineTime(dayTime(23, 0), 120s), dayTime(23, 0)) << m_client->errorOutput();
    // The line spans five minutes: a fifth of it right of the middle is
    // the minute's recording, the half left of it the gap.
    Sides sides = recordedSides("play-page-playback-tab", m_line.place.width / 5);
    EXPECT_EQ(sides.left, 0);
    EXPECT_GT(sides.right, 0.9);

    // The first recording, 50 minutes from midnight: nothing before it.
    clickBarButton("firstRecordBtn");
    ASSERT_EQ(waitLineTime(dayTime(0, 0)), dayTime(0, 0));
    sides = recordedSides("play-page-first-record", m_line.place.width / 2);
    EXPECT_EQ(sides.left, 0);
    EXPECT_GT(sides.right, 0.9);
    clickBarButton("nextRecordBtn");
    ASSERT_EQ(waitLineTime(dayTime(1, 0)), dayTime(1, 0));

    // Forward: every cell plays its channel's recording from the line's
    // time.
    clickBarButton("forwardBtn");
    std::string wrong = waitPictures(expectedPictures(), "play-page-playing");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    for (long long shown : waitTitleTimes()) {
        EXPECT_GE(shown, dayTime(1, 0));
        EXPECT_LE(shown, dayTime(1, 0) + 60);
    }

    // Forward again pauses: the line and the titles hold their times.
    // A title may still take the picture that was on its way when the
    // pause came: the times are read once they stood for a second.
    clickBarButton("forwardBtn");
    long long paused = lineTime();
    std::vector<long long> pausedTitles = titleTimes();
    for (int read = 0; read < 5; ++read) {
        std::this_thread::sleep_for(1s);
        const long long line = lineTime();
        const std::vector<long long> titles = titleTimes();
        if (line == paused && titles == pausedTitles)
            break;
        paused = line;
        pausedTitles = titles;
    }
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(lineTime(), paused);
    EXPECT_EQ(titleTimes(), pausedTitles);

    // Half the line dragged to the left asks for two and a half minutes
    // later; when the drag ends play resumes there.
    WidgetPlace from = m_line;
    from.place = {m_line.centreX() + m_line.place.width * 3 / 8, m_line.place.y + m_line.place.height * 3 / 4, 0, 0};
    WidgetPlace to = from;
    to.place.x = m_line.centreX() - m_line.place.width / 8;
    drag(from, to);
    if (HasFatalFailure())
        return;
    long long line = -1;
    std::vector<long long> titles;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(500ms);
        line = lineTime();
        titles = titleTimes();
        const bool followed = std::all_of(titles.begin(), titles.end(), [&](long long title) {
            return title > paused + 120 && std::llabs(title - line) <= 8;
        });
        if (followed)
            break;
    }
    Screenshot::ofScreen(m_display.display(), "play-page-after-the-drag");
    std::printf("paused at %lld; after the drag the line shows %lld\n", paused, line);
    EXPECT_GT(line, paused + 120);
    for (long long title : titles)
        EXPECT_LE(std::llabs(title - line), 8) << "title " << title << ", line " << line;
}

// The left bar's record list on the playback tab: the recordings the
// search of the view's channels found, each with its channel's thumbnail;
// a chosen one centres the time line on its start. Rows are named after
// their files ("ch02_<day>_010000_normal.h264"); the list shows the
// channels in the order their answers came, so the row is one in sight.
TEST_F(ClientPlayPageTest, ARecordChosenInTheLeftBarsListCentresTheTimeLine)
{
    openPlayback();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(waitLineTime(dayTime(23, 0), 30s), dayTime(23, 0)) << m_client->errorOutput();
    const QRegularExpression fileName("^ch(\\d\\d)_\\d{8}_(\\d\\d)(\\d\\d)(\\d\\d)_");
    WidgetPlace row;
    QRegularExpressionMatch named;
    const auto until = std::chrono::steady_clock::now() + kUiTime;
    while (row.kind.empty() && std::chrono::steady_clock::now() < until) {
        for (const WidgetPlace& each : m_places->find("row", "recordList")) {
            const QRegularExpressionMatch match = fileName.match(QString::fromStdString(each.text));
            // Not the recording from 23:00 the line shows already.
            if (row.kind.empty() && match.hasMatch() && match.captured(2) != "23") {
                row = each;
                named = match;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(row.kind.empty()) << "no recording in the list\n" << m_client->errorOutput();
    const int channel = named.captured(1).toInt() - 1;
    const unsigned int start = dayTime(named.captured(2).toInt(), named.captured(3).toInt(), named.captured(4).toInt());

    // The thumbnail, left in the row, shows the channel's picture once the
    // server has sent it.
    const WindowGeometry thumb{row.place.x + 4, row.place.y + (row.place.height - 45) / 2, 80, 45};
    std::string seen;
    bool shown = false;
    const auto loaded = std::chrono::steady_clock::now() + 30s;
    while (!shown && std::chrono::steady_clock::now() < loaded) {
        const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), "record-list")));
        shown = wardex_testing::ChannelPicture::shows(screen, thumb.x, thumb.y, thumb.width, thumb.height, channel,
                                                      seen);
        if (!shown)
            std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(shown) << "thumbnail of channel " << channel << ": seen" << seen << "\n" << row.text;

    click(row);
    EXPECT_EQ(waitLineTime(start), start) << row.text << "\n" << m_client->errorOutput();
    Screenshot::ofScreen(m_display.display(), "record-list-chosen");
}

// The server host stopped for 10 s and started again while the view plays
// live: the client's logged-in connection comes back by itself, and on the
// playback tab a new search puts the recordings on the line again (its
// answer centres the line on 23:00, away from where the round left it) and
// Forward plays every cell. Three rounds, no login dialog.
TEST_F(ClientPlayPageTest, AfterTheServerHostWasAwayTenSecondsSearchesAndPlaybackWorkWithoutANewLogin)
{
    openPlayback();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(waitLineTime(dayTime(23, 0), 120s), dayTime(23, 0)) << m_client->errorOutput();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        clickBarButton("firstRecordBtn");
        ASSERT_EQ(waitLineTime(dayTime(0, 0)), dayTime(0, 0));
        WidgetPlace live;
        ASSERT_TRUE(waitFor("widget", "liveViewBtn", "", &live));
        click(live);
        relocate();
        std::string wrong = waitPictures(expectedPictures(), "restart-live-before");
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

        ASSERT_TRUE(m_server.Stop(30s)) << m_server.Output();
        std::this_thread::sleep_for(10s);
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), m_serverOptions)) << m_server.Output();
        // The tiles wait 20 s before they connect again.
        wrong = waitPictures(expectedPictures(), "restart-live-after", 90s);
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

        toPlaybackTab();
        if (HasFatalFailure())
            return;
        findBar();
        ASSERT_EQ(waitLineTime(dayTime(23, 0), 60s), dayTime(23, 0)) << "no search answered\n"
                                                                       << m_client->errorOutput();
        clickBarButton("forwardBtn");
        wrong = waitPictures(expectedPictures(), "restart-playing");
        EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
        for (long long shown : waitTitleTimes())
            EXPECT_GE(shown, dayTime(23, 0)) << "a cell plays no recording";
        EXPECT_EQ(m_client->window(wardex_testing::LoginDialogDriver::kDialogTitle, 0s), 0u) << "a new login";
        clickBarButton("forwardBtn");
    }
}

} // namespace
