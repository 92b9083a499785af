// Live video through the plug-in's entries across real NAT: run inside the
// app's network namespace by testing/cloudnat/run-nat-tests.sh (cloud and
// device in namespaces of their own). Behind cone NATs the path is punched;
// behind symmetric NATs or with UDP blocked the relay carries it. Alone,
// every test skips.
#include <CloudSettings.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// An unset variable reads as empty text, as a string must not be built from null; PlayIn takes an
// empty scenario as a reason to skip.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct DeviceFree {
    void operator()(__tagQdDeviceContext* c) const { Free_DEVICE_CONTEXT(c); }
};
struct ChannelFree {
    void operator()(__tagQdChannelContext* c) const { Free_CHANNEL_CONTEXT(c); }
};

// Counts frames that carry data, leaving out those of length 0. The counter is atomic because the
// test thread reads it while callbacks run.
int countFrame(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
{
    if (data->length > 0)
        ++*static_cast<std::atomic<int>*>(user);
    return 0;
}

// Holds one connection for a scenario named by the environment. PlayIn does the whole run from
// settings to closing the stream, and TearDown releases what a failed step left open.
class PeerdockNat : public ::testing::Test {
protected:
    // Plays the device's live video; the scenario decides whether it runs.
    void PlayIn(const std::function<bool(const std::string&)>& wanted)
    {
        std::string scenario = variable("WARDEX_NAT_SCENARIO");
        if (scenario.empty())
            GTEST_SKIP() << "runs only inside the namespaces of testing/cloudnat/run-nat-tests.sh";
        // Both tests run in every scenario, and the one whose condition does not fit skips here,
        // before anything is started.
        if (!wanted(scenario))
            GTEST_SKIP() << "scenario " << scenario;
        // The file is closed at the end of this statement, so Reload sees the region host before
        // the plug-in starts.
        std::ofstream(variable("WARDEX_CLOUD_INI"), std::ios::app)
            << "region_host=" << variable("WARDEX_NAT_REGION") << "\nplatform_user=wardex\n";
        CloudSettings::Reload();
        ASSERT_EQ(QdNetAccessInitialize(0), 0);
        initialised = true;
        __tagQdDeviceParam record;
        qd::zeroFill(record);
        qd::writeText(record.guid, "nat-device");
        qd::writeText(record.mac, variable("WARDEX_NAT_DEVICE"));
        qd::writeText(record.userName, "admin");
        qd::writeText(record.password, "admin");
        record.channelCount = 1;
        context.reset(Alloc_DEVICE_CONTEXT(&record, 1));
        __tagQdChannelParam channelRecord;
        qd::zeroFill(channelRecord);
        qd::writeText(channelRecord.guid, "nat-channel");
        qd::writeText(channelRecord.deviceGuid, "nat-device");
        channelRecord.number = 1;
        channel.reset(Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1));

        ASSERT_EQ(QdConnectDevice(context.get()), 0);
        ASSERT_EQ(QdOpenRealplay(context.get(), channel.get(), countFrame, &frames), 0);
        // Waits for 25 frames but gives up after 60 seconds, so a path that never opens ends in a
        // failed check instead of a hang.
        auto end = std::chrono::steady_clock::now() + 60s;
        while (frames.load() < 25 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        // EXPECT rather than ASSERT, so the stream is still closed below when too few frames came.
        EXPECT_GE(frames.load(), 25);
        EXPECT_EQ(QdCloseRealplay(context.get(), channel.get()), 0);
    }
    // After a skip the context is null and the flag false, so nothing is called. The device goes
    // before the plug-in's cleanup.
    void TearDown() override
    {
        if (context && context->header.object != nullptr)
            QdDisConnectDevice(context.get());
        if (initialised)
            QdNetAccessCleanup(0);
    }

    std::unique_ptr<__tagQdDeviceContext, DeviceFree> context;
    std::unique_ptr<__tagQdChannelContext, ChannelFree> channel;
    std::atomic<int> frames{0};
    bool initialised = false;
};

TEST_F(PeerdockNat, BehindConeNatsLiveVideoIsPunched)
{
    PlayIn([](const std::string& scenario) { return scenario == "cone"; });
}

TEST_F(PeerdockNat, WhenPunchingFailsTheRelayCarriesLiveVideo)
{
    // Takes every named scenario other than "cone", so a new one added to the script lands here.
    PlayIn([](const std::string& scenario) { return scenario != "cone"; });
}

} // namespace
