// What the session thread restores after a lost link, and what it reports.
// Reconnect tries run every second here (QD_NET_SetWaitTime(..., 1)).
#include "RecordingSink.h"
#include "SessionFixture.h"

#include <CClient.h>
#include <CClientHold.h>

#include <algorithm>

using namespace qdzul_test;
using devicesim::Fault;

namespace {

// Counts the requests that start a stream. Requests of code 0x0051 carry a 16-bit type at the
// front of the body, and those with a type other than 0 are left out. For other codes each packet
// counts, as does a 0x0051 body too short to hold a type.
int startRequests(devicesim::DeviceSim& device, uint16_t code)
{
    int n = 0;
    for (const auto& packet : device.Received()) {
        if (packet.code != code)
            continue;
        uint16_t type = 0;
        if (code == 0x0051 && packet.body.size() >= 2)
            std::memcpy(&type, packet.body.data(), 2);
        n += type == 0 ? 1 : 0;
    }
    return n;
}

// The counts of the stream restart lines, in order.
std::vector<int> restartTries(LogCapture& log)
{
    std::vector<int> tries;
    for (const auto& line : log.Lines()) {
        int count = 0;
        // sscanf returns 1 only when the fixed text matches up to the number and the number is
        // read, so other StreamAccess lines are passed over. The brackets are plain text here
        // because they do not follow a percent sign.
        if (line.function == "StreamAccess" &&
            std::sscanf(line.text.c_str(), "------------[127.0.0.1]stream reconnect %d", &count) == 1)
            tries.push_back(count);
    }
    return tries;
}

}  // namespace

TEST_F(SessionTest, ADroppedLiveStreamGives5AndRestartsOnTheSameHandle)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    // At 50 frames a second the calls waited for below arrive within a fraction of a second.
    device.Settings().liveFps = 50;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    StreamRecorder& recorder = NewRecorder();
    int handle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &recorder);
    ASSERT_TRUE(recorder.WaitCalls(5, 3000));

    device.InjectFault(Fault::DropStreams);
    ASSERT_TRUE(MessageLog::Instance().WaitFor(5, 3000));
    // The first header came with the original start, so a second one proves that the stream was
    // started again.
    ASSERT_TRUE(eventually([&] { return recorder.Headers() == 2; }, 5000));
    size_t header = 0;
    auto calls = recorder.Calls();
    // Finds the last header. Starting at 1 skips the one that opened the stream.
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].info.kind == 2)
            header = i;
    }
    // header is an index, so header + 3 calls mean at least two frames after it. The list is
    // fetched again below because the earlier copy may end at the header.
    ASSERT_TRUE(recorder.WaitCalls(header + 3, 3000));
    calls = recorder.Calls();
    for (size_t i = header + 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].info.kind, 0) << "frames follow the new header";
    for (const auto& call : calls)
        EXPECT_EQ(call.handle, handle);
    // The original start and a single restart; a third would mean that a working stream was
    // started again.
    EXPECT_EQ(startRequests(device, 0x0102), 2);
    EXPECT_EQ(MessageLog::Instance().Count(2), 0) << "the command channel was not touched";
}

TEST_F(SessionTest, ADroppedCommandChannelGives2Then1Then0OnRelogin)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    int login = Login();
    device.InjectFault(Fault::DropCommand);
    // 0 is the last of the three codes, so once it is there the whole sequence can be compared.
    ASSERT_TRUE(MessageLog::Instance().WaitFor(0, 5000));
    EXPECT_EQ(MessageLog::Instance().Codes(), (std::vector<long>{2, 1, 0}));
    for (const auto& entry : MessageLog::Instance().Entries())
        EXPECT_EQ(entry.login, login);
    // The first login and one re-login.
    EXPECT_EQ(device.LoginsAccepted(), 2);
    // Online again: a command goes through.
    QD_PTZ_SERIAL_PROPERTY serial[1];
    int count = -1;
    device.SetReply(0x0029, {0, 28, 1, std::vector<char>(28, 0)});
    EXPECT_EQ(QD_NET_GetSerialProperty(login, serial, 1, &count), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(SessionTest, TriesAreLimitedAndASuccessMakesThemAvailableAgain)
{
    // The 3 is the limit on tries that the counts below run up against.
    QD_NET_SetWaitTime(500, 3, 1);
    LogCapture log;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    StreamRecorder& recorder = NewRecorder();
    QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &recorder);
    ASSERT_TRUE(recorder.WaitCalls(3, 3000));

    // Two tries find the listener closed, the third finds it open again.
    ASSERT_TRUE(device.StopAccepting());
    // The listener is closed before the streams drop, so the first try cannot succeed by chance.
    device.InjectFault(Fault::DropStreams);
    // Reopening right after the second try leaves about a second before the third, which then gets
    // through.
    ASSERT_TRUE(eventually([&] { return restartTries(log).size() >= 2; }, 8000));
    ASSERT_TRUE(device.ResumeAccepting());
    ASSERT_TRUE(eventually([&] { return recorder.Headers() == 2; }, 8000));
    EXPECT_EQ(restartTries(log), (std::vector<int>{1, 2, 3}));

    // Restored: three tries again, and no fourth.
    ASSERT_TRUE(device.StopAccepting());
    device.InjectFault(Fault::DropStreams);
    // The log still holds the first three tries, so six lines mean three new ones.
    ASSERT_TRUE(eventually([&] { return restartTries(log).size() >= 6; }, 12000));
    // More than two retry intervals, long enough for a fourth try to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(restartTries(log), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    ASSERT_TRUE(device.ResumeAccepting());
}

