// The program's commands as connected protocol clients see them: one table,
// each case on a program of its own with two devices, a logged-in command
// channel and a live stream on each.
#include "RecordingSink.h"

#include <CLoginAccess.h>
#include <CRealPlay.h>
#include <DeviceSimProcess.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace netaccess_zul;
using qdzul_test::RecordingSink;

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Tells whether the port accepts a TCP connection on loopback. The connection is closed at once
// and no protocol data is sent.
bool connects(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// One device's clients: a command channel and a live stream.
struct Clients {
    // The sinks are declared before the clients that hold pointers to them, so they are destroyed
    // after them.
    RecordingSink commandSink;
    RecordingSink liveSink;
    CLoginAccess command{&commandSink};
    CRealPlay live{&liveSink};
    _QD_CLIENTINFO record{};

    // Logs in, starts the live stream and returns true only once pictures flow. The filled record
    // is kept, because later logins and streams in the cases reuse it.
    bool Connect(uint16_t port)
    {
        std::strcpy(record.address, "127.0.0.1");
        record.port = port;
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
        if (command.Login(&record) != 0 || live.StartRealPlay(&record) != 0)
            return false;
        // Three frames prove that the stream really runs, so a case that expects it to stop or go
        // on starts from a known state.
        return liveSink.WaitEvent(kEventStreamRunning, 2000) && liveSink.WaitFrames(3, 2000);
    }
    size_t Frames() { return liveSink.Frames().size(); }
    bool CommandLost() { return commandSink.CountEvents(kEventDisconnected) > 0; }
    bool LiveLost() { return liveSink.CountEvents(kEventDisconnected) > 0; }
    // A new live stream on the same device: its start event (4 or 5).
    int NewStreamOutcome()
    {
        // A sink of its own keeps the events of the long-running live stream out of this answer.
        RecordingSink sink;
        CRealPlay stream(&sink);
        if (stream.StartRealPlay(&record) != 0)
            return -1;
        // Either event may come, so both are polled for up to 2 s. The result is -1 if the call
        // fails or neither event arrives.
        auto until = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < until) {
            if (sink.CountEvents(kEventStreamRunning) > 0)
                return kEventStreamRunning;
            if (sink.CountEvents(kEventStreamRefused) > 0)
                return kEventStreamRefused;
            sleepMs(5);
        }
        return -1;
    }
};

// The program is declared first and so destroyed last, after the clients connected to it.
struct World {
    wardex_testing::DeviceSimProcess program;
    Clients first;
    Clients second;
};

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. The check runs after the program has answered the command
// with ok.
struct Case {
    const char* name;
    const char* command;
    std::function<void(World&)> check;
};

// GoogleTest finds this by argument type and prints the command in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.command;
}

class CommandTable : public ::testing::TestWithParam<Case> {};

