// The device probe over the client SDK and its scripted test plug-ins:
// "Auto" tries seven protocols in order, a device that takes only one
// protocol or one default user, the step counts, no SDK call without
// default users, a P2P row's single pass, and the network parameters taken
// only from a device that gave them. No password reaches a log line.
#include "DeviceTestSupport.h"

#include <CConnectThread.h>

#include "ClientWorld.h"
#include "SdkTestSupport.h"

#include <Logsmith/Logsmith.h>


#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace sdk_test;
using device_test::DefaultUsersPlace;

namespace {

// Each record from target() carries this text, so finding it in the captured log would mean a
// probe had written a row's password out.
const char* const kPassword = "Pr0be-Secret";

// Builds the row a probe starts from. Vendor 0 with type 0 stands for "Auto", and an empty user
// sends the probe to the default users. The second port 80 and the MAC "row-mac" are the values
// that PortAndMacComeOnlyFromADeviceThatGaveThem expects to find again when the device gives none.
__tagQdDeviceNetParam target(int vendor, int type, const char* user)
{
    __tagQdDeviceNetParam r;
    qd::zeroFill(r);
    r.vendor = static_cast<__enumQdVenderType>(vendor);
    r.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(r.address, "127.0.0.1");
    qd::writeText(r.mac, "row-mac");
    qd::writeText(r.userName, user);
    qd::writeText(r.password, kPassword);
    r.port = 6858;
    r.port2 = 80;
    r.channelCount = 1;
    return r;
}

// finished stays -1 until connectFinished arrives, then holds 0 for success or 1 for failure. A
// probe that times out leaves it at -1 and matches neither, so the test fails.
struct Outcome {
    int finished = -1;
    int steps = 0;
    __tagQdDeviceNetParam record{};
};

// Runs one probe to its end and collects what it signalled and the record it left.
Outcome probe(const __tagQdDeviceNetParam& record)
{
    CConnectThread thread;
    Outcome outcome;
    // Received on this thread, queued, as a row receives them.
    QObject receiver;
    // receiver is declared after outcome and so destroyed before it. That drops both connections
    // while the counters they write to still exist, on the early return too.
    QObject::connect(&thread, &CConnectThread::connectFinished, &receiver,
                     [&outcome](int state) { outcome.finished = state; });
    QObject::connect(&thread, &CConnectThread::step, &receiver, [&outcome] { ++outcome.steps; });
    // Both signals are connected before the start, since a signal emitted earlier would be lost.
    thread.connect(record);
    if (!yq_test::waitFor([&] { return outcome.finished >= 0; }, 20000))
        return outcome;
    // The thread has to end before its record is read. Step signals may still be queued at that
    // point, and processEvents delivers them so that the count is complete.
    thread.wait();
    QCoreApplication::processEvents();
    outcome.record = thread.record();
    return outcome;
}

// Lists the protocol numbers in the order of the connect calls. A try whose login fails later is
// in the list too, so it shows what was tried and not what worked.
std::vector<int> connectedTypes(TestPluginControl& plugin)
{
    std::vector<int> types;
    for (const PluginCall& call : plugin.calls()) {
        if (call.entry == "QdConnectDevice")
            types.push_back(call.type);
    }
    return types;
}

int count(TestPluginControl& plugin, const std::string& entry)
{
    int n = 0;
    for (const PluginCall& call : plugin.calls())
        n += call.entry == entry ? 1 : 0;
    return n;
}

// Every log line and debug print written while it lives.
class LogLines {
public:
    // Qt's message handler is a plain function pointer and its lambda can capture nothing, so it
    // finds the object through s_self. That pointer is set before the handler is installed, and it
    // allows one LogLines at a time.
    LogLines()
    {
        s_self = this;
        Logsmith::SetCaptureHook([this](int, const std::string& function, const std::string& text) {
            add(function + " " + text);
        });
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (s_self != nullptr)
                s_self->add(text.toStdString());
        });
    }
    // Both sources are detached before s_self is cleared, and Qt gets back the handler it had
    // before.
    ~LogLines()
    {
        Logsmith::SetCaptureHook({});
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    // Returns a copy made under the lock, because a probe's thread may add lines while a test
    // searches the text.
    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += line + "\n";
    }

    static inline LogLines* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::string m_text;
};

// The members are built in the order of their declaration and destroyed in reverse. m_log
// therefore captures from before the SDK starts until after it has stopped, and the default users'
// folder outlives both.
class DeviceProbe : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test counts calls of a
    // plug-in that did not load.
    void SetUp() override
    {
        ASSERT_EQ(0, m_sdk.initResult());
        ASSERT_TRUE(m_sdk.hasPlugin(TestRoute::Device));
        ASSERT_TRUE(m_sdk.hasPlugin(TestRoute::P2P));
    }
    TestPluginControl& device() { return m_sdk.plugin(TestRoute::Device); }
    TestPluginControl& p2p() { return m_sdk.plugin(TestRoute::P2P); }

    DefaultUsersPlace m_users;
    LogLines m_log;
    SdkRun m_sdk;
};

} // namespace

// Seven candidates make seven steps: five connect through the device plug-in, one through the P2P
// plug-in, and the ONVIF one reaches neither.
TEST_F(DeviceProbe, AutoTriesTheSevenProtocolsInOrderThenFails)
{
    device().setResult("QdLoginDevice", -1);
    p2p().setResult("QdLoginDevice", -1);
    const Outcome outcome = probe(target(0, 0, "admin"));
    EXPECT_EQ(1, outcome.finished);
    EXPECT_EQ(7, outcome.steps);
    // The ONVIF try fails in the SDK: no plug-in serves it.
    EXPECT_EQ((std::vector<int>{201, 107, 102, 101, 208}), connectedTypes(device()));
    EXPECT_EQ((std::vector<int>{108}), connectedTypes(p2p()));
    EXPECT_EQ(5, count(device(), "QdLoginDevice"));
    EXPECT_EQ(5, count(device(), "QdDisConnectDevice")) << "every try ends with a disconnect";
    // The network parameters are asked for only after a login, and here none succeeds.
    EXPECT_EQ(0, count(device(), "QdGetNetParam"));
    EXPECT_EQ(std::string::npos, m_log.text().find(kPassword));
}

