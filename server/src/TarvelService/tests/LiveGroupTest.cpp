// A live group's viewers over real loopback connections, fed frames as the
// server SDK hands them: who gets what, in which order, when they join,
// wait for a key frame or leave inside a pass of the stream's thread.
#include "DataQueue.h"
#include "LiveGroup.h"
#include "NetWorkAccess.h"
#include "OneToOneMng.h"

#include <LoopbackPort.h>
#include <TarvelTestClient.h>
#include <ThreadLib/PassEnd.h>
#include <qd/QdBase.h>
#include <qd/QdEvents.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using netservice_tarvel::LiveGroup;
using wardex_testing::ReceivedPacket;
using wardex_testing::TarvelTestClient;

// Frame kinds as the stream header's low bits say, with a key frame's type.
enum Kind { Description, Key, Picture, Sound };

// A frame whose first bytes name it.
struct Frame {
    Kind kind;
    char name;
    size_t size = 64;
};

class LiveGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Big frames are sent before anyone reads: no reader is dropped here.
        listener.SetSlowReaderLimits(256 * 1024 * 1024, 0);
        ASSERT_EQ(listener.ServerStart("127.0.0.1", port), 0);
        netservice_tarvel::OneToOneMng::Initialize();
        netservice_tarvel::OneToOneMng::GetObject()->SetServer(&listener, nullptr);
    }

    void TearDown() override
    {
        netservice_tarvel::OneToOneMng::Cleanup();
        listener.ServerStop();
    }

    // A connected viewer's client and its connection id.
    int Connect(TarvelTestClient& client)
    {
        EXPECT_TRUE(client.Connect(port));
        for (int i = 0; i < 200; ++i) {
            auto data = queue.GetData(30);
            if (data && data->event == netservice_tarvel::NET_DATA_ACCEPT)
                return data->connid;
        }
        ADD_FAILURE() << "no accept";
        return -1;
    }

    void Deliver(const Frame& frame)
    {
        __tagQdDataParam data;
        qd::zeroFill(data);
        uint32_t kind = frame.kind == Description ? 2 : frame.kind == Sound ? 1 : 0;
        uint32_t type = frame.kind == Key ? 0 : 1;
        data.header.kindAndFrameType = kind | (type << 2);
        std::vector<uint8_t> bytes(frame.size, 0xEE);
        bytes[0] = static_cast<uint8_t>(frame.name);
        data.data = bytes.data();
        data.length = static_cast<int32_t>(bytes.size());
        group->Deliver(data);
    }

    // The names of the frames the client gets until none comes for a while,
    // with a '9' for a started answer.
    static std::string Received(TarvelTestClient& client)
    {
        std::string names;
        ReceivedPacket packet;
        const size_t head = sizeof(__tagQdStreamHeader);
        while (client.NextPacket(&packet, 300)) {
            if (packet.contentType.find("video/h264") != std::string::npos)
                names += packet.body.size() > head ? packet.body[head] : '?';
            else if (packet.Name() == "StartRealplay" && packet.Result() == qd::stream_event::Started)
                names += '9';
        }
        return names;
    }

    netservice_tarvel::DataQueue queue;
    netservice_tarvel::NetWorkAccess listener{&queue};
    int port = wardex_testing::FreeLoopbackPort();
    std::shared_ptr<LiveGroup> group = std::make_shared<LiveGroup>(&listener, "CH-0001", 0);
};

TEST_F(LiveGroupTest, JoinersGetTheDescriptionAndTheFramesSinceTheKeyThenTheStreamWithoutGapOrRepeat)
{
    TarvelTestClient first, middle, atKey;
    group->Join(Connect(first));
    __tagQdMessageParam started;
    qd::zeroFill(started);
    started.messageType = qd::stream_event::Started;
    LiveGroup::OnMessage(&started, group.get());
    {
        // One pass of the stream's thread, with a joiner inside it.
        ThreadLib::PassEnd pass;
        Deliver({Description, 'd'});
        Deliver({Key, 'K'});
        Deliver({Picture, 'a'});
        group->Join(Connect(middle));
        Deliver({Picture, 'b'});
    }
    group->Join(Connect(atKey));
    Deliver({Key, 'L'});
    Deliver({Sound, 's'});
    Deliver({Picture, 'c'});

    EXPECT_EQ(Received(first), "9dKabLsc");
    EXPECT_EQ(Received(middle), "9dKabLsc");
    EXPECT_EQ(Received(atKey), "9dLsc");
}

TEST_F(LiveGroupTest, WithoutTheFramesSinceTheKeyAJoinersPicturesWaitForTheNextKeyButNotItsSound)
{
    TarvelTestClient first, joiner;
    group->Join(Connect(first));
    Deliver({Description, 'd'});
    // Past the bound on what is kept: nothing is kept until the next key.
    size_t big = LiveGroup::kMaxKeptBytes / 3 + 1024;
    Deliver({Key, 'K', big});
    Deliver({Picture, 'a', big});
    Deliver({Picture, 'b', big});
    group->Join(Connect(joiner));
    Deliver({Picture, 'c'});
    Deliver({Sound, 's'});
    Deliver({Key, 'L'});
    Deliver({Picture, 'e'});

    EXPECT_EQ(Received(first), "dKabcsLe");
    EXPECT_EQ(Received(joiner), "dsLe");
}

TEST_F(LiveGroupTest, AViewerThatLeavesInsideAPassGetsNothingMoreAndTheOthersGoOn)
{
    TarvelTestClient staying, leaving;
    group->Join(Connect(staying));
    int leavingId = Connect(leaving);
    group->Join(leavingId);
    Deliver({Key, 'K'});
    {
        ThreadLib::PassEnd pass;
        Deliver({Picture, 'a'});
        group->Leave(leavingId);
        Deliver({Picture, 'b'});
    }
    // A pass's bytes fill a piece, and pass what the network holds to a
    // pass's end (two megabytes): they go out inside the pass.
    ThreadLib::PassEnd pass;
    Deliver({Picture, 'c', 3 * 1024 * 1024});

    EXPECT_EQ(Received(staying), "Kabc");
    EXPECT_EQ(Received(leaving), "K");
}

} // namespace
