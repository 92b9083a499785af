// A playback channel against a far end the test plays byte by byte: the
// frames of the position a seek leaves, still on their way until the
// device answers the seek, never reach the sink.
#include "LoopbackPeer.h"
#include "RecordingSink.h"
#include "WirePackets.h"

#include <CPlayBack.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace netaccess_zul;
using qdzul_test::command;
using qdzul_test::LoopbackPeer;
using qdzul_test::media;
using qdzul_test::RecordingSink;

namespace {

std::vector<char> frame(char fill)
{
    return media(16, fill);
}

std::vector<char> answer(uint16_t status = 0)
{
    return command(kCmdPlaybackOption, 0, 0, 0, 'c', status);
}

class PlaybackSeek : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        record.port = static_cast<uint16_t>(peer.Port());
        std::memset(&file, 0, sizeof(file));
        file.fileNumber = 3;
        int started = -1;
        std::thread start([&] { started = playback.StartPlayBack(&record, &file); });
        const bool accepted = peer.Accept();
        const bool asked = accepted && peer.ReceiveRequest();
        if (asked)
            peer.Send(answer());
        start.join();
        ASSERT_TRUE(accepted);
        ASSERT_TRUE(asked);
        ASSERT_EQ(started, 0);
        ASSERT_TRUE(playback.IsPlayBackReady());
        peer.Send(frame('a'));
        ASSERT_TRUE(sink.WaitFrames(1, 60000));
    }
    void TearDown() override
    {
        playback.SetStop(true);
        playback.CloseRealPlay();
    }
    // The first byte of every frame the sink got.
    std::string fills()
    {
        std::string seen;
        for (const auto& f : sink.Frames())
            seen += f.bytes.empty() ? '?' : f.bytes[0];
        return seen;
    }

    LoopbackPeer peer;
    RecordingSink sink;
    CPlayBack playback{&sink};
    _QD_CLIENTINFO record;
    QD_PLAYBACK_FILE_INFO file;
};

}  // namespace

TEST_F(PlaybackSeek, FramesBeforeTheSeekAnswerAreDroppedAndTheAnswersGoInTurn)
{
    struct Case {
        const char* name;
        std::vector<int> controls;                // 6 seek, 8 pause
        std::vector<std::vector<char>> far;       // what the device sends after them
        std::string wanted;                       // after the 'a' of the set-up
    };
    const Case cases[] = {
        {"a seek", {6}, {frame('b'), frame('b'), answer(), frame('c'), frame('c')}, "cc"},
        {"a refused seek", {6}, {frame('b'), answer(1), frame('c')}, "c"},
        {"a seek, then a pause", {6, 8}, {frame('b'), answer(), frame('c'), answer(), frame('d')}, "cd"},
        {"a pause, then a seek", {8, 6}, {answer(), frame('b'), answer(), frame('c')}, "c"},
        {"a pause alone", {8}, {frame('b'), answer(), frame('c')}, "bc"},
    };
    std::string all = "a";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int control : c.controls)
            ASSERT_EQ(control == 6 ? playback.PlayBackSeek(60) : playback.PlayBackPause(1), 0);
        for (const auto& bytes : c.far)
            peer.Send(bytes);
        all += c.wanted;
        ASSERT_TRUE(sink.WaitFrames(all.size(), 60000));
        EXPECT_EQ(fills(), all);
    }
}

TEST_F(PlaybackSeek, ADeviceThatNeverAnswersTheSeekDoesNotLoseTheStream)
{
    ASSERT_EQ(playback.PlayBackSeek(60), 0);
    peer.Send(frame('b'));
    // Sent until one passes: after the wait for the answer they do.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.Frames().size() < 2 && std::chrono::steady_clock::now() < until) {
        peer.Send(frame('c'));
        sink.WaitFrames(2, 100);
    }
    const std::string seen = fills();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.substr(0, 2), "ac");
}
