/*
 * Runs the device search against a simulated responder on loopback, and checks its datagram layout
 * and its behaviour over time. A test gives the responder a reply, points the search at the
 * responder's port and passes start() a collector; replies then arrive through the callback, and a
 * null record marks the end of the run. The collector's mutex guards what the callback and the
 * test thread share, so a test waits for the end record before it counts replies. The last test
 * repeats a connection and a search while the low descriptor numbers are taken.
 */
#include <CSearchDevice.h>
#include <CTcpClient.h>
#include <SearchResponder.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netaccess_zul;
using devicesim::SearchIdentity;
using devicesim::SearchResponder;
using Clock = std::chrono::steady_clock;

namespace {

// Gathers what the search callback delivers. The callback writes these vectors while the test
// thread waits or reads, so both sides take the mutex; tests that look into the vectors directly
// lock it themselves.
struct Collector {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<char>> replies;
    std::vector<Clock::time_point> replyTimes;
    std::vector<Clock::time_point> endTimes;

    // A null reply is the end record and is kept as a time only. A real reply is copied byte for
    // byte, so it can be compared after the callback has returned, and its arrival time goes at
    // the same index in replyTimes.
    static int OnReply(DSC_SEARCH_RESPONSE_INFO* reply, void* user)
    {
        auto* self = static_cast<Collector*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (reply == nullptr) {
            self->endTimes.push_back(Clock::now());
        } else {
            const char* bytes = reinterpret_cast<const char*>(reply);
            self->replies.emplace_back(bytes, bytes + sizeof(*reply));
            self->replyTimes.push_back(Clock::now());
        }
        self->changed.notify_all();
        return 0;
    }

    size_t Ends()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return endTimes.size();
    }

    size_t Replies()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return replies.size();
    }

    // Counts end records over the collector's whole life, not since the call: after one finished
    // run the next one must be awaited with n = 2. Returns false when the timeout passes first.
    bool WaitEnds(size_t n, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return endTimes.size() >= n; });
    }
};

}  // namespace

TEST(SearchDevice, RequestBytes)
{
    char request[CSearchDevice::kRequestSize];
    CSearchDevice::BuildRequest(request);
    // The string comparison stops at the terminator in byte 11, so byte 12 and the zero tail need
    // the checks that follow.
    EXPECT_STREQ(request, "searching..");
    EXPECT_EQ(request[12], 0x0A);
    for (int i = 13; i < CSearchDevice::kRequestSize; ++i)
        EXPECT_EQ(request[i], 0) << i;
}

TEST(SearchDevice, RepliesDecipheredThenEndRecordAndASecondRun)
{
    SearchResponder responder;
    ASSERT_TRUE(responder.Start());
    SearchIdentity identity;
    identity.password = "s3cret";
    std::vector<char> sent = SearchResponder::MakeReply(identity);
    responder.SetReply(sent);

    // Declared before the search, so it is destroyed after it and the callback's user pointer
    // stays valid for as long as the search object exists.
    Collector collector;
    CSearchDevice search;
    search.SetTarget("127.0.0.1", responder.Port());
    ASSERT_TRUE(search.start(&Collector::OnReply, &collector));
    // The end record is expected about 6.1 s after the last datagram, so 9 s leaves nearly 3 s to
    // spare.
    ASSERT_TRUE(collector.WaitEnds(1, 9000));
    {
        // The lock lives in this inner block only. OnReply takes the same mutex, so holding it
        // across the second run would block the callback and no further end record could arrive.
        std::lock_guard<std::mutex> lock(collector.mutex);
        ASSERT_EQ(collector.replies.size(), 1u);
        const std::vector<char>& got = collector.replies[0];
        EXPECT_EQ(0, std::memcmp(got.data(), sent.data(), 512)) << "bytes before 512 exactly as received";
        // Zero-filled to 32 bytes, so the comparison also covers the padding after the six
        // characters of the password.
        char password[32] = {};
        std::strcpy(password, "s3cret");
        EXPECT_EQ(0, std::memcmp(got.data() + 512, password, 32));
        // The end comes about 6.1 s after the last datagram.
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(collector.endTimes[0] -
                                                                          collector.replyTimes[0]).count();
        // The window runs from 200 ms below the expected 6.1 s to 1.4 s above it, which leaves
        // room for scheduling delays but still catches an end that comes far too early.
        EXPECT_GE(idle, 5900);
        EXPECT_LT(idle, 7500);
    }

    // The loop ended by itself; a second start must run a new one. This
    // time the device answers short: the missing bytes reach the callback as 0.
    responder.SetReply(SearchResponder::MakeReply(identity, 300));
    ASSERT_TRUE(search.start(&Collector::OnReply, &collector));
    // The same collector already holds the end of the first run, hence two.
    ASSERT_TRUE(collector.WaitEnds(2, 9000));
    std::lock_guard<std::mutex> lock(collector.mutex);
    ASSERT_EQ(collector.replies.size(), 2u) << "requests " << responder.RequestsSeen();
    const std::vector<char>& shortReply = collector.replies[1];
    EXPECT_EQ(0, std::memcmp(shortReply.data(), sent.data(), 300));
    // Bytes 300 to 511 were not in the short reply. The check stops at 512, where the enciphered
    // password field begins.
    for (int i = 300; i < 512; ++i)
        ASSERT_EQ(shortReply[i], 0) << i;
    // One request for each start: the responder is the same object in both runs, so its count adds
    // up.
    EXPECT_EQ(responder.RequestsSeen(), 2);
}

