// The pacer: intervals from frame rate and speed, the queue bound, what
// the interval holds back and what it does not, pause, single step, seek.
#include <CZULCallbackRecord.h>
#include <DataLog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using netaccess_zul::CZULCallbackRecord;
using zul_host::DataLog;
using namespace std::chrono;

namespace {

constexpr uint16_t kVideo = 0;
constexpr uint16_t kAudio = 1;
constexpr uint16_t kHeader = 2;

_QD_STREAM_INFO info(uint16_t kind, uint16_t frameRate = 0)
{
    _QD_STREAM_INFO description;
    std::memset(&description, 0, sizeof(description));
    description.kind = kind;
    description.frameRate = frameRate;
    return description;
}

// Queues one record of a kind, as the playback stream does.
int push(CZULCallbackRecord& pacer, uint16_t kind, uint16_t frameRate = 0)
{
    char bytes[16] = {static_cast<char>(kind)};
    _QD_STREAM_INFO description = info(kind, frameRate);
    return kind == kHeader ? pacer.CallbackDataHeader(bytes, sizeof(bytes), &description)
                           : pacer.CallbackDataFrame(bytes, sizeof(bytes), &description);
}

long long msBetween(const DataLog::Entry& a, const DataLog::Entry& b)
{
    return duration_cast<milliseconds>(b.arrival - a.arrival).count();
}

int kindOf(const DataLog::Entry& entry)
{
    return qd::mediaKindOf(entry.record.header);
}

// A started pacer that hands its records to a log.
struct RunningPacer {
    DataLog log;
    CZULCallbackRecord pacer{nullptr, &DataLog::Callback, &log};
    RunningPacer() { pacer.Startthread(); }
};

}  // namespace

TEST(Pacer, IntervalFollowsFrameRateAndSpeed)
{
    struct Case {
        int frameRate;
        int speed;
        int interval;
    } cases[] = {
        {25, 0, 40},    {25, 1, 20},  {25, 2, 10},     {25, 3, 5},     {25, 4, 2},    {25, -1, 83},
        {25, -2, 166},  {25, -4, 1000}, {25, 7, 40},   {25, -9, 40},   {1000, 4, 0},
        // A shifted rate of 0 stretches the plain interval instead of dividing by 0.
        {1, -1, 2000},  {3, -2, 1333}, {10, -4, 1600}, {15, -4, 1066},
    };
    for (const Case& c : cases) {
        CZULCallbackRecord pacer(nullptr, nullptr, nullptr);
        pacer.SetFrameRate(c.frameRate);
        pacer.SetSpeed(c.speed);
        EXPECT_EQ(pacer.Interval(), c.interval) << c.frameRate << " fps at speed " << c.speed;
        EXPECT_EQ(pacer.Speed(), c.speed);
    }
}

TEST(Pacer, RateZeroKeepsTheIntervalAndAHeaderSetsTheRate)
{
    CZULCallbackRecord pacer(nullptr, nullptr, nullptr);
    EXPECT_EQ(pacer.Interval(), 40);
    pacer.SetFrameRate(50);
    pacer.SetSpeed(1);
    EXPECT_EQ(pacer.Interval(), 10);
    pacer.SetFrameRate(0);
    EXPECT_EQ(pacer.Interval(), 10);
    pacer.SetSpeed(-2);
    EXPECT_EQ(pacer.Interval(), 10);
    // A stream header brings its rate and the stored speed applies to it.
    EXPECT_EQ(push(pacer, kHeader, 20), 1);
    EXPECT_EQ(pacer.Interval(), 200);
}

TEST(Pacer, ThirtyFirstRecordIsRefusedAndNothingChanges)
{
    CZULCallbackRecord pacer(nullptr, nullptr, nullptr);
    for (int i = 1; i <= CZULCallbackRecord::kMaxQueued; ++i)
        ASSERT_EQ(push(pacer, i % 3 == 0 ? kAudio : kVideo), i);
    EXPECT_EQ(push(pacer, kVideo), -1);
    EXPECT_EQ(push(pacer, kHeader, 12), -1);
    EXPECT_EQ(pacer.Pending(), CZULCallbackRecord::kMaxQueued);
    // The refused header changed nothing either.
    EXPECT_EQ(pacer.Interval(), 40);
}

