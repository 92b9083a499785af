// The fill queue alone: turns that count only the cells that got a
// window, a completion asked for again from inside its own fills, and a
// cancel.

#include <CellFillQueue.h>

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Drives a CellFillQueue with callbacks that only record what it does, so no grid or real window
// is needed. Each test queues positions from 0 up with null nodes, runs the first turn directly
// with fillNext, then lets the event loop, completeNow or cancel decide what becomes of the rest.
struct QueueWorld {
    QObject timerParent;
    std::vector<int> filled;
    std::vector<int> windowless;
    int finished = 0;
    std::function<void(int)> duringFill;
    // Declared last: it takes the address of timerParent, and its callbacks use the members above
    // through this, so it is built after them and destroyed before them.
    CellFillQueue queue{&timerParent, 2, calls()};

    CellFillQueue::Calls calls()
    {
        CellFillQueue::Calls c;
        c.fill = [this](int position, CTreeNodeInfo*) {
            filled.push_back(position);
            if (duringFill)
                duringFill(position);
        };
        c.madeWindow = [this](int position) {
            return std::find(windowless.begin(), windowless.end(), position) == windowless.end();
        };
        c.finished = [this] { ++finished; };
        return c;
    }

    void add(int count)
    {
        for (int i = 0; i < count; ++i)
            queue.add(i, nullptr);
    }
};

} // namespace

TEST(CellFillQueue, ATurnCountsOnlyCellsThatGotAWindowAndTheLastTurnFinishes)
{
    QueueWorld world;
    // With two windows to a turn, cell 0 counts one, cell 1 none and cell 2 the second, which
    // leaves 3 and 4 for the next turn.
    world.windowless = {1};
    world.add(5);
    world.queue.fillNext();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), world.filled) << "the windowless cell does not use up the turn";
    EXPECT_TRUE(world.queue.isWaiting());
    EXPECT_EQ(0, world.finished);
    // The second turn needs a running event loop, which qWaitFor provides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.finished == 1; }, 5000));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), world.filled);
    EXPECT_FALSE(world.queue.isWaiting());
}

TEST(CellFillQueue, ACompletionBetweenTurnsFillsTheRestOnceThoughAskedAgainFromItsFills)
{
    QueueWorld world;
    world.add(6);
    world.queue.fillNext();
    // Asked for between turns, then again from inside its own fills.
    world.duringFill = [&](int) { world.queue.completeNow(); };
    // The first turn filled 0 and 1, so this call fills 2 to 5.
    world.queue.completeNow();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), world.filled);
    EXPECT_EQ(1, world.finished);
    EXPECT_FALSE(world.queue.isWaiting());
    world.queue.completeNow();
    EXPECT_EQ(1, world.finished) << "nothing due, nothing finishes";
}

TEST(CellFillQueue, ACancelDropsTheDueTurnWithoutFinishing)
{
    QueueWorld world;
    world.add(4);
    world.queue.fillNext();
    world.queue.cancel();
    // Runs the event loop so that a turn still due would show up as cells 2 and 3.
    QTest::qWait(20);
    EXPECT_EQ((std::vector<int>{0, 1}), world.filled);
    EXPECT_EQ(0, world.finished);
    EXPECT_FALSE(world.queue.isWaiting());
}