TEST(SearchDevice, ForeignDatagramsAreSkipped)
{
    char datagram[CSearchDevice::kReplySize] = {};
    // Eight separate characters with no terminator: the key is a plain 8-byte array, not a string.
    char key[8] = {'5', '8', '2', '0', '6', '9', '7', '2'};
    CSearchDevice::BuildRequest(datagram);
    EXPECT_FALSE(CSearchDevice::DecodeReply(datagram, key));  // our own request coming back
    // Copies 11 characters and the terminator. This header differs from the request in byte 9, '!'
    // instead of '.', and in byte 12, 0x0B instead of 0x0A.
    std::memcpy(datagram, "searching!.", 12);
    datagram[12] = 0x0B;
    EXPECT_FALSE(CSearchDevice::DecodeReply(datagram, key));
}

TEST(SearchDevice, SecondStartWhileRunningJoinsTheRunningSearch)
{
    SearchResponder responder;
    ASSERT_TRUE(responder.Start());
    responder.SetReply(SearchResponder::MakeReply(SearchIdentity{}));

    Collector first;
    Collector second;
    CSearchDevice search;
    search.SetTarget("127.0.0.1", responder.Port());
    ASSERT_TRUE(search.start(&Collector::OnReply, &first));
    // This start comes while the first run is still waiting for replies. It succeeds, sends a
    // second request and takes over the end record.
    ASSERT_TRUE(search.start(&Collector::OnReply, &second));
    ASSERT_TRUE(second.WaitEnds(1, 9000));
    EXPECT_EQ(first.Ends(), 0u) << "one run, one end record, to its last caller";
    // Two requests bring two replies, but which collector gets the first depends on whether it
    // arrives before or after the second start, so only the sum is fixed.
    EXPECT_EQ(first.Replies() + second.Replies(), 2u);
    EXPECT_EQ(responder.RequestsSeen(), 2);

    // Ended by itself: a new start runs a new search whose end reaches only it.
    Collector third;
    ASSERT_TRUE(search.start(&Collector::OnReply, &third));
    ASSERT_TRUE(third.WaitEnds(1, 9000));
    // Still one, so the later run did not report its end to the earlier caller as well.
    EXPECT_EQ(second.Ends(), 1u);
    EXPECT_EQ(third.Replies(), 1u);
}

// Descriptors of 1024 and above do not fit an fd_set: connect and search
// must still work when every lower one is taken.
TEST(HighDescriptors, ConnectAndSearchStillWork)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Only the soft limit can be raised without privileges, and no further than the hard one. A
    // hard limit below 1200 leaves too little room above 1100 for the sockets of this test.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1200)
        GTEST_SKIP() << "descriptor limit " << limit.rlim_max;
    rlimit raised = limit;
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur < 1200)
        raised.rlim_cur = 1200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    std::vector<int> filler;
    // open() returns the lowest free number, so repeating it until 1100 comes back occupies the
    // numbers below that and pushes later sockets past 1023.
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0 && fd < 1100; fd = ::open("/dev/null", O_RDONLY))
        filler.push_back(fd);

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 1024);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the kernel picks a free one; getsockname() then reads it
    // back for the client.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Nothing calls accept(): the kernel completes the handshake for a connection waiting in the
    // backlog, which is enough for Connect to succeed.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    {
        CTcpClient client;
        EXPECT_TRUE(client.Connect("127.0.0.1", ntohs(address.sin_port), 2000));
        // Shows that the connection really used a high descriptor; without this the test could
        // pass on a low one and prove nothing.
        EXPECT_GE(client.Descriptor(), 1024);
    }
    ::close(listener);

    SearchResponder responder;
    ASSERT_TRUE(responder.Start());
    responder.SetReply(SearchResponder::MakeReply(SearchIdentity{}));
    Collector collector;
    {
        // The inner block destroys the search before the replies are counted below.
        CSearchDevice search;
        search.SetTarget("127.0.0.1", responder.Port());
        ASSERT_TRUE(search.start(&Collector::OnReply, &collector));
        EXPECT_TRUE(collector.WaitEnds(1, 9000));
    }
    EXPECT_EQ(collector.Replies(), 1u);

    for (int fd : filler)
        ::close(fd);
    // Gives the process its former soft limit back, so later tests in the same run start from the
    // usual one.
    setrlimit(RLIMIT_NOFILE, &limit);
}