const Case kCases[] = {
    {"drop_streams", "drop-streams",
     [](World& w) {
         EXPECT_TRUE(w.first.liveSink.WaitEvent(kEventDisconnected, 60000));
         EXPECT_TRUE(w.second.liveSink.WaitEvent(kEventDisconnected, 60000));
         // Gives a wrongly closed login time to show before its absence is checked. The heartbeat
         // then proves that the channel still carries traffic both ways.
         sleepMs(300);
         EXPECT_FALSE(w.first.CommandLost()) << "the login stays";
         EXPECT_EQ(w.first.command.SendHeartbeat(), 0);
         EXPECT_TRUE(w.first.commandSink.WaitEvent(kEventHeartbeat, 60000));
     }},
    {"drop_all", "drop-all",
     [](World& w) {
         EXPECT_TRUE(w.first.commandSink.WaitEvent(kEventDisconnected, 60000));
         EXPECT_TRUE(w.first.liveSink.WaitEvent(kEventDisconnected, 60000));
         EXPECT_TRUE(w.second.commandSink.WaitEvent(kEventDisconnected, 60000));
     }},
    {"one_device_only", "device 2 drop-all",
     [](World& w) {
         // The command counts devices from 1, so device 2 is the second client, connected to
         // Port(1).
         EXPECT_TRUE(w.second.commandSink.WaitEvent(kEventDisconnected, 60000));
         EXPECT_TRUE(w.second.liveSink.WaitEvent(kEventDisconnected, 60000));
         EXPECT_FALSE(w.first.CommandLost());
         EXPECT_FALSE(w.first.LiveLost());
         size_t before = w.first.Frames();
         sleepMs(300);
         EXPECT_GT(w.first.Frames(), before);
     }},
    {"silent_then_resume", "silent",
     [](World& w) {
         // Lets pictures already sent arrive before the count is taken; the extra one allowed
         // below covers a late straggler.
         sleepMs(150);
         size_t before = w.first.Frames();
         sleepMs(500);
         EXPECT_LE(w.first.Frames(), before + 1) << "no pictures while silent";
         EXPECT_FALSE(w.first.LiveLost()) << "the connection stays open";
         EXPECT_EQ(w.program.Command("resume"), "ok");
         sleepMs(400);
         EXPECT_GT(w.first.Frames(), before + 3);
     }},
    {"refuse_seconds", "refuse 2",
     [](World& w) {
         // The clock starts after the command was answered, when the 2 s are already running, so
         // the lower bound is 1800 ms and not 2000. The upper bound allows for the 50 ms polling
         // and a slow machine.
         auto start = Clock::now();
         EXPECT_FALSE(connects(w.program.Port(0)));
         EXPECT_FALSE(connects(w.program.Port(1)));
         // The 5 s limit ends the loop if the port never opens again, and the upper bound below
         // then reports it.
         while (!connects(w.program.Port(0)) && Clock::now() - start < std::chrono::seconds(5))
             sleepMs(50);
         auto refusedFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
         EXPECT_GE(refusedFor, 1800);
         EXPECT_LT(refusedFor, 3500);
         EXPECT_FALSE(w.first.LiveLost()) << "connections made before stay";
     }},
    {"refuse_streams_counted_down", "refuse-streams 2",
     [](World& w) {
         // Each call waits for its outcome before the next begins, so the two refusals are used up
         // in order and the third stream runs.
         EXPECT_EQ(w.first.NewStreamOutcome(), kEventStreamRefused);
         EXPECT_EQ(w.first.NewStreamOutcome(), kEventStreamRefused);
         EXPECT_EQ(w.first.NewStreamOutcome(), kEventStreamRunning);
     }},
    {"refuse_logins_counted_down", "device 1 refuse-logins 1",
     [](World& w) {
         RecordingSink sink;
         CLoginAccess again(&sink);
         // The same client is refused once and then let in, which shows that the count reached
         // zero after one login.
         EXPECT_EQ(again.Login(&w.first.record), -1);
         EXPECT_EQ(again.Login(&w.first.record), 0);
         RecordingSink otherSink;
         CLoginAccess other(&otherSink);
         EXPECT_EQ(other.Login(&w.second.record), 0) << "the other device refuses none";
     }},
    {"alarms_at_their_interval_then_none", "alarm 3 200",
     [](World& w) {
         // At one alarm every 200 ms, 1100 ms hold five, or six if the first goes out at once. The
         // range of 5 to 7 allows for one more through timing.
         sleepMs(1100);
         int seen = w.first.commandSink.CountEvents(kEventAlarm);
         EXPECT_GE(seen, 5);
         EXPECT_LE(seen, 7);
         for (const auto& event : w.first.commandSink.Events()) {
             if (event.type == kEventAlarm) {
                 ASSERT_FALSE(event.data.empty());
                 EXPECT_EQ(event.data[0], 3) << "the channel";
             }
         }
         EXPECT_EQ(w.program.Command("alarm-stop 3"), "ok");
         // An alarm already on its way may still arrive, so the count is taken after a short wait.
         // The 600 ms that follow would hold three more alarms if they went on.
         sleepMs(100);
         int stopped = w.first.commandSink.CountEvents(kEventAlarm);
         sleepMs(600);
         EXPECT_EQ(w.first.commandSink.CountEvents(kEventAlarm), stopped);
     }},
};

}  // namespace

