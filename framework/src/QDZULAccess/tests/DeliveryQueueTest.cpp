// Queued delivery: the queue's drop rule and its waiting producer, the
// stage's header-first rule, and a download whose end is reported only
// after everything queued went to the callback.
#include "RecordingSink.h"
#include "SessionFixture.h"

#include <CClientHold.h>
#include <CDataQueue.h>
#include <CDisplay.h>

#include <future>

using namespace qdzul_test;
using netaccess_zul::CDataQueue;
using netaccess_zul::CDisplay;

namespace {

// Every payload byte is the low byte of the raw type, and the info fields not set here stay zero.
// The cases tell items apart by `rawFrameType`, which comes back with whatever the queue hands
// out.
std::unique_ptr<netaccess_zul::__tagDataParam> frame(uint16_t rawType, uint16_t kind = 0, int length = 100)
{
    _QD_STREAM_INFO info{};
    info.rawFrameType = rawType;
    info.kind = kind;
    std::vector<char> bytes(static_cast<size_t>(length), static_cast<char>(rawType));
    return CDataQueue::MakeItem(bytes.data(), length, info);
}

}  // namespace

TEST(DataQueue, AFullLiveQueueDropsUpToTheNextFrameOfRawTypeZero)
{
    CDataQueue queue(50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(queue.InputDataToQueue(frame(1)), i + 1);
    // (raw frame type, taken before it, queue size after it)
    const struct {
        uint16_t rawType;
        bool takeFirst;
        int size;
    } steps[] = {
        {1, false, 50},  // the 51st: dropped, dropping starts
        {0, false, 50},  // still full: dropped too
        {1, true, 49},   // room again, but dropping goes on
        {2, false, 49},
        {0, false, 50},  // type 0 is queued and ends the dropping
        {1, true, 50},
    };
    // The dropping state carries over from step to step, so the order of the rows matters. At the
    // third step a take leaves 49, the type-1 frame is refused and the size stays 49; at the fifth
    // the type-0 frame brings it back to 50.
    for (const auto& step : steps) {
        if (step.takeFirst) {
            ASSERT_NE(queue.OutputDataFromQueue(), nullptr);
        }
        EXPECT_EQ(queue.InputDataToQueue(frame(step.rawType)), step.size) << "type " << step.rawType;
    }
    // Order kept: the 49 first frames, then the type-0 frame, then the last.
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(queue.OutputDataFromQueue()->info->rawFrameType, 1);
    // Two of the fifty original frames were taken in the table's third and sixth steps, so the
    // loop above reads the 48 that are left and the type-0 frame is next.
    EXPECT_EQ(queue.OutputDataFromQueue()->info->rawFrameType, 0);
    EXPECT_EQ(queue.OutputDataFromQueue()->info->rawFrameType, 1);
    EXPECT_EQ(queue.OutputDataFromQueue(), nullptr);
}

TEST(DataQueue, WithoutThrowPacketTheProducerWaitsForRoom)
{
    CDataQueue queue(50);
    queue.SetThrowPacket(false);
    for (int i = 0; i < 50; ++i)
        queue.InputDataToQueue(frame(1));
    // The call blocks while the queue is full, so it runs on its own thread. A future from
    // `std::async` waits for its task when destroyed, and both futures are declared after the
    // queue, so the queue outlives the lambdas that refer to it.
    auto producer = std::async(std::launch::async, [&] { return queue.InputDataToQueue(frame(3)); });
    EXPECT_EQ(producer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_NE(queue.OutputDataFromQueue(), nullptr);
    EXPECT_EQ(producer.get(), 50) << "queued once there was room";

    // A queue that is going away lets a waiting producer go.
    auto waiting = std::async(std::launch::async, [&] { return queue.InputDataToQueue(frame(4)); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Must come before `get`: nobody takes an item any more, so the producer would otherwise wait
    // for good.
    queue.Release();
    EXPECT_EQ(waiting.get(), 50);
}

TEST(Display, TheFirstItemMakesWayForTheStreamHeader)
{
    CDataQueue queue(50);
    for (uint16_t type : {7, 8, 9})
        queue.InputDataToQueue(frame(type));
    StreamRecorder recorder;
    qdzul_test::RecordingSink session;
    {
        // The recorder, session and queue are declared outside this block because the display is
        // given pointers to them and has to be gone before they are.
        CDisplay display(&session);
        display.setRealPlayId(0x30002);
        display.setPlaybackCallbackFun(&StreamRecorder::Callback, &recorder);
        display.setSreamQueue(&queue);
        _QD_STREAM_INFO info{};
        info.videoCodec = 150;
        info.audioCodec = 2;
        info.width = 704;
        info.height = 576;
        display.setStreamInfo(&info);
        ASSERT_EQ(display.startDisplay(), 0);
        ASSERT_TRUE(recorder.WaitCalls(3, 2000));
        display.stopDisplay();
    }
    auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].handle, 0x30002);
    EXPECT_EQ(calls[0].length, 24);
    EXPECT_EQ(calls[0].info.kind, 2);
    EXPECT_EQ(calls[0].info.videoCodec, 150);
    EXPECT_EQ(calls[0].info.frameRate, 25) << "25 when the description gives none";
    EXPECT_EQ(calls[0].info.width, 704);
    EXPECT_EQ(calls[1].info.rawFrameType, 8) << "the first item itself is not delivered";
    EXPECT_EQ(calls[2].info.rawFrameType, 9);
    // `frame` left this field at zero, so the stage puts its rate on the frames as well as on the
    // header.
    EXPECT_EQ(calls[2].info.frameRate, 25);
}

TEST_F(SessionTest, AQueuedDownloadEndsOnlyAfterItsLastQueuedFrame)
{
    // Twenty frames at 15 ms each keep the callback busy for at least 300 ms, so an end reported
    // too early would be seen with a count below 20.
    device.Settings().playbackFrames = 20;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    QD_PLAYBACK_FILE_INFO file = File(8);
    StreamRecorder& recorder = NewRecorder();
    // A slow consumer: the device has closed long before the queue is empty.
    recorder.SetDuring([] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); });
    // How many frames had gone to the callback when the end came.
    static std::atomic<StreamRecorder*> s_recorder;
    static std::atomic<int> s_deliveredAtEnd;
    // The lambda is passed as a plain function pointer and so cannot capture; it reaches the
    // recorder and the count through statics. Setting them here, not in their definitions, gives a
    // repeated run in the same process a fresh start.
    s_recorder = &recorder;
    s_deliveredAtEnd = -1;
    QD_NET_SetMessageCallBack(
        [](int login, long code, void* data, void* user) {
            if (code == 1282)
                s_deliveredAtEnd.store(static_cast<int>(s_recorder.load()->Count()));
            // Forwarded after the count is stored, so once the wait for 1282 below succeeds,
            // `s_deliveredAtEnd` is already set.
            MessageLog::Callback(login, code, data, user);
        },
        nullptr);

    // Held back until the stage is attached: the device reads the request
    // only once it speaks again.
    device.InjectFault(devicesim::Fault::Silent);
    int handle = QD_NET_DownloadRecordFileStart(login, &stream, &file, "f", &StreamRecorder::Callback, &recorder);
    ASSERT_GE(handle, 0);
    {
        netaccess_zul::CClientHold session(login);
        _QD_STREAM_INFO info{};
        info.audioCodec = 2;
        ASSERT_EQ(session->StartDisplay(netaccess_zul::CClientHold::IndexOf(handle), &info), 0);
        unsigned long rates[2] = {9, 9};
        EXPECT_EQ(session->GetBitStreamInfo(netaccess_zul::CClientHold::IndexOf(handle), &rates[0], &rates[1],
                                            nullptr, nullptr),
                  0);
        EXPECT_EQ(rates[0], 0u) << "no rate before two windows";
    }
    device.InjectFault(devicesim::Fault::Resume);

    ASSERT_TRUE(MessageLog::Instance().WaitFor(1282, 5000));
    EXPECT_EQ(s_deliveredAtEnd.load(), 20);
    EXPECT_EQ(MessageLog::Instance().Count(1281), 20);
    EXPECT_EQ(MessageLog::Instance().Count(1282), 1);
    auto calls = recorder.Calls();
    // Unlike the live stage, this one also gives its first item to the callback: 20 frames sent,
    // 20 calls.
    ASSERT_EQ(calls.size(), 20u) << "a download stage sends no header";
    EXPECT_EQ(calls[0].info.kind, 0);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(QD_NET_DownloadRecordFileStop(handle), 0);
}

