// The LAN search through the plug-in against the simulated device's search
// responder on loopback.
#include "HostTestSupport.h"

#include <SearchResponder.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <mutex>

using namespace zul_test;

namespace {

// The responder answers on a loopback port that the protocol client reads
// from the environment when it starts, so it runs before any test.
class SearchEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Port 0 leaves the choice of port open, so the number is read back through Port() for the
        // target string. A failed start returns here, before the environment variable is set.
        ASSERT_TRUE(responder.Start(0));
        std::string target = "127.0.0.1:" + std::to_string(responder.Port());
        setenv("WARDEX_DEVICE_SEARCH_TARGET", target.c_str(), 1);
    }
    void TearDown() override { responder.Stop(); }

    // Tests reach this through g_search to set the reply that a search will get.
    devicesim::SearchResponder responder;
};

// Registration happens during static initialisation, so SetUp runs ahead of the tests. googletest
// owns and deletes the environment; this pointer only borrows it and must not be deleted.
SearchEnvironment* g_search =
    static_cast<SearchEnvironment*>(::testing::AddGlobalTestEnvironment(new SearchEnvironment));

// Clears the whole field first, so a short text leaves no bytes of an earlier value behind it. A
// text as long as the field or longer is cut at width and gets no terminator. The caller must keep
// offset + width inside the datagram, as nothing here checks it.
void putText(std::vector<char>& datagram, size_t offset, size_t width, const std::string& text)
{
    std::memset(datagram.data() + offset, 0, width);
    std::memcpy(datagram.data() + offset, text.data(), text.size() < width ? text.size() : width);
}

// The copy goes through memcpy, so the offset needs no alignment; four bytes from offset must lie
// inside the datagram.
void putBigEndian(std::vector<char>& datagram, size_t offset, uint32_t value)
{
    uint32_t big = htonl(value);
    std::memcpy(datagram.data() + offset, &big, 4);
}

// Collects what the search callback reports, in order of arrival. The test polls this list while
// the search is still running, so both sides take the mutex.
struct Results {
    struct Result {
        int result;
        int kind;
        // Tells whether the callback got a data pointer; without one, count stays 0 and device
        // stays zeroed.
        bool data;
        int count;
        __tagQdDeviceNetParam device;
    };
    std::mutex mutex;
    std::vector<Result> results;

    // The user pointer must be the Results object given to QdStartSearchDevice, and it has to stay
    // alive while callbacks can still come.
    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* self = static_cast<Results*>(user);
        Result entry{result.result, result.requestType, data != nullptr, 0, {}};
        if (data != nullptr) {
            entry.count = data->count;
            // Only the first record is copied, whatever the count says. The copy is made inside
            // the callback, so the test never touches the plug-in's pointer later.
            std::memcpy(&entry.device, data->records, sizeof(entry.device));
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.push_back(entry);
        return 0;
    }
    // Returns a copy, so the caller can look through it without the lock while more results
    // arrive.
    std::vector<Result> All()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }
};

}  // namespace

