#include "LoopbackPeer.h"
#include "RecordingSink.h"
#include "WirePackets.h"

#include <CNetAccess.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace netaccess_zul;
using qdzul_test::LoopbackPeer;
using qdzul_test::RecordingSink;
using qdzul_test::command;
using qdzul_test::join;
using qdzul_test::media;

namespace {

// A channel whose dispatcher only records what it got; the test runs its
// receive step by hand.
class ProbeChannel : public CNetAccess {
public:
    using CNetAccess::CNetAccess;
    ~ProbeChannel() override { StopThread(); }
    void Repetition() override { Ide(10); }
    int ProcessCMD(ARG_CMD* header, char* body) override
    {
        commands.push_back({header->code, std::vector<char>(body, body + CurrentBodyLength())});
        return 0;
    }
    struct Command {
        uint16_t code;
        std::vector<char> body;
    };
    std::vector<Command> commands;
};

class FramingOverSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(channel.Connect("127.0.0.1", peer.Port(), 1000), 0);
        ASSERT_TRUE(peer.Accept());
    }
    // Sends the bytes and runs receive steps until the channel has seen them
    // (or a step fails); returns the last step's result.
    int Feed(const std::vector<char>& bytes, int steps = 50)
    {
        peer.Send(bytes);
        int result = 0;
        size_t seen = 0;
        for (int i = 0; i < steps && seen < bytes.size(); ++i) {
            result = channel.ProcessData();
            if (result < 0)
                return result;
            seen += static_cast<size_t>(result);
        }
        return result;
    }

    LoopbackPeer peer;
    RecordingSink sink;
    ProbeChannel channel{&sink};
};

}  // namespace

TEST_F(FramingOverSocket, SplitAndMergedPacketsComeOutWhole)
{
    std::vector<char> stream = join({command(0x1002, 24, 1, 24, 'a'), media(100, 'b'), command(0x0006, 0, 0, 0),
                                     command(0x1004, 36, 1, 36, 'd')});
    // Arrives in three cuts, one of them inside a header.
    Feed(std::vector<char>(stream.begin(), stream.begin() + 10));
    Feed(std::vector<char>(stream.begin() + 10, stream.begin() + 80));
    Feed(std::vector<char>(stream.begin() + 80, stream.end()));

    ASSERT_EQ(channel.commands.size(), 3u);
    EXPECT_EQ(channel.commands[0].code, 0x1002);
    EXPECT_EQ(channel.commands[0].body, std::vector<char>(24, 'a'));
    EXPECT_EQ(channel.commands[1].code, 0x0006);
    EXPECT_TRUE(channel.commands[1].body.empty());
    EXPECT_EQ(channel.commands[2].body, std::vector<char>(36, 'd'));
    auto frames = sink.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, std::vector<char>(100, 'b'));
}

TEST_F(FramingOverSocket, CountRuleWithProtocolPropertiesException)
{
    // Element size 24, count 0: one element. 0x1037 with count 0: no body,
    // so the next packet starts right after its header.
    Feed(join({command(0x1002, 24, 0, 24, 'x'), command(0x1037, 148, 0, 0), command(0x0006, 0, 0, 0)}));
    ASSERT_EQ(channel.commands.size(), 3u);
    EXPECT_EQ(channel.commands[0].body.size(), 24u);
    EXPECT_EQ(channel.commands[1].code, 0x1037);
    EXPECT_TRUE(channel.commands[1].body.empty());
    EXPECT_EQ(channel.commands[2].code, 0x0006);
}

TEST_F(FramingOverSocket, UnknownKindDiscardsEverythingHeld)
{
    std::vector<char> unknown = media(8, 'z', 2);
    Feed(join({command(0x0006, 0, 0, 0), unknown, command(0x1002, 4, 1, 4)}));
    EXPECT_EQ(channel.commands.size(), 1u);
    // Reception goes on with the next bytes.
    Feed(command(0x1004, 4, 1, 4));
    ASSERT_EQ(channel.commands.size(), 2u);
    EXPECT_EQ(channel.commands[1].code, 0x1004);
}

