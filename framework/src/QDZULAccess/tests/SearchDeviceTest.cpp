#include <CSearchDevice.h>
#include <SearchResponder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

using namespace netaccess_zul;
using devicesim::SearchIdentity;
using devicesim::SearchResponder;
using Clock = std::chrono::steady_clock;

namespace {

struct Collector {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<char>> replies;
    std::vector<Clock::time_point> replyTimes;
    std::vector<Clock::time_point> endTimes;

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

    Collector collector;
    CSearchDevice search;
    search.SetTarget("127.0.0.1", responder.Port());
    ASSERT_TRUE(search.start(&Collector::OnReply, &collector));
    ASSERT_TRUE(collector.WaitEnds(1, 9000));
    {
        std::lock_guard<std::mutex> lock(collector.mutex);
        ASSERT_EQ(collector.replies.size(), 1u);
        const std::vector<char>& got = collector.replies[0];
        EXPECT_EQ(0, std::memcmp(got.data(), sent.data(), 512)) << "bytes before 512 exactly as received";
        char password[32] = {};
        std::strcpy(password, "s3cret");
        EXPECT_EQ(0, std::memcmp(got.data() + 512, password, 32));
        // The end comes about 6.1 s after the last datagram.
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(collector.endTimes[0] -
                                                                          collector.replyTimes[0]).count();
        EXPECT_GE(idle, 5900);
        EXPECT_LT(idle, 7500);
    }

    // The loop ended by itself; a second start must run a new one. This
    // time the device answers short: the missing bytes reach the callback as 0.
    responder.SetReply(SearchResponder::MakeReply(identity, 300));
    ASSERT_TRUE(search.start(&Collector::OnReply, &collector));
    ASSERT_TRUE(collector.WaitEnds(2, 9000));
    std::lock_guard<std::mutex> lock(collector.mutex);
    ASSERT_EQ(collector.replies.size(), 2u) << "requests " << responder.RequestsSeen();
    const std::vector<char>& shortReply = collector.replies[1];
    EXPECT_EQ(0, std::memcmp(shortReply.data(), sent.data(), 300));
    for (int i = 300; i < 512; ++i)
        ASSERT_EQ(shortReply[i], 0) << i;
    EXPECT_EQ(responder.RequestsSeen(), 2);
}

TEST(SearchDevice, ForeignDatagramsAreSkipped)
{
    char datagram[CSearchDevice::kReplySize] = {};
    char key[8] = {'5', '8', '2', '0', '6', '9', '7', '2'};
    CSearchDevice::BuildRequest(datagram);
    EXPECT_FALSE(CSearchDevice::DecodeReply(datagram, key));  // our own request coming back
    std::memcpy(datagram, "searching!.", 12);
    datagram[12] = 0x0B;
    EXPECT_FALSE(CSearchDevice::DecodeReply(datagram, key));
}