TEST(DeviceSearch, FoundDevicesAsNetworkRecordsThenTheEnd)
{
    devicesim::SearchIdentity identity;
    identity.name = std::string(70, 'n');  // longer than its field
    identity.mac = "00:11:22:33:44:55";
    identity.port = 4000;
    // Zero channels in the reply is the edge case: the record is expected to show one channel.
    identity.channels = 0;
    identity.deviceClass = 510;
    identity.firmware = "V2.3.4";
    identity.user = "admin";
    identity.password = "123456";
    // The identity fills the reply first; the writes below then replace single fields by their
    // byte offset.
    std::vector<char> datagram = devicesim::SearchResponder::MakeReply(identity);
    datagram[20] = 0x5;
    putText(datagram, 40, 16, "10.0.0.2");
    putText(datagram, 56, 16, "255.255.255.0");
    putText(datagram, 72, 16, "10.0.0.254");
    putText(datagram, 88, 16, "8.8.8.8");
    // Texts that fill their whole field.
    std::memset(datagram.data() + 24, '9', 16);
    putBigEndian(datagram, 244, 8080);
    // Four different bytes make a wrong byte order visible: unswapped on a little-endian host,
    // this would read as 0x04030201.
    putBigEndian(datagram, 248, 0x01020304);
    // Each byte holds the low part of its own offset, so a shifted copy shows at once: offset 304
    // holds 48 and offset 320 holds 64.
    for (int i = 304; i < 368; ++i)
        datagram[static_cast<size_t>(i)] = static_cast<char>(i & 0xFF);
    g_search->responder.SetReply(datagram);

    Results found;
    int owner = 0;
    std::string out;
    out = capturedStdout([&] {
        ASSERT_EQ(plugin().QdStartSearchDevice(&owner, 0, &Results::Callback, &found), 0);
        // An ASSERT inside the lambda leaves only the lambda, so the size check after it is what
        // ends the test when the search failed.
        ASSERT_TRUE(eventually(
            [&] {
                std::vector<Results::Result> all = found.All();
                return !all.empty() && all.back().kind == dev_req_search_device_end;
            },
            15000));
    });
    std::vector<Results::Result> all = found.All();
    // With two results or more, the first and the last are different entries, so the hit cannot be
    // the end mark.
    ASSERT_GE(all.size(), 2u);
    const Results::Result& end = all.back();
    EXPECT_EQ(end.result, 0);
    EXPECT_FALSE(end.data);
    const Results::Result& hit = all.front();
    EXPECT_EQ(hit.result, 0);
    EXPECT_EQ(hit.kind, dev_req_search_device_found);
    ASSERT_TRUE(hit.data);
    EXPECT_EQ(hit.count, 1);
    const __tagQdDeviceNetParam& device = hit.device;
    EXPECT_EQ(device.vendor, QD_VENDER_QUENDRA);
    EXPECT_EQ(device.deviceType, QD_DEVICE_TYPE_FISHEYE);
    EXPECT_EQ(device.deviceClass, 510);
    EXPECT_EQ(device.port, 4000);
    EXPECT_EQ(device.port2, 8080);
    EXPECT_EQ(device.valueB, 0x01020304);
    EXPECT_EQ(device.channelCount, 1);
    EXPECT_EQ(device.netFlags, 0x5);
    // The field held 16 nines and no terminator; 15 come out, which leaves room for the
    // terminator.
    EXPECT_EQ(qd::readText(device.address), std::string(15, '9'));
    EXPECT_EQ(qd::readText(device.address2), "10.0.0.2");
    EXPECT_EQ(qd::readText(device.address3), "255.255.255.0");
    EXPECT_EQ(qd::readText(device.address4), "10.0.0.254");
    EXPECT_EQ(qd::readText(device.address5), "8.8.8.8");
    EXPECT_EQ(qd::readText(device.mac), "00:11:22:33:44:55");
    // The 70 letters given above are cut to 63.
    EXPECT_EQ(qd::readText(device.name), std::string(63, 'n'));
    EXPECT_EQ(qd::readText(device.firmwareVersion), "V2.3.4");
    EXPECT_EQ(qd::readText(device.userName), "admin");
    EXPECT_EQ(qd::readText(device.password), "123456");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.searchBytes304[i], static_cast<uint8_t>(304 + i));
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(device.searchBytes320[i], static_cast<uint8_t>(320 + i));
    // The printed line must carry the address as cut to 15 characters, not the 16 bytes of the
    // datagram.
    EXPECT_NE(out.find("@@@@@@@@@@@@" + std::string(15, '9') + "@@@@@@@@@@@@"), std::string::npos);
    // The same owner pointer that started the search stops it.
    EXPECT_EQ(plugin().QdStopSearchDevice(&owner), 0);
}
