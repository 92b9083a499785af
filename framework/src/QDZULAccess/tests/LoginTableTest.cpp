// The login table behind the exports: its 512 slots, the holds that keep a
// session alive across a logout, the counted start and end of the library
// and the process-wide wait settings.
#include "SessionFixture.h"

#include <CClient.h>
#include <CLoginAccess.h>

#include <sys/resource.h>

#include <future>

using namespace qdzul_test;
using netaccess_zul::CClient;

namespace {

// One login takes two descriptors here (ours and the simulated device's).
void raiseDescriptorLimit()
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A process may raise its soft limit as far as the hard limit without extra rights.
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // 512 logins at two descriptors each need 1024; a limit of 1200 leaves 176 for everything else
    // the process has open.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1200)
        GTEST_SKIP() << "descriptor limit " << limit.rlim_max;
}

}  // namespace

TEST_F(SessionTest, FiveHundredTwelveLoginsThenTheLowestFreeSlotIsReused)
{
    raiseDescriptorLimit();
    for (int i = 0; i < CClient::kMaxLogins; ++i)
        ASSERT_EQ(Login(), i);
    // Remembered so that the refused login can be shown to open no connection.
    int connections = device.ConnectionsAccepted();
    EXPECT_EQ(QD_NET_Login(&record), -1);
    EXPECT_EQ(device.ConnectionsAccepted(), connections) << "a full table fails before any traffic";

    // Released out of order on purpose. The slots come back as 7, 41, 300, so the lowest index
    // wins; reuse in order of release would give 300 first, and the latest release first would
    // give 41.
    for (int handle : {300, 7, 41}) {
        ASSERT_EQ(QD_NET_Logout(handle), 0);
        Forget(handle);
    }
    EXPECT_EQ(Login(), 7);
    EXPECT_EQ(Login(), 41);
    EXPECT_EQ(Login(), 300);
    EXPECT_EQ(QD_NET_Login(&record), -1);
}

TEST_F(SessionTest, LogoutWhileACallHoldsTheSessionReturnsAtOnce)
{
    int handle = Login();
    ASSERT_GE(handle, 0);
    // The device never answers this read: the call holds the session for
    // the whole reply wait.
    netaccess_zul::nMsWaitTime = 1500;
    // The async policy forces a real second thread. A deferred call would not start until get(),
    // and the request awaited below would never arrive.
    auto call = std::async(std::launch::async, [&] {
        QD_PTZ_SERIAL_PROPERTY serial[2];
        int count = 0;
        return QD_NET_GetSerialProperty(handle, serial, 2, &count);
    });
    // Once the device has the request, the call is sure to hold the session. Logging out earlier
    // could win the race, and the call would then fail on its handle instead.
    ASSERT_TRUE(device.WaitForRequest(0x0029, 60000));

    auto start = Clock::now();
    EXPECT_EQ(QD_NET_Logout(handle), 0);
    // The pending call waits up to 1500 ms, so a logout that waited for it would miss this bound
    // by far.
    EXPECT_LT(msSince(start), 100);
    Forget(handle);
    EXPECT_EQ(QD_NET_Logout(handle), -1) << "released once";
    int count = 0;
    QD_PTZ_SERIAL_PROPERTY serial[1];
    EXPECT_EQ(QD_NET_GetSerialProperty(handle, serial, 1, &count), -1) << "a released login names no session";
    // 0x0001 is the logout request. The 200 ms spent watching for it fit well inside the 1500 ms
    // during which the call still holds the session.
    EXPECT_FALSE(device.WaitForRequest(0x0001, 200)) << "the session lives while the call holds it";

    // The reply wait runs out, so the call itself fails; get() also joins it before its hold is
    // checked as gone.
    EXPECT_EQ(call.get(), -1);
    EXPECT_TRUE(device.WaitForRequest(0x0001, 60000)) << "the last holder logs the session out";
    netaccess_zul::nMsWaitTime = 10000;
    // Its slot is free again.
    EXPECT_EQ(Login(), handle);
}

TEST(LoginTable, WaitTimeIsClampedTriesAndIntervalAreTakenAsGiven)
{
    const struct {
        int given;
        // The wait time is kept within 500 to 50000: 499 and -1 rise to 500, 60000 falls to 50000,
        // and both limits themselves pass unchanged.
        int kept;
    } cases[] = {{100, 500}, {499, 500}, {500, 500}, {3000, 3000}, {50000, 50000}, {60000, 50000}, {-1, 500}};
    for (const auto& c : cases) {
        QD_NET_SetWaitTime(c.given, -7, 0);
        EXPECT_EQ(CClient::WaitTime(), c.kept) << c.given;
        EXPECT_EQ(CClient::TryNum(), -7);
        EXPECT_EQ(CClient::TryInterval(), 0);
    }
    // The settings belong to the process, so the odd values from the loop must not stay behind for
    // later tests.
    QD_NET_SetWaitTime(3000, -1, 10);
}

TEST(LoginTable, StartupAndCleanupAreCounted)
{
    devicesim::DeviceSim device;
    ASSERT_TRUE(device.Start());
    _QD_CLIENTINFO record;
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.address, "127.0.0.1");
    record.port = device.Port();
    std::strcpy(record.userName, "admin");
    std::strcpy(record.password, "123456");

    EXPECT_EQ(QD_NET_Login(&record), -1) << "not started";
    EXPECT_EQ(device.ConnectionsAccepted(), 0);
    ASSERT_EQ(QD_NET_Startup(), 0);
    ASSERT_EQ(QD_NET_Startup(), 0);
    // Two starts and one cleanup leave a count of one, so the login that follows must still work.
    QD_NET_Cleanup();
    int handle = QD_NET_Login(&record);
    EXPECT_EQ(handle, 0) << "one user is left";
    EXPECT_EQ(QD_NET_Logout(handle), 0);
    QD_NET_Cleanup();
    EXPECT_EQ(QD_NET_Login(&record), -1) << "the last user ended it";
}

TEST_F(SessionTest, AFailedLoginLeavesNoTrace)
{
    // The two failures come at different stages: a wrong password is refused by a device that was
    // reached, while the bad port fails before there is any device to talk to.
    std::strcpy(record.password, "wrong");
    EXPECT_EQ(QD_NET_Login(&record), -1);
    std::strcpy(record.password, "123456");
    record.port = 1;  // nothing listens there
    QD_NET_SetWaitTime(500, -1, 10);
    EXPECT_EQ(QD_NET_Login(&record), -1);
    record.port = device.Port();
    // Handle 0 is the lowest slot; had either failure kept its slot, this login would get a higher
    // number.
    EXPECT_EQ(Login(), 0) << "both failures gave their slot back";
    EXPECT_EQ(QD_NET_Logout(1), -1);
}
