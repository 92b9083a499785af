// Snapshots in the program's live view, as an operator takes them: the
// playing tile clicked, the tool bar's snapshot button pressed. Each lands
// as a JPEG of the channel's picture in the channel's folder under the
// snapshot root, named by its time, a second one in the same second beside
// it, and the notification strip names the file.
#include "LiveViewTest.h"

#include <ProgramRun.h>
#include <Screenshot.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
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

// The snapshots in folder, oldest name first.
QStringList snapshotsIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    return names;
}

class ClientSnapshotTest : public LiveViewTest {
protected:
    void SetUp() override { startWorld(kChannels, {}, Road::ThroughServer); }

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
    WidgetPlace tab;
    openView(kDefaultView, tab);
    if (HasFatalFailure())
        return;
    const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    std::string wrong = waitPictures({{cells[0].place, 0}}, "snapshot-tile-playing");
    ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    click(cells[0]);
    WidgetPlace button;
    ASSERT_TRUE(waitFor("widget", "snapshotBtn", "", &button));

    // Two presses in quick succession give two files named by the time of
    // each press; where both fell into one second the second one carries a
    // suffix (the numbering itself is the names' own test: which second a
    // press falls into is the machine's to decide).
    click(button, true);
    const auto until = std::chrono::steady_clock::now() + kUiTime;
    while (snapshotsIn(snapshotFolder()).size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    const QStringList names = snapshotsIn(snapshotFolder());
    ASSERT_EQ(2, names.size()) << names.join(' ').toStdString() << "\n" << m_client->errorOutput();
    const QString firstStem = QFileInfo(names[0]).completeBaseName();
    if (names[1].startsWith(firstStem))
        EXPECT_EQ(firstStem + "_1.jpg", names[1]);

    const QRegularExpression pattern("^\\d{14}(_\\d+)?\\.jpg$");
    for (const QString& name : snapshotsIn(snapshotFolder())) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(pattern.match(name).hasMatch());
        const QString path = snapshotFolder() + "/" + name;
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        std::string seen;
        EXPECT_TRUE(live_view::cellShows(picture, {0, 0, picture.width(), picture.height()}, 0, seen)) << seen;
        std::string streams;
        ASSERT_EQ(0, wardex_testing::ProgramRun::run({"ffprobe", "-v", "error", "-show_streams", path.toStdString()},
                                                     30s, {}, &streams));
        EXPECT_NE(std::string::npos, streams.find("codec_type=video")) << streams;
    }

    // The strip names the last file: a suffix or a later second sorts last.
    const QString last = snapshotFolder() + "/" + names[1];
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", std::string(kChannelName) + " Image save successfully"));
    EXPECT_TRUE(waitFor("widget", "notifyWidget/QLabel", last.toStdString()))
        << "the strip shows no link to " << last.toStdString();
    Screenshot::ofScreen(m_display.display(), "snapshot-in-the-strip");
}

} // namespace
