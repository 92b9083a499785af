// A live tile when the device drops its streams or refuses connections:
// the tile tells so over its picture, connects again after its reconnection
// time (20 s, shortened here through params.ini) and plays on, or, when the
// connection itself fails, says so and stops trying. The
// tiles connect straight to the device, so that what the device does
// reaches them: through the server host the server would hold the device
// link and meet the fault itself. A local recording running through the
// drop goes on in a new file once the tile plays again.
#include "LiveViewTest.h"

#include <ProgramRun.h>

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::WidgetPlace;

namespace {

const char* const kDefaultView = "Simulated device";
const char* const kStreamClosed = "Real-Play stream closed";
const char* const kConnectionFailed = "Connection failed(";
const char* const kChannelName = "Simulated device_1";
// The tile's wait before it connects again, as the tests set it: long
// enough to see the tile's text before the new connection.
constexpr auto kReconnectTime = 10s;
// Room on a loaded machine for the event to reach the tile and for a
// connect.
constexpr auto kMargin = 60s;

// True when a connection to 127.0.0.1:port is taken.
bool accepts(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

class ClientReconnectTest : public LiveViewTest {
protected:
    void start(std::chrono::seconds reconnectTime)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reconnectTime).count();
        startWorld(1, {}, Road::Direct, {{"normal/tileReconnectMs", std::to_string(ms)}});
    }

    // The default view opened; its first cell, which holds the device's
    // only channel, shows the channel's picture.
    void playFirstCell(WidgetPlace& cell)
    {
        WidgetPlace tab;
        openView(kDefaultView, tab);
        if (HasFatalFailure())
            return;
        const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
        ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
        cell = cells[0];
        const std::string wrong = waitPictures({{cell.place, 0}}, "reconnect-first-picture");
        ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
        ASSERT_GT(m_client->connectionsTo(m_device.Port()), 0) << "the picture came another way";
    }

    // The device drops every connection, the tile's command connection
    // with its stream (a stream connection alone the access plug-in opens
    // again by itself, unseen by the tile); waits for the tile to say so.
    // By then it holds nothing open to the device.
    void dropStreams(const WidgetPlace& cell)
    {
        ASSERT_EQ(m_device.Command("drop-all"), "ok");
        ASSERT_EQ(waitTileText(cell, kStreamClosed, 120s), kStreamClosed) << m_client->errorOutput();
        EXPECT_EQ(m_client->connectionsTo(m_device.Port()), 0);
    }
};

TEST_F(ClientReconnectTest, DroppedStreamsShowTheTextAndThePictureComesBackOnANewConnection)
{
    start(kReconnectTime);
    if (HasFatalFailure() || IsSkipped())
        return;
    WidgetPlace cell;
    playFirstCell(cell);
    if (HasFatalFailure())
        return;
    dropStreams(cell);
    if (HasFatalFailure())
        return;
    const std::string wrong = waitPictures({{cell.place, 0}}, "reconnect-picture-back", kReconnectTime + kMargin);
    EXPECT_TRUE(wrong.empty()) << wrong << "\ntext: " << tileText(cell) << "\n" << m_client->errorOutput();
    EXPECT_EQ(waitTileTextCleared(cell, 60s), "");
    EXPECT_GT(m_client->connectionsTo(m_device.Port()), 0);
}

TEST_F(ClientReconnectTest, AFailedConnectionEndsTheAttempts)
{
    start(kReconnectTime);
    if (HasFatalFailure() || IsSkipped())
        return;
    WidgetPlace cell;
    playFirstCell(cell);
    if (HasFatalFailure())
        return;
    // Closed for the reconnection after the drop, open again once it
    // failed, before a second attempt would come.
    ASSERT_EQ(m_device.Command("refuse 600"), "ok");
    dropStreams(cell);
    if (HasFatalFailure())
        return;
    const std::string failed = waitTileText(cell, kConnectionFailed, kReconnectTime + kMargin);
    ASSERT_EQ(m_device.Command("refuse 0"), "ok");
    ASSERT_EQ(failed.rfind(kConnectionFailed, 0), 0u) << "text: " << failed << "\n" << m_client->errorOutput();
    EXPECT_NE(failed.find("127.0.0.1"), std::string::npos) << failed;

    // Past two more reconnection times: no connection comes back and the
    // text stays.
    const auto until = std::chrono::steady_clock::now() + 2 * kReconnectTime;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(m_client->connectionsTo(m_device.Port()), 0) << m_client->errorOutput();
        ASSERT_EQ(tileText(cell), failed);
        std::this_thread::sleep_for(200ms);
    }
    wardex_testing::Screenshot::ofScreen(m_display.display(), "reconnect-connection-failed");
    // The device takes connections again: a retry would have got through.
    EXPECT_TRUE(accepts(m_device.Port()));
}

TEST_F(ClientReconnectTest, ALocalRecordingGoesOnInANewFileAfterAReconnection)
{
    start(kReconnectTime);
    if (HasFatalFailure() || IsSkipped())
        return;
    WidgetPlace cell;
    playFirstCell(cell);
    if (HasFatalFailure())
        return;
    const QString folder = QString::fromStdString(m_client->folder()) + "/home/Record/" + kChannelName;
    const auto recordings = [&folder] { return QDir(folder).entryList({"*.mov"}, QDir::Files, QDir::Name); };
    chooseFromTileMenu(cell, "Local Record");
    if (HasFatalFailure())
        return;
    std::this_thread::sleep_for(3s);
    // The drop ends the first file: the strip that names it comes in above
    // the grid and moves the cells down, where they stay.
    ASSERT_EQ(m_device.Command("drop-all"), "ok");
    ASSERT_TRUE(waitFor("widget", "notifyWidget/QLabel", std::string(kChannelName) + " Record save successfully"))
        << m_client->errorOutput();
    ASSERT_EQ(recordings().size(), 1) << recordings().join(' ').toStdString();
    std::this_thread::sleep_for(1s);
    const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(cells.size(), 4u);
    cell = cells[0];
    ASSERT_EQ(waitTileText(cell, kStreamClosed, 120s), kStreamClosed) << m_client->errorOutput();

    const std::string wrong = waitPictures({{cell.place, 0}}, "recording-picture-back", kReconnectTime + kMargin);
    ASSERT_TRUE(wrong.empty()) << wrong << "\ntext: " << tileText(cell) << "\n" << m_client->errorOutput();
    std::this_thread::sleep_for(3s);
    chooseFromTileMenu(cell, "Local Record");
    if (HasFatalFailure())
        return;
    const auto until = std::chrono::steady_clock::now() + kUiTime;
    while (recordings().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);

    const QStringList names = recordings();
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString() << "\n" << m_client->errorOutput();
    const QRegularExpression pattern("^\\d{14}_\\d{14}\\.mov$");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(pattern.match(name).hasMatch());
        const std::string path = (folder + "/" + name).toStdString();
        std::string streams;
        ASSERT_EQ(0, wardex_testing::ProgramRun::run({"ffprobe", "-v", "error", "-show_streams", path}, 30s, {},
                                                     &streams));
        EXPECT_NE(std::string::npos, streams.find("codec_type=video")) << streams;
    }
    // The second file starts after the first one ended.
    EXPECT_LE(names[0].mid(15, 14), names[1].left(14)) << names.join(' ').toStdString();
}

} // namespace
