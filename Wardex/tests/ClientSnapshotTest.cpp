// Snapshots in the program's live view, as an operator takes them: the
// playing tile clicked, the tool bar's snapshot button pressed. Each lands
// as a JPEG of the channel's picture in the channel's folder under the
// snapshot root, named by its time, a second one in the same second beside
// it, and the notification strip names the file.
#include "MainWindowTest.h"

#include <ChannelLook.h>
#include <ProgramRun.h>
#include <Screenshot.h>
#include <TestPaths.h>
#include <WidgetPlaces.h>
#include <WindowLookup.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

const int kChannels = 4;
const char* const kDefaultView = "Simulated device";
const char* const kChannelName = "Simulated device_1";
const auto kPictureTime = 60s;
// Half the least distance between two channels' colours, squared.
const int kColourSlack = 37 * 37;

std::vector<WidgetPlace> inReadingOrder(std::vector<WidgetPlace> cells)
{
    std::sort(cells.begin(), cells.end(), [](const WidgetPlace& a, const WidgetPlace& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    return cells;
}

devicesim::Rgb meanAround(const QImage& image, int x, int y)
{
    const int half = 3;
    int red = 0;
    int green = 0;
    int blue = 0;
    int count = 0;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            if (!image.valid(x + dx, y + dy))
                continue;
            const QRgb pixel = image.pixel(x + dx, y + dy);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return {red / count, green / count, blue / count};
}

// True when the area holds the channel's flat colour at two points clear
// of a title bar, the channel's number in the middle and the frame number
// at the bottom; what was seen goes into seen.
bool shows(const QImage& image, const WindowGeometry& area, int channel, std::string& seen)
{
    const double points[][2] = {{0.2, 0.38}, {0.8, 0.62}};
    std::ostringstream text;
    bool all = true;
    for (const auto& point : points) {
        const devicesim::Rgb colour = meanAround(image, area.x + static_cast<int>(area.width * point[0]),
                                                 area.y + static_cast<int>(area.height * point[1]));
        int distance = 0;
        const int nearest = devicesim::ChannelLook::NearestColour(colour, &distance);
        all = all && nearest == channel && distance <= kColourSlack;
        text << " (" << colour.red << "," << colour.green << "," << colour.blue << ")";
    }
    seen = text.str();
    return all;
}

// The snapshots in folder, oldest name first.
QStringList snapshotsIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    return names;
}

class ClientSnapshotTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(kChannels), "--clips",
                                    testing_support::workDir() + "/media/channels"}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(kChannels)};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        driveDialogs();
        watchPlaces();
        logIn();
    }

    std::vector<WidgetPlace> waitCells(size_t count)
    {
        std::vector<WidgetPlace> cells;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            cells = m_places->find("widget", "layoutItem");
            if (cells.size() == count)
                return inReadingOrder(cells);
            std::this_thread::sleep_for(100ms);
        }
        return inReadingOrder(cells);
    }

    // Screenshots until the cell shows the channel's colour or the time is
    // up; empty when it did, else what it showed.
    std::string waitPicture(const WindowGeometry& cell, int channel, const std::string& name)
    {
        std::string seen = " no screenshot";
        const auto until = std::chrono::steady_clock::now() + kPictureTime;
        while (std::chrono::steady_clock::now() < until) {
            const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
            if (!screen.isNull() && shows(screen, cell, channel, seen))
                return std::string();
            std::this_thread::sleep_for(500ms);
        }
        return "the cell showed" + seen;
    }

    // The snapshot root the program uses without settings of its own.
    QString snapshotFolder() const
    {
        return QString::fromStdString(m_client->folder()) + "/home/Picture/" + kChannelName;
    }
};

TEST_F(ClientSnapshotTest, TheToolBarSnapshotOfTheSelectedTileIsAJpegOfItsChannelShownInTheStrip)
{
    // The default view lays out four cells, the first one with the first
    // channel.
    WidgetPlace row;
    ASSERT_TRUE(waitFor("row", "viewTree", kDefaultView, &row));
    click(row, true);
    ASSERT_TRUE(waitFor("tab", "", kDefaultView)) << m_client->errorOutput();
    const std::vector<WidgetPlace> cells = waitCells(4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    std::string wrong = waitPicture(cells[0].place, 0, "snapshot-tile-playing");
    ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    click(cells[0]);
    WidgetPlace button;
    ASSERT_TRUE(waitFor("widget", "snapshotBtn", "", &button));

    // Two presses within one second, started just after a second begins,
    // give two files: the second one with a suffix. A slow machine may
    // split a pair across two seconds: a few pairs are tried.
    QString pairStem;
    for (int pair = 0; pair < 3 && pairStem.isEmpty(); ++pair) {
        const int before = snapshotsIn(snapshotFolder()).size();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 - now % 1000 + 20));
        const QString second = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
        click(button);
        click(button);
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (snapshotsIn(snapshotFolder()).size() < before + 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(100ms);
        const QStringList names = snapshotsIn(snapshotFolder());
        ASSERT_EQ(before + 2, names.size()) << names.join(' ').toStdString() << "\n" << m_client->errorOutput();
        if (names.contains(second + ".jpg") && names.contains(second + "_1.jpg"))
            pairStem = second;
    }
    ASSERT_FALSE(pairStem.isEmpty()) << "no pair of presses fell into one second";

    const QRegularExpression pattern("^\\d{14}(_\\d+)?\\.jpg$");
    for (const QString& name : snapshotsIn(snapshotFolder())) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(pattern.match(name).hasMatch());
        const QString path = snapshotFolder() + "/" + name;
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        std::string seen;
        EXPECT_TRUE(shows(picture, {0, 0, picture.width(), picture.height()}, 0, seen)) << seen;
        std::string streams;
        ASSERT_EQ(0, wardex_testing::ProgramRun::run({"ffprobe", "-v", "error", "-show_streams", path.toStdString()},
                                                     30s, {}, &streams));
        EXPECT_NE(std::string::npos, streams.find("codec_type=video")) << streams;
    }

    // The strip names the last file.
    const QString last = snapshotFolder() + "/" + pairStem + "_1.jpg";
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", std::string(kChannelName) + " Image save successfully"));
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", last.toStdString()))
        << "the strip shows no link to " << last.toStdString();
    Screenshot::ofScreen(m_display.display(), "snapshot-in-the-strip");
}

} // namespace