TEST_F(SessionTest, APlaybackOpenedOfflineStartsAfterTheRelogin)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    device.Settings().playbackFps = 50;
    device.Settings().playbackFrames = 20;
    int login = Login();
    // The first re-login fails, which keeps the session offline for another interval while the
    // playback is opened below.
    device.RefuseLogins(1);
    device.InjectFault(Fault::DropCommand);
    ASSERT_TRUE(MessageLog::Instance().WaitFor(1, 3000));

    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(5);
    StreamRecorder& recorder = NewRecorder();
    int handle = QD_NET_PlayBackStart(login, &stream, &file, &StreamRecorder::Callback, &recorder);
    // The session is in the upper 16 bits and the stream's index in the lower ones. This is the
    // first stream, index 0, so the handle equals login << 16. It is valid although nothing has
    // been sent yet.
    EXPECT_EQ(handle, login << 16);
    EXPECT_EQ(startRequests(device, 0x0051), 0) << "nothing is sent while offline";

    ASSERT_TRUE(MessageLog::Instance().WaitFor(0, 8000));
    EXPECT_EQ(device.LoginsRefused(), 1);
    ASSERT_TRUE(recorder.WaitCalls(5, 5000));
    EXPECT_EQ(recorder.Calls()[0].info.kind, 2);
    // The stored request went out once after the re-login, not once per login try.
    EXPECT_EQ(startRequests(device, 0x0051), 1);
}

TEST_F(SessionTest, LostPlaybackAndDownloadAreReportedNotRestarted)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    device.Settings().playbackFps = 50;
    // At 50 frames a second this lasts 2000 seconds, so the streams cannot reach their natural end
    // during the test.
    device.Settings().playbackFrames = 100000;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(5);
    StreamRecorder& playback = NewRecorder();
    StreamRecorder& download = NewRecorder();
    QD_NET_PlayBackStart(login, &stream, &file, &StreamRecorder::Callback, &playback);
    QD_NET_DownloadRecordFileStart(login, &stream, &file, "f", &StreamRecorder::Callback, &download);
    ASSERT_TRUE(playback.WaitCalls(3, 3000));
    ASSERT_TRUE(download.WaitCalls(3, 3000));

    device.InjectFault(Fault::DropStreams);
    // The two losses are reported as 1280 and 1282, and the count at the end checks that the live
    // stream's code 5 is not sent as well.
    EXPECT_TRUE(MessageLog::Instance().WaitFor(1280, 3000));
    EXPECT_TRUE(MessageLog::Instance().WaitFor(1282, 3000));
    // Two retry intervals and a half: a restart would have reached the device's log by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(startRequests(device, 0x0051), 1);
    EXPECT_EQ(startRequests(device, 0x0052), 1);
    EXPECT_EQ(MessageLog::Instance().Count(5), 0);
}

TEST_F(SessionTest, ARefusedPlaybackGives6Then5AndIsNotRestarted)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    int login = Login();
    // Only one stream is refused, so a restart would be accepted and show up both as a second
    // request and as recorded calls.
    device.RefuseStreams(1);
    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(5);
    StreamRecorder& recorder = NewRecorder();
    QD_NET_PlayBackStart(login, &stream, &file, &StreamRecorder::Callback, &recorder);
    ASSERT_TRUE(MessageLog::Instance().WaitFor(5, 3000));
    EXPECT_EQ(MessageLog::Instance().Codes(), (std::vector<long>{6, 5}));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(startRequests(device, 0x0051), 1);
    // Not even a header reached the callback.
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(SessionTest, AStreamBeingClosedReportsNoLoss)
{
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    StreamRecorder& closed = NewRecorder();
    // Both streams belong to the same login, so the closed one and the open one are told apart by
    // index alone.
    StreamRecorder& open = NewRecorder();
    int closedHandle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &closed);
    int openHandle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &open);
    ASSERT_TRUE(open.WaitCalls(2, 3000));
    ASSERT_EQ(QD_NET_RealPlayStop(closedHandle), 0);

    // A loss that reaches the session while (or after) the stream closes.
    netaccess_zul::CClientHold session(login);
    ASSERT_TRUE(session);
    // Hands the session the event a channel would raise, with the index of the closed stream. This
    // tests the late arrival without depending on thread timing.
    session->MessageNotify(netaccess_zul::kEventDisconnected, netaccess_zul::CClientHold::IndexOf(closedHandle),
                           nullptr);
    EXPECT_EQ(MessageLog::Instance().Count(5), 0);
    session->MessageNotify(netaccess_zul::kEventStreamRefused, netaccess_zul::CClientHold::IndexOf(closedHandle),
                           nullptr);
    EXPECT_EQ(MessageLog::Instance().Count(6), 0);
    // The counter-check: the same event for the open stream is reported, so the zeros above come
    // from the closed state and not from events being ignored altogether.
    session->MessageNotify(netaccess_zul::kEventDisconnected, netaccess_zul::CClientHold::IndexOf(openHandle),
                           nullptr);
    EXPECT_EQ(MessageLog::Instance().Count(5), 1) << "the open stream's loss is reported";
}
