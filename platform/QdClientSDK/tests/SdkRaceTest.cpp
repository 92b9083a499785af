// Stops, disconnects, callback changes and cleanup racing the threads that
// deliver callbacks: once the call has returned, nothing more arrives.
// Meant for the thread sanitizer build as much as for the plain one.
#include "SdkTestSupport.h"

#include <atomic>
#include <random>

using namespace sdk_test;

namespace {

// A callback target that counts calls made after it was retired.
struct Target {
    // Set by the test thread once the stopping call has returned and read by the threads that
    // deliver callbacks, hence atomic.
    std::atomic<bool> retired{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};

    void hit()
    {
        // The flag is read inside the callback, so a hit that entered before the retirement but is
        // still running can count as late too. A stop therefore has to wait for callbacks in
        // flight, not just prevent new ones.
        calls++;
        if (retired.load())
            late++;
    }

    // Static, because the SDK takes plain function pointers; the target travels in the user
    // pointer and must live as long as it is registered. The three functions below do the same for
    // the other callback signatures.
    static int onData(int, __tagQdDataParam*, void* user)
    {
        static_cast<Target*>(user)->hit();
        return 0;
    }
    static int onPosition(__tagQdPositionParam*, void* user)
    {
        static_cast<Target*>(user)->hit();
        return 0;
    }
    static int onEvent(__tagQdEventInfo*, int, int, void* user)
    {
        static_cast<Target*>(user)->hit();
        return 0;
    }
    static int onBlock(int, __tagQdDataParam*, void* user)
    {
        static_cast<Target*>(user)->hit();
        return 0;
    }
};

} // namespace

TEST(SdkRace, NoStreamCallbackAfterStopReturns)
{
    SdkRun sdk;
    sdk.display()->setReportPositions(true);
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    plugin.setPace(0);
    // The fixed seed repeats the same series of delays in each run of the test, though thread
    // timing still varies.
    std::mt19937 random(7);
    std::vector<__tagQdDeviceParam> devices = {serverRecord(), deviceRecord(13, 201, "10.0.4.1")};
    int connection = QdSdkConnectDevice(devices.data(), 2);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    __tagQdChannelParam channel = channelRecord("ch-r1");
    __tagQdPlayBackParam playback = playbackRecord(1700000000, 1700086400);
    for (int round = 0; round < 20; ++round) {
        // Fresh targets in each round, on the stack: a callback that outlived its round would
        // reach an object that is gone.
        Target frames;
        Target positions;
        Target events;
        QdSdkSetEventCallback(connection, &Target::onEvent, &events);
        int stream = QdSdkPlayback(connection, &channel, &playback);
        // Both stream callbacks are set between opening and starting, so they are in place before
        // the first frame.
        QdSdkSetStreamDataCallback(stream, &Target::onData, &frames);
        QdSdkSetPlayerPositionCallback(stream, &Target::onPosition, &positions);
        QdSdkStartPlayback(stream);
        // Delays from 0 to 4999 microseconds let the stop fall at different stages, from a stream
        // barely started to one in full flow.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        QdSdkStopPlayback(stream);
        // Only the stream's own targets retire here. The connection's event callback is still set,
        // so events may be called until it is replaced.
        frames.retired = true;
        positions.retired = true;
        // The connection's callback changes: the old one is no longer called.
        Target next;
        QdSdkSetEventCallback(connection, &Target::onEvent, &next);
        events.retired = true;
        // Gives a stray callback time to arrive; checking at once could miss it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(0, frames.late.load());
        EXPECT_EQ(0, positions.late.load());
        EXPECT_EQ(0, events.late.load());
        // The target next dies with this round, so the connection must let go of it first.
        QdSdkSetEventCallback(connection, nullptr, nullptr);
    }
    QdSdkDisConnectDevice(connection);
}

TEST(SdkRace, NoCallbackAfterDisconnectOrCleanupReturns)
{
    // Declared outside the block so that the targets outlive the SDK run and the wait after it.
    Target events;
    Target frames;
    Target blocks;
    {
        SdkRun sdk;
        for (TestRoute route : {TestRoute::Device, TestRoute::Server})
            sdk.plugin(route).setPace(0);
        __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.4.2");
        int device = QdSdkConnectDevice(&camera, 1);
        QdSdkSetEventCallback(device, &Target::onEvent, &events);
        QdSdkLoginDevice(device);
        __tagQdChannelParam channel = channelRecord("ch-r2");
        int live = QdSdkRealplay(device, &channel);
        QdSdkSetStreamDataCallback(live, &Target::onData, &frames);
        QdSdkStartRealplay(live);
        for (int i = 0; i < 20; ++i)
            sdk.plugin(TestRoute::Device).fireEvent(qd::plugin_event::DeviceOnline, {});
        // More than 10 frames show that the stream is flowing, so the disconnect cuts into live
        // delivery with the online events fired just before.
        ASSERT_TRUE(eventually([&] { return frames.calls.load() > 10; }));
        // The disconnect ends the stream and the events of the connection.
        QdSdkDisConnectDevice(device);
        events.retired = true;
        frames.retired = true;

        std::vector<__tagQdDeviceParam> devices = {serverRecord(), deviceRecord(13, 201, "10.0.4.3")};
        int server = QdSdkConnectDevice(devices.data(), 2);
        QdSdkLoginDevice(server);
        __tagQdPlayBackParam range = playbackRecord(1700000000, 1700000100);
        int download = QdSdkDownload(server, &channel, &range);
        QdSdkSetDownloadCallback(download, &Target::onBlock, &blocks);
        QdSdkStartDownload(download);
        // One delivered block is enough to know the download is under way when cleanup comes.
        ASSERT_TRUE(eventually([&] { return blocks.calls.load() > 0; }));
        // Cleanup with the download and the connection still open.
        QdClientSDKCleanup();
        // Retired before the SdkRun leaves its scope, so a callback let through during its
        // destruction would count as late as well.
        blocks.retired = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, events.late.load());
    EXPECT_EQ(0, frames.late.load());
    EXPECT_EQ(0, blocks.late.load());
}

TEST(SdkRace, StopsFromManyThreadsAtOnce)
{
    SdkRun sdk;
    sdk.plugin(TestRoute::Device).setPace(0);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.4.4");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-r4");
    int stream = QdSdkRealplay(connection, &channel);
    QdSdkStartRealplay(stream);
    std::atomic<int> stopped{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // All four threads go for the same two handles. Each disconnects only after its own stop
        // has returned, so no disconnect can come before a first stop has been made.
        threads.emplace_back([&] {
            if (QdSdkStopRealplay(stream) == 0)
                ++stopped;
            QdSdkDisConnectDevice(connection);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Exactly one stop may claim the stream; the other three must fail, whether another stop or a
    // disconnect got there first. The disconnect results go unchecked.
    EXPECT_EQ(1, stopped.load());
    EXPECT_EQ(0, sdk.plugin(TestRoute::Device).runningStreams());
}
