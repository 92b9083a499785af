// The LAN search through the client SDK and the device protocol plug-in
// against the simulated device's search responder on loopback, with a
// reply whose texts fill their whole fields.
#include "NetDeviceModel.h"
#include "NetDeviceSearcher.h"
#include "YqLogic.h"

#include "SdkTestSupport.h"

#include <SearchResponder.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace sdk_test;

namespace {

// The plug-in reads the responder's port from the environment when it
// starts, so the responder runs before any test.
class SearchEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(responder.Start(0));
        const std::string target = "127.0.0.1:" + std::to_string(responder.Port());
        setenv("WARDEX_DEVICE_SEARCH_TARGET", target.c_str(), 1);
    }
    void TearDown() override { responder.Stop(); }

    devicesim::SearchResponder responder;
};

SearchEnvironment* g_search =
    static_cast<SearchEnvironment*>(::testing::AddGlobalTestEnvironment(new SearchEnvironment));

} // namespace

TEST(NetDeviceSearchDevice, SimulatedDeviceIsListedWithBoundedTexts)
{
    devicesim::SearchIdentity identity;
    identity.name = std::string(70, 'n'); // longer than its field
    identity.firmware = "V2.3.4";
    identity.channels = 4;
    g_search->responder.SetReply(devicesim::SearchResponder::MakeReply(identity));

    SdkOptions options;
    options.device = testing_support::binDir() + "/libZULAccess.so";
    SdkRun sdk(options);
    ASSERT_EQ(0, sdk.initResult());
    NetDeviceSearcher* searcher = yqNetDeviceSearcher();
    NetDeviceModel model;
    QSignalSpy finished(searcher, &NetDeviceSearcher::searchFinished);
    searcher->searchDevice();
    // The plug-in ends its search some seconds after the last answer.
    for (int i = 0; i < 1500 && finished.count() == 0; ++i)
        finished.wait(20);
    ASSERT_EQ(1, finished.count());
    EXPECT_FALSE(searcher->isSearching());
    ASSERT_EQ(1, model.rowCount()) << "answers to repeated requests are merged";
    EXPECT_EQ(QString(63, QLatin1Char('n')), model.data(model.index(0, 0)).toString());
    EXPECT_EQ(QStringLiteral("127.0.0.1"), model.data(model.index(0, 2)).toString());
    EXPECT_EQ(QStringLiteral("00:11:22:33:44:55"), model.data(model.index(0, 5)).toString());
    EXPECT_EQ(QStringLiteral("V2.3.4"), model.data(model.index(0, 6)).toString());
    int total = 0;
    int checked = 0;
    int channels = 0;
    model.getStatisticData(total, checked, channels);
    EXPECT_EQ(4, channels);
    YqLogic::instance()->unInit();
}
