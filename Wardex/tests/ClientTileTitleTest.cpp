// A tile's title bar in the program as the operator changes the tile from
// its menu: the state word, the data rate, the marks and the background
// colour of each condition, read from the texts the widgets report and
// from the pixels of screenshots kept for each. And independent play on the
// playback tab: the compact bar under the tile, a time chosen on its time
// line, its Forward button playing the device's recording from there and a
// drag of the line moving the playback along.
#include "LiveViewTest.h"

#include <PulseServer.h>
#include <Screenshot.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

const char* const kDefaultView = "Simulated device";
const char* const kTitleBar = "videoWndTitleBar";
const char* const kTitleLabels = "videoWndTitleBar/QLabel";

// The skin's title colours.
const QRgb kNormal = qRgb(0x1f, 0x21, 0x25);
const QRgb kSelected = qRgb(0x3f, 0x6f, 0xa8);
const QRgb kUserStop = qRgb(0x7a, 0x3b, 0x3b);
const QRgb kIndependent = qRgb(0x3c, 0x6b, 0x45);

// The share of the bar's middle row in colour: the labels are transparent,
// so everything but their glyphs and marks shows the background.
double shareOf(const QImage& screen, const WindowGeometry& bar, QRgb colour)
{
    long same = 0;
    long all = 0;
    const int y = bar.y + bar.height / 2;
    for (int x = bar.x; x < bar.x + bar.width; ++x) {
        if (!screen.valid(x, y))
            continue;
        const QRgb pixel = screen.pixel(x, y);
        ++all;
        if (std::abs(qRed(pixel) - qRed(colour)) <= 2 && std::abs(qGreen(pixel) - qGreen(colour)) <= 2 &&
            std::abs(qBlue(pixel) - qBlue(colour)) <= 2)
            ++same;
    }
    return all > 0 ? double(same) / all : 0;
}

// Red pixels in the bar: the recording mark's dot, bright or dark as it
// blinks (the texts are white, green and yellow).
long redIn(const QImage& screen, const WindowGeometry& bar)
{
    long red = 0;
    for (int y = bar.y; y < bar.y + bar.height; ++y) {
        for (int x = bar.x; x < bar.x + bar.width; ++x) {
            if (!screen.valid(x, y))
                continue;
            const QRgb pixel = screen.pixel(x, y);
            red += qRed(pixel) > 120 && qGreen(pixel) < 70 && qBlue(pixel) < 70 ? 1 : 0;
        }
    }
    return red;
}