TEST_F(DeviceProbe, AutoLearnsTheOneProtocolTheDeviceTakes)
{
    device().setResult("QdLoginDevice", -1);
    // A result set for one type goes before the general one. Logins for 201 and 107 fail, 102
    // succeeds, and the probe stops there after three steps with that protocol in its record.
    device().setResult("QdLoginDevice.type:102", 0);
    const Outcome outcome = probe(target(0, 0, "admin"));
    EXPECT_EQ(0, outcome.finished);
    EXPECT_EQ(3, outcome.steps);
    EXPECT_EQ(QD_VENDER_QUENDRA, outcome.record.vendor);
    EXPECT_EQ(QD_DEVICE_TYPE_NVR, outcome.record.deviceType);
    EXPECT_EQ((std::vector<int>{201, 107, 102}), connectedTypes(device())) << "no try after the success";
    EXPECT_TRUE(connectedTypes(p2p()).empty());
    EXPECT_EQ("admin", qd::readText(outcome.record.userName));
}

TEST_F(DeviceProbe, WithoutAUserNameTheDefaultUsersAreTriedInTurn)
{
    m_users.save({{"first", "one-pw"}, {"second", "two-pw"}});
    device().setResult("QdLoginDevice", -1);
    device().setResult("QdLoginDevice.user:second", 0);
    const Outcome outcome = probe(target(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_NVR, ""));
    EXPECT_EQ(0, outcome.finished);
    // The failed try with first, the successful one with second and the end of the pass make 1 + 1
    // + 1 = 3.
    EXPECT_EQ(3, outcome.steps) << "one a try, the successful one too, and one after the pass";
    EXPECT_EQ("second", qd::readText(outcome.record.userName));
    EXPECT_EQ("two-pw", qd::readText(outcome.record.password));
    EXPECT_EQ(2, count(device(), "QdConnectDevice"));

    // Nobody logs in: every candidate goes through every default user.
    device().clearCalls();
    p2p().setResult("QdLoginDevice", -1);
    // Results outlast clearCalls, so second would still log in unless its own result were set back
    // to failure.
    device().setResult("QdLoginDevice.user:second", -1);
    const Outcome failed = probe(target(0, 0, ""));
    EXPECT_EQ(1, failed.finished);
    // Each of the seven candidates takes one step for each of the two users and one after the
    // pass, 21 in all. The device plug-in serves five of them, which gives 5 * 2 = 10 connects.
    EXPECT_EQ(7 * 3, failed.steps);
    EXPECT_EQ(5 * 2, count(device(), "QdConnectDevice"));
    for (const char* secret : {"one-pw", "two-pw"})
        EXPECT_EQ(std::string::npos, m_log.text().find(secret)) << secret;
}

TEST_F(DeviceProbe, WithoutUserNameOrDefaultUsersNoTryIsMade)
{
    // The case without a file has to come first, because a file once written stays in the folder
    // for the rest of the test.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {{"no file", QByteArray()}, {"an empty list", "[DefaultUserInfo]\nsize=0\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.isEmpty())
            m_users.writeFile(c.file);
        device().clearCalls();
        const Outcome outcome = probe(target(0, 0, ""));
        EXPECT_EQ(1, outcome.finished);
        // With no users to try, only the step after each pass is left: 7 * (0 + 1).
        EXPECT_EQ(7, outcome.steps) << "one a candidate";
        EXPECT_TRUE(device().calls().empty());
        EXPECT_TRUE(connectedTypes(p2p()).empty());
    }
}

TEST_F(DeviceProbe, AP2PDeviceMakesOnePassWithItsOwnProtocol)
{
    p2p().setResult("QdLoginDevice", -1);
    const Outcome outcome = probe(target(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_NVR, "admin"));
    EXPECT_EQ(1, outcome.finished);
    EXPECT_EQ(1, outcome.steps);
    EXPECT_EQ((std::vector<int>{110}), connectedTypes(p2p()));
    EXPECT_TRUE(connectedTypes(device()).empty());
}

TEST_F(DeviceProbe, PortAndMacComeOnlyFromADeviceThatGaveThem)
{
    // port2 and mac are the values expected in the record. A reported 9000 differs from the row's
    // 80, so it is taken together with the device's MAC. A reported 0 also differs and becomes
    // 554. A reported 80 equals the row's, and then the row's MAC stays as well.
    const struct {
        const char* name;
        int result;   // of the network parameter request
        int reported; // second port
        int port2;
        const char* mac;
    } cases[] = {
        {"another port", 0, 9000, 9000, "00:11:22:33:44:55"},
        {"no port", 0, 0, 554, "00:11:22:33:44:55"},
        {"the row's port", 0, 80, 80, "row-mac"},
        {"the request failed", -1, 0, 80, "row-mac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device().setResult("QdGetNetParam", c.result);
        device().setResult("QdGetNetParam.port2", c.reported);
        const Outcome outcome = probe(target(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "admin"));
        // The probe counts as successful even when the parameter request fails, as the login has
        // already worked.
        ASSERT_EQ(0, outcome.finished);
        EXPECT_EQ(c.port2, outcome.record.port2);
        EXPECT_EQ(c.mac, qd::readText(outcome.record.mac));
        EXPECT_EQ(6858, outcome.record.port) << "the row's own";
    }
}