TEST(Pacer, RecordsCarryTheStreamDescription)
{
    RunningPacer run;
    // Before any header: rate 25, no size.
    push(run.pacer, kVideo);
    _QD_STREAM_INFO header = info(kHeader, 30);
    header.videoCodec = 150;
    header.audioCodec = 0x111;
    header.width = 1920;
    header.height = 1080;
    header.sampleRate = 8000;
    header.timeStamp = 777;
    char bytes[24] = {};
    run.pacer.CallbackDataHeader(bytes, sizeof(bytes), &header);
    _QD_STREAM_INFO video = info(kVideo, 30);
    video.videoCodec = 96;
    video.frameType = 5;
    video.timeStamp = 1234;
    video.sampleRate = 44;
    run.pacer.CallbackDataFrame(bytes, 10, &video);
    _QD_STREAM_INFO audio = info(kAudio);
    audio.audioCodec = 7;
    run.pacer.CallbackDataFrame(bytes, 4, &audio);
    ASSERT_TRUE(run.log.WaitForSize(4, 60000));
    std::vector<DataLog::Entry> records = run.log.Entries();

    const __tagQdStreamHeader& first = records[0].record.header;
    EXPECT_EQ(first.frameRate, 25);
    EXPECT_EQ(first.width, 0);
    EXPECT_EQ(first.height, 0);
    const __tagQdDataParam& described = records[1].record;
    EXPECT_EQ(described.venderType, 0);
    EXPECT_EQ(described.length, 24);
    EXPECT_EQ(kindOf(records[1]), kHeader);
    EXPECT_EQ(described.header.videoCodec, 150);
    EXPECT_EQ(described.header.audioCodec, 0x11);
    EXPECT_EQ(described.header.width, 1920);
    EXPECT_EQ(described.header.sampleRate, 8000);
    EXPECT_EQ(described.header.timeStamp, 777u);
    const __tagQdStreamHeader& frame = records[2].record.header;
    EXPECT_EQ(records[2].record.length, 10);
    EXPECT_EQ(frame.videoCodec, 96);
    EXPECT_EQ(frame.frameRate, 30);
    EXPECT_EQ(frame.width, 1920);
    EXPECT_EQ(frame.height, 1080);
    EXPECT_EQ(frame.timeStamp, 1234u);
    EXPECT_EQ(frame.sampleRate, 0);
    EXPECT_EQ(qd::frameTypeOf(frame), 0);
    // Audio takes the header's audio codec, not its own.
    EXPECT_EQ(kindOf(records[3]), kAudio);
    EXPECT_EQ(records[3].record.header.audioCodec, 0x11);
    EXPECT_EQ(records[3].record.header.videoCodec, 0);
}

TEST(Pacer, VideoFramesAreSpacedByTheIntervalAudioAndHeadersAreNot)
{
    RunningPacer run;
    // 40 ms by default: no header, no frame rate yet.
    for (int i = 0; i < 4; ++i)
        push(run.pacer, kVideo);
    ASSERT_TRUE(run.log.WaitForSize(4, 60000));
    // The log's stamps are taken on the receiving side, whose own delay
    // may shorten one gap a little: spaced, not passed straight on.
    std::vector<DataLog::Entry> paced = run.log.Entries();
    for (size_t i = 1; i < paced.size(); ++i)
        EXPECT_GE(msBetween(paced[i - 1], paced[i]), 30) << i;

    // At 1 fps a video frame waits a second; audio and a header queued
    // behind a delivered video frame go straight on.
    run.log.Clear();
    run.pacer.SetFrameRate(1);
    push(run.pacer, kVideo);
    push(run.pacer, kAudio);
    push(run.pacer, kHeader, 1);
    push(run.pacer, kVideo);
    ASSERT_TRUE(run.log.WaitForSize(4, 60000));
    std::vector<DataLog::Entry> held = run.log.Entries();
    EXPECT_EQ(kindOf(held[1]), kAudio);
    EXPECT_EQ(kindOf(held[2]), kHeader);
    EXPECT_LT(msBetween(held[0], held[2]), 500);
    EXPECT_GE(msBetween(held[0], held[3]), 900);
}

