// The exported device search, pointed at the simulated device's loopback
// responder by the setting the library reads when it starts.
#include <QDZULAccess.h>
#include <SearchResponder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Collects names and end records from the exported search. The callback fills it while the test
// waits, so the mutex guards the fields.
struct Found {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
    int ends = 0;

    // Only the name is kept from a reply; the null record just raises the end counter. Both wake
    // the waiting test.
    static int OnReply(DSC_SEARCH_RESPONSE_INFO* reply, void* user)
    {
        auto* self = static_cast<Found*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (reply == nullptr)
            ++self->ends;
        else
            self->names.push_back(qd::readText(reply->name));
        self->changed.notify_all();
        return 0;
    }
};

}  // namespace

TEST(SearchExport, ReachesTheLoopbackResponderAndEndsWithTheNullRecord)
{
    devicesim::SearchResponder responder;
    ASSERT_TRUE(responder.Start());
    devicesim::SearchIdentity identity;
    identity.name = "Gate camera";
    responder.SetReply(devicesim::SearchResponder::MakeReply(identity));
    std::string target = "127.0.0.1:" + std::to_string(responder.Port());
    // Must come before QD_NET_Startup, because the target is read at startup. The responder must
    // already be running, since the setting contains its port.
    setenv("WARDEX_DEVICE_SEARCH_TARGET", target.c_str(), 1);
    ASSERT_EQ(QD_NET_Startup(), 0);

    Found found;
    ASSERT_EQ(QD_NET_StartSearchDevice(&Found::OnReply, &found), 0);
    {
        std::unique_lock<std::mutex> lock(found.mutex);
        // The end comes only after several idle seconds, so ten seconds are allowed. By then the
        // replies are in, and the name list can be compared as a whole: an extra reply would fail
        // it too.
        ASSERT_TRUE(found.changed.wait_for(lock, std::chrono::seconds(10), [&] { return found.ends == 1; }));
        EXPECT_EQ(found.names, (std::vector<std::string>{"Gate camera"}));
    }
    EXPECT_EQ(responder.RequestsSeen(), 1);
    // The run has already ended by itself, yet stopping still reports success, and so does a
    // repeated stop.
    EXPECT_EQ(QD_NET_StopSearchDevice(), 0);
    EXPECT_EQ(QD_NET_StopSearchDevice(), 0) << "nothing left to stop";
    QD_NET_Cleanup();
    unsetenv("WARDEX_DEVICE_SEARCH_TARGET");
}
