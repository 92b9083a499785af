// A live stream through the SDK drawn into a real X11 window (on the
// private X server the test main starts): the window shows the clip, a
// snapshot is a JPEG of it, and a local recording ends its parts with event
// 28, or with 26 when the file cannot be written.
#include "SdkTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>

using namespace sdk_test;

namespace {

// Brings a live stream to the point where it draws into a window before each test body runs, so
// the tests can look at the picture at once.
class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (WARDEX_TEST_XVFB names no screen)";
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, m_x) << "cannot open the X display " << std::getenv("DISPLAY");
        m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 640, 480, 0, 0, 0);
        XMapWindow(m_x, m_window);
        // Xlib buffers requests, so without this the window might not exist on the server yet when
        // the SDK, which is given only its id, starts to use it.
        XSync(m_x, False);
        SdkOptions options;
        options.display = realDisplayPath();
        m_sdk = std::make_unique<SdkRun>(options);
        __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.8.1");
        m_connection = QdSdkConnectDevice(&camera, 1);
        ASSERT_GT(m_connection, 0);
        QdSdkSetEventCallback(m_connection, &EventLog::callback, &m_events);
        QdSdkLoginDevice(m_connection);
        // An X11 window is an integer id, not an address; the cast only carries it through the
        // pointer field.
        __tagQdWindowDesc description{reinterpret_cast<void*>(m_window), nullptr};
        m_windowHandle = QdSdkCreateWindow(&description);
        __tagQdChannelParam channel = channelRecord("ch-x1");
        m_stream = QdSdkRealplay(m_connection, &channel);
        // The window and the draw callback are set before the start, so that the first frames are
        // already drawn and counted.
        QdSdkSetPlayWindow(m_stream, m_windowHandle);
        QdSdkSetVideoDrawCallback(m_stream, &LiveWindow::countDraw, &m_draws);
        ASSERT_EQ(0, QdSdkStartRealplay(m_stream));
        ASSERT_TRUE(m_events.waitFor(qd::stream_event::Started));
        // The Started event alone does not mean a picture is there; ten draws do.
        ASSERT_TRUE(eventually([&] { return m_draws.load() >= 10; }));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp has skipped or failed. A null display means
        // nothing else was created.
        if (m_x == nullptr)
            return;
        // The stream goes before the window it draws into, and the SDK before the X window and the
        // display connection.
        QdSdkStopRealplay(m_stream);
        QdSdkReleaseWindow(m_windowHandle);
        QdSdkDisConnectDevice(m_connection);
        m_sdk.reset();
        XDestroyWindow(m_x, m_window);
        XCloseDisplay(m_x);
    }

    // Uses lstat, which does not follow links, so a link put in the device's place would not pass.
    static bool isCharacterDevice(const char* path)
    {
        struct stat info;
        return lstat(path, &info) == 0 && S_ISCHR(info.st_mode);
    }

    // The counter is atomic because the draw callback may run on another thread while the test
    // polls it.
    static void countDraw(void*, void* user) { ++*static_cast<std::atomic<int>*>(user); }

    Display* m_x = nullptr;
    Window m_window = 0;
    std::unique_ptr<SdkRun> m_sdk;
    EventLog m_events;
    std::atomic<int> m_draws{0};
    int m_connection = -1;
    int m_windowHandle = -1;
    int m_stream = -1;
};

} // namespace

TEST_F(LiveWindow, TheClipIsDrawnIntoTheWindow)
{
    XImage* image = XGetImage(m_x, m_window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, image);
    std::set<unsigned long> colours;
    int dark = 0;
    // Samples a grid of 12 rows by 16 columns, 192 points in all.
    for (int y = 20; y < 480; y += 40) {
        for (int x = 20; x < 640; x += 40) {
            unsigned long value = XGetPixel(image, x, y) & 0xFFFFFF;
            // Keeps the top three bits of each colour part, so small coding differences do not
            // count as new colours: 0x123456 becomes 0x002040.
            colours.insert(value & 0xE0E0E0);
            dark += value < 0x101010 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    // The test pattern: many colours, not an empty black window.
    EXPECT_GE(colours.size(), 6u);
    // Fewer than half of the 192 points may be dark.
    EXPECT_LT(dark, 96);
}

TEST_F(LiveWindow, SnapshotIsAJpegOfThePicture)
{
    // The process id keeps test processes that share the folder apart, and removing an old file
    // first makes sure that what is read is this snapshot.
    std::string path = testing_support::workDir() + "/sdk_snapshot_" + std::to_string(getpid()) + ".jpg";
    std::remove(path.c_str());
    ASSERT_EQ(0, QdSdkSnapshot(m_stream, path.c_str(), 0));
    std::vector<uint8_t> bytes = display_test::readFile(path);
    ASSERT_GT(bytes.size(), 2u);
    // FF D8 is the marker every JPEG file starts with.
    EXPECT_EQ(0xFF, bytes[0]);
    EXPECT_EQ(0xD8, bytes[1]);
    EXPECT_EQ("640", display_test::probe(path, "width"));
    std::remove(path.c_str());
}

TEST_F(LiveWindow, LocalRecordingEndsItsPartsWithEvents)
{
    std::string path = testing_support::workDir() + "/sdk_local_" + std::to_string(getpid()) + ".mov";
    std::remove(path.c_str());
    __tagQdExportRecordParam record;
    qd::zeroFill(record);
    qd::writeText(record.path, path);
    record.fileType = 3;
    record.recordValue = 1; // one-second parts
    ASSERT_EQ(0, QdSdkStartRecord(m_stream, &record));
    EXPECT_TRUE(m_events.waitFor(qd::stream_event::RecordLengthReached));
    QdSdkStopRecord(m_stream, qd::stream_event::RecordLengthReached);
    // The probe gives a frame count only if the finished part can be read as a video file.
    EXPECT_NE("", display_test::probe(path, "nb_read_frames"));
    std::remove(path.c_str());

    // A file nothing can be written into; the failed recording leaves the
    // device where it is.
    ASSERT_TRUE(isCharacterDevice("/dev/full"));
    qd::writeText(record.path, "/dev/full");
    // Parts of half an hour, so that the length event cannot come before the write error.
    record.recordValue = 1800;
    ASSERT_EQ(0, QdSdkStartRecord(m_stream, &record));
    EXPECT_TRUE(m_events.waitFor(qd::stream_event::RecordWriteError));
    QdSdkStopRecord(m_stream, qd::stream_event::RecordWriteError);
    EXPECT_TRUE(isCharacterDevice("/dev/full"));
}
