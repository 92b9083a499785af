// Streams through the exports: handles, the header before the frames, the
// local-clock stamps, playback controls and ends, and no callback once a
// stop or the last logout has returned.
#include "SessionFixture.h"

#include <CLoginAccess.h>

using namespace qdzul_test;

namespace {

// The option type is the first 16-bit field of the body. It is copied out, since a char buffer
// need not be aligned for a wider read.
uint16_t optionType(const devicesim::ReceivedPacket& packet)
{
    uint16_t type = 0;
    std::memcpy(&type, packet.body.data(), 2);
    return type;
}

// The value sits at byte 20. It holds the file number in a start and the argument in a control.
uint32_t optionValue(const devicesim::ReceivedPacket& packet)
{
    uint32_t value = 0;
    std::memcpy(&value, packet.body.data() + 20, 4);
    return value;
}

// The playback options the device received, in order.
std::vector<devicesim::ReceivedPacket> options(devicesim::DeviceSim& device)
{
    std::vector<devicesim::ReceivedPacket> found;
    // Keeps the order of arrival, so the playback test can match entry 0 to the start and entry i
    // + 1 to control i.
    for (const auto& packet : device.Received()) {
        if (packet.code == 0x0051)
            found.push_back(packet);
    }
    return found;
}

}  // namespace

TEST_F(SessionTest, StreamHandlesHeaderFirstAndLocalClockStamps)
{
    device.Settings().liveFps = 100;
    // Logs in twice so that the streams below belong to login 1. With login 0 the upper half of a
    // live handle would be zero and would prove nothing.
    ASSERT_EQ(Login(), 0);
    int login = Login();
    ASSERT_EQ(login, 1);
    StreamRecorder& first = NewRecorder();
    StreamRecorder& second = NewRecorder();
    StreamRecorder& third = NewRecorder();
    _QD_CLIENTINFO stream = StreamRecord(2, 1);
    int h0 = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &first);
    int h1 = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &second);
    // A stream handle is the login shifted left by 16 plus the stream's index: login 1 gives
    // 0x10000 for index 0 and 0x10001 for index 1.
    EXPECT_EQ(h0, 0x10000);
    EXPECT_EQ(h1, 0x10001);
    // Six calls are the header and at least five frames.
    ASSERT_TRUE(first.WaitCalls(6, 3000));
    ASSERT_TRUE(second.WaitCalls(2, 3000));

    devicesim::ReceivedPacket request;
    ASSERT_TRUE(device.WaitForRequest(0x0102, 100, &request));
    EXPECT_EQ(request.body, (std::vector<char>{2, 1, 0, 0}));

    auto calls = first.Calls();
    EXPECT_EQ(calls[0].info.kind, 2);
    EXPECT_EQ(calls[0].length, 24);
    EXPECT_EQ(calls[0].info.width, 640);
    EXPECT_EQ(calls[0].info.frameRate, 25);
    EXPECT_EQ(calls[0].info.sampleRate, 8000);
    // Starts at 1 because call 0 is the header. The stamp difference is taken as unsigned, so a
    // stamp later than the local clock wraps to a huge number and fails too; only 0 to 50 ms
    // passes.
    for (size_t i = 1; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].handle, h0);
        EXPECT_EQ(calls[i].info.kind, 0);
        EXPECT_EQ(calls[i].length, 2000);
        // The device's stamps count from 0; ours are the local clock.
        EXPECT_LE(static_cast<uint32_t>(calls[i].localMs - calls[i].info.timeStamp), 50u);
    }
    EXPECT_EQ(second.Calls()[0].info.kind, 2);

    // Frees index 0 while the second stream keeps index 1, so the next start must fill the gap.
    // The new stream gets a header of its own before its frames.
    ASSERT_EQ(QD_NET_RealPlayStop(h0), 0);
    int again = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &third);
    EXPECT_EQ(again, 0x10000) << "the lowest free index";
    ASSERT_TRUE(third.WaitCalls(2, 3000));
    EXPECT_EQ(third.Calls()[0].info.kind, 2);
    EXPECT_EQ(third.Calls()[1].info.kind, 0);
    EXPECT_EQ(QD_NET_ClientGetRealPlayState(again), 0);
}

TEST_F(SessionTest, NoCallbackAfterTheStopOrTheLastLogoutReturns)
{
    device.Settings().liveFps = 200;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    StreamRecorder& stopped = NewRecorder();
    int handle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &stopped);
    ASSERT_TRUE(stopped.WaitCalls(10, 3000));
    ASSERT_EQ(QD_NET_RealPlayStop(handle), 0);
    // Taken after the stop has returned, so from here on the number must not change.
    size_t atStop = stopped.Count();

    // Many streams at once make a slow close visible: the limit below covers all 16 together, so a
    // wait in each of them would add up.
    std::vector<StreamRecorder*> open;
    for (int i = 0; i < 16; ++i) {
        open.push_back(&NewRecorder());
        ASSERT_GE(QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, open.back()), 0);
    }
    for (StreamRecorder* recorder : open)
        ASSERT_TRUE(recorder->WaitCalls(5, 3000));
    auto start = Clock::now();
    ASSERT_EQ(QD_NET_Logout(login), 0);
    // The channels' receive waits end at once: no close waits out a time-out.
    EXPECT_LT(msSince(start), 100) << "logout with 16 open streams";
    Forget(login);
    // These counts are read after the logout has returned; a callback still running then would
    // make a later count differ.
    std::vector<size_t> atLogout;
    for (StreamRecorder* recorder : open)
        atLogout.push_back(recorder->Count());
    int messages = static_cast<int>(MessageLog::Instance().Entries().size());

    // At 200 frames per second a stream that was still alive would deliver about 30 more frames in
    // this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(stopped.Count(), atStop);
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_EQ(open[i]->Count(), atLogout[i]) << i;
    EXPECT_EQ(static_cast<int>(MessageLog::Instance().Entries().size()), messages) << "no message after logout";
}