TEST_F(SessionTest, ALiveStreamWithAStageIsDeliveredFromTheStage)
{
    device.Settings().liveFps = 100;
    int login = Login();
    _QD_CLIENTINFO stream = StreamRecord(1);
    StreamRecorder& recorder = NewRecorder();
    int handle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &recorder);
    ASSERT_TRUE(recorder.WaitCalls(3, 3000));
    std::thread::id channelThread = recorder.Calls()[1].thread;
    short index = netaccess_zul::CClientHold::IndexOf(handle);
    {
        netaccess_zul::CClientHold session(login);
        EXPECT_EQ(session->SetRestoreFrame(index, 5), -1) << "no stage yet";
        _QD_STREAM_INFO info{};
        info.width = 320;
        ASSERT_EQ(session->StartDisplay(index, &info), 0);
        EXPECT_EQ(session->StartDisplay(index, &info), -1) << "one stage per stream";
        EXPECT_EQ(session->SetRestoreFrame(index, 5), 0);
    }
    ASSERT_TRUE(eventually([&] { return recorder.Headers() == 2; }, 3000));
    auto calls = recorder.Calls();
    size_t header = 0;
    // Starts at 1 to pass over the header that opened the stream, and keeps the last header found,
    // which is the stage's.
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].info.kind == 2)
            header = i;
    }
    ASSERT_TRUE(recorder.WaitCalls(header + 4, 3000));
    // The earlier list is a snapshot from before the wait. This one holds at least three calls
    // after the header, at `header + 1` to `header + 3`.
    calls = recorder.Calls();
    EXPECT_EQ(calls[header].info.width, 320) << "the stage's own header";
    for (size_t i = header + 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].info.kind, 0);
        EXPECT_NE(calls[i].thread, channelThread) << "copies handed on by the stage thread";
    }
    ASSERT_EQ(QD_NET_RealPlayStop(handle), 0);
    size_t atStop = recorder.Count();
    // At 100 frames a second about ten more would arrive during this pause if the stop left
    // delivery running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.Count(), atStop);
}
