// Connect, log in, open the live stream, log out and disconnect over and
// over while the device keeps dropping its connections.
#include "HostTestSupport.h"

#include <atomic>

using namespace zul_test;
using zul_host::ChannelContext;
using zul_host::DataLog;

TEST(Stress, SessionsComeAndGoWhileTheDeviceDropsConnections)
{
    SimDevice sim;
    std::atomic<bool> stop{false};
    std::thread dropper([&] {
        const devicesim::Fault faults[] = {devicesim::Fault::DropStreams, devicesim::Fault::DropCommand,
                                           devicesim::Fault::DropAll};
        // The cap ends the thread after 2000 pauses of 37 ms, about 74 seconds, even if stop is
        // never set.
        for (int i = 0; !stop.load() && i < 2000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
            sim.device.InjectFault(faults[i % 3]);
        }
    });
    int logins = 0;
    for (int round = 0; round < 25; ++round) {
        zul_host::HostDevice host(sim.Record("stress"));
        int login = host.Open(round % 2 == 0);
        // A fault may hit the login itself, so a failed one is no error; the round is skipped and
        // not counted.
        if (login != 0)
            continue;
        ++logins;
        ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("c", 0));
        DataLog log;
        plugin().QdOpenRealplay(host.Context(), channel.get(), &DataLog::Callback, &log);
        log.WaitForSize(2, 200);
        EXPECT_EQ(plugin().QdCloseRealplay(host.Context(), channel.get()), 0);
        host.Close();
        EXPECT_EQ(host.Context()->header.object, nullptr);
    }
    // The flag must be set before join, or join would wait for the cap. Once the thread has ended
    // no more faults are injected, so connections still open below can't be closed by one.
    stop.store(true);
    dropper.join();
    EXPECT_GT(logins, 0);
    // Every session let go of its connections.
    EXPECT_TRUE(eventually([&] { return sim.device.OpenConnections() == 0; }, 5000));
}