TEST_P(CommandTable, ClientsSeeTheCommand)
{
    const Case& c = GetParam();
    World world;
    // Without audio the frames a sink counts are pictures only, which the frame counts in the
    // cases rely on.
    ASSERT_TRUE(world.program.Start({"--devices", "2", "--frame-size", "1000", "--audio", "none"}))
        << world.program.Output();
    ASSERT_TRUE(world.first.Connect(world.program.Port(0)));
    ASSERT_TRUE(world.second.Connect(world.program.Port(1)));
    // Sent once both devices have a login and a live stream, so each check sees the effect on
    // connections that already exist.
    EXPECT_EQ(world.program.Command(c.command), "ok");
    c.check(world);
    world.first.live.CloseRealPlay();
    world.second.live.CloseRealPlay();
    world.first.command.Logout();
    world.second.command.Logout();
    EXPECT_TRUE(world.program.Stop());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Benchmarks compare frames sent with frames drawn, per device.
TEST(CommandCounts, FramesSentCountsEachDevicesVideoFrames)
{
    World world;
    ASSERT_TRUE(world.program.Start({"--devices", "2", "--frame-size", "1000", "--audio", "none"}))
        << world.program.Output();
    ASSERT_TRUE(world.first.Connect(world.program.Port(0)));
    // Sends a counting command and reads the answer as a number; an error text in its place makes
    // stoull throw and fails the test.
    auto count = [&](const char* line) { return std::stoull(world.program.Command(line)); };
    ASSERT_TRUE(world.first.liveSink.WaitFrames(10, 2000));
    world.first.live.CloseRealPlay();
    // Gives the device time to notice the closed stream, so the count no longer moves when it is
    // read.
    sleepMs(200);
    const uint64_t first = count("device 1 frames-sent");
    // Not equal: frames sent just before the close may never have reached the sink.
    EXPECT_GE(first, world.first.Frames());
    EXPECT_EQ(0u, count("device 2 frames-sent")) << "nothing asked of the second device";
    ASSERT_TRUE(world.second.Connect(world.program.Port(1)));
    world.second.live.CloseRealPlay();
    sleepMs(200);
    const uint64_t second = count("device 2 frames-sent");
    EXPECT_GE(second, world.second.Frames());
    // Without a device prefix the answer is the sum over both devices.
    EXPECT_EQ(first + second, count("frames-sent"));
    EXPECT_EQ(first, count("device 1 frames-sent")) << "no frames after the stream closed";
    world.first.command.Logout();
    world.second.command.Logout();
    EXPECT_TRUE(world.program.Stop());
}

TEST(CommandErrors, MalformedCommandsAreAnsweredWithAnError)
{
    wardex_testing::DeviceSimProcess program;
    ASSERT_TRUE(program.Start({"--frame-size", "1000"})) << program.Output();
    // Covers an unknown word, missing, surplus and non-numeric arguments, and numbers out of
    // range. Device 2 is an error here because this program is started without --devices.
    const char* bad[] = {"explode", "refuse", "refuse x", "refuse 99999", "refuse-streams -1", "alarm 3",
                         "alarm 300 100", "device 2 silent", "device x silent", "drop-all now",
                         "frames-sent 1", "download-speed", "download-speed x", "download-speed -1",
                         "download-speed 1001"};
    for (const char* line : bad) {
        std::string answer = program.Command(line);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << line << " -> " << answer;
    }
    // A valid command after the whole list shows that none of the errors ended the command input.
    EXPECT_EQ(program.Command("resume"), "ok") << "still serving after errors";
    EXPECT_TRUE(program.Stop());
}