TEST_F(FramingOverSocket, OversizePacketsEndTheConnection)
{
    struct Case {
        const char* name;
        std::vector<char> header;
    };
    // 2 097 121 bytes of frame plus the header exceed the 2 MiB buffer;
    // so does any element size x count whose 32-bit product would wrap.
    const Case cases[] = {
        {"media", media(0)},
        {"wrapping command", command(0x1002, 0x10000, 0x10001, 0)},
        {"huge count", command(0x0050, 44, 0x7FFFFFFF, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer localPeer;
        ProbeChannel local(&sink);
        ASSERT_EQ(local.Connect("127.0.0.1", localPeer.Port(), 1000), 0);
        ASSERT_TRUE(localPeer.Accept());
        std::vector<char> bytes = c.header;
        if (std::string(c.name) == "media") {
            uint32_t word = 1u | (2097121u << 6);
            std::memcpy(bytes.data() + 4, &word, 4);
        }
        localPeer.Send(bytes);
        EXPECT_EQ(local.ProcessData(), -1);
        EXPECT_TRUE(local.commands.empty());
    }
}

TEST_F(FramingOverSocket, LargestPacketThatFitsIsDelivered)
{
    const uint32_t length = kReassemblyBufferSize - kPacketHeaderSize;
    std::vector<char> bytes = media(length, 'L');
    peer.Send(std::vector<char>(bytes.begin(), bytes.begin() + 1024));
    std::thread writer([&] { peer.Send(std::vector<char>(bytes.begin() + 1024, bytes.end())); });
    for (int i = 0; i < 2000 && sink.Frames().empty(); ++i)
        ASSERT_GE(channel.ProcessData(), 0);
    writer.join();
    ASSERT_EQ(sink.Frames().size(), 1u);
    EXPECT_EQ(sink.Frames()[0].bytes.size(), length);
}

TEST_F(FramingOverSocket, DeviceCloseEndsTheStepAfterTimeOuts)
{
    LoopbackPeer localPeer;
    ProbeChannel local(&sink);
    ASSERT_EQ(local.Connect("127.0.0.1", localPeer.Port(), 1000), 0);
    ASSERT_TRUE(localPeer.Accept());
    EXPECT_EQ(local.ProcessData(), 0);  // receive time-out: no data
    localPeer.Close();
    EXPECT_EQ(local.ProcessData(), -1);
}

TEST_F(FramingOverSocket, LastDataTimeMovesOnlyForWholePackets)
{
    // The clock has whole seconds: wait for a second boundary to pass.
    uint64_t before = channel.LastDataTime();
    std::vector<char> packet = command(0x1002, 24, 1, 24);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Feed(std::vector<char>(packet.begin(), packet.begin() + 40));
    EXPECT_EQ(channel.LastDataTime(), before);
    Feed(std::vector<char>(packet.begin() + 40, packet.end()));
    EXPECT_GT(channel.LastDataTime(), before);
}

TEST(NoDataCheck, AStampNewerThanTheCheckIsNeverSilence)
{
    // Another thread stamps data all the time, as a live stream's receive
    // thread does; a stamp taken between the check's two readings must not
    // make the stream look silent. The clock has whole milliseconds, so the
    // race shows at each millisecond boundary: run over a few hundred.
    RecordingSink sink;
    ProbeChannel channel(&sink);
    std::atomic<bool> run{true};
    std::thread stamper([&] {
        while (run.load())
            channel.TouchLastDataTime();
    });
    int silent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 1000; ++i)
            silent += channel.NoDataTooLong() ? 1 : 0;
    }
    run.store(false);
    stamper.join();
    EXPECT_EQ(silent, 0);
}

TEST(FramingFeedEntry, FeedsThroughTheSameSplitting)
{
    RecordingSink sink;
    ProbeChannel channel(&sink);
    std::vector<char> stream = join({command(0x1037, 148, 0, 148, 'p'), media(50, 'q', 2), command(0x0006, 0, 0, 0)});
    // Byte by byte: every packet still comes out whole.
    for (char byte : stream)
        channel.ProcessData(&byte, 1);
    ASSERT_EQ(channel.commands.size(), 2u);
    // The feed entry keeps the count rule without the 0x1037 exception and
    // takes kind 2 as media.
    EXPECT_EQ(channel.commands[0].body.size(), 148u);
    ASSERT_EQ(sink.Frames().size(), 1u);
    EXPECT_EQ(channel.TotalMediaBytes(), 50u);
}

TEST(FramingFeedEntry, OverflowAndOversizeAreDroppedNotStuck)
{
    RecordingSink sink;
    ProbeChannel channel(&sink);
    std::vector<char> tooBig(kReassemblyBufferSize + 1, 0);
    EXPECT_EQ(channel.ProcessData(tooBig.data(), static_cast<int>(tooBig.size())), -1);

    std::vector<char> oversize = command(0x1002, 0x100000, 3, 0);
    channel.ProcessData(oversize.data(), static_cast<int>(oversize.size()));
    std::vector<char> next = command(0x0006, 0, 0, 0);
    channel.ProcessData(next.data(), static_cast<int>(next.size()));
    ASSERT_EQ(channel.commands.size(), 1u);
    EXPECT_EQ(channel.commands[0].code, 0x0006);
}