TEST(Pacer, SoundOnlyAtNormalSpeed)
{
    RunningPacer run;
    run.pacer.SetFrameRate(100);
    for (int speed : {1, -1, 4, 0}) {
        run.log.Clear();
        run.pacer.SetSpeed(speed);
        push(run.pacer, kVideo);
        push(run.pacer, kAudio);
        push(run.pacer, kVideo);
        ASSERT_TRUE(run.log.WaitForSize(2, 60000)) << speed;
        std::this_thread::sleep_for(milliseconds(50));
        std::vector<DataLog::Entry> sent = run.log.Entries();
        size_t sounds = 0;
        for (const DataLog::Entry& entry : sent)
            sounds += kindOf(entry) == kAudio ? 1 : 0;
        EXPECT_EQ(sounds, speed == 0 ? 1u : 0u) << "speed " << speed;
        EXPECT_EQ(sent.size(), speed == 0 ? 3u : 2u) << "speed " << speed;
    }
}

TEST(Pacer, PauseFillsTheQueueAndOneStepPassesOneVideoFrame)
{
    RunningPacer run;
    run.pacer.SetPause(1);
    push(run.pacer, kAudio);
    push(run.pacer, kHeader, 25);
    // The delivery thread takes one record out whenever it gets to it,
    // perhaps while the queue is being filled; the queue fills again.
    for (int i = 3; i <= CZULCallbackRecord::kMaxQueued; ++i) {
        const int size = push(run.pacer, kVideo);
        ASSERT_TRUE(size == i || size == i - 1) << i << ": " << size;
    }
    ASSERT_TRUE([&] {
        for (int i = 0; i < 200; ++i) {
            if (push(run.pacer, kVideo) == -1)
                return true;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }());
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(run.log.Size(), 0u);

    // One step: the audio and header in front and the first video frame.
    run.pacer.SetOneByOne();
    ASSERT_TRUE(run.log.WaitForSize(3, 60000));
    std::this_thread::sleep_for(milliseconds(150));
    std::vector<DataLog::Entry> stepped = run.log.Entries();
    ASSERT_EQ(stepped.size(), 3u);
    EXPECT_EQ(kindOf(stepped[2]), kVideo);
    run.pacer.SetOneByOne();
    ASSERT_TRUE(run.log.WaitForSize(4, 60000));
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(run.log.Size(), 4u);

    // After a pause longer than the interval the next frame goes at once.
    run.pacer.SetPause(0);
    EXPECT_TRUE(run.log.WaitForSize(5, 60000));
}

TEST(Pacer, SeekDropsTheQueueButNotTheRecordTaken)
{
    RunningPacer run;
    run.pacer.SetPause(1);
    for (int i = 0; i < 10; ++i)
        push(run.pacer, kVideo);
    // The delivery thread has taken the first record and holds it.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 200 && run.pacer.Pending() == 10; ++i)
            std::this_thread::sleep_for(milliseconds(5));
        return true;
    }());
    EXPECT_EQ(run.pacer.SetSeek(1234), 0);
    EXPECT_EQ(run.pacer.Pending(), 1);
    run.pacer.SetPause(0);
    ASSERT_TRUE(run.log.WaitForSize(1, 60000));
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(run.log.Size(), 1u);
    EXPECT_EQ(run.pacer.Pending(), 0);
}

TEST(Pacer, WithoutCallbackTheQueueStillDrains)
{
    CZULCallbackRecord pacer(nullptr, nullptr, nullptr);
    pacer.SetFrameRate(1000);
    pacer.SetSpeed(4);
    pacer.Startthread();
    for (int i = 0; i < 20; ++i)
        push(pacer, i % 2 == 0 ? kVideo : kAudio, 1000);
    for (int i = 0; i < 400 && pacer.Pending() > 0; ++i)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(pacer.Pending(), 0);
}

TEST(Pacer, StopEndsTheThreadAndFreesWhatIsQueued)
{
    DataLog log;
    auto pacer = std::make_unique<CZULCallbackRecord>(nullptr, &DataLog::Callback, &log);
    pacer->SetPause(1);
    pacer->Startthread();
    for (int i = 0; i < 30; ++i)
        push(*pacer, kVideo);
    EXPECT_EQ(pacer->Stopthread(), 0);
    EXPECT_FALSE(pacer->IsRunning());
    pacer.reset();
    EXPECT_EQ(log.Size(), 0u);
}
