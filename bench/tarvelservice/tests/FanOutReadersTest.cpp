#include "../FanOutReaders.h"

#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A video packet as the service sends it, its frame marked handed over now.
std::string HandedOver(HandOverBook& book, uint32_t timeStamp, const std::string& frame)
{
    __tagQdStreamHeader header;
    qd::zeroFill(header);
    header.timeStamp = timeStamp;
    std::vector<char> buffer(frame.size() + 2048);
    int length = tarvelprotocol::GetVideoDataEncode(header, frame.data(), static_cast<int>(frame.size()),
                                                    buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_GT(length, 0);
    book.Mark(HandOverBook::Key(timeStamp, static_cast<uint32_t>(frame.size())), HandOverBook::Clock::now());
    return std::string(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

bool WaitForBytes(const FanOutReaders& readers, uint64_t bytes)
{
    for (int i = 0; i < 500; ++i) {
        if (readers.Bytes()[0] >= bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A joiner's catch-up comes before counting starts: the frames it holds were
// handed over before the join, and reading them is no latency of the road.
TEST(FanOutReaders, CountsOnlyFramesHandedOverAfterCountingStarts)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    HandOverBook book;
    FanOutReaders readers({ends[0]}, &book, 1);

    std::string catchUp = HandedOver(book, 1000, std::string(600, 'k')) + HandedOver(book, 1040, "frame");
    ASSERT_EQ(write(ends[1], catchUp.data(), catchUp.size()), static_cast<ssize_t>(catchUp.size()));
    ASSERT_TRUE(WaitForBytes(readers, catchUp.size()));

    // Handed over before counting starts but read after it.
    std::string stale = HandedOver(book, 1080, std::string(300, 'o'));
    readers.CountFromNow();
    std::string fresh = HandedOver(book, 1120, "next") + HandedOver(book, 1160, "last");
    std::string rest = stale + fresh;
    ASSERT_EQ(write(ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ASSERT_TRUE(WaitForBytes(readers, catchUp.size() + rest.size()));

    EXPECT_EQ(readers.Stop().size(), 2u);
    close(ends[1]);
}

} // namespace