class ClientTileTitleTest : public LiveViewTest {
protected:
    // The device lists today's recordings; the tiles reach it straight.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        m_today = QDate::currentDate();
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", "1", "--clips", live_view::clipsDir(),
                                    "--recordings", m_today.toString(Qt::ISODate).toStdString()}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", "1"};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        ASSERT_TRUE(m_client->writeParam("normal/connectDeviceDirectly", "true"));
        // A sound server, so that the speaker can open.
        if (wardex_testing::PulseServer::installed()) {
            m_sound = std::make_unique<wardex_testing::PulseServer>();
            ASSERT_TRUE(m_sound->started());
            for (const std::string& variable : m_sound->clientEnvironment())
                m_client->addEnvironment(variable);
        }
        driveDialogs();
        watchPlaces();
        logIn();
    }

    void TearDown() override
    {
        if (m_sound == nullptr)
            return;
        if (m_client != nullptr)
            m_client->stop();
        EXPECT_TRUE(m_sound->stop());
    }

    // The view opened and its first cell, once it plays live.
    void openPlayingCell()
    {
        WidgetPlace tab;
        openView(kDefaultView, tab);
        if (HasFatalFailure())
            return;
        m_cells = waitCells(geometry(m_main), 4);
        ASSERT_EQ(m_cells.size(), 4u) << m_client->errorOutput();
        ASSERT_TRUE(waitFor("widget", kTitleLabels, "Real")) << m_client->errorOutput();
        ASSERT_TRUE(titleBar(m_cells[0], m_bar)) << "no title bar in the first cell";
    }

    // The cells and the first one's title bar where they are now, once two
    // readings a moment apart agree: a notice strip or another tab moves
    // them.
    void relocate()
    {
        std::vector<WidgetPlace> last;
        for (int reading = 0; reading < 30; ++reading) {
            std::this_thread::sleep_for(300ms);
            m_cells = waitCells(geometry(m_main), 4);
            if (m_cells.size() == 4 && last.size() == 4 && sameCells(m_cells, last))
                break;
            last = m_cells;
        }
        ASSERT_EQ(m_cells.size(), 4u);
        ASSERT_TRUE(titleBar(m_cells[0], m_bar)) << "no title bar in the first cell";
    }

    static bool sameCells(const std::vector<WidgetPlace>& a, const std::vector<WidgetPlace>& b)
    {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].place.x != b[i].place.x || a[i].place.y != b[i].place.y || a[i].place.width != b[i].place.width ||
                a[i].place.height != b[i].place.height)
                return false;
        }
        return true;
    }

    bool titleBar(const WidgetPlace& cell, WidgetPlace& bar)
    {
        for (const WidgetPlace& each : m_places->find("widget", kTitleBar)) {
            if (live_view::inside(cell.place, each.place)) {
                bar = each;
                return true;
            }
        }
        return false;
    }

    // The bar's labels shown now, left to right.
    std::vector<WidgetPlace> titleLabels()
    {
        std::vector<WidgetPlace> labels;
        for (const WidgetPlace& label : m_places->find("widget", kTitleLabels)) {
            if (live_view::inside(m_bar.place, label.place))
                labels.push_back(label);
        }
        std::sort(labels.begin(), labels.end(),
                  [](const WidgetPlace& a, const WidgetPlace& b) { return a.place.x < b.place.x; });
        return labels;
    }

    // Waits for a label of the bar whose text begins with start; its text.
    std::string waitTitleText(const std::string& start, std::chrono::seconds time = kUiTime)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            for (const WidgetPlace& label : titleLabels()) {
                if (label.text.compare(0, start.size(), start) == 0)
                    return label.text;
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // Waits for the bar to show a playback time of this century; -1 when
    // none came.
    long long waitPosition(std::chrono::seconds time)
    {
        const long long year2000 = 946684800;
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            for (const WidgetPlace& label : titleLabels()) {
                const long long seconds = live_view::titleSeconds(label.text);
                if (seconds > year2000)
                    return seconds;
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

    // Waits until a local recording of the client holds some bytes.
    bool recordingHasData(std::chrono::seconds time)
    {
        const QString folder = QString::fromStdString(m_client->folder()) + "/home/Record";
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            QDirIterator files(folder, {"*.mov"}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                files.next();
                if (files.fileInfo().size() > 0)
                    return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits until count labels of the bar are shown; the count last seen.
    size_t waitLabelCount(size_t count)
    {
        size_t seen = 0;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            seen = titleLabels().size();
            if (seen == count)
                return seen;
            std::this_thread::sleep_for(100ms);
        }
        return seen;
    }

    // A screenshot kept as name once the bar shows colour, within a few
    // tries (the bar repaints a moment after the change); the share seen.
    double shotWithColour(const std::string& name, QRgb colour)
    {
        double share = 0;
        for (int shot = 0; shot < 10; ++shot) {
            const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
            if (!screen.isNull())
                share = shareOf(screen, m_bar.place, colour);
            if (share > 0.4)
                return share;
            std::this_thread::sleep_for(300ms);
        }
        return share;
    }

    std::unique_ptr<wardex_testing::PulseServer> m_sound;
    QDate m_today;
    std::vector<WidgetPlace> m_cells;
    WidgetPlace m_bar;
};

TEST_F(ClientTileTitleTest, EachConditionOfTheTileShowsItsWordMarksAndColour)
{
    openPlayingCell();
    if (HasFatalFailure())
        return;
    // Selection goes to an empty cell, so the first shows its plain colour.
    clickWith(m_cells[1], 1);
    EXPECT_FALSE(waitTitleText("Real").empty());
    // Live: "Real" and, a moment later, the data rate; never a time.
    std::string rate;
    for (int pass = 0; pass < 50 && rate.empty(); ++pass) {
        for (const WidgetPlace& label : titleLabels()) {
            if (label.text.find("bps") != std::string::npos)
                rate = label.text;
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(rate.empty()) << "no data rate in the live title";
    EXPECT_GT(shotWithColour("title-live-playing", kNormal), 0.4);
    for (const WidgetPlace& label : titleLabels())
        EXPECT_EQ(live_view::titleSeconds(label.text), -1) << "a live title shows no time: " << label.text;

    WidgetPlace picture = m_cells[0];
    picture.place.y += m_bar.place.height + 40;
    clickWith(picture, 1);
    EXPECT_GT(shotWithColour("title-selected", kSelected), 0.4);

    // Local recording adds its animated mark beside the word.
    const size_t plainLabels = titleLabels().size();
    chooseFromTileMenu(picture, "Local Record");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(waitLabelCount(plainLabels + 1), plainLabels + 1) << "no local recording mark";
    EXPECT_GT(shotWithColour("title-local-recording", kSelected), 0.4);
    long red = 0;
    for (int shot = 0; shot < 10 && red <= 4; ++shot) {
        const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), "title-local-recording")));
        red = redIn(screen, m_bar.place);
    }
    EXPECT_GT(red, 4) << "no red recording dot";
    // Stopped only once pictures reached the file: a recording that holds
    // none is removed, and no notice comes.
    EXPECT_TRUE(recordingHasData(120s)) << "no picture was recorded";
    chooseFromTileMenu(picture, "Local Record");
    if (HasFatalFailure())
        return;
    // The saved recording's notice strip pushes the view down.
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", "Record save")) << m_client->errorOutput();
    relocate();
    if (HasFatalFailure())
        return;
    picture = m_cells[0];
    picture.place.y += m_bar.place.height + 40;
    EXPECT_EQ(waitLabelCount(plainLabels), plainLabels) << "the local recording mark stayed";

    // The open speaker adds its mark; closed, it goes.
    if (m_sound != nullptr) {
        chooseFromTileMenu(picture, "Speaker");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(waitLabelCount(plainLabels + 1), plainLabels + 1) << "no speaker mark\n" << m_client->errorOutput();
        EXPECT_GT(shotWithColour("title-speaker-open", kSelected), 0.4);
        chooseFromTileMenu(picture, "Speaker");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(waitLabelCount(plainLabels), plainLabels) << "the speaker mark stayed";
    }

    // User stop outranks the selection: its own colour, yellow "User
    // stop", no rate.
    chooseFromTileMenu(picture, "User Start/Stop");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(waitTitleText("User stop").empty()) << m_client->errorOutput();
    EXPECT_GT(shotWithColour("title-user-stop", kUserStop), 0.4);
    for (const WidgetPlace& label : titleLabels())
        EXPECT_EQ(label.text.find("bps"), std::string::npos) << "a stopped tile shows a rate";
    chooseFromTileMenu(picture, "User Start/Stop");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(waitTitleText("Real").empty()) << m_client->errorOutput();
}

TEST_F(ClientTileTitleTest, IndependentPlayPlaysTheRecordingFromTheBarsTimeAndADragOfItsLineSeeks)
{
    openPlayingCell();
    if (HasFatalFailure())
        return;
    WidgetPlace playback;
    ASSERT_TRUE(waitFor("widget", "playbackBtn", "", &playback));
    click(playback);
    // The playback tab waits for a time; its page lays the view out anew.
    relocate();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(waitTitleText("No play").empty()) << m_client->errorOutput();

    const WidgetPlace cell = m_cells[0];
    WidgetPlace picture = cell;
    picture.place.y += m_bar.place.height + 40;
    picture.place.height = 0;
    chooseFromTileMenu(picture, "Independent Play");
    if (HasFatalFailure())
        return;
    // The compact bar along the tile's bottom: its time line's labels.
    WidgetPlace timeLabel;
    ASSERT_TRUE(waitFor("widget", "timeLabel", "", &timeLabel)) << m_client->errorOutput();
    ASSERT_TRUE(live_view::inside(cell.place, timeLabel.place));
    EXPECT_GT(timeLabel.place.y, cell.place.y + cell.place.height - 45);
    EXPECT_GT(shotWithColour("title-independent-stopped", kIndependent), 0.4);
    EXPECT_FALSE(waitTitleText("No play").empty());

    // A time in a recording, chosen in the calendar the time label drops:
    // its time edit stepped down with the keys to the last hour that starts
    // a 50-minute file (every fourth) and to ten past.
    const QTime shownTime = QTime::fromString(QString::fromStdString(timeLabel.text), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(shownTime.isValid()) << timeLabel.text;
    clickWith(timeLabel, 1);
    WidgetPlace edit;
    ASSERT_TRUE(waitFor("widget", "timeEdit", "", &edit)) << m_client->errorOutput();
    const struct {
        int offset; // of the section's digits from the edit's left
        int steps;
    } sections[] = {{8, shownTime.hour() % 4}, {27, std::max(0, shownTime.minute() - 10)}};
    for (const auto& section : sections) {
        WidgetPlace digits = edit;
        digits.place = {edit.place.x + section.offset, edit.centreY(), 0, 0};
        clickWith(digits, 1);
        if (section.steps > 0)
            ASSERT_TRUE(m_input.key(std::vector<std::string>(section.steps, "Down")));
    }
    Screenshot::ofScreen(m_display.display(), "independent-play-calendar");
    WidgetPlace goTo;
    ASSERT_TRUE(waitFor("widget", "calendarPicker/QPushButton", "Go to", &goTo));
    clickWith(goTo, 1);
    ASSERT_TRUE(m_places->waitGone("widget", "timeEdit", "", kUiTime));
    std::this_thread::sleep_for(500ms);
    const long long chosen = live_view::lineSeconds(m_places->find("widget", "dateLabel"),
                                                    m_places->find("widget", "timeLabel"), cell.place);
    const QTime chosenTime = QDateTime::fromSecsSinceEpoch(chosen).time();
    ASSERT_TRUE(chosenTime.hour() % 4 == 0 && chosenTime.minute() <= 40)
        << "the time line shows " << chosenTime.toString().toStdString() << ", outside a long recording";

    // Forward: the left one of the two buttons over the line.
    std::vector<WidgetPlace> buttons;
    for (const WidgetPlace& each : m_places->find("widget", "")) {
        if (each.name.size() > 12 && each.name.compare(each.name.size() - 12, 12, "/QPushButton") == 0 &&
            each.place.width == 24 && live_view::inside(cell.place, each.place) && each.place.y > timeLabel.place.y)
            buttons.push_back(each);
    }
    ASSERT_EQ(buttons.size(), 2u) << "the compact bar's buttons";
    const WidgetPlace& forward = buttons[0].place.x < buttons[1].place.x ? buttons[0] : buttons[1];
    clickWith(forward, 1);

    const long long first = waitPosition(live_view::kPictureTime);
    ASSERT_GT(first, 0) << "no playback position\n" << m_client->errorOutput();
    EXPECT_GE(first, chosen - 2);
    EXPECT_LE(first, chosen + 20);
    EXPECT_FALSE(waitTitleText("Independent").empty());
    EXPECT_GT(shotWithColour("title-independent-playing", kIndependent), 0.4);
    // The recording's picture between the title and the compact bar.
    const WindowGeometry between = {cell.place.x, cell.place.y + 20, cell.place.width, cell.place.height - 70};
    std::string wrong = waitPictures({{between, 0}}, "independent-play-recording");
    EXPECT_TRUE(wrong.empty()) << wrong;

    // Dragging the line half its width to the left asks for two and a half
    // minutes later (the line spans five minutes); the playback lands on
    // the time the line shows, ahead of where playing on would be.
    const long long beforeDrag = waitPosition(kUiTime);
    const auto dragStarted = std::chrono::steady_clock::now();
    WidgetPlace from = cell;
    from.place = {cell.centreX() + cell.place.width * 3 / 8, timeLabel.centreY(), 0, 0};
    WidgetPlace to = from;
    to.place.x = cell.centreX() - cell.place.width / 8;
    drag(from, to);
    if (HasFatalFailure())
        return;
    long long title = -1;
    long long line = -1;
    long long ahead = 0;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(500ms);
        title = waitPosition(2s);
        line = live_view::lineSeconds(m_places->find("widget", "dateLabel"), m_places->find("widget", "timeLabel"),
                                      cell.place);
        const long long played =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - dragStarted).count();
        ahead = title - (beforeDrag + played);
        if (title > 0 && line > 0 && std::llabs(title - line) <= 8 && ahead > 60)
            break;
    }
    Screenshot::ofScreen(m_display.display(), "independent-play-after-the-drag");
    std::printf("chosen %lld, first position %lld; before the drag %lld, after %lld (line %lld, %lld s ahead)\n",
                chosen, first, beforeDrag, title, line, ahead);
    EXPECT_LE(std::llabs(title - line), 8) << "title " << title << ", line " << line;
    EXPECT_GT(ahead, 60) << "before the drag " << beforeDrag << ", after " << title;
}

} // namespace