TEST_F(SessionTest, PlaybackHandleHeaderShiftedStampsControlsAndEnd)
{
    // 30 frames at 50 per second last about 0.6 seconds: enough to send the controls during the
    // playback, and short enough to reach its end in the same test.
    device.Settings().playbackFps = 50;
    device.Settings().playbackFrames = 30;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(77);
    StreamRecorder& recorder = NewRecorder();
    int handle = QD_NET_PlayBackStart(login, &stream, &file, &StreamRecorder::Callback, &recorder);
    // The first playback of the login has index 0, so the handle is just the login shifted by 16.
    EXPECT_EQ(handle, login << 16);
    ASSERT_TRUE(recorder.WaitCalls(3, 3000));

    auto started = options(device);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(optionType(started[0]), 0);
    EXPECT_EQ(optionValue(started[0]), 77u);
    uint32_t times[2];
    std::memcpy(times, started[0].body.data() + 28, 8);
    EXPECT_EQ(times[0], 1700000000u) << "the first start sends the caller's record as given";
    EXPECT_EQ(times[1], 1700000600u);

    // The control that each export drives, with its value field.
    const struct {
        // The exports are called while the table is being built. A braced list is evaluated from
        // left to right, so the requests go out in the order of the rows. The speed keeps only its
        // low byte: 0x1FE is sent as 0xFE.
        int result;
        uint16_t type;
        uint32_t value;
    } controls[] = {
        {QD_NET_PlayBackPause(handle, 1), 8, 0},     {QD_NET_PlayBackPause(handle, 0), 7, 0},
        {QD_NET_PlayBackSpeed(handle, 0x1FE), 3, 0xFE}, {QD_NET_PlayBackSeek(handle, 70000), 6, 70000},
        {QD_NET_PlayBackByFrame(handle), 5, 0},
    };
    // One start and five controls make six requests; the list is read only after the last has
    // arrived.
    ASSERT_TRUE(device.WaitForRequest(0x0051, 60000, nullptr, 6));
    auto sent = options(device);
    for (size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].result, 0);
        EXPECT_EQ(optionType(sent[i + 1]), controls[i].type);
        EXPECT_EQ(optionValue(sent[i + 1]), controls[i].value);
    }

    ASSERT_TRUE(MessageLog::Instance().WaitFor(1280, 3000)) << "the device closed the playback";
    auto calls = recorder.Calls();
    // One header and 30 frames.
    EXPECT_EQ(calls.size(), 31u);
    EXPECT_EQ(calls[0].info.kind, 2);
    // As the protocol client has always done: playback stamps carry the
    // host offset (seconds) on top of the local clock in milliseconds.
    const uint32_t offset = static_cast<uint32_t>(netaccess_zul::CLoginAccess::GetTimeZone());
    // The offset is added to the local time so that it cancels out against the one in the stamp.
    // Unsigned arithmetic wraps, so this also holds for an offset below zero.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(static_cast<uint32_t>(calls[i].localMs + offset - calls[i].info.timeStamp), 50u) << i;
    EXPECT_EQ(QD_NET_PlayBackStop(handle), 0);
}

TEST_F(SessionTest, DownloadSendsTheFileAsGivenAndEndsWith1282)
{
    device.Settings().playbackFrames = 12;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(91);
    StreamRecorder& recorder = NewRecorder();
    int handle = QD_NET_DownloadRecordFileStart(login, &stream, &file, "clip", &StreamRecorder::Callback, &recorder);
    EXPECT_EQ(handle, login << 16);
    ASSERT_TRUE(MessageLog::Instance().WaitFor(1282, 3000));
    EXPECT_EQ(recorder.Count(), 13u) << "header and 12 frames";
    devicesim::ReceivedPacket request;
    ASSERT_TRUE(device.WaitForRequest(0x0052, 100, &request));
    uint32_t fields[4];
    // The file number is at byte 0 and the two times are at bytes 8 and 12. The second copy takes
    // both times at once, into fields 1 and 2.
    std::memcpy(&fields[0], request.body.data(), 4);
    std::memcpy(&fields[1], request.body.data() + 8, 8);
    EXPECT_EQ(fields[0], 91u);
    EXPECT_EQ(fields[1], 1700000000u);
    EXPECT_EQ(fields[2], 1700000600u);
    // A download reports its end with 1282 alone, not with the playback's 1280 as well.
    EXPECT_EQ(MessageLog::Instance().Count(1280), 0);
    EXPECT_EQ(QD_NET_DownloadRecordFileStop(handle), 0);
}
