// Delivery of the server SDK's reports: inside the call or on its thread, a
// release that waits for a running callback, and no report after a release.
#include <Hostkit/HostkitSetup.h>
#include <qd/QdServerSDK.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Shared between the test and the callback's thread. The thread field is not atomic: it is written
// before inside is set, so a test on another thread may read it only after seeing inside true.
struct Probe {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> result{0};
    std::thread::id thread;
};

// Stays inside the callback until the test sets release, for about two seconds at most (400 waits
// of 5 ms), so a failing test cannot hang. The calls counter rises only after that wait, so it
// counts finished callbacks and inside marks a running one.
int Blocking(__tagQdDeviceOperResult result, __tagQdCallbackData*, void* user)
{
    auto* probe = static_cast<Probe*>(user);
    probe->thread = std::this_thread::get_id();
    probe->result = result.result;
    probe->inside = true;
    for (int i = 0; i < 400 && !probe->release; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    probe->calls++;
    probe->inside = false;
    return 0;
}

// Polls for about two seconds and gives the condition's last value, so a slow machine delays a
// test but does not fail it at once.
bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

class Reports : public ::testing::Test {
protected:
    // The settings go in before QdSvrInitialize, so that it starts with the wanted report mode.
    void Start(bool inlineReports)
    {
        hostkit::Settings settings;
        settings.reportInline = inlineReports;
        hostkit::Configure(settings);
        QdSvrInitialize();
    }
    void TearDown() override { QdSvrCleanup(); }
};

TEST_F(Reports, InlineReportsComeInsideTheCall)
{
    Start(true);
    Probe probe;
    // Set beforehand because the callback runs on this very thread; nobody else could release it
    // and it would sit out the full wait.
    probe.release = true;
    int id = QdSvrRegisterGetServerParam(dev_req_get_server_info, nullptr, 0, &Blocking, &probe);
    ASSERT_GE(id, 0);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
    // Without a database the answer is a failure, not an empty success.
    EXPECT_EQ(probe.result, -1);
    EXPECT_EQ(QdSvrUnRegisterGetServerParam(id), 0);
    // The id is gone after the first release, so a second one is an error.
    EXPECT_EQ(QdSvrUnRegisterGetServerParam(id), -1);
}

TEST_F(Reports, AReleaseWaitsForTheRunningCallbackAndNoneFollows)
{
    Start(false);
    Probe first;
    int firstId = QdSvrRegisterGetServerParam(dev_req_get_server_info, nullptr, 0, &Blocking, &first);
    // The release below proves something only if the callback is already running.
    ASSERT_TRUE(Eventually([&] { return first.inside.load(); }));
    EXPECT_NE(first.thread, std::this_thread::get_id());

    // Queued behind the running one, then released: never reported.
    Probe second;
    second.release = true;
    int secondId = QdSvrRegisterGetUserParam(dev_req_get_user_info, nullptr, 0, &Blocking, &second);
    EXPECT_EQ(QdSvrUnRegisterGetUserParam(secondId), 0);

    std::atomic<bool> released{false};
    // Released from a second thread because the call is expected to block until this thread sets
    // first.release.
    std::thread releaser([&] {
        QdSvrUnRegisterGetServerParam(firstId);
        released = true;
    });
    // Gives a release that wrongly does not wait the time to return and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(released) << "the release returned during the callback";
    first.release = true;
    releaser.join();
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.inside);

    // Reports run in order on one thread, so once the marker's callback has run, the second one's
    // turn has passed and its zero count is final.
    Probe marker;
    marker.release = true;
    int markerId = QdSvrRegisterGetServerParam(dev_req_get_server_info, nullptr, 0, &Blocking, &marker);
    ASSERT_TRUE(Eventually([&] { return marker.calls.load() == 1; }));
    EXPECT_EQ(second.calls, 0);
    // Also waits for the marker's callback to return, which still touches the probe after raising
    // calls.
    QdSvrUnRegisterGetServerParam(markerId);
    EXPECT_EQ(hostkit::OpenRegistrations(), 0u);
}

TEST_F(Reports, LoginWithoutADatabaseIsRefusedAndLogoutIdsAreChecked)
{
    Start(false);
    __tagQdDeviceParam credentials{};
    std::strcpy(credentials.userName, "admin");
    EXPECT_LT(QdRegisterSvrLogin(&credentials, 1), 0);
    EXPECT_LT(QdRegisterSvrLogin(nullptr, 1), 0);
    EXPECT_EQ(QdSvrLogout(-1), -1);
    EXPECT_EQ(QdSvrUnRegisterLogin(-1), -1);
}

TEST_F(Reports, EventsReachStartedCallbacksOnly)
{
    Start(false);
    // Static so that the lambda can use it without a capture and still convert to a plain function
    // pointer; reset below for repeated runs in one process.
    static std::atomic<int> seen{0};
    seen = 0;
    auto callback = [](__tagQdEventInfo* event, int count, void*) {
        if (count == 1 && event->type == 300)
            seen++;
        return 0;
    };
    int id = QdSvrRegisterEventCallback(callback, nullptr);
    ASSERT_GE(id, 0);
    // Registering alone must not deliver: events are passed on only between start and stop.
    hostkit::InjectEvent(300, nullptr);
    EXPECT_EQ(seen, 0);
    QdSvrStartEvent(id);
    hostkit::InjectEvent(300, nullptr);
    // Checked without waiting, so the event must have been delivered by the time InjectEvent
    // returns, even though reports are not inline here.
    EXPECT_EQ(seen, 1);
    QdSvrStopEvent(id);
    EXPECT_EQ(QdSvrUnRegisterEventCallback(id), 0);
    hostkit::InjectEvent(300, nullptr);
    EXPECT_EQ(seen, 1);
}

} // namespace
