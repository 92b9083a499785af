// The event queue's limit and the listener in front of it.
#include "DataQueue.h"
#include "NetWorkAccess.h"
#include "ServiceFixture.h"

using namespace servicetest;
using netservice_tarvel::__NET_DATA;
using netservice_tarvel::DataQueue;
using netservice_tarvel::NetWorkAccess;

namespace {

// An event as the listener would queue it. The buffer is zero-filled, and one without a length has
// no buffer at all, as for accepts and closes. Callers keep the result in a named variable because
// PushBack works on the caller's own object, which still holds the data after a refusal.
__NET_DATA Event(int connid, int type, int length = 0)
{
    __NET_DATA data;
    data.connid = connid;
    data.event = type;
    if (length > 0) {
        data.data.reset(new char[static_cast<size_t>(length)]());
        data.length = length;
    }
    return data;
}

TEST(DataQueue, DataBeyond5000WaitingIsRefusedButAcceptsAndClosesNever)
{
    LogCapture logs;
    DataQueue queue;
    // Each push must succeed, so exactly 5000 events wait when the limit is tried below.
    for (int i = 0; i < 5000; ++i) {
        auto data = Event(1, netservice_tarvel::NET_DATA_RECEIVED, 8);
        ASSERT_EQ(queue.PushBack(data), 0);
    }
    auto accepted = Event(1, netservice_tarvel::NET_DATA_RECEIVED, 8);
    EXPECT_EQ(queue.PushBack(accepted), 0); // 5000 waiting: taken
    auto refused = Event(1, netservice_tarvel::NET_DATA_RECEIVED, 8);
    EXPECT_EQ(queue.PushBack(refused), -1); // 5001 waiting: refused
    EXPECT_TRUE(refused.data); // left with the caller
    EXPECT_TRUE(logs.Contains("DataQueue is too many(>5000),throw"));
    auto accept = Event(2, netservice_tarvel::NET_DATA_ACCEPT);
    auto close = Event(1, netservice_tarvel::NET_DATA_CLOSE);
    EXPECT_EQ(queue.PushBack(accept), 0);
    EXPECT_EQ(queue.PushBack(close), 0);
    // 5000 from the loop, the one taken at the limit, the accept and the close; the refused one is
    // not counted.
    EXPECT_EQ(queue.Size(), 5003u);

    // Taken in order, the last two being the accept and the close.
    std::unique_ptr<__NET_DATA> last;
    // A window of two slides over the queue until GetData returns null for an empty one, so the
    // last two events remain here whatever came before.
    std::unique_ptr<__NET_DATA> beforeLast;
    while (auto data = queue.GetData()) {
        beforeLast = std::move(last);
        last = std::move(data);
    }
    EXPECT_EQ(beforeLast->event, netservice_tarvel::NET_DATA_ACCEPT);
    EXPECT_EQ(last->event, netservice_tarvel::NET_DATA_CLOSE);
    EXPECT_FALSE(queue.GetData(20));
}

TEST(NetWorkAccess, AConnectionWhoseDataTheFullQueueRefusesIsClosed)
{
    // Declared before the listener, which keeps a pointer to it, so it is destroyed after the
    // listener.
    DataQueue queue;
    // Counting from 0 to 5000 makes 5001 events, one past the limit, so the client's data will be
    // refused. Their connection id 99 keeps them apart from the client's, which is 1.
    for (int i = 0; i <= 5000; ++i) {
        auto data = Event(99, netservice_tarvel::NET_DATA_RECEIVED, 1);
        queue.PushBack(data);
    }
    NetWorkAccess listener(&queue);
    int port = wardex_testing::FreeLoopbackPort();
    ASSERT_EQ(listener.ServerStart("127.0.0.1", port), 0);
    wardex_testing::TarvelTestClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send("some bytes"));
    // Wait for the close before taking anything out: a drained queue would have room for the data
    // and the connection would stay open.
    EXPECT_TRUE(client.WaitClosed());
    // Its accept and close were queued all the same; its data was not. The
    // close is queued after the socket goes, so wait for it a while.
    std::vector<int> events;
    int emptyWaits = 0;
    // Only waits that bring nothing count towards the 100, so the 5001 filler events do not use
    // them up. The loop ends early once the client's close is the last event noted.
    while (emptyWaits < 100 && (events.empty() || events.back() != netservice_tarvel::NET_DATA_CLOSE)) {
        auto data = queue.GetData(30);
        if (!data) {
            ++emptyWaits;
            continue;
        }
        if (data->connid == 1)
            events.push_back(data->event);
    }
    EXPECT_EQ(events, (std::vector<int>{netservice_tarvel::NET_DATA_ACCEPT, netservice_tarvel::NET_DATA_CLOSE}));
    // Sending to a connection that is gone also returns 0, so the result does not tell whether
    // anything went out.
    EXPECT_EQ(listener.SendData(1, "x", 1), 0);
}

TEST(NetWorkAccess, SendsOnlyToOpenConnectionsAndDataOfAClosedOneIsStillQueued)
{
    DataQueue queue;
    NetWorkAccess listener(&queue);
    int port = wardex_testing::FreeLoopbackPort();
    ASSERT_EQ(listener.ServerStart("127.0.0.1", port), 0);
    EXPECT_EQ(listener.ServerStart("127.0.0.1", port + 1), 0); // already started: unchanged
    wardex_testing::TarvelTestClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send("last words"));
    // The client leaves before the queue is read, so the data's event is taken out after its
    // sender has gone; it must still stand between the accept and the close.
    client.Disconnect();
    std::vector<int> events;
    // At most 100 tries, so a lost event fails the comparison below and does not hang the test.
    for (int i = 0; i < 100 && events.size() < 3; ++i) {
        if (auto data = queue.GetData(30))
            events.push_back(data->event);
    }
    EXPECT_EQ(events, (std::vector<int>{netservice_tarvel::NET_DATA_ACCEPT, netservice_tarvel::NET_DATA_RECEIVED,
                                         netservice_tarvel::NET_DATA_CLOSE}));
    EXPECT_FALSE(listener.ExistConnid(1));
    EXPECT_EQ(listener.SendData(1, "x", 1), 0);
    EXPECT_EQ(listener.ServerStop(), 0);
    EXPECT_EQ(listener.ServerStop(), 0);
}

} // namespace
